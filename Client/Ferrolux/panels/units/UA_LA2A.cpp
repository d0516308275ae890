#include "panels/units/UA_LA2A.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                           frames    x    y
        {  0, twoState,       "UA_LA2A/la2a_switch_stack.png",   0,    90,   79 },
        {  1, continuous,     "UA_LA2A/la2a_knob_90f.png",      90,   225,   51 },
        {  2, continuous,     "UA_LA2A/la2a_knob_90f.png",      90,   605,   52 },
        {  3, discrete,       "UA_LA2A/la2a_knob_3f.png",        3,   732,   54 },
        {  4, twoState,       "UA_LA2A/la2a_switch_stack.png",   0,   442,  126 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "UA_LA2A/la2a_meter_180f.png", 180,  396,   70 },
    };
}

UA_LA2A::UA_LA2A (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
}

void UA_LA2A::resized()
{
    widgets.layout();
}

void UA_LA2A::refreshMeters()
{
    widgets.refreshMeters (*unit);
}

std::vector<juce::Component*> UA_LA2A::getLinkableSliders()
{
    return { widgets.getControlForIndex (1), widgets.getControlForIndex (2), widgets.getControlForIndex (3) };
}

std::vector<juce::Component*> UA_LA2A::getLinkableButtons()
{
    return { widgets.getControlForIndex (0), widgets.getControlForIndex (4) };
}
