/*
 * Presents five knobs, three continuous and two stepped, built from a table by widgets. The same
 * indexes serve to look the knobs up again when a caller asks which controls can be linked.
 */
#include "panels/units/NEVE_2057.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                               frames    x    y
        PanelControl {   0, continuous,     "NEVE_2057/neve_2057_knob1_90f.png",  90,   715,   34 },
        PanelControl {   1, discrete,       "NEVE_2057/neve_2057_knob2_5f.png",    5,   374,   32 },
        PanelControl {   2, continuous,     "NEVE_2057/neve_2057_knob1_90f.png",  90,   526,   34 },
        PanelControl {   3, discrete,       "NEVE_2057/neve_2057_knob3_4f.png",    4,    48,   28 },
        PanelControl {   4, continuous,     "NEVE_2057/neve_2057_knob1_90f.png",  90,   195,   34 },
    };

    // Covers the whole table. The numbers are control indexes and not places on the panel: control
    // 3 is leftmost at x 48 and control 0 rightmost at x 715.
    constexpr int linkableSliders[] = { 0, 1, 2, 3, 4 };
}

NEVE_2057::NEVE_2057 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void NEVE_2057::resized() { widgets.layout(); }
std::vector<juce::Component*> NEVE_2057::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
