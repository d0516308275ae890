/*
 * Places thirteen controls and five lamps from a single table. The lamps are meter rows, but each
 * is tied to a switch through its last column, so the panel has no refreshMeters() of its own.
 * Building the widgets in the constructor and laying them out in resized() is all the panel does
 * itself.
 */
#include "panels/units/ELY_XFILT.h"

namespace
{
    using enum PanelWidgetKind;

    // The first column is the control number, not the row position: 4 is absent and lamp rows
    // stand between the switches. The five lamps all name meter 7 and differ in the control they
    // follow, 5 to 9. Each stands 32 or 33 to the right of its switch and 10 below it: switch 5 at
    // (328, 102) has its lamp at (360, 112). Moving a switch therefore means moving its lamp row
    // as well.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "ELY_XFILT/knob_90f.png",                       90,   62,   14 },
        PanelControl {   1, continuous,     "ELY_XFILT/knob_90f.png",                       90,  169,   13 },
        PanelControl {   2, continuous,     "ELY_XFILT/knob_90f.png",                       90,   62,  123 },
        PanelControl {   3, continuous,     "ELY_XFILT/knob_90f.png",                       90,  169,  123 },
        PanelControl {   5, twoState,       "ELY_XFILT/button_2f.png",                       0,  328,  102 },
        PanelMeter   {   7,                 "ELY_XFILT/red_light_2f.png",                    2,  360,  112, PanelMeterRule::level, 5 },
        PanelControl {   6, twoState,       "ELY_XFILT/button_2f.png",                       0,  379,  102 },
        PanelMeter   {   7,                 "ELY_XFILT/red_light_2f.png",                    2,  411,  112, PanelMeterRule::level, 6 },
        PanelControl {   7, twoState,       "ELY_XFILT/button_2f.png",                       0,  526,  102 },
        PanelMeter   {   7,                 "ELY_XFILT/red_light_2f.png",                    2,  559,  112, PanelMeterRule::level, 7 },
        PanelControl {   8, twoState,       "ELY_XFILT/button_2f.png",                       0,  577,  102 },
        PanelMeter   {   7,                 "ELY_XFILT/red_light_2f.png",                    2,  610,  112, PanelMeterRule::level, 8 },
        PanelControl {   9, twoState,       "ELY_XFILT/button_2f.png",                       0,  629,  102 },
        PanelMeter   {   7,                 "ELY_XFILT/red_light_2f.png",                    2,  661,  112, PanelMeterRule::level, 9 },
        PanelControl {  10, continuous,     "ELY_XFILT/knob_90f.png",                       90,  707,  123 },
        PanelControl {  11, continuous,     "ELY_XFILT/knob_90f.png",                       90,  816,  123 },
        PanelControl {  12, continuous,     "ELY_XFILT/knob_90f.png",                       90,  707,   14 },
        PanelControl {  13, continuous,     "ELY_XFILT/knob_90f.png",                       90,  816,   14 },
    };
}

ELY_XFILT::ELY_XFILT (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void ELY_XFILT::resized() { widgets.layout(); }
