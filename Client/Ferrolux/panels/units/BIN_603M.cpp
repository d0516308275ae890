/*
 * Sets up the panel from one table, ties two of its buttons into a radio group and passes layout
 * and meter refreshes to `widgets`. No reading is pushed at construction; the strip waits for
 * refreshMeters.
 */
#include "panels/units/BIN_603M.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr auto button = "BIN_603M/button_2f.png";
    constexpr auto knob = "BIN_603M/knob_90f.png";

    // Rows 0 to 9 carry a control number equal to their position, so the 4 and 5 in the radio
    // group name the same rows either way.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState,       button,                                          0,  138,   35 },
        PanelControl {   1, twoState,       button,                                          0,  184,   35 },
        PanelControl {   2, twoState,       button,                                          0,  231,   35 },
        PanelControl {   3, twoState,       button,                                          0,  278,   35 },
        PanelControl {   4, twoState,       button,                                          0,  395,  175 },
        PanelControl {   5, twoState,       button,                                          0,  476,  175 },
        PanelControl {   6, continuous,     knob,                                           90,  569,   35 },
        PanelControl {   7, continuous,     knob,                                           90,  569,  196 },
        PanelControl {   8, continuous,     knob,                                           90,  789,   35 },
        PanelControl {   9, continuous,     knob,                                           90,  791,  196 },
        PanelMeter   {   0,                 "BIN_603M/meter_21f.png",                       21,  706,   65, PanelMeterRule::segmentMaskWord },
    };

    // "Echo" then "Rec": when both are on as the group forms, "Rec" joining turns "Echo" off,
    // and its parameter follows.
    constexpr int echoAndRec[] = { 4, 5 };
    // This is a list of groups, here with one entry; a further group would be another index array
    // named here.
    constexpr PanelIndexList radioGroups[] = { echoAndRec };
}

BIN_603M::BIN_603M (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Comes after construction, since the group is formed from widgets that must already exist.
    widgets.setRadioGroups (radioGroups);
}

void BIN_603M::resized() { widgets.layout(); }
void BIN_603M::refreshMeters() { widgets.refreshMeters (*unit); }
