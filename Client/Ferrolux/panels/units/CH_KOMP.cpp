#include "panels/units/CH_KOMP.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                         frames    x    y
        {  2, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,    50,   58 },
        {  1, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,   127,   58 },
        {  5, discrete,       "CH_KOMP/chudy_knob1_3f.png",    3,   127,  132 },
        {  4, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   260,  152 },
        {  3, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   325,  152 },
        {  0, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   433,   34 },
        {  6, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   433,   95 },
        { 10, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   540,  152 },
        {  9, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   605,  152 },
        {  7, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,   690,   58 },
        { 11, discrete,       "CH_KOMP/chudy_knob1_3f.png",    3,   690,  135 },
        {  8, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,   774,   58 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "CH_KOMP/chudy_meter_90f.png",  90,  221,   24 },
        { 1, "CH_KOMP/chudy_meter_90f.png",  90,  497,   24 },
    };
}

CH_KOMP::CH_KOMP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
}

void CH_KOMP::resized()
{
    widgets.layout();
}

void CH_KOMP::refreshMeters()
{
    widgets.refreshMeters (*unit);
}
