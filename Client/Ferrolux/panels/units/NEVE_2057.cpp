#include "panels/units/NEVE_2057.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                               frames    x    y
        {  0, continuous,     "NEVE_2057/neve_2057_knob1_90f.png",  90,   715,   34 },
        {  1, discrete,       "NEVE_2057/neve_2057_knob2_5f.png",    5,   374,   32 },
        {  2, continuous,     "NEVE_2057/neve_2057_knob1_90f.png",  90,   526,   34 },
        {  3, discrete,       "NEVE_2057/neve_2057_knob3_4f.png",    4,    48,   28 },
        {  4, continuous,     "NEVE_2057/neve_2057_knob1_90f.png",  90,   195,   34 },
    };
}

NEVE_2057::NEVE_2057 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls)
{
}

void NEVE_2057::resized()
{
    widgets.layout();
}

std::vector<juce::Component*> NEVE_2057::getLinkableSliders()
{
    return { widgets.getControlForIndex (0), widgets.getControlForIndex (1), widgets.getControlForIndex (2), widgets.getControlForIndex (3), widgets.getControlForIndex (4) };
}
