/*
 * Shows a two-channel unit whose controls stand in two horizontal lines, one for each channel,
 * with needles and lamps alongside. One table describes the lot, and widgets builds, places and
 * refreshes what it lists. Lamps are written as meter rows that name a switch, so they need no
 * code of their own here. The link tables then tie each upper control to the one below it.
 */
#include "panels/units/NEVE_33609N.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Even and odd neighbours form a channel pair with the same x: control 8 is at 258, 42 and
    // control 9 at 258, 133. Control 22 is single. In a lamp row the number after the rule is the
    // index of the switch it follows, so meters 2 and 3 both follow switch 20. The two lamps of
    // such a pair share image and x, and the second has a closing true.
    constexpr PanelRow rows[] = {
        //               #  widget          image                                   frames    x    y
        PanelControl {   0, discrete,       "NEVE_33609N/neve33609n_knob1_23f.png",   23,    59,   42 },
        PanelControl {   1, discrete,       "NEVE_33609N/neve33609n_knob1_23f.png",   23,    59,  132 },
        PanelControl {   2, discrete,       "NEVE_33609N/neve33609n_knob2_6f.png",     6,   129,   43 },
        PanelControl {   3, discrete,       "NEVE_33609N/neve33609n_knob2_6f.png",     6,   129,  134 },
        PanelControl {   4, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   189,   42 },
        PanelControl {   5, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   189,  133 },
        PanelControl {   6, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   212,   42 },
        PanelControl {   7, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   212,  133 },
        PanelControl {   8, discrete,       "NEVE_33609N/neve33609n_knob3_16f.png",   16,   258,   42 },
        PanelControl {   9, discrete,       "NEVE_33609N/neve33609n_knob3_16f.png",   16,   258,  133 },
        PanelControl {  10, discrete,       "NEVE_33609N/neve33609n_knob2_6f.png",     6,   324,   42 },
        PanelControl {  11, discrete,       "NEVE_33609N/neve33609n_knob2_6f.png",     6,   324,  133 },
        PanelControl {  12, discrete,       "NEVE_33609N/neve33609n_knob4_11f.png",   11,   388,   42 },
        PanelControl {  13, discrete,       "NEVE_33609N/neve33609n_knob4_11f.png",   11,   388,  133 },
        PanelControl {  14, discrete,       "NEVE_33609N/neve33609n_knob5_5f.png",     5,   457,   43 },
        PanelControl {  15, discrete,       "NEVE_33609N/neve33609n_knob5_5f.png",     5,   457,  134 },
        PanelControl {  16, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   513,   42 },
        PanelControl {  17, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   513,  133 },
        PanelControl {  18, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   543,   42 },
        PanelControl {  19, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   543,  133 },
        PanelControl {  20, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   577,   38 },
        PanelControl {  21, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   577,  130 },
        PanelControl {  22, twoState,       "NEVE_33609N/neve33609n_switch.png",       0,   609,   38 },
        PanelMeter   {   0,                 "NEVE_33609N/neve33609n_meter_120f.png", 120,   655,   43 },
        PanelMeter   {   1,                 "NEVE_33609N/neve33609n_meter_120f.png", 120,   752,   78 },
        PanelMeter   {   2,                 "NEVE_33609N/neve33609n_led.png",          2,   596,   43, PanelMeterRule::level, 20 },
        PanelMeter   {   3,                 "NEVE_33609N/neve33609n_led.png",          2,   596,   61, PanelMeterRule::level, 20, true },
        PanelMeter   {   4,                 "NEVE_33609N/neve33609n_led.png",          2,   596,  135, PanelMeterRule::level, 21 },
        PanelMeter   {   5,                 "NEVE_33609N/neve33609n_led.png",          2,   596,  153, PanelMeterRule::level, 21, true },
        PanelMeter   {   6,                 "NEVE_33609N/neve33609n_led.png",          2,   628,   43, PanelMeterRule::level, 22 },
        PanelMeter   {   7,                 "NEVE_33609N/neve33609n_led.png",          2,   628,   61, PanelMeterRule::level, 22, true },
    };

    // Each pair is an even index and the next odd one. Pairs here are knobs only; the two-state
    // switches belong in the table below.
    constexpr PanelPair sliderLinks[] = { { 0, 1 }, { 2, 3 }, { 8, 9 }, { 10, 11 }, { 12, 13 }, { 14, 15 } };
    // With the knob pairs this accounts for controls 0 to 21. Switch 22 has no second copy and so
    // no entry.
    constexpr PanelPair buttonLinks[] = { { 4, 5 }, { 6, 7 }, { 16, 17 }, { 18, 19 }, { 20, 21 } };
}

NEVE_33609N::NEVE_33609N (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Gives the needles and lamps their first state from the inherited unit; the parameter e was
    // emptied when it was moved to the base.
    widgets.refreshMeters (*unit);
    // Takes both link tables by control index, so a control renumbered in rows has to be
    // renumbered there as well.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void NEVE_33609N::resized() { widgets.layout(); }
void NEVE_33609N::refreshMeters() { widgets.refreshMeters (*unit); }
