/*
 * Creates seven knobs from a table and reports them all as linkable, leaving both placement and
 * lookup to widgets. There are no meters or switches, so the constructor body stays empty.
 */
#include "panels/units/NEVE_1064.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                               frames    x    y
        PanelControl {   0, discrete,       "NEVE_1064/neve_1064_knob1_5f.png",    5,    23,   26 },
        PanelControl {   1, continuous,     "NEVE_1064/neve_1064_knob2_90f.png",  90,   772,   26 },
        PanelControl {   2, continuous,     "NEVE_1064/neve_1064_knob2_90f.png",  90,   521,   26 },
        PanelControl {   3, discrete,       "NEVE_1064/neve_1064_knob3_6f.png",    6,   644,   25 },
        PanelControl {   4, continuous,     "NEVE_1064/neve_1064_knob2_90f.png",  90,   285,   26 },
        PanelControl {   5, discrete,       "NEVE_1064/neve_1064_knob5_5f.png",    5,   398,   28 },
        PanelControl {   6, discrete,       "NEVE_1064/neve_1064_knob4_5f.png",    5,   157,   26 },
    };

    // Lists the table's indexes in ascending order, which is not the order on screen: 6 is the
    // second knob from the left, at x 157. Keep it in step with the table, since linking sees only
    // the controls named here.
    constexpr int linkableSliders[] = { 0, 1, 2, 3, 4, 5, 6 };
}

NEVE_1064::NEVE_1064 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void NEVE_1064::resized() { widgets.layout(); }
std::vector<juce::Component*> NEVE_1064::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
