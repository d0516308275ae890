/*
 * Builds two identical channels from one table and ties them together control by control.
 * PanelWidgets creates the widgets, the constructor registers the pairs once they exist, and
 * refreshMeters() passes the unit's values to the four meters.
 */
#include "panels/units/RND_542.h"

namespace
{
    using enum PanelWidgetKind;

    // Rows run channel by channel, so button 12 stands at row 6 among the left controls and 13
    // closes the right ones. The right half repeats the left 489 pixels further on, as with knob 0
    // at 33 and knob 6 at 522; the green buttons are 490 apart. Moving one control usually means
    // moving its twin.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "RND_542/knob_red.png",                         91,   33,   81 },
        PanelControl {   1, continuous,     "RND_542/knob_blue.png",                        91,  143,   81 },
        PanelControl {   2, twoState,       "RND_542/button_white.png",                      0,  209,   56 },
        PanelControl {   3, continuous,     "RND_542/knob_blue.png",                        91,  253,   81 },
        PanelControl {   4, switchDiscrete, "RND_542/button_silk_3f.png",                    3,  332,   55 },
        PanelControl {   5, continuous,     "RND_542/knob_white.png",                       91,  363,   81 },
        PanelControl {  12, twoState,       "RND_542/button_green.png",                      0,  109,   55 },
        PanelControl {   6, continuous,     "RND_542/knob_red.png",                         91,  522,   81 },
        PanelControl {   7, continuous,     "RND_542/knob_blue.png",                        91,  632,   81 },
        PanelControl {   8, twoState,       "RND_542/button_white.png",                      0,  698,   56 },
        PanelControl {   9, continuous,     "RND_542/knob_blue.png",                        91,  742,   81 },
        PanelControl {  10, switchDiscrete, "RND_542/button_silk_3f.png",                    3,  821,   55 },
        PanelControl {  11, continuous,     "RND_542/knob_white.png",                       91,  852,   81 },
        PanelControl {  13, twoState,       "RND_542/button_green.png",                      0,  599,   55 },
        PanelMeter   {   0,                 "RND_542/meter_9f.png",                          9,   94,   19, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   1,                 "RND_542/meter_9f.png",                          9,  246,   19, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   2,                 "RND_542/meter_9f.png",                          9,  583,   19, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   3,                 "RND_542/meter_9f.png",                          9,  735,   19, PanelMeterRule::segmentMaskWord },
    };
    // The right number is the left plus 6. The three-frame switches 4 and 10 are linked with the
    // knobs here, not with the two-state buttons.
    constexpr PanelPair sliderLinks[] = { { 0, 6 }, { 1, 7 }, { 3, 9 }, { 5, 11 }, { 4, 10 } };
    // Buttons 12 and 13 break the plus-6 rule. With these two lists each of the fourteen controls
    // has a partner, so a new control needs a decision about its link.
    constexpr PanelPair buttonLinks[] = { { 2, 8 }, { 12, 13 } };
}

RND_542::RND_542 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void RND_542::resized() { widgets.layout(); }
void RND_542::refreshMeters() { widgets.refreshMeters (*unit); }
