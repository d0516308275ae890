/*
 * Shows a stereo channel strip as two tabs built from one table function, called once per channel:
 * both sides share coordinates and pictures but differ in parameter and meter numbers. Each side
 * has its own PanelWidgets on its own BgPanel, and both panels paint the one strip picture that
 * the class holds. The right set also keeps the links between each left control and its right
 * partner, so the left set must exist first. Meter updates and layout go to both sides, including
 * the tab that is not in front.
 */
#include "panels/units/SSL_4000.h"

#include "panels/framework/EquipImages.h"

#include <array>

namespace
{
    using enum PanelWidgetKind;
    using enum PanelMeterRule;
    using PanelFlag::ignoresMouse;

    constexpr auto white = "SSL_4000/knob_white_90f.png";
    constexpr auto black = "SSL_4000/knob_black_90f.png";
    constexpr auto blue = "SSL_4000/knob_blue_90f.png";
    constexpr auto green = "SSL_4000/knob_green_90f.png";
    constexpr auto pink = "SSL_4000/knob_pink_90f.png";

    /** One channel's strip: its controls (parameter indices of that channel), its meters,
        then the lamps that show its three buttons' parameters. */
    constexpr std::array<PanelRow, 29> stripRows (bool right)
    {
        // Most parameters lie in neighbouring pairs, left even and right odd, so ch is added to
        // the left number: 14 + ch is 14 on the left and 15 on the right.
        const auto ch = right ? 1 : 0;
        // These two buttons break that pattern: the left channel has 28 and 29, the right 30 and
        // 31. Adding ch would give the right chIn the left chOut's 29.
        const auto chIn = right ? 30 : 28;
        const auto chOut = right ? 31 : 29;
        // Meters are numbered apart from the parameters: the left side uses 0, 1 and 4, the right
        // 2, 3 and 5.
        const auto greenChain = right ? 2 : 0;
        const auto redChain = right ? 3 : 1;
        const auto needle = right ? 5 : 4;

        return { {
            //               #          widget      image                                 frames    x    y  flags
            PanelControl {  0 + ch,     continuous, white,                                  90,    865, 215 },
            PanelControl {  2 + ch,     twoState,   "SSL_4000/button_flt.png",               0,    180, 260 },
            PanelControl {  4 + ch,     continuous, black,                                  90,     96, 180 },
            PanelControl {  6 + ch,     continuous, black,                                  90,     11, 239 },
            PanelControl {  8 + ch,     continuous, blue,                                   90,    219, 180 },
            PanelControl { 10 + ch,     continuous, blue,                                   90,    289, 242 },
            PanelControl { 12 + ch,     continuous, blue,                                   90,    366, 180 },
            PanelControl { 14 + ch,     continuous, green,                                  90,    467, 180 },
            PanelControl { 16 + ch,     continuous, green,                                  90,    536, 244 },
            PanelControl { 18 + ch,     continuous, green,                                  90,    606, 180 },
            PanelControl { 20 + ch,     continuous, pink,                                   90,    686, 244 },
            PanelControl { 22 + ch,     continuous, pink,                                   90,    759, 180 },
            PanelControl { 24 + ch,     continuous, white,                                  90,    648,  16 },
            PanelControl { 26 + ch,     continuous, white,                                  90,    710,  84 },
            PanelControl { chIn,        twoState,   "SSL_4000/button_chin_2f.png",           0,    562,  91 },
            PanelControl { chOut,       twoState,   "SSL_4000/button_chout_2f.png",          0,    592,  91 },
            PanelControl { 32 + ch,     continuous, green,                                  90,    488,  16 },
            PanelControl { 34 + ch,     continuous, green,                                  90,    353,  16 },
            PanelControl { 36 + ch,     continuous, green,                                  90,    420,  80 },
            PanelControl { 38 + ch,     continuous, white,                                  90,    242,  16 },
            PanelControl { 40 + ch,     continuous, white,                                  90,    175,  80 },
            PanelControl { 42 + ch,     continuous, white,                                  90,    109,  16 },
            PanelControl { 44 + ch,     continuous, white,                                  90,      7,  17 },
            //           meter          image                                     frames    x    y  rule
            PanelMeter   { greenChain,  "SSL_4000/green_lights_6f.png",               6,    287,  95, segmentMask },
            PanelMeter   { redChain,    "SSL_4000/yellow_red_lights_6f.png",          6,    287, 130, segmentMask },
            PanelMeter   { needle,      "SSL_4000/meter_needle_90f.png",             90,    819,  44, level },
            // Lamps showing the buttons' parameters; clicks pass through to the strip.
            PanelControl {  2 + ch,     twoState,   "SSL_4000/yellow_light_2f.png",          0,    178, 295, ignoresMouse },
            PanelControl { chIn,        twoState,   "SSL_4000/green_light_2f.png",           0,    559, 128, ignoresMouse },
            PanelControl { chOut,       twoState,   "SSL_4000/yellow_light_2f.png",          0,    589, 128, ignoresMouse },
        } };
    }

    constexpr auto leftRows = stripRows (false);
    constexpr auto rightRows = stripRows (true);

    // Parameter numbers, left then right, covering each continuous control of stripRows once. A
    // knob added there needs a pair here, or its two sides stay unlinked.
    constexpr PanelPair sliderLinks[] = {
        { 0, 1 }, { 4, 5 }, { 6, 7 }, { 8, 9 }, { 10, 11 }, { 12, 13 }, { 14, 15 }, { 16, 17 }, { 18, 19 },
        { 20, 21 }, { 22, 23 }, { 24, 25 }, { 26, 27 }, { 32, 33 }, { 34, 35 }, { 36, 37 }, { 38, 39 },
        { 40, 41 }, { 42, 43 }, { 44, 45 },
    };
    constexpr PanelPair buttonLinks[] = { { 2, 3 }, { 28, 30 }, { 29, 31 } };
}

SSL_4000::SSL_4000 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      leftWidgets (leftStrip, s, params, leftRows),
      rightWidgets (rightStrip, s, params, rightRows),
      strip (EquipImages::loadEquipmentImage (stripFile))
{
    // Both panels borrow the address of the member picture, which stays put because the class
    // cannot be copied. An invalid picture is allowed: paint then draws nothing.
    leftStrip.image = &strip;
    rightStrip.image = &strip;
    leftWidgets.refreshMeters (*unit);
    rightWidgets.refreshMeters (*unit);

    tabs.setTabBarDepth (tabBarDepth);
    // The final false keeps ownership here: the strips are members, so the tabs must not delete
    // them.
    tabs.addTab ("LEFT", juce::Colours::transparentBlack, &leftStrip, false);
    tabs.addTab ("RIGHT", juce::Colours::transparentBlack, &rightStrip, false);
    addAndMakeVisible (tabs);

    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
    auto& bar = tabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0x99ffffff));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xff90ee90).brighter (0.4f));
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (0x00000000));

    // Comes once both sets hold their controls. The left set is passed along because a pair such
    // as { 28, 30 } names 28, which is not among the right strip's rows.
    rightWidgets.addLinkPairs (*this, sliderLinks, buttonLinks, &leftWidgets);
}

int SSL_4000::getImageWidth() const
{
    return strip.isValid() ? strip.getWidth() : 0;
}

int SSL_4000::getImageHeight() const
{
    // The tab bar sits above the picture, so its depth counts even when the picture failed to load
    // and the width is 0.
    return tabs.getTabBarDepth() + (strip.isValid() ? strip.getHeight() : 0);
}

void SSL_4000::refreshMeters()
{
    leftWidgets.refreshMeters (*unit);
    rightWidgets.refreshMeters (*unit);
}

void SSL_4000::resized()
{
    // The tabs come first because setting their bounds also sizes the two strip pages; the widgets
    // are then laid out inside them.
    tabs.setBounds (getLocalBounds());
    leftWidgets.layout();
    rightWidgets.layout();
}

void SSL_4000::BgPanel::paint (juce::Graphics& g)
{
    if (image != nullptr && image->isValid())
        g.drawImageAt (*image, 0, 0);
}
