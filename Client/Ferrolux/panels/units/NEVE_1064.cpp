#include "panels/units/NEVE_1064.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                               frames    x    y
        {  0, discrete,       "NEVE_1064/neve_1064_knob1_5f.png",    5,    23,   26 },
        {  1, continuous,     "NEVE_1064/neve_1064_knob2_90f.png",  90,   772,   26 },
        {  2, continuous,     "NEVE_1064/neve_1064_knob2_90f.png",  90,   521,   26 },
        {  3, discrete,       "NEVE_1064/neve_1064_knob3_6f.png",    6,   644,   25 },
        {  4, continuous,     "NEVE_1064/neve_1064_knob2_90f.png",  90,   285,   26 },
        {  5, discrete,       "NEVE_1064/neve_1064_knob5_5f.png",    5,   398,   28 },
        {  6, discrete,       "NEVE_1064/neve_1064_knob4_5f.png",    5,   157,   26 },
    };
}

NEVE_1064::NEVE_1064 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls)
{
}

void NEVE_1064::resized()
{
    widgets.layout();
}

std::vector<juce::Component*> NEVE_1064::getLinkableSliders()
{
    return { widgets.getControlForIndex (0), widgets.getControlForIndex (1), widgets.getControlForIndex (2), widgets.getControlForIndex (3), widgets.getControlForIndex (4), widgets.getControlForIndex (5), widgets.getControlForIndex (6) };
}
