/*
 * Lays out a two-channel panel purely from a table of stepped knobs and two-state buttons, then
 * links the channels. The constructor builds the widgets and registers the pairs, and resized()
 * forwards the layout. There are no meter rows, so unlike its sibling panels this one does not
 * override refreshMeters(); adding a meter row would call for such an override.
 */
#include "panels/units/MAS_MEA2.h"

namespace
{
    using enum PanelWidgetKind;

    // Each channel has four columns of three knobs, numbered from top to bottom: a 6-frame knob,
    // then two 21-frame knobs. Column c of the left channel starts at control 3c and of the right
    // channel at 14 + 3c, so the third column (c = 2) is 6, 7, 8 on the left and 20, 21, 22 on the
    // right. The positions are set knob by knob: the distance between channels varies from 498
    // pixels (31 to 529) to 500 (139 to 639), so one fixed offset would shift some of them.
    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete,       "MAS_MEA2/knob_6f.png",                          6,   31,   11 },
        PanelControl {   1, discrete,       "MAS_MEA2/knob_21f.png",                        21,   19,   82 },
        PanelControl {   2, discrete,       "MAS_MEA2/knob_21f.png",                        21,   19,  193 },
        PanelControl {   3, discrete,       "MAS_MEA2/knob_6f.png",                          6,  139,   11 },
        PanelControl {   4, discrete,       "MAS_MEA2/knob_21f.png",                        21,  127,   82 },
        PanelControl {   5, discrete,       "MAS_MEA2/knob_21f.png",                        21,  127,  193 },
        PanelControl {   6, discrete,       "MAS_MEA2/knob_6f.png",                          6,  250,   11 },
        PanelControl {   7, discrete,       "MAS_MEA2/knob_21f.png",                        21,  238,   82 },
        PanelControl {   8, discrete,       "MAS_MEA2/knob_21f.png",                        21,  238,  193 },
        PanelControl {   9, discrete,       "MAS_MEA2/knob_6f.png",                          6,  360,   11 },
        PanelControl {  10, discrete,       "MAS_MEA2/knob_21f.png",                        21,  350,   82 },
        PanelControl {  11, discrete,       "MAS_MEA2/knob_21f.png",                        21,  349,  193 },
        PanelControl {  12, twoState,       "MAS_MEA2/button_2f.png",                        0,  438,    5 },
        PanelControl {  13, twoState,       "MAS_MEA2/button_2f.png",                        0,  473,    5 },
        PanelControl {  14, discrete,       "MAS_MEA2/knob_6f.png",                          6,  529,   11 },
        PanelControl {  15, discrete,       "MAS_MEA2/knob_21f.png",                        21,  517,   82 },
        PanelControl {  16, discrete,       "MAS_MEA2/knob_21f.png",                        21,  517,  193 },
        PanelControl {  17, discrete,       "MAS_MEA2/knob_6f.png",                          6,  639,   11 },
        PanelControl {  18, discrete,       "MAS_MEA2/knob_21f.png",                        21,  626,   82 },
        PanelControl {  19, discrete,       "MAS_MEA2/knob_21f.png",                        21,  627,  193 },
        PanelControl {  20, discrete,       "MAS_MEA2/knob_6f.png",                          6,  749,   11 },
        PanelControl {  21, discrete,       "MAS_MEA2/knob_21f.png",                        21,  738,   82 },
        PanelControl {  22, discrete,       "MAS_MEA2/knob_21f.png",                        21,  737,  193 },
        PanelControl {  23, discrete,       "MAS_MEA2/knob_6f.png",                          6,  859,   11 },
        PanelControl {  24, discrete,       "MAS_MEA2/knob_21f.png",                        21,  850,   82 },
        PanelControl {  25, discrete,       "MAS_MEA2/knob_21f.png",                        21,  849,  193 },
        PanelControl {  26, twoState,       "MAS_MEA2/square_button_2f.png",                 0,  453,  254 },
        PanelControl {  27, discrete,       "MAS_MEA2/knob_spread_21f.png",                 21,  445,  157 },
    };
    // The partner of a left knob is its number plus 14, so 7 pairs with 21, the middle knob of the
    // third column on each side. Knob 27 has no counterpart and stays out of the list.
    constexpr PanelPair sliderLinks[] = { { 0, 14 }, { 1, 15 }, { 2, 16 }, { 3, 17 }, { 4, 18 }, { 5, 19 }, { 6, 20 }, { 7, 21 }, { 8, 22 }, { 9, 23 }, { 10, 24 }, { 11, 25 } };
    // The plus 14 rule does not hold for buttons: 12 is paired with its neighbour 13, while 26,
    // which the rule would give, is a separate button without a partner.
    constexpr PanelPair buttonLinks[] = { { 12, 13 } };
}

MAS_MEA2::MAS_MEA2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Both lists hold control numbers, so the table must already have been turned into widgets
    // when this runs.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void MAS_MEA2::resized() { widgets.layout(); }
