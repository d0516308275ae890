/*
 * Builds a two-channel panel from one constant table and leaves the work on it to a single helper
 * object. The constructor passes the background picture and the unit to the base class, then gives
 * the table, the session and the parameters to the widget set. From then on, resizing and meter
 * refreshes are one-line calls into that set. The panel has no click handling or state of its own
 * in this code, so a change to its look or bindings is normally a change to a table row.
 */
#include "panels/units/RND_MBP.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The # column numbers controls and meters separately, so meter 0 can follow control 33. Rows
    // 0 to 11 and 13 to 24 repeat one sequence of widget kinds and pictures for the two channels:
    // control 1 at x 52 matches control 14 at x 340. Controls 26 to 29 and 30 to 33 repeat in the
    // same way. Change both halves together to keep the channels alike. The frame count must agree
    // with the picture strip, such as 90 for a knob; two-state rows give 0.
    constexpr PanelRow rows[] = {
        //               #  widget          image                                  frames    x    y
        PanelControl {   0, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,    19,  121 },
        PanelControl {   1, continuous,     "RND_MBP/rnd_mbp_knob_black_90f.png",    90,    52,   48 },
        PanelControl {   2, twoState,       "RND_MBP/rnd_mbp_button_yellow_2f.png",   0,    68,  131 },
        PanelControl {   3, continuous,     "RND_MBP/rnd_mbp_knob_red_90f.png",      90,    55,  179 },
        PanelControl {   4, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,    96,  121 },
        PanelControl {   5, twoState,       "RND_MBP/rnd_mbp_button_yellow_2f.png",   0,   130,   60 },
        PanelControl {   6, twoState,       "RND_MBP/rnd_mbp_button_green_2f.png",    0,   160,   60 },
        PanelControl {   7, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,   159,  121 },
        PanelControl {   8, continuous,     "RND_MBP/rnd_mbp_knob_black_90f.png",    90,   202,   48 },
        PanelControl {   9, switchDiscrete, "RND_MBP/rnd_mbp_button_silk_3f.png",     3,   211,  131 },
        PanelControl {  10, continuous,     "RND_MBP/rnd_mbp_knob_red_90f.png",      90,   204,  179 },
        PanelControl {  11, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,   247,  121 },
        PanelControl {  12, twoState,       "RND_MBP/rnd_mbp_button_red_2f.png",      0,   289,  185 },
        PanelControl {  13, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,   309,  121 },
        PanelControl {  14, continuous,     "RND_MBP/rnd_mbp_knob_black_90f.png",    90,   340,   48 },
        PanelControl {  15, twoState,       "RND_MBP/rnd_mbp_button_yellow_2f.png",   0,   354,  131 },
        PanelControl {  16, continuous,     "RND_MBP/rnd_mbp_knob_red_90f.png",      90,   342,  179 },
        PanelControl {  17, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,   382,  121 },
        PanelControl {  18, twoState,       "RND_MBP/rnd_mbp_button_yellow_2f.png",   0,   416,   60 },
        PanelControl {  19, twoState,       "RND_MBP/rnd_mbp_button_green_2f.png",    0,   446,   60 },
        PanelControl {  20, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,   445,  120 },
        PanelControl {  21, continuous,     "RND_MBP/rnd_mbp_knob_black_90f.png",    90,   487,   48 },
        PanelControl {  22, switchDiscrete, "RND_MBP/rnd_mbp_button_silk_3f.png",     3,   497,  131 },
        PanelControl {  23, continuous,     "RND_MBP/rnd_mbp_knob_red_90f.png",      90,   490,  179 },
        PanelControl {  24, continuous,     "RND_MBP/rnd_mbp_knob_white_90f.png",    90,   533,  121 },
        PanelControl {  25, twoState,       "RND_MBP/rnd_mbp_button_yellow_2f.png",   0,   562,  190 },
        PanelControl {  26, twoState,       "RND_MBP/rnd_mbp_button_green_2f.png",    0,   604,  133 },
        PanelControl {  27, discrete,       "RND_MBP/rnd_mbp_knob_black_4f.png",      4,   609,   52 },
        PanelControl {  28, continuous,     "RND_MBP/rnd_mbp_knob_black_90f.png",    90,   607,  174 },
        PanelControl {  29, twoState,       "RND_MBP/rnd_mbp_button_blue_2f.png",     0,   638,  133 },
        PanelControl {  30, twoState,       "RND_MBP/rnd_mbp_button_green_2f.png",    0,   673,  133 },
        PanelControl {  31, discrete,       "RND_MBP/rnd_mbp_knob_black_4f.png",      4,   687,   53 },
        PanelControl {  32, continuous,     "RND_MBP/rnd_mbp_knob_black_90f.png",    90,   678,  175 },
        PanelControl {  33, twoState,       "RND_MBP/rnd_mbp_button_blue_2f.png",     0,   706,  133 },
        PanelMeter   {   0,                 "RND_MBP/rnd_mbp_reduction_17f.png",     17,   760,   91, PanelMeterRule::segmentMask64 },
        PanelMeter   {   1,                 "RND_MBP/rnd_mbp_meter_17f.png",         17,   775,   90, PanelMeterRule::segmentMask64 },
        PanelMeter   {   2,                 "RND_MBP/rnd_mbp_reduction_17f.png",     17,   830,   91, PanelMeterRule::segmentMask64 },
        PanelMeter   {   3,                 "RND_MBP/rnd_mbp_meter_17f.png",         17,   845,   90, PanelMeterRule::segmentMask64 },
    };
}

// The base class is built first and takes over the unit pointer, so `e` is empty afterwards and
// the body has to read the inherited `unit`. The table has static storage and therefore outlives
// every panel that refers to it.
RND_MBP::RND_MBP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Shows the values the unit already holds, so the columns are right before the first periodic
    // refresh. It dereferences `unit`, so the panel cannot be built without one.
    widgets.refreshMeters (*unit);
}

void RND_MBP::resized() { widgets.layout(); }
// This repeats the constructor's call, so the first picture and later ones follow the same rules
// from the table.
void RND_MBP::refreshMeters() { widgets.refreshMeters (*unit); }
