/*
 * Shows a large set of controls with two layers of lamps: those in the widget table, and five
 * FillLEDIndicator members that the panel places and updates itself. Meter values flow from the
 * unit to the filled lamps in refreshMeters(), which leaves the table's lamps alone, as they
 * follow switches instead. Controls 8 and 14 each feed a normal and an inverted lamp, so one of
 * the two is lit in either position. The two link lists give the base class the controls that can
 * be linked.
 */
#include "panels/units/MAAG_K.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The controls, then the lamps: fixed ones (never lit) and ones that follow a switch.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous, "MAAG_K/maag_k_knob_black_90f.png", 90, 7, 70 },
        PanelControl {   1, continuous, "MAAG_K/maag_k_knob_white_90f.png", 90, 59, 70 },
        PanelControl {   2, discrete, "MAAG_K/maag_k_knob_black_4f.png", 4, 115, 64 },
        PanelControl {   3, continuous, "MAAG_K/maag_k_knob_green_90f.png", 90, 159, 72 },
        PanelControl {   4, continuous, "MAAG_K/maag_k_knob_orange_90f.png", 90, 207, 72 },
        PanelControl {   5, discrete, "MAAG_K/maag_k_knob_red_6f.png", 6, 255, 64 },
        PanelControl {   6, continuous, "MAAG_K/maag_k_knob_green_90f.png", 90, 306, 72 },
        PanelControl {   7, continuous, "MAAG_K/maag_k_knob_green_90f.png", 90, 350, 72 },
        PanelControl {   8, twoState, "MAAG_K/maag_k_button_2f.png", 0, 393, 87 },
        PanelControl {   9, twoState, "MAAG_K/maag_k_button_2f.png", 0, 430, 103 },
        PanelControl {  10, continuous, "MAAG_K/maag_k_knob_orange_90f.png", 90, 436, 34 },
        PanelControl {  11, continuous, "MAAG_K/maag_k_knob_yellow_90f.png", 90, 495, 71 },
        PanelControl {  12, twoState, "MAAG_K/maag_k_button_2f.png", 0, 541, 87 },
        PanelControl {  13, discrete, "MAAG_K/maag_k_knob_red_6f.png", 6, 580, 64 },
        PanelControl {  14, twoState, "MAAG_K/maag_k_button_2f.png", 0, 638, 87 },
        PanelControl {  15, continuous, "MAAG_K/maag_k_knob_yellow_90f.png", 90, 670, 71 },
        PanelControl {  16, twoState, "MAAG_K/maag_k_button_2f.png", 0, 718, 87 },
        PanelControl {  17, discrete, "MAAG_K/maag_k_knob_blue_6f.png", 6, 751, 65 },
        PanelControl {  18, continuous, "MAAG_K/maag_k_knob_white_90f.png", 90, 813, 71 },
        PanelControl {  19, twoState, "MAAG_K/maag_k_button_2f.png", 0, 864, 48 },
        PanelControl {  20, twoState, "MAAG_K/maag_k_button_2f.png", 0, 864, 99 },
        PanelControl {  -1, led, "MAAG_K/maag_k_red_led.png", 0, 47, 68 },
        PanelControl {  -1, led, "MAAG_K/maag_k_green_led.png", 0, 47, 103 },
        PanelControl {  -1, led, "MAAG_K/maag_k_blue_led.png", 0, 196, 67 },
        PanelMeter   {  -1, "MAAG_K/maag_k_orange_led.png", 2, 392, 118, PanelMeterRule::level, 8, true },
        PanelMeter   {  -1, "MAAG_K/maag_k_orange_led.png", 2, 410, 118, PanelMeterRule::level, 8 },
        PanelMeter   {  -1, "MAAG_K/maag_k_green_led.png", 2, 436, 125, PanelMeterRule::level, 9 },
        PanelControl {  -1, led, "MAAG_K/maag_k_blue_led.png", 0, 464, 88 },
        PanelMeter   {  -1, "MAAG_K/maag_k_green_led.png", 2, 548, 111, PanelMeterRule::level, 12 },
        PanelMeter   {  -1, "MAAG_K/maag_k_orange_led.png", 2, 635, 118, PanelMeterRule::level, 14, true },
        PanelMeter   {  -1, "MAAG_K/maag_k_orange_led.png", 2, 653, 118, PanelMeterRule::level, 14 },
        PanelMeter   {  -1, "MAAG_K/maag_k_green_led.png", 2, 725, 111, PanelMeterRule::level, 16 },
        PanelControl {  -1, led, "MAAG_K/maag_k_red_led.png", 0, 826, 44 },
        PanelMeter   {  -1, "MAAG_K/maag_k_green_led.png", 2, 871, 70, PanelMeterRule::level, 19 },
        PanelMeter   {  -1, "MAAG_K/maag_k_green_led.png", 2, 871, 121, PanelMeterRule::level, 20 },
    };

    // These are control numbers, split by widget kind: the 14 knobs here and the 7 twoState
    // switches below together cover 0 to 20 once each. A control added to the table must also go
    // into the matching list to be offered for linking.
    constexpr int linkableSliders[] = { 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 15, 17, 18 };
    constexpr int linkableButtons[] = { 8, 9, 12, 14, 16, 19, 20 };
}

MAAG_K::MAAG_K (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // JUCE draws later children in front of earlier ones. These lamps lie on top of the fixed led
    // images, so they are added here, after widgets has been constructed.
    for (auto* lamp : filledLamps())
    {
        addAndMakeVisible (lamp);
        lamp->setMeterValue (1.0);  // fully lit until the first refresh
    }
}

void MAAG_K::resized()
{
    widgets.layout();
    // Each filled lamp sits a few pixels inside one of the fixed led images from the table: lamp0
    // at 50, 105 lies over the green led at 47, 103, and lamp2 at 468, 91 over the blue one at
    // 464, 88. If a led row moves, its rectangle here must move as well.
    lamp0.setBounds (50, 105, 6, 6);
    lamp1.setBounds (50, 70, 6, 6);
    lamp2.setBounds (468, 91, 6, 6);
    lamp3.setBounds (829, 46, 6, 6);
    lamp4.setBounds (200, 70, 6, 6);
}

void MAAG_K::refreshMeters()
{
    // The lamp carries its own meter index, so the order of the list does not matter. The third
    // lamp visited is lamp4, and it reads meter value 4, not 2. The unit's meter values must
    // therefore reach at least index 4.
    for (auto* lamp : filledLamps())
        lamp->setMeterValue (unit->meterValues[lamp->meterIndex]);
}

// Turns the control numbers into the components that widgets built for them, so the result points
// at widgets this panel owns and must not be used after the panel is gone.
std::vector<juce::Component*> MAAG_K::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> MAAG_K::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
