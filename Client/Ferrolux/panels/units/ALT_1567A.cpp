/*
 * Builds five continuous knobs from one table through PanelWidgets, which also positions them when
 * the panel is resized; there are no links and no meters to refresh.
 */
#include "panels/units/ALT_1567A.h"

namespace
{
    using enum PanelWidgetKind;

    // Controls 0, 1 and 4 share one knob image along y = 151, while 2 and 3 use another along y =
    // 36.
    constexpr PanelRow rows[] = {
        //               #  widget          image                                 frames    x    y
        PanelControl {   0, continuous,     "ALT_1567A/altec_1567a_knob1_90f.png",  90,   251,  151 },
        PanelControl {   1, continuous,     "ALT_1567A/altec_1567a_knob1_90f.png",  90,   361,  151 },
        PanelControl {   2, continuous,     "ALT_1567A/altec_1567a_knob2_90f.png",  90,   370,   36 },
        PanelControl {   3, continuous,     "ALT_1567A/altec_1567a_knob2_90f.png",  90,   473,   36 },
        PanelControl {   4, continuous,     "ALT_1567A/altec_1567a_knob1_90f.png",  90,   559,  151 },
    };
}

ALT_1567A::ALT_1567A (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void ALT_1567A::resized() { widgets.layout(); }
