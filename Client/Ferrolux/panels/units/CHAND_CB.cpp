/*
 * Puts 36 stepped or two-state controls on a two-channel front and pairs them across the channels.
 * The table rows gives every control's parameter number, widget kind, image and position; widgets
 * builds the controls from it in the constructor and lays them out on each resize. The pair lists
 * use the same parameter numbers and between them name every control exactly once, so a control
 * added to one channel needs a partner and a pair as well.
 */
#include "panels/units/CHAND_CB.h"

namespace
{
    using enum PanelWidgetKind;

    // Shared by the outermost knobs, 0 and 1 on the left and 34 and 35 on the right, so both ends
    // of those pairs have 11 frames.
    constexpr auto filter = "CHAND_CB/black_11f.png";
    constexpr auto shelf = "CHAND_CB/switch_2f.png";
    // Used by eight knobs, four a channel. Controls 16 and 20 also have 21 frames but take a red
    // image of their own.
    constexpr auto gain = "CHAND_CB/blue_21f.png";
    // Goes on three knobs a channel. The first knob of that row, 3 on the left and 21 on the
    // right, has 8 frames and needs a different image.
    constexpr auto presence = "CHAND_CB/red_9f.png";
    // The two Q images differ by channel but both have three frames, which keeps linked switches
    // such as 5 and 23 alike in their positions.
    constexpr auto qLeft = "CHAND_CB/switch_3f_L.png";
    constexpr auto qRight = "CHAND_CB/switch_3f_R.png";

    // Two-state rows give 0 as their frame count. The others repeat the number in the image name,
    // as 11 for black_11f.png, so a new image may need a new count.
    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete,       filter,                                         11,   18,  143 },
        PanelControl {   1, discrete,       filter,                                         11,   18,  218 },
        PanelControl {   2, twoState,       shelf,                                           0,   39,   12 },
        PanelControl {   3, discrete,       "CHAND_CB/red_8f.png",                           8,   90,   14 },
        PanelControl {   4, discrete,       gain,                                           21,   89,  105 },
        PanelControl {   5, switchDiscrete, qLeft,                                           3,  101,  218 },
        PanelControl {   6, discrete,       presence,                                        9,  173,   14 },
        PanelControl {   7, discrete,       gain,                                           21,  172,  105 },
        PanelControl {   8, switchDiscrete, qLeft,                                           3,  186,  218 },
        PanelControl {   9, discrete,       presence,                                        9,  263,   14 },
        PanelControl {  10, discrete,       gain,                                           21,  262,  105 },
        PanelControl {  11, switchDiscrete, qLeft,                                           3,  274,  218 },
        PanelControl {  12, discrete,       presence,                                        9,  352,   14 },
        PanelControl {  13, discrete,       gain,                                           21,  351,  105 },
        PanelControl {  14, switchDiscrete, qLeft,                                           3,  350,  218 },
        PanelControl {  15, twoState,       shelf,                                           0,  427,   12 },
        PanelControl {  16, discrete,       "CHAND_CB/red_21f.png",                         21,  401,  221 },
        PanelControl {  17, twoState,       "CHAND_CB/button_2f.png",                        0,  435,  126 },
        PanelControl {  18, twoState,       "CHAND_CB/button_2f.png",                        0,  482,  126 },
        PanelControl {  19, twoState,       shelf,                                           0,  479,   12 },
        PanelControl {  20, discrete,       "CHAND_CB/red_21f.png",                         21,  475,  221 },
        PanelControl {  21, discrete,       "CHAND_CB/red_8f.png",                           8,  522,   14 },
        PanelControl {  22, discrete,       gain,                                           21,  521,  105 },
        PanelControl {  23, switchDiscrete, qRight,                                          3,  550,  218 },
        PanelControl {  24, discrete,       presence,                                        9,  608,   14 },
        PanelControl {  25, discrete,       gain,                                           21,  609,  105 },
        PanelControl {  26, switchDiscrete, qRight,                                          3,  627,  218 },
        PanelControl {  27, discrete,       presence,                                        9,  696,   14 },
        PanelControl {  28, discrete,       gain,                                           21,  695,  105 },
        PanelControl {  29, switchDiscrete, qRight,                                          3,  712,  218 },
        PanelControl {  30, discrete,       presence,                                        9,  785,   14 },
        PanelControl {  31, discrete,       gain,                                           21,  785,  105 },
        PanelControl {  32, switchDiscrete, qRight,                                          3,  802,  218 },
        PanelControl {  33, twoState,       shelf,                                           0,  866,   12 },
        PanelControl {  34, discrete,       filter,                                         11,  875,  143 },
        PanelControl {  35, discrete,       filter,                                         11,  875,  218 },
    };

    // Left member first; the three-position Q switches are sliders and link as such.
    constexpr PanelPair sliderLinks[] = {
        { 0, 34 }, { 1, 35 }, { 3, 21 }, { 4, 22 }, { 5, 23 }, { 6, 24 }, { 7, 25 }, { 8, 26 },
        { 9, 27 }, { 10, 28 }, { 11, 29 }, { 12, 30 }, { 13, 31 }, { 14, 32 }, { 16, 20 },
    };
    // The distance between partners is not constant: 2 pairs with 19, but 17 with 18, so a
    // right-hand number can't be found by adding an offset. Two-state rows belong here, the rest
    // above.
    constexpr PanelPair buttonLinks[] = { { 2, 19 }, { 15, 33 }, { 17, 18 } };
}

CHAND_CB::CHAND_CB (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Comes after widgets is built, since the pairs refer to its controls by number.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void CHAND_CB::resized() { widgets.layout(); }
