/*
 * Lays out five knobs from a table through widgets and returns the same five as linkable controls.
 * With no meters to show, the constructor has nothing to do after building the widgets.
 */
#include "panels/units/NEVE_1058.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                               frames    x    y
        PanelControl {   0, discrete,       "NEVE_1058/neve_1058_knob1_3f.png",    3,    77,   14 },
        PanelControl {   1, continuous,     "NEVE_1058/neve_1058_knob2_90f.png",  90,   733,   22 },
        PanelControl {   2, continuous,     "NEVE_1058/neve_1058_knob2_90f.png",  90,   413,   22 },
        PanelControl {   3, discrete,       "NEVE_1058/neve_1058_knob3_6f.png",    6,   555,   22 },
        PanelControl {   4, continuous,     "NEVE_1058/neve_1058_knob2_90f.png",  90,   257,   22 },
    };

    // Holds control indexes, one for each row above. A row added to the table without an entry
    // here would appear on the panel but be missing from getLinkableSliders().
    constexpr int linkableSliders[] = { 0, 1, 2, 3, 4 };
}

NEVE_1058::NEVE_1058 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void NEVE_1058::resized() { widgets.layout(); }
std::vector<juce::Component*> NEVE_1058::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
