/*
 * Builds a panel of two matching halves from one table and ties the halves together by control
 * number. The constructor creates the widgets from the rows and then registers the link pairs;
 * after that, layout and meter refreshes are plain forwards to the PanelWidgets member. The panel
 * keeps no state of its own beyond that member.
 */
#include "panels/units/LOOP_SA.h"

namespace
{
    using enum PanelWidgetKind;

    // The right half repeats the left 408 pixels further on: control 0 at x 70 matches control 6
    // at 478, and control 5 at 383 matches control 11 at 791. The lamps are offset by 407 (167 to
    // 574). Moving a widget in one half means moving its partner too.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "LOOP_SA/knob_90f.png",                         90,   70,   43 },
        PanelControl {   1, twoState,       "LOOP_SA/switch_2f.png",                         0,  155,   86 },
        PanelControl {   2, twoState,       "LOOP_SA/switch_2f.png",                         0,  205,   86 },
        PanelControl {   3, twoState,       "LOOP_SA/switch_2f.png",                         0,  244,   86 },
        PanelControl {   4, continuous,     "LOOP_SA/knob_90f.png",                         90,  290,   43 },
        PanelControl {   5, continuous,     "LOOP_SA/knob_90f.png",                         90,  383,   43 },
        PanelControl {   6, continuous,     "LOOP_SA/knob_90f.png",                         90,  478,   43 },
        PanelControl {   7, twoState,       "LOOP_SA/switch_2f.png",                         0,  563,   86 },
        PanelControl {   8, twoState,       "LOOP_SA/switch_2f.png",                         0,  613,   86 },
        PanelControl {   9, twoState,       "LOOP_SA/switch_2f.png",                         0,  652,   86 },
        PanelControl {  10, continuous,     "LOOP_SA/knob_90f.png",                         90,  698,   43 },
        PanelControl {  11, continuous,     "LOOP_SA/knob_90f.png",                         90,  791,   43 },
        PanelMeter   {   0,                 "LOOP_SA/orange_light_2f.png",                   2,  167,   56, PanelMeterRule::threeLevel },
        PanelMeter   {   1,                 "LOOP_SA/red_light_2f.png",                      2,  167,   40, PanelMeterRule::threeLevel },
        PanelMeter   {   2,                 "LOOP_SA/orange_light_2f.png",                   2,  574,   56, PanelMeterRule::threeLevel },
        PanelMeter   {   3,                 "LOOP_SA/red_light_2f.png",                      2,  574,   40, PanelMeterRule::threeLevel },
    };

    // A control's partner is its own number plus 6, here and in the button list, so 4 goes with
    // 10. Sliders and buttons are kept in separate lists because addLinkPairs takes them as
    // separate arguments.
    constexpr PanelPair sliderLinks[] = { { 0, 6 }, { 4, 10 }, { 5, 11 } };
    constexpr PanelPair buttonLinks[] = { { 1, 7 }, { 2, 8 }, { 3, 9 } };
}

LOOP_SA::LOOP_SA (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // This has to wait for the constructor body, because the pairs refer to controls that the
    // widgets member creates from the rows.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void LOOP_SA::resized() { widgets.layout(); }
void LOOP_SA::refreshMeters() { widgets.refreshMeters (*unit); }
