/*
 * Combines a table of 41 controls with two lamps that the panel handles itself. The constructor
 * builds the controls, adds the lamps as children and links the upper and lower halves. As the
 * table has no meter rows, resized() must place the lamps after the table's widgets, and
 * refreshMeters() recolours them directly instead of going through widgets.
 */
#include "panels/units/FR_315.h"

#include "panels/framework/FrameMaths.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Numbering follows no single pattern: partners are neighbours in some places, such as 0 and
    // 1, and two apart in others, such as 4 and 6. The link lists therefore have to be checked by
    // hand after any renumbering.
    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete, "FR_315/knob_small_6f_left.png", 6, 23, 25 },
        PanelControl {   1, discrete, "FR_315/knob_small_6f_left.png", 6, 23, 175 },
        PanelControl {   2, discrete, "FR_315/knob_small_6f_left.png", 6, 85, 26 },
        PanelControl {   3, discrete, "FR_315/knob_small_6f_left.png", 6, 85, 175 },
        PanelControl {   4, discrete, "FR_315/knob_small_11f_1.png", 11, 156, 16 },
        PanelControl {   5, discrete, "FR_315/knob_med_11f.png", 11, 152, 86 },
        PanelControl {   6, discrete, "FR_315/knob_small_11f_1.png", 11, 156, 170 },
        PanelControl {   7, discrete, "FR_315/knob_med_11f.png", 11, 152, 241 },
        PanelControl {   8, twoState, "FR_315/button_yellow.png", 0, 228, 253 },
        PanelControl {   9, continuous, "FR_315/knob_large_90f.png", 90, 225, 17 },
        PanelControl {  10, continuous, "FR_315/knob_large_90f.png", 90, 225, 171 },
        PanelControl {  11, twoState, "FR_315/button_yellow.png", 0, 250, 253 },
        PanelControl {  12, discrete, "FR_315/knob_small_11f_1.png", 11, 324, 16 },
        PanelControl {  13, discrete, "FR_315/knob_med_11f.png", 11, 320, 86 },
        PanelControl {  14, discrete, "FR_315/knob_small_11f_1.png", 11, 324, 170 },
        PanelControl {  15, discrete, "FR_315/knob_med_11f.png", 11, 320, 241 },
        PanelControl {  16, twoState, "FR_315/button_yellow.png", 0, 406, 253 },
        PanelControl {  17, continuous, "FR_315/knob_large_90f.png", 90, 393, 17 },
        PanelControl {  18, continuous, "FR_315/knob_large_90f.png", 90, 393, 171 },
        PanelControl {  19, discrete, "FR_315/knob_small_11f_1.png", 11, 492, 16 },
        PanelControl {  20, discrete, "FR_315/knob_med_11f.png", 11, 488, 86 },
        PanelControl {  21, discrete, "FR_315/knob_small_11f_1.png", 11, 492, 170 },
        PanelControl {  22, discrete, "FR_315/knob_med_11f.png", 11, 488, 241 },
        PanelControl {  23, twoState, "FR_315/button_yellow.png", 0, 576, 253 },
        PanelControl {  24, continuous, "FR_315/knob_large_90f.png", 90, 561, 17 },
        PanelControl {  25, continuous, "FR_315/knob_large_90f.png", 90, 561, 171 },
        PanelControl {  26, discrete, "FR_315/knob_small_11f_1.png", 11, 660, 16 },
        PanelControl {  27, discrete, "FR_315/knob_med_11f.png", 11, 656, 86 },
        PanelControl {  28, discrete, "FR_315/knob_small_11f_1.png", 11, 660, 170 },
        PanelControl {  29, discrete, "FR_315/knob_med_11f.png", 11, 656, 241 },
        PanelControl {  30, continuous, "FR_315/knob_large_90f.png", 90, 728, 17 },
        PanelControl {  31, continuous, "FR_315/knob_large_90f.png", 90, 728, 171 },
        PanelControl {  32, twoState, "FR_315/button_yellow.png", 0, 744, 253 },
        PanelControl {  33, twoState, "FR_315/button_red.png", 0, 808, 20 },
        PanelControl {  34, discrete, "FR_315/knob_small_6f_right.png", 6, 783, 96 },
        PanelControl {  35, twoState, "FR_315/button_red.png", 0, 808, 173 },
        PanelControl {  36, discrete, "FR_315/knob_small_6f_right.png", 6, 783, 249 },
        PanelControl {  37, continuous, "FR_315/knob_small_90f.png", 90, 845, 21 },
        PanelControl {  38, discrete, "FR_315/knob_small_11f_2.png", 11, 847, 93 },
        PanelControl {  39, continuous, "FR_315/knob_small_90f.png", 90, 846, 175 },
        PanelControl {  40, discrete, "FR_315/knob_small_11f_2.png", 11, 847, 246 },
    };

    // Each pair joins an upper knob to the lower one with the same frame count: { 5, 7 } ties the
    // 11-frame knobs at y 86 and y 241.
    constexpr PanelPair sliderLinks[] = { { 0, 1 }, { 2, 3 }, { 4, 6 }, { 5, 7 }, { 9, 10 }, { 12, 14 }, { 13, 15 }, { 17, 18 }, { 19, 21 },
                                          { 20, 22 }, { 24, 25 }, { 26, 28 }, { 27, 29 }, { 30, 31 }, { 34, 36 }, { 37, 39 }, { 38, 40 } };
    // Only the red buttons have a partner. The five yellow ones, 8, 11, 16, 23 and 32, stand in a
    // single row at y 253 and stay independent.
    constexpr PanelPair buttonLinks[] = { { 33, 35 } };
}

FR_315::FR_315 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The lamps are not in the table, so they have to be added here to be drawn at all. JUCE takes
    // them by reference and does not own them.
    addAndMakeVisible (leftLamp);
    addAndMakeVisible (rightLamp);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void FR_315::resized()
{
    widgets.layout();
    // A JUCE component starts with no size, so without these two calls the lamps would stay
    // invisible. Both share x 81 and differ only in y.
    leftLamp.setBounds (81, 83, lampWidth, lampHeight);
    rightLamp.setBounds (81, 230, lampWidth, lampHeight);
}

void FR_315::refreshMeters()
{
    // Looping over pointers changes the lamps themselves. Each lamp carries its own meterIndex, so
    // one body serves both, and that index must lie within the unit's meterValues.
    for (auto* lamp : { &leftLamp, &rightLamp })
    {
        lamp->colour = juce::Colour (redLampFromValue (unit->meterValues[lamp->meterIndex]));
        // Setting the colour does not redraw anything; repaint() only marks the lamp, and JUCE
        // paints it later.
        lamp->repaint();
    }
}
