/*
 * Builds two matching sets of six controls from a table, links them across the channels, and adds
 * a "Buy" button outside the table. Clicks arrive in buttonClicked, which opens the web page for
 * that button and then passes the click to the base class.
 */
#include "panels/units/IA_LH95.h"

#include "panels/framework/WebLauncher.h"
#include "session/Session.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                           frames    x    y
        PanelControl {   0, discrete,       "IA_LH95/ia_lh95_knob1_11f.png",  11,    24,   83 },
        PanelControl {   1, discrete,       "IA_LH95/ia_lh95_knob2_9f.png",    9,   137,   84 },
        PanelControl {   2, twoState,       "IA_LH95/ia_lh95_switch_2f.png",   0,   172,  179 },
        PanelControl {   3, twoState,       "IA_LH95/ia_lh95_switch_2f.png",   0,   220,  179 },
        PanelControl {   4, discrete,       "IA_LH95/ia_lh95_knob3_6f.png",    6,   243,   83 },
        PanelControl {   5, discrete,       "IA_LH95/ia_lh95_knob1_11f.png",  11,   353,   83 },
        PanelControl {   6, discrete,       "IA_LH95/ia_lh95_knob1_11f.png",  11,   479,   83 },
        PanelControl {   7, discrete,       "IA_LH95/ia_lh95_knob2_9f.png",    9,   594,   84 },
        PanelControl {   8, twoState,       "IA_LH95/ia_lh95_switch_2f.png",   0,   622,  179 },
        PanelControl {   9, twoState,       "IA_LH95/ia_lh95_switch_2f.png",   0,   670,  179 },
        PanelControl {  10, discrete,       "IA_LH95/ia_lh95_knob3_6f.png",    6,   699,   83 },
        PanelControl {  11, discrete,       "IA_LH95/ia_lh95_knob1_11f.png",  11,   808,   83 },
    };

    // A right control's number is its left partner's plus 6: knob 5 pairs with 11 and switch 3
    // with 9. Knobs and switches need separate lists, because addLinkPairs takes sliders and
    // buttons apart.
    constexpr PanelPair sliderLinks[] = { { 0, 6 }, { 1, 7 }, { 4, 10 }, { 5, 11 } };
    constexpr PanelPair buttonLinks[] = { { 2, 8 }, { 3, 9 } };
}

IA_LH95::IA_LH95 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
    buyButton.setButtonText ("Buy");
    buyButton.addListener (this);
    buyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff610000u));
    addAndMakeVisible (buyButton);
}

void IA_LH95::resized()
{
    widgets.layout();
    // The button has no row in the table, so layout does not place it; its position is fixed here
    // in panel coordinates.
    buyButton.setBounds (740, 8, 45, 20);
}

void IA_LH95::buttonClicked (juce::Button* button)
{
    // The button is recognised by its address, so changing its text does not affect this test.
    if (button == &buyButton)
        WebLauncher::openOnWebsite (getSession().getWebsiteBase(), WebPages::passiveEqualiserShop);

    // Without this call the linked switches would no longer reach the base class's link handling.
    EquipComp::buttonClicked (button);
}
