/*
 * Describes a panel as a table of seven controls and one needle meter, and leaves the work to
 * PanelWidgets. The constructor hands over the table with the parameter list. After that,
 * resized() only asks for a layout and refreshMeters() only passes on the unit.
 */
#include "panels/units/DBX_165A.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Controls and meters are numbered separately, so meter 0 is unrelated to control 0. The
    // two-state button gives 0 in the frames column although its image name ends in 2f.
    constexpr PanelRow rows[] = {
        //               #  widget          image                             frames    x    y
        PanelControl {   0, continuous,     "DBX_165A/dbx_165a_knob2_90f.png",  90,    38,   85 },
        PanelControl {   1, continuous,     "DBX_165A/dbx_165a_knob1_90f.png",  90,   144,   73 },
        PanelControl {   2, continuous,     "DBX_165A/dbx_165a_knob2_90f.png",  90,   280,   87 },
        PanelControl {   3, twoState,       "DBX_165A/dbx_165a_button_2f.png",   0,   371,  146 },
        PanelControl {   4, continuous,     "DBX_165A/dbx_165a_knob2_90f.png",  90,   418,   87 },
        PanelControl {   5, continuous,     "DBX_165A/dbx_165a_knob2_90f.png",  90,   525,   40 },
        PanelControl {   6, continuous,     "DBX_165A/dbx_165a_knob2_90f.png",  90,   629,   40 },
        PanelMeter   {   0,                 "DBX_165A/dbx_165a_meter_90f.png",  90,   725,   70 },
    };
}

DBX_165A::DBX_165A (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The needle rests at frame 0 until the first refresh, whatever the record holds.
}

void DBX_165A::resized() { widgets.layout(); }
void DBX_165A::refreshMeters() { widgets.refreshMeters (*unit); }
