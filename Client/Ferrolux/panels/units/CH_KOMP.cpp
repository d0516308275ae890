/*
 * Binds twelve controls and two meters to a compressor unit through the table rows. The
 * constructor builds the widgets from it and brings the meters up to date; after that resized and
 * refreshMeters pass their work to widgets. Rows are tied to parameters by the number in each
 * entry, not by place, so the table order can differ from the parameter order without miswiring a
 * control.
 */
#include "panels/units/CH_KOMP.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Looked up and added in this order, which is not the parameter order: a short list
    // fails at parameter 2 first.
    constexpr PanelRow rows[] = {
        //               #  widget          image                         frames    x    y
        PanelControl {   2, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,    50,   58 },
        PanelControl {   1, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,   127,   58 },
        PanelControl {   5, discrete,       "CH_KOMP/chudy_knob1_3f.png",    3,   127,  132 },
        PanelControl {   4, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   260,  152 },
        PanelControl {   3, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   325,  152 },
        PanelControl {   0, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   433,   34 },
        PanelControl {   6, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   433,   95 },
        PanelControl {  10, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   540,  152 },
        PanelControl {   9, twoState,       "CH_KOMP/chudy_switch_2f.png",   0,   605,  152 },
        PanelControl {   7, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,   690,   58 },
        PanelControl {  11, discrete,       "CH_KOMP/chudy_knob1_3f.png",    3,   690,  135 },
        PanelControl {   8, continuous,     "CH_KOMP/chudy_knob2_90f.png",  90,   774,   58 },
        PanelMeter   {   0,                 "CH_KOMP/chudy_meter_90f.png",  90,   221,   24 },
        PanelMeter   {   1,                 "CH_KOMP/chudy_meter_90f.png",  90,   497,   24 },
    };
}

CH_KOMP::CH_KOMP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Gives both meters a first reading before any later refresh call. The argument e was moved
    // into the base class above and is empty by now, so the unit is reached through the inherited
    // member.
    widgets.refreshMeters (*unit);
}

void CH_KOMP::resized() { widgets.layout(); }
void CH_KOMP::refreshMeters() { widgets.refreshMeters (*unit); }
