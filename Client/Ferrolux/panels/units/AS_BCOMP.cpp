/*
 * Describes the panel as one table, which the constructor hands to `widgets`; resizing and meter
 * refreshes are then passed on to it. The refresh in the constructor gives the needle a reading
 * before the first regular call.
 */
#include "panels/units/AS_BCOMP.h"

namespace
{
    using enum PanelWidgetKind;

    // Number 6 stands ahead of number 5, so a row's position and its control number are not
    // interchangeable.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "AS_BCOMP/bcomp_knob_90f.png",                  90,  232,   42 },
        PanelControl {   1, discrete,       "AS_BCOMP/bcomp_knob_3f.png",                    3,  315,   42 },
        PanelControl {   2, discrete,       "AS_BCOMP/bcomp_knob_6f.png",                    6,  400,   42 },
        PanelControl {   3, discrete,       "AS_BCOMP/bcomp_knob_5f.png",                    5,  495,   42 },
        PanelControl {   4, continuous,     "AS_BCOMP/bcomp_knob_90f.png",                  90,  585,   42 },
        PanelControl {   6, twoState,       "AS_BCOMP/bcomp_switch.png",                     0,  720,   36 },
        PanelControl {   5, twoState,       "AS_BCOMP/bcomp_switch.png",                     0,  653,   36 },
        PanelMeter   {   0,                 "AS_BCOMP/bcomp_needle_90f.png",                90,  112,   32 },
    };
}

AS_BCOMP::AS_BCOMP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // `e` has been moved into the base by now, so the reading comes from `unit`.
    widgets.refreshMeters (*unit);
}

void AS_BCOMP::resized() { widgets.layout(); }
void AS_BCOMP::refreshMeters() { widgets.refreshMeters (*unit); }
