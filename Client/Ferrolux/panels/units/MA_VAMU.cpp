/*
 * Builds a two-channel panel from a table of rows and adds one button of its own outside that
 * table. Layout and meter refreshes go through widgets, but the "?" button is created, placed and
 * listened to by the panel itself. Clicks arrive in buttonClicked, which opens a web page for "?"
 * and then lets the base class see the click too.
 */
#include "panels/units/MA_VAMU.h"

#include "panels/framework/WebLauncher.h"
#include "session/Session.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr auto toggle = "MA_VAMU/vamu_switch_stack.png";
    constexpr auto knob = "MA_VAMU/vamu_knob_90f.png";
    constexpr auto stepped = "MA_VAMU/vamu_knob_5f.png";
    constexpr auto meter = "MA_VAMU/vamu_meter_90f.png";

    // The first column is the control index, which skips 8, so from there on an index no longer
    // equals the row position: control 9 is the ninth row, at position 8.
    constexpr PanelRow rows[] = {
        //               #  widget      image                             frames    x    y
        PanelControl {   0, twoState,   toggle,                             0,    101, 131 },
        PanelControl {   1, twoState,   toggle,                             0,    237, 100 },
        PanelControl {   2, discrete,   stepped,                            5,    286,  45 },
        PanelControl {   3, continuous, knob,                              90,    286, 106 },
        PanelControl {   4, continuous, knob,                              90,    358,  45 },
        PanelControl {   5, continuous, knob,                              90,    358, 106 },
        PanelControl {   6, continuous, knob,                              90,    429,  45 },
        PanelControl {   7, twoState,   "MA_VAMU/vamu_switch_stack2.png",   0,    436, 104 },
        PanelControl {   9, continuous, knob,                              90,    501,  45 },
        PanelControl {  10, continuous, knob,                              90,    501, 106 },
        PanelControl {  11, discrete,   stepped,                            5,    573,  45 },
        PanelControl {  12, continuous, knob,                              90,    573, 106 },
        PanelControl {  13, twoState,   toggle,                             0,    654,  99 },
        PanelControl {  14, twoState,   toggle,                             0,    792, 132 },
        PanelMeter   {   0,             meter,                             90,     66,   2 },
        PanelMeter   {   1,             meter,                             90,    675,   2 },
    };

    // These are control indexes, so the gap at 8 matters: 4 goes with 9 and 5 with 10. Controls 6
    // and 7 have no partner.
    constexpr PanelPair sliderLinks[] = { { 2, 11 }, { 3, 12 }, { 4, 9 }, { 5, 10 } };
    constexpr PanelPair buttonLinks[] = { { 0, 14 }, { 1, 13 } };
}

MA_VAMU::MA_VAMU (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The needles get a first reading here, before any outside call to refreshMeters(). It must
    // use unit, since e was moved into the base.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);

    helpButton.setButtonText ("?");
    helpButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xa9a9a900));
    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0c0c0c00));
    helpButton.addListener (this);
    addAndMakeVisible (helpButton);
}

MA_VAMU::~MA_VAMU()
{
    // Undoes the addListener call in the constructor while both the button and the panel still
    // exist.
    helpButton.removeListener (this);
}

void MA_VAMU::resized()
{
    widgets.layout();
    // The button has no row in the table, so layout() does not place it; its bounds are fixed
    // here, just below switch 7 at y 104.
    helpButton.setBounds (440, 137, 18, 18);
    helpButton.setTooltip ("Compression\nLink Tips");
}

void MA_VAMU::refreshMeters()
{
    widgets.refreshMeters (*unit);
}

void MA_VAMU::buttonClicked (juce::Button* button)
{
    if (button == &helpButton)
        WebLauncher::openOnWebsite (getSession().getWebsiteBase(), WebPages::stereoCompressorLinkTips);

    // Runs for the "?" button as well as for the table's switches, so base class handling is not
    // skipped for either.
    EquipComp::buttonClicked (button);
}
