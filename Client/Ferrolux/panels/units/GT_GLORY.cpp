/*
 * Describes the whole panel as one table, from which PanelWidgets builds the knobs, the switch and
 * the meter. Resizing and meter refreshes are passed straight on to it, so a change to the panel
 * is normally a change to a row.
 */
#include "panels/units/GT_GLORY.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The frame count must suit the picture named beside it; the two-state switch gives 0 instead.
    // The 0 in the meter row is a meter value, not control 0.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous, "GT_GLORY/knob_cont_large_90f.png", 90, 44, 24 },
        PanelControl {   1, discrete, "GT_GLORY/knob_small_11f.png", 11, 166, 40 },
        PanelControl {   2, discrete, "GT_GLORY/knob_small_11f.png", 11, 167, 158 },
        PanelControl {   3, discrete, "GT_GLORY/knob_small_11f.png", 11, 256, 40 },
        PanelControl {   4, discrete, "GT_GLORY/knob_small_11f.png", 11, 257, 158 },
        PanelControl {   5, discrete, "GT_GLORY/knob_small_11f.png", 11, 361, 40 },
        PanelControl {   6, twoState, "GT_GLORY/switch_2f.png", 0, 375, 150 },
        PanelControl {   7, discrete, "GT_GLORY/knob_small_11f.png", 11, 451, 40 },
        PanelControl {   8, continuous, "GT_GLORY/knob_cont_small_90f.png", 90, 451, 162 },
        PanelControl {   9, continuous, "GT_GLORY/knob_cont_large_90f.png", 90, 690, 25 },
        PanelControl {  10, discrete, "GT_GLORY/knob_meter_9f.png", 9, 693, 158 },
        PanelMeter   {   0, "GT_GLORY/meter_90f.png", 90, 542, 40 },
    };
}

GT_GLORY::GT_GLORY (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Uses the base class's unit, because e was moved from above and is now empty.
    widgets.refreshMeters (*unit);
}

void GT_GLORY::resized() { widgets.layout(); }
void GT_GLORY::refreshMeters() { widgets.refreshMeters (*unit); }
