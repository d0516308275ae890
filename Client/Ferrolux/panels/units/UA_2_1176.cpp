/*
 * Builds a two-channel compressor panel from one table and ties the channels' knobs together in
 * pairs. The constructor creates the widgets, takes a first meter reading and then registers the
 * pairs. After that, resized and refreshMeters just forward to the widgets.
 */
#include "panels/units/UA_2_1176.h"

namespace
{
    using enum PanelWidgetKind;

    // The right channel repeats the left one 504 pixels further on: control 0 at x 51 has its twin
    // 7 at 555, and the meters stand at 230 and 734. A widget moved on one side needs the same
    // move on the other.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "UA_2_1176/knob_90f.png",                       90,   51,   63 },
        PanelControl {   1, continuous,     "UA_2_1176/knob_90f.png",                       90,   51,  180 },
        PanelControl {   2, continuous,     "UA_2_1176/knob_90f.png",                       90,  146,   63 },
        PanelControl {   3, continuous,     "UA_2_1176/knob_90f.png",                       90,  146,  180 },
        PanelControl {   4, discrete,       "UA_2_1176/knob_2f.png",                         2,  335,  180 },
        PanelControl {   5, discrete,       "UA_2_1176/knob_6f.png",                         6,  240,  180 },
        PanelControl {   6, twoState,       "UA_2_1176/switch_2f.png",                       0,  454,  160 },
        PanelControl {   7, continuous,     "UA_2_1176/knob_90f.png",                       90,  555,   63 },
        PanelControl {   8, continuous,     "UA_2_1176/knob_90f.png",                       90,  555,  180 },
        PanelControl {   9, continuous,     "UA_2_1176/knob_90f.png",                       90,  650,   63 },
        PanelControl {  10, continuous,     "UA_2_1176/knob_90f.png",                       90,  650,  180 },
        PanelControl {  11, discrete,       "UA_2_1176/knob_2f.png",                         2,  839,  180 },
        PanelControl {  12, discrete,       "UA_2_1176/knob_6f.png",                         6,  744,  180 },
        PanelMeter   {   0,                 "UA_2_1176/meter_90f.png",                      90,  230,   36 },
        PanelMeter   {   1,                 "UA_2_1176/meter_90f.png",                      90,  734,   36 },
    };
    // Pairs hold control indices, left channel first. Adding 7 to a left index gives its partner,
    // 5 to 12 for example. Button 6 belongs to no pair, so the list of button links is passed
    // empty.
    constexpr PanelPair sliderLinks[] = { { 0, 7 }, { 1, 8 }, { 2, 9 }, { 3, 10 }, { 4, 11 }, { 5, 12 } };
}

UA_2_1176::UA_2_1176 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void UA_2_1176::resized() { widgets.layout(); }
void UA_2_1176::refreshMeters() { widgets.refreshMeters (*unit); }
