/*
 * Builds a panel of 49 controls and one lamp from a table, then links the upper and lower halves
 * control by control. The single shared switch, number 24, stays out of both link lists and drives
 * the lamp instead. Since that lamp follows a control, the panel has no refreshMeters() of its
 * own, and after construction only resized() is left to do.
 */
#include "panels/units/FA_TMEQ.h"

namespace
{
    using enum PanelWidgetKind;

    // The controls come in blocks, the upper half of a section first and then the lower: 0 to 2
    // and 3 to 5, then 6 to 9 and 10 to 13, and so on. Blocks hold three, four or five controls.
    // The last row is the lamp: its meter number is -1, it follows control 24, and the closing
    // true inverts it, so it is lit at off and dark at on.
    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete, "FA_TMEQ/knob_17f.png", 17, 59, 10 },
        PanelControl {   1, twoState, "FA_TMEQ/switch_2f.png", 0, 10, 60 },
        PanelControl {   2, discrete, "FA_TMEQ/knob_11f.png", 11, 58, 87 },
        PanelControl {   3, discrete, "FA_TMEQ/knob_17f.png", 17, 59, 161 },
        PanelControl {   4, twoState, "FA_TMEQ/switch_2f.png", 0, 10, 204 },
        PanelControl {   5, discrete, "FA_TMEQ/knob_11f.png", 11, 58, 235 },
        PanelControl {   6, discrete, "FA_TMEQ/knob_19f.png", 19, 185, 10 },
        PanelControl {   7, twoState, "FA_TMEQ/switch_2f.png", 0, 150, 60 },
        PanelControl {   8, twoState, "FA_TMEQ/switch_2f.png", 0, 240, 60 },
        PanelControl {   9, discrete, "FA_TMEQ/knob_17f.png", 17, 184, 87 },
        PanelControl {  10, discrete, "FA_TMEQ/knob_19f.png", 19, 185, 161 },
        PanelControl {  11, twoState, "FA_TMEQ/switch_2f.png", 0, 150, 203 },
        PanelControl {  12, twoState, "FA_TMEQ/switch_2f.png", 0, 240, 203 },
        PanelControl {  13, discrete, "FA_TMEQ/knob_17f.png", 17, 184, 235 },
        PanelControl {  14, discrete, "FA_TMEQ/knob_19f.png", 19, 327, 10 },
        PanelControl {  15, twoState, "FA_TMEQ/switch_2f.png", 0, 290, 60 },
        PanelControl {  16, switchDiscrete, "FA_TMEQ/switch_3f.png", 3, 278, 14 },
        PanelControl {  17, twoState, "FA_TMEQ/switch_2f.png", 0, 382, 60 },
        PanelControl {  18, discrete, "FA_TMEQ/knob_17f.png", 17, 329, 87 },
        PanelControl {  19, discrete, "FA_TMEQ/knob_19f.png", 19, 327, 161 },
        PanelControl {  20, twoState, "FA_TMEQ/switch_2f.png", 0, 290, 203 },
        PanelControl {  21, switchDiscrete, "FA_TMEQ/switch_3f.png", 3, 278, 157 },
        PanelControl {  22, twoState, "FA_TMEQ/switch_2f.png", 0, 382, 203 },
        PanelControl {  23, discrete, "FA_TMEQ/knob_17f.png", 17, 329, 235 },
        PanelControl {  24, twoState, "FA_TMEQ/switch_2f.png", 0, 460, 60 },
        PanelControl {  25, discrete, "FA_TMEQ/knob_19f.png", 19, 569, 10 },
        PanelControl {  26, twoState, "FA_TMEQ/switch_2f.png", 0, 532, 60 },
        PanelControl {  27, switchDiscrete, "FA_TMEQ/switch_3f.png", 3, 634, 13 },
        PanelControl {  28, twoState, "FA_TMEQ/switch_2f.png", 0, 624, 60 },
        PanelControl {  29, discrete, "FA_TMEQ/knob_17f.png", 17, 571, 87 },
        PanelControl {  30, discrete, "FA_TMEQ/knob_19f.png", 19, 569, 161 },
        PanelControl {  31, twoState, "FA_TMEQ/switch_2f.png", 0, 532, 203 },
        PanelControl {  32, switchDiscrete, "FA_TMEQ/switch_3f.png", 3, 637, 158 },
        PanelControl {  33, twoState, "FA_TMEQ/switch_2f.png", 0, 624, 203 },
        PanelControl {  34, discrete, "FA_TMEQ/knob_17f.png", 17, 571, 235 },
        PanelControl {  35, discrete, "FA_TMEQ/knob_19f.png", 19, 713, 10 },
        PanelControl {  36, twoState, "FA_TMEQ/switch_2f.png", 0, 679, 60 },
        PanelControl {  37, twoState, "FA_TMEQ/switch_2f.png", 0, 770, 60 },
        PanelControl {  38, discrete, "FA_TMEQ/knob_17f.png", 17, 715, 87 },
        PanelControl {  39, discrete, "FA_TMEQ/knob_19f.png", 19, 713, 161 },
        PanelControl {  40, twoState, "FA_TMEQ/switch_2f.png", 0, 679, 203 },
        PanelControl {  41, twoState, "FA_TMEQ/switch_2f.png", 0, 770, 203 },
        PanelControl {  42, discrete, "FA_TMEQ/knob_17f.png", 17, 715, 235 },
        PanelControl {  43, discrete, "FA_TMEQ/knob_17f.png", 17, 839, 10 },
        PanelControl {  44, twoState, "FA_TMEQ/switch_2f.png", 0, 910, 61 },
        PanelControl {  45, discrete, "FA_TMEQ/knob_11f.png", 11, 838, 87 },
        PanelControl {  46, discrete, "FA_TMEQ/knob_17f.png", 17, 839, 161 },
        PanelControl {  47, twoState, "FA_TMEQ/switch_2f.png", 0, 910, 204 },
        PanelControl {  48, discrete, "FA_TMEQ/knob_11f.png", 11, 838, 235 },
        PanelMeter   {  -1, "FA_TMEQ/red_light_2f.png", 2, 460, 87, PanelMeterRule::level, 24, true },
    };

    // The distance within a pair equals the block size, so it is not constant: 3 in { 0, 3 }, 4 in
    // { 6, 10 }, 5 in { 14, 19 }, then back to 4 and 3 towards the end. The three-way switches 16,
    // 21, 27 and 32 belong here, because only two-state controls go into buttonLinks. Paired
    // controls have equal frame counts.
    constexpr PanelPair sliderLinks[] = { { 0, 3 }, { 2, 5 }, { 6, 10 }, { 9, 13 }, { 14, 19 }, { 16, 21 }, { 18, 23 }, { 25, 30 }, { 27, 32 }, { 29, 34 }, { 35, 39 }, { 38, 42 }, { 43, 46 }, { 45, 48 } };
    // Distances follow the same block sizes, as in { 1, 4 }, { 7, 11 } and { 15, 20 }. With the
    // fourteen slider pairs these ten cover 48 controls, which leaves out only the shared switch
    // 24.
    constexpr PanelPair buttonLinks[] = { { 1, 4 }, { 7, 11 }, { 8, 12 }, { 15, 20 }, { 17, 22 }, { 26, 31 }, { 28, 33 }, { 36, 40 }, { 37, 41 }, { 44, 47 } };
}

FA_TMEQ::FA_TMEQ (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Needs the finished widgets, since the pairs are only numbers that refer to controls in the
    // table.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void FA_TMEQ::resized() { widgets.layout(); }
