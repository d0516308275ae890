/*
 * Lays out two channels of stepped knobs and switches from one table, whose row order also decides
 * which of two overlapping knobs gets the mouse. PanelWidgets creates and places them, and the
 * constructor then links the paired controls by number.
 */
#include "panels/units/API_5500.h"

namespace
{
    using enum PanelWidgetKind;

    // Names for the images used in many rows; the frame count stands in each row and must suit the
    // strip, 7 for this one.
    constexpr auto freqKnob = "API_5500/api5500_knob1_7f.png";
    constexpr auto gainKnob = "API_5500/api5500_knob2_11f.png";
    constexpr auto rangeKnob = "API_5500/api5500_knob3_3f.png";
    constexpr auto shelf = "API_5500/api5500_button.png";

    // Each band's gain knob comes first, so its frequency knob lies on top and takes the
    // mouse where the two overlap.
    constexpr PanelControl controls[] = {
        //  #  widget    image      frames    x    y
        {   1, discrete, gainKnob,  11,      12,  49 },
        {   0, discrete, freqKnob,   7,      35,  73 },
        {   2, twoState, shelf,      0,      96,  39 },
        {   4, discrete, gainKnob,  11,     119,  49 },
        {   3, discrete, freqKnob,   7,     142,  73 },
        {   6, discrete, gainKnob,  11,     226,  49 },
        {   5, discrete, freqKnob,   7,     249,  73 },
        {   7, twoState, shelf,      0,     312,  39 },
        {   9, discrete, gainKnob,  11,     333,  49 },
        {   8, discrete, freqKnob,   7,     356,  73 },
        {  10, discrete, rangeKnob,  3,     431,  13 },
        {  11, discrete, rangeKnob,  3,     433, 120 },
        {  13, discrete, gainKnob,  11,     479,  49 },
        {  12, discrete, freqKnob,   7,     502,  73 },
        {  14, twoState, shelf,      0,     565,  39 },
        {  16, discrete, gainKnob,  11,     586,  49 },
        {  15, discrete, freqKnob,   7,     609,  73 },
        {  18, discrete, gainKnob,  11,     693,  49 },
        {  17, discrete, freqKnob,   7,     716,  73 },
        {  19, twoState, shelf,      0,     781,  39 },
        {  21, discrete, gainKnob,  11,     800,  49 },
        {  20, discrete, freqKnob,   7,     823,  73 },
    };

    // Most partners are 12 apart, as in 1 and 13, but the two range knobs, 10 and 11, are
    // neighbours. The pairs use control numbers, so the order of the table rows doesn't affect
    // them.
    constexpr PanelPair sliderLinks[] = { { 1, 13 }, { 0, 12 }, { 4, 16 }, { 3, 15 }, { 6, 18 },
                                          { 5, 17 }, { 9, 21 }, { 8, 20 }, { 10, 11 } };
    constexpr PanelPair buttonLinks[] = { { 2, 14 }, { 7, 19 } };
}

API_5500::API_5500 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, controls)
{
    // Comes after the widgets have been built, because the links refer to them. Knobs and switches
    // are handed over as separate lists.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void API_5500::resized() { widgets.layout(); }
