/*
 * Lays out two mirrored banks of controls with a shared group and four meters between them, all
 * from one table. The constructor builds the widgets from that table and then links the banks
 * through two lists of control numbers. From then on resized() places the widgets, and
 * refreshMeters() passes the unit to widgets so that the meters can show its values. Table and
 * link lists share the control numbers, so they have to be changed together.
 */
#include "panels/units/ELY_ALPHA.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Controls 0 to 20 are the left bank and 24 to 44 repeat it in the same order on the right.
    // Control 5 at (67, 208), for example, returns as control 29 at (622, 208), with the same
    // kind, image and y. Controls 21 to 23 sit between the banks and have no counterpart. The four
    // meters have their own numbering from 0. The first two name the segmentMask rule, while the
    // two lamps leave the rule out and take the default.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 20, 12 },
        PanelControl {   1, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 24, 116 },
        PanelControl {   2, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 38, 253 },
        PanelControl {   3, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 85, 56 },
        PanelControl {   4, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 87, 149 },
        PanelControl {   5, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 67, 208 },
        PanelControl {   6, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 119, 12 },
        PanelControl {   7, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 123, 116 },
        PanelControl {   8, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 137, 253 },
        PanelControl {   9, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 184, 56 },
        PanelControl {  10, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 187, 149 },
        PanelControl {  11, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 167, 208 },
        PanelControl {  12, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 216, 12 },
        PanelControl {  13, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 219, 116 },
        PanelControl {  14, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 235, 253 },
        PanelControl {  15, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 281, 56 },
        PanelControl {  16, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 283, 149 },
        PanelControl {  17, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 263, 208 },
        PanelControl {  18, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 310, 12 },
        PanelControl {  19, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 313, 116 },
        PanelControl {  20, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 328, 253 },
        PanelControl {  21, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 411, 253 },
        PanelControl {  22, twoState, "ELY_ALPHA/alpha_button_blue_2f.png", 0, 466, 253 },
        PanelControl {  23, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 521, 253 },
        PanelControl {  24, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 575, 12 },
        PanelControl {  25, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 578, 116 },
        PanelControl {  26, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 593, 253 },
        PanelControl {  27, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 640, 56 },
        PanelControl {  28, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 642, 149 },
        PanelControl {  29, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 622, 208 },
        PanelControl {  30, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 674, 12 },
        PanelControl {  31, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 677, 116 },
        PanelControl {  32, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 693, 253 },
        PanelControl {  33, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 740, 56 },
        PanelControl {  34, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 743, 149 },
        PanelControl {  35, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 722, 208 },
        PanelControl {  36, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 770, 12 },
        PanelControl {  37, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 772, 116 },
        PanelControl {  38, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 790, 253 },
        PanelControl {  39, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 836, 56 },
        PanelControl {  40, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 838, 149 },
        PanelControl {  41, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 818, 208 },
        PanelControl {  42, continuous, "ELY_ALPHA/alpha_knob1_90f.png", 90, 865, 12 },
        PanelControl {  43, continuous, "ELY_ALPHA/alpha_knob2_90f.png", 90, 867, 116 },
        PanelControl {  44, twoState, "ELY_ALPHA/alpha_button_white_2f.png", 0, 884, 253 },
        PanelMeter   {   0, "ELY_ALPHA/alpha_meter_left_17f.png", 17, 388, 42, PanelMeterRule::segmentMask },
        PanelMeter   {   1, "ELY_ALPHA/alpha_meter_right_17f.png", 17, 504, 42, PanelMeterRule::segmentMask },
        PanelMeter   {   2, "ELY_ALPHA/alpha_led.png", 2, 448, 33 },
        PanelMeter   {   3, "ELY_ALPHA/alpha_led.png", 2, 482, 33 },
    };

    // The partner of a left control is its number plus 24, as in 0 and 24 or 19 and 43. The gaps
    // in the list, such as 2 to 4, are two-state buttons, which belong in buttonLinks. A control
    // inserted into one bank shifts the later numbers and breaks this offset.
    constexpr PanelPair sliderLinks[] = { { 0, 24 }, { 1, 25 }, { 5, 29 }, { 6, 30 }, { 7, 31 }, { 11, 35 }, { 12, 36 }, { 13, 37 }, { 17, 41 }, { 18, 42 }, { 19, 43 } };
    // The offset is again 24. These ten pairs and the eleven slider pairs cover 42 of the 45
    // controls; the three left out are the shared buttons 21, 22 and 23.
    constexpr PanelPair buttonLinks[] = { { 2, 26 }, { 3, 27 }, { 4, 28 }, { 8, 32 }, { 9, 33 }, { 10, 34 }, { 14, 38 }, { 15, 39 }, { 16, 40 }, { 20, 44 } };
}

// The shared pointer e is moved into the base class, so it is empty by the time the body runs.
// Code added here has to reach the equipment through unit.
ELY_ALPHA::ELY_ALPHA (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The links come after widgets is built, because the pairs name controls that its table
    // creates.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void ELY_ALPHA::resized() { widgets.layout(); }
// Dereferences unit, so the panel must hold a unit whenever this is called.
void ELY_ALPHA::refreshMeters() { widgets.refreshMeters (*unit); }
