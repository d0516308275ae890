/*
 * Shows a two-channel unit from a table of controls and meters. The constructor gives the table to
 * widgets, takes a first meter reading and registers the left and right pairs; after that,
 * resizing and meter refreshes are one-line calls into widgets. The unit itself is held by the
 * base class.
 */
#include "panels/units/MA_VAMU_V9.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Each control row gives index, kind, image, frames, x and y. The frame count has to agree
    // with the image strip: the 5f knob has 5, the 11f knob 11 and the 90f knob 90. Two-state
    // switches pass 0.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 87, 161 },
        PanelControl {   1, twoState, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 230, 122 },
        PanelControl {   2, discrete, "MA_VAMU_V9/ma_vamu_v9_knob_5f.png", 5, 296, 59 },
        PanelControl {   3, continuous, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 296, 138 },
        PanelControl {   4, continuous, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 371, 59 },
        PanelControl {   5, continuous, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 371, 137 },
        PanelControl {   6, twoState, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 437, 142 },
        PanelControl {   7, discrete, "MA_VAMU_V9/ma_vamu_v9_knob_11f.png", 11, 450, 56 },
        PanelControl {   8, twoState, "MA_VAMU_V9/ma_vamu_v9_switch_hor_2f.png", 0, 453, 175 },
        PanelControl {   9, twoState, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 483, 142 },
        PanelControl {  10, continuous, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 531, 59 },
        PanelControl {  11, continuous, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 531, 137 },
        PanelControl {  12, discrete, "MA_VAMU_V9/ma_vamu_v9_knob_5f.png", 5, 606, 59 },
        PanelControl {  13, continuous, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 608, 138 },
        PanelControl {  14, twoState, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 686, 122 },
        PanelControl {  15, twoState, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 832, 161 },
        PanelMeter   {   0, "MA_VAMU_V9/ma_vamu_v9_meter_90f.png", 90, 65, 7 },
        PanelMeter   {   1, "MA_VAMU_V9/ma_vamu_v9_meter_90f.png", 90, 720, 7 },
    };

    // Knobs pair outside to inside across the panel, so 4 and 10 are partners, not 4 and 12. Knob
    // 7 sits in the middle and has none.
    constexpr PanelPair sliderLinks[] = { { 2, 12 }, { 3, 13 }, { 4, 10 }, { 5, 11 } };
    // Switch 8 is left out, as it has no counterpart on the other side.
    constexpr PanelPair buttonLinks[] = { { 0, 15 }, { 1, 14 }, { 6, 9 } };
}

MA_VAMU_V9::MA_VAMU_V9 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // By now e is empty, because its pointer was moved to the base, so the meters are read through
    // unit.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void MA_VAMU_V9::resized() { widgets.layout(); }
void MA_VAMU_V9::refreshMeters() { widgets.refreshMeters (*unit); }
