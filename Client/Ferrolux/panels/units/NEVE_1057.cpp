/*
 * Builds a single-channel panel of seven knobs from a table and offers them all for linking with
 * another panel. It has no meter rows, so it neither reads the unit nor overrides refreshMeters().
 */
#include "panels/units/NEVE_1057.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                               frames    x    y
        PanelControl {   0, discrete,       "NEVE_1057/neve_1057_knob1_3f.png",    3,    50,   24 },
        PanelControl {   1, continuous,     "NEVE_1057/neve_1057_knob4_90f.png",  90,   777,   22 },
        PanelControl {   2, discrete,       "NEVE_1057/neve_1057_knob3_5f.png",    5,   172,   21 },
        PanelControl {   3, continuous,     "NEVE_1057/neve_1057_knob4_90f.png",  90,   534,   22 },
        PanelControl {   4, discrete,       "NEVE_1057/neve_1057_knob2_6f.png",    6,   650,   21 },
        PanelControl {   5, continuous,     "NEVE_1057/neve_1057_knob4_90f.png",  90,   298,   22 },
        PanelControl {   6, discrete,       "NEVE_1057/neve_1057_knob3_5f.png",    5,   413,   21 },
    };

    // Must name each control that should be linkable: a new row above is not linked until its
    // index is added here. Indexes do not follow the panel from left to right, as 1 sits at x 777
    // and 2 at x 172.
    constexpr int linkableSliders[] = { 0, 1, 2, 3, 4, 5, 6 };
}

NEVE_1057::NEVE_1057 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void NEVE_1057::resized() { widgets.layout(); }
std::vector<juce::Component*> NEVE_1057::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
