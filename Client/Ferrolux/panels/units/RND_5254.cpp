/*
 * Builds a two-channel compressor from one table of controls and meters, then adjusts a few of the
 * finished widgets. The constructor relies on two ways of naming a widget: its position in the
 * table for the two buttons without a control number, and the control number for the link pairs.
 * Layout and meter updates go straight to PanelWidgets.
 */
#include "panels/units/RND_5254.h"

namespace
{
    using enum PanelWidgetKind;

    // The two rows numbered -1 have no control number and shift the rows after them: control 2 is
    // at row 3, and control 14, after the second one, is at row 16.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "RND_5254/knob_black_90f.png",                  90,   10,   26 },
        PanelControl {   1, twoState,       "RND_5254/button_green_2f.png",                  0,   18,  100 },
        PanelControl {  -1, imageButton,    "RND_5254/button_white_2f.png",                  0,   73,   31, 0, 25, 25 },
        PanelControl {   2, continuous,     "RND_5254/knob_black_90f.png",                  90,   64,   89 },
        PanelControl {   3, discrete,       "RND_5254/knob_black_6f.png",                    6,  124,   26 },
        PanelControl {   4, twoState,       "RND_5254/button_yellow_2f.png",                 0,  192,   31 },
        PanelControl {   5, continuous,     "RND_5254/knob_red_90f.png",                    90,  180,   88 },
        PanelControl {   6, discrete,       "RND_5254/knob_white_6f.png",                    6,  238,   27 },
        PanelControl {   7, continuous,     "RND_5254/knob_white_90f.png",                  90,  272,   89 },
        PanelControl {   8, twoState,       "RND_5254/button_green_2f.png",                  0,  416,  115 },
        PanelControl {   9, twoState,       "RND_5254/button_white_2f.png",                  0,  420,  154 },
        PanelControl {  10, twoState,       "RND_5254/button_white_2f.png",                  0,  510,  117 },
        PanelControl {  11, twoState,       "RND_5254/button_white_2f.png",                  0,  510,  154 },
        PanelControl {  12, continuous,     "RND_5254/knob_black_90f.png",                  90,  628,   26 },
        PanelControl {  13, twoState,       "RND_5254/button_green_2f.png",                  0,  636,  100 },
        PanelControl {  -1, imageButton,    "RND_5254/button_white_2f.png",                  0,  691,   31, 0, 25, 25 },
        PanelControl {  14, continuous,     "RND_5254/knob_black_90f.png",                  90,  684,   89 },
        PanelControl {  15, discrete,       "RND_5254/knob_black_6f.png",                    6,  744,   26 },
        PanelControl {  16, twoState,       "RND_5254/button_yellow_2f.png",                 0,  810,   31 },
        PanelControl {  17, continuous,     "RND_5254/knob_red_90f.png",                    90,  800,   88 },
        PanelControl {  18, discrete,       "RND_5254/knob_white_6f.png",                    6,  858,   27 },
        PanelControl {  19, continuous,     "RND_5254/knob_white_90f.png",                  90,  889,   89 },
        PanelMeter   {   0,                 "RND_5254/meter_90f_ext.png",                   90,  328,    7 },
        PanelMeter   {   1,                 "RND_5254/peak_light_2f.png",                    2,  347,  133 },
        PanelMeter   {   2,                 "RND_5254/meter_90f_ext.png",                   90,  473,    7 },
        PanelMeter   {   3,                 "RND_5254/peak_light_2f.png",                    2,  581,  133 },
    };

    // Positions in the table counted from 0, not control numbers. A row inserted above either
    // button moves it, so these two constants must change with the table.
    constexpr int inactiveRowLeft = 2;
    constexpr int inactiveRowRight = 15;
    // Control numbers, the right channel being the left plus 12: knob 3 pairs with knob 15, at
    // rows 4 and 17.
    constexpr PanelPair sliderLinks[] = { { 0, 12 }, { 2, 14 }, { 3, 15 }, { 5, 17 }, { 6, 18 }, { 7, 19 } };
    // The first two pairs also differ by 12, but 9 and 11 lie side by side in the middle section.
    // Buttons 8 and 10 have no partner.
    constexpr PanelPair buttonLinks[] = { { 1, 13 }, { 4, 16 }, { 9, 11 } };
}

RND_5254::RND_5254 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    for (auto row : { inactiveRowLeft, inactiveRowRight })
    {
        // The reference cast throws std::bad_cast if the row holds another kind of widget, so a
        // stale row constant can stop the panel from being built.
        auto& button = dynamic_cast<juce::ImageButton&> (*widgets.getWidget (row));
        button.setClickingTogglesState (true);
        // Disabling is what blocks mouse clicks; the toggle setting above has no effect for the
        // user while the button stays disabled.
        button.setEnabled (false);
        button.setTooltip ("Inactive");
    }

    // The pointer cast gives null for a missing button or one without a settable tooltip, and the
    // text is then skipped instead of failing the whole panel.
    if (auto* link = dynamic_cast<juce::SettableTooltipClient*> (widgets.getButton (10)))
        link->setTooltip ("This button links the compression threshold based on which channel is applying the most gain reduction. For the most complete linking functionality, enable this button and robotic linking.");

    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void RND_5254::resized() { widgets.layout(); }
void RND_5254::refreshMeters() { widgets.refreshMeters (*unit); }
