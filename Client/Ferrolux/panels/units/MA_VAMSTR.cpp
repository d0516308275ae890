/*
 * Builds the two-channel panel from a table of rows: the constructor hands them to widgets, and
 * later layout and meter calls pass straight through to it. The base class takes over the unit,
 * and meter refreshes read it from there. Two further tables pair left controls with their right
 * counterparts.
 */
#include "panels/units/MA_VAMSTR.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Columns are control index, widget kind, image, frame count, x and y; a meter row has no
    // kind. Switch rows give 0 frames, while a knob's count matches its image, such as 90 for the
    // 90f knob.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 75, 158 },
        PanelControl {   1, twoState, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 210, 122 },
        PanelControl {   2, discrete, "MA_VAMSTR/ma_vamstr_knob_5f.png", 5, 274, 59 },
        PanelControl {   3, continuous, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 274, 138 },
        PanelControl {   4, continuous, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 350, 59 },
        PanelControl {   5, discrete, "MA_VAMSTR/ma_vamstr_knob_11f.png", 11, 349, 137 },
        PanelControl {   6, twoState, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 415, 139 },
        PanelControl {   7, discrete, "MA_VAMSTR/ma_vamstr_knob_5f.png", 5, 429, 59 },
        PanelControl {   8, twoState, "MA_VAMSTR/ma_vamstr_switch_hor_2f.png", 0, 431, 182 },
        PanelControl {   9, twoState, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 461, 139 },
        PanelControl {  10, continuous, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 509, 59 },
        PanelControl {  11, discrete, "MA_VAMSTR/ma_vamstr_knob_11f.png", 11, 509, 137 },
        PanelControl {  12, discrete, "MA_VAMSTR/ma_vamstr_knob_5f.png", 5, 584, 59 },
        PanelControl {  13, continuous, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 584, 138 },
        PanelControl {  14, twoState, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 663, 122 },
        PanelControl {  15, twoState, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 800, 158 },
        PanelMeter   {   0, "MA_VAMSTR/ma_vamstr_meter_90f.png", 90, 51, 7 },
        PanelMeter   {   1, "MA_VAMSTR/ma_vamstr_meter_90f.png", 90, 690, 7 },
    };

    // Pairs hold control indexes and mirror the panel: 2 at x 274 goes with 12 at x 584. Controls
    // 7 and 8 are in neither list, so they stay unpaired.
    constexpr PanelPair sliderLinks[] = { { 2, 12 }, { 3, 13 }, { 4, 10 }, { 5, 11 } };
    constexpr PanelPair buttonLinks[] = { { 0, 15 }, { 1, 14 }, { 6, 9 } };
}

MA_VAMSTR::MA_VAMSTR (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Reads the inherited unit because the move in the initialiser list has left e empty.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void MA_VAMSTR::resized() { widgets.layout(); }
void MA_VAMSTR::refreshMeters() { widgets.refreshMeters (*unit); }
