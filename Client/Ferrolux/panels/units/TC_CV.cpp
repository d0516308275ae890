/*
 * Builds a two-channel panel from one table, shows the meters' current values and links the
 * channels' matching controls. Sliders and buttons are linked through separate lists, so a
 * control's widget kind decides which list its pair belongs in. Later layout and meter calls pass
 * straight to PanelWidgets.
 */
#include "panels/units/TC_CV.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, switchDiscrete, "TC_CV/switch_3f.png", 3, 77, 247 },
        PanelControl {   1, continuous, "TC_CV/knob_large_90f.png", 90, 24, 122 },
        PanelControl {   2, switchDiscrete, "TC_CV/switch_3f.png", 3, 127, 247 },
        PanelControl {   3, continuous, "TC_CV/knob_large_90f.png", 90, 22, 15 },
        PanelControl {   4, discrete, "TC_CV/knob_10f.png", 10, 122, 46 },
        PanelControl {   5, twoState, "TC_CV/switch_2f.png", 0, 253, 247 },
        PanelControl {   6, twoState, "TC_CV/switch_2f.png", 0, 304, 247 },
        PanelControl {   7, continuous, "TC_CV/knob_small_90f.png", 90, 364, 226 },
        PanelControl {   8, continuous, "TC_CV/knob_small_90f.png", 90, 520, 226 },
        PanelControl {   9, twoState, "TC_CV/switch_2f.png", 0, 624, 247 },
        PanelControl {  10, discrete, "TC_CV/knob_10f.png", 10, 708, 46 },
        PanelControl {  11, twoState, "TC_CV/switch_2f.png", 0, 674, 247 },
        PanelControl {  12, continuous, "TC_CV/knob_large_90f.png", 90, 842, 15 },
        PanelControl {  13, continuous, "TC_CV/knob_large_90f.png", 90, 843, 122 },
        PanelControl {  14, switchDiscrete, "TC_CV/switch_3f.png", 3, 791, 247 },
        PanelControl {  15, switchDiscrete, "TC_CV/switch_3f.png", 3, 841, 247 },
        PanelMeter   {   0, "TC_CV/meter_120f.png", 120, 252, 32 },
        PanelMeter   {   1, "TC_CV/meter_120f.png", 120, 500, 32 },
    };

    // Three-position switches count as sliders here, so 0 with 15 and 2 with 14 belong in this
    // list. Pairs mirror the panel: the outer switch at x 77 goes with the outer one at x 841.
    constexpr PanelPair sliderLinks[] = { { 0, 15 }, { 1, 13 }, { 3, 12 }, { 2, 14 }, { 4, 10 }, { 7, 8 } };
    // Only the two-state controls go here. Together the two lists cover all sixteen controls, each
    // exactly once; a new control needs its own pair to take part in linking.
    constexpr PanelPair buttonLinks[] = { { 5, 11 }, { 6, 9 } };
}

TC_CV::TC_CV (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Uses unit, as e was moved into the base.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void TC_CV::resized() { widgets.layout(); }
void TC_CV::refreshMeters() { widgets.refreshMeters (*unit); }
