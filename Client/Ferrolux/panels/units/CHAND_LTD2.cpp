#include "panels/units/CHAND_LTD2.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                              frames    x    y
        {  0, twoState,       "CHAND_LTD2/ch_ltd2_switch_2f.png",   0,    78,   40 },
        {  1, twoState,       "CHAND_LTD2/ch_ltd2_switch_2f.png",   0,   275,   40 },
        {  2, discrete,       "CHAND_LTD2/ch_ltd2_knob2_21f.png",  21,   346,   47 },
        {  3, discrete,       "CHAND_LTD2/ch_ltd2_knob3_16f.png",  16,   431,   46 },
        {  4, discrete,       "CHAND_LTD2/ch_ltd2_knob1_6f.png",    6,   508,   47 },
        {  5, discrete,       "CHAND_LTD2/ch_ltd2_knob1_6f.png",    6,   596,   47 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "CHAND_LTD2/ch_ltd2_meter_90f.png",  90,  128,    0 },
    };
}

CHAND_LTD2::CHAND_LTD2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
}

void CHAND_LTD2::resized()
{
    widgets.layout();
}

void CHAND_LTD2::refreshMeters()
{
    widgets.refreshMeters (*unit);
}

std::vector<juce::Component*> CHAND_LTD2::getLinkableSliders()
{
    return { widgets.getControlForIndex (2), widgets.getControlForIndex (3), widgets.getControlForIndex (4), widgets.getControlForIndex (5) };
}

std::vector<juce::Component*> CHAND_LTD2::getLinkableButtons()
{
    return { widgets.getControlForIndex (0), widgets.getControlForIndex (1) };
}
