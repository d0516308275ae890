/*
 * Builds a panel in which three parameters have two widgets each, a push button and a display,
 * while the other six have one. The constructor creates them from the table and refreshes the
 * meters at once, so the lamps show the unit's values before the first regular refresh. Instead of
 * registering fixed pairs, the panel answers getLinkableSliders() and getLinkableButtons() with
 * the controls whose numbers are listed here.
 */
#include "panels/units/EL_DIST.h"

namespace
{
    using enum PanelWidgetKind;
    using enum PanelMeterRule;
    using PanelFlag::ignoresMouse;

    constexpr auto stepImage = "EL_DIST/dist_push_button_stack.png";
    constexpr auto knob = "EL_DIST/dist_knob_90f.png";
    constexpr auto toggle = "EL_DIST/dist_switch_stack.png";
    // Shared by three lamps: meter 2, which reads a mask, and the two that follow a switch.
    constexpr auto redLamp = "EL_DIST/dist_red_led_stack.png";

    // The three selectors only display their step; the push buttons beside them step them.
    constexpr PanelRow rows[] = {
        //               #  widget      image                                frames    x    y  flags
        PanelControl {   0, stepButton, stepImage,                             8,    286,  77 },
        PanelControl {   1, stepButton, stepImage,                             8,    340,  76 },
        PanelControl {   2, stepButton, stepImage,                             6,    388,  76 },
        PanelControl {   0, discrete,   "EL_DIST/dist_ratio_stack.png",        8,     95,  94, ignoresMouse },
        PanelControl {   1, discrete,   "EL_DIST/dist_detector_stack.png",     8,    364,  20, ignoresMouse },
        PanelControl {   2, discrete,   "EL_DIST/dist_audio_stack.png",        6,    412,  21, ignoresMouse },
        PanelControl {   3, continuous, knob,                                 90,    437,  20 },
        PanelControl {   4, twoState,   toggle,                                0,    529,  72 },
        PanelControl {   5, continuous, knob,                                 90,    540,  20 },
        PanelControl {   6, twoState,   toggle,                                0,    633,  72 },
        PanelControl {   7, continuous, knob,                                 90,    645,  20 },
        PanelControl {   8, continuous, knob,                                 90,    745,  20 },
        //           meter  image                                 frames    x    y  rule               follows
        PanelMeter   {  0,  "EL_DIST/dist_meter_stack.png",         17,    71,  20, segmentMaskSingle },
        PanelMeter   {  1,  "EL_DIST/dist_yellow_led_stack.png",     2,   279,  59, segmentMaskSingle },
        PanelMeter   {  2,  redLamp,                                 2,   279,  42, segmentMaskSingle },
        PanelMeter   {  6,  redLamp,                                 2,   520,  42, level,             4 },  // Link
        PanelMeter   {  7,  redLamp,                                 2,   624,  42, level,             6 },  // British Mode
    };

    // Holds parameter numbers, not row positions; parameter 3, for example, is the seventh row.
    // The stepped selectors 0 to 2 count as sliders.
    constexpr int linkableSliders[] = { 0, 1, 2, 3, 5, 7, 8 };
    // The two toggles. Together the lists name each parameter from 0 to 8 once, so a new control
    // has to be added to one of them to be linkable.
    constexpr int linkableButtons[] = { 4, 6 };
}

EL_DIST::EL_DIST (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Reads through unit because e has already been moved into the base class.
    widgets.refreshMeters (*unit);
}

void EL_DIST::resized() { widgets.layout(); }
void EL_DIST::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> EL_DIST::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> EL_DIST::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
