#include "panels/units/NEVE_1057.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                               frames    x    y
        {  0, discrete,       "NEVE_1057/neve_1057_knob1_3f.png",    3,    50,   24 },
        {  1, continuous,     "NEVE_1057/neve_1057_knob4_90f.png",  90,   777,   22 },
        {  2, discrete,       "NEVE_1057/neve_1057_knob3_5f.png",    5,   172,   21 },
        {  3, continuous,     "NEVE_1057/neve_1057_knob4_90f.png",  90,   534,   22 },
        {  4, discrete,       "NEVE_1057/neve_1057_knob2_6f.png",    6,   650,   21 },
        {  5, continuous,     "NEVE_1057/neve_1057_knob4_90f.png",  90,   298,   22 },
        {  6, discrete,       "NEVE_1057/neve_1057_knob3_5f.png",    5,   413,   21 },
    };
}

NEVE_1057::NEVE_1057 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls)
{
}

void NEVE_1057::resized()
{
    widgets.layout();
}

std::vector<juce::Component*> NEVE_1057::getLinkableSliders()
{
    return { widgets.getControlForIndex (0), widgets.getControlForIndex (1), widgets.getControlForIndex (2), widgets.getControlForIndex (3), widgets.getControlForIndex (4), widgets.getControlForIndex (5), widgets.getControlForIndex (6) };
}
