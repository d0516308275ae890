#include "panels/units/NEVE_1058.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                               frames    x    y
        {  0, discrete,       "NEVE_1058/neve_1058_knob1_3f.png",    3,    77,   14 },
        {  1, continuous,     "NEVE_1058/neve_1058_knob2_90f.png",  90,   733,   22 },
        {  2, continuous,     "NEVE_1058/neve_1058_knob2_90f.png",  90,   413,   22 },
        {  3, discrete,       "NEVE_1058/neve_1058_knob3_6f.png",    6,   555,   22 },
        {  4, continuous,     "NEVE_1058/neve_1058_knob2_90f.png",  90,   257,   22 },
    };
}

NEVE_1058::NEVE_1058 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls)
{
}

void NEVE_1058::resized()
{
    widgets.layout();
}

std::vector<juce::Component*> NEVE_1058::getLinkableSliders()
{
    return { widgets.getControlForIndex (0), widgets.getControlForIndex (1), widgets.getControlForIndex (2), widgets.getControlForIndex (3), widgets.getControlForIndex (4) };
}
