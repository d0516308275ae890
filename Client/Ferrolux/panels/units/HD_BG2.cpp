#include "panels/units/HD_BG2.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                           frames    x    y
        {  0, continuous,     "HD_BG2/hd_bg2_knob_90f.png",     90,    64,   22 },
        {  1, twoState,       "HD_BG2/hd_bg2_hor_switch.png",    0,    78,  149 },
        {  2, twoState,       "HD_BG2/hd_bg2_hor_switch.png",    0,   170,  149 },
        {  3, continuous,     "HD_BG2/hd_bg2_knob_90f.png",     90,   185,   22 },
        {  4, twoState,       "HD_BG2/hd_bg2_hor_switch.png",    0,   253,  149 },
        {  5, twoState,       "HD_BG2/hd_bg2_vert_switch.png",   0,   337,   21 },
        {  6, discrete,       "HD_BG2/hd_bg2_knob_6f.png",       6,   308,   79 },
        {  7, twoState,       "HD_BG2/hd_bg2_vert_switch.png",   0,   728,   22 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "HD_BG2/hd_bg2_meter_160f.png", 160,  532,    6 },
    };
}

HD_BG2::HD_BG2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
}

void HD_BG2::resized()
{
    widgets.layout();
}

void HD_BG2::refreshMeters()
{
    widgets.refreshMeters (*unit);
}

std::vector<juce::Component*> HD_BG2::getLinkableSliders()
{
    return { widgets.getControlForIndex (0), widgets.getControlForIndex (3), widgets.getControlForIndex (6) };
}

std::vector<juce::Component*> HD_BG2::getLinkableButtons()
{
    return { widgets.getControlForIndex (1), widgets.getControlForIndex (2), widgets.getControlForIndex (4), widgets.getControlForIndex (5), widgets.getControlForIndex (7) };
}
