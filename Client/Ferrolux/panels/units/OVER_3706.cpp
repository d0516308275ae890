/*
 * Builds a single-channel panel from a table, fills its meters once at construction and then
 * forwards resizing and meter refreshes to widgets. No link pairs are registered.
 */
#include "panels/units/OVER_3706.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The first meter row is the engage lamp: it has index -1 and instead names control 0, the
    // switch it follows. The other two are numbered 0 and 1 and use the segment mask rule in place
    // of a level.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState, "OVER_3706/button_2f.png", 0, 115, 105 },
        PanelControl {   1, twoState, "OVER_3706/button_2f.png", 0, 152, 105 },
        PanelControl {   2, continuous, "OVER_3706/over_knob_large_90f.png", 90, 218, 43 },
        PanelControl {   3, continuous, "OVER_3706/over_knob_large_90f.png", 90, 330, 43 },
        PanelControl {   4, continuous, "OVER_3706/over_knob_large_90f.png", 90, 443, 43 },
        PanelControl {   5, continuous, "OVER_3706/over_knob_small_90f.png", 90, 554, 18 },
        PanelControl {   6, continuous, "OVER_3706/over_knob_small_90f.png", 90, 554, 99 },
        PanelControl {   7, discrete, "OVER_3706/over_knob_large_5f.png", 5, 641, 43 },
        PanelMeter   {  -1, "OVER_3706/engage_led_2f.png", 2, 128, 79, PanelMeterRule::level, 0 },
        PanelMeter   {   0, "OVER_3706/over_meter_9f.png", 9, 746, 60, PanelMeterRule::segmentMask },
        PanelMeter   {   1, "OVER_3706/over_meter_9f.png", 9, 746, 75, PanelMeterRule::segmentMask },
    };
}

OVER_3706::OVER_3706 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Needs the widgets already built and unit already set, which the initialiser list ensures.
    widgets.refreshMeters (*unit);
}

void OVER_3706::resized() { widgets.layout(); }
void OVER_3706::refreshMeters() { widgets.refreshMeters (*unit); }
