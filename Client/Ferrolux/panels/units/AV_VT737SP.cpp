/*
 * Turns a table of 26 controls and one meter into a working panel through `widgets`, and forwards
 * layout and meter updates to it. The constructor pushes no reading, so the meter gets its first
 * one when refreshMeters is called.
 */
#include "panels/units/AV_VT737SP.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Control numbers run from 0 to 25 without a gap and match the row positions, with the meter
    // last. Images are shared: button_IN.png serves controls 3, 9, 13, 17 and 25, so changing that
    // file alters all five. The number after the image is the frame count, 90 or 4 for knobs as in
    // their file names, and 0 for the two-state buttons.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous, "AV_VT737SP/knob_large_90f.png", 90, 88, 35 },
        PanelControl {   1, continuous, "AV_VT737SP/knob_small_90f.png", 90, 136, 164 },
        PanelControl {   2, twoState, "AV_VT737SP/button_ON.png", 0, 184, 63 },
        PanelControl {   3, twoState, "AV_VT737SP/button_IN.png", 0, 184, 95 },
        PanelControl {   4, twoState, "AV_VT737SP/button_PRE.png", 0, 233, 120 },
        PanelControl {   5, continuous, "AV_VT737SP/knob_large_90f.png", 90, 240, 35 },
        PanelControl {   6, continuous, "AV_VT737SP/knob_small_90f.png", 90, 246, 164 },
        PanelControl {   7, twoState, "AV_VT737SP/button_meter.png", 0, 273, 120 },
        PanelControl {   8, continuous, "AV_VT737SP/knob_large_90f.png", 90, 313, 35 },
        PanelControl {   9, twoState, "AV_VT737SP/button_IN.png", 0, 328, 120 },
        PanelControl {  10, continuous, "AV_VT737SP/knob_small_90f.png", 90, 321, 164 },
        PanelControl {  11, continuous, "AV_VT737SP/knob_large_90f.png", 90, 576, 35 },
        PanelControl {  12, discrete, "AV_VT737SP/knob_small_4f.png", 4, 584, 164 },
        PanelControl {  13, twoState, "AV_VT737SP/button_IN.png", 0, 638, 120 },
        PanelControl {  14, continuous, "AV_VT737SP/knob_large_90f.png", 90, 651, 35 },
        PanelControl {  15, continuous, "AV_VT737SP/knob_small_90f.png", 90, 660, 164 },
        PanelControl {  16, twoState, "AV_VT737SP/button_X10.png", 0, 675, 120 },
        PanelControl {  17, twoState, "AV_VT737SP/button_IN.png", 0, 709, 120 },
        PanelControl {  18, continuous, "AV_VT737SP/knob_large_90f.png", 90, 723, 35 },
        PanelControl {  19, continuous, "AV_VT737SP/knob_small_90f.png", 90, 733, 164 },
        PanelControl {  20, twoState, "AV_VT737SP/button_X10.png", 0, 745, 120 },
        PanelControl {  21, continuous, "AV_VT737SP/knob_large_90f.png", 90, 795, 35 },
        PanelControl {  22, discrete, "AV_VT737SP/knob_small_4f.png", 4, 804, 164 },
        PanelControl {  23, twoState, "AV_VT737SP/button_ON.png", 0, 854, 120 },
        PanelControl {  24, continuous, "AV_VT737SP/knob_small_90f.png", 90, 870, 44 },
        PanelControl {  25, twoState, "AV_VT737SP/button_IN.png", 0, 894, 120 },
        PanelMeter   {   0, "AV_VT737SP/meter_90f.png", 90, 378, 10 },
    };
}

// `widgets` is handed the panel itself, which works because C++ builds the base ahead of the
// members.
AV_VT737SP::AV_VT737SP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void AV_VT737SP::resized() { widgets.layout(); }
void AV_VT737SP::refreshMeters() { widgets.refreshMeters (*unit); }
