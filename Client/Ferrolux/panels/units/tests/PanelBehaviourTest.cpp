/*
 * Builds real unit panels on a session fixture, moves their widgets or parameters, and checks the
 * outcome in three places: the parameter's value, the control indices that reach a recording sink,
 * and the frames, lamps or positions the panel shows. Panels made through build() start with an
 * empty sink, so sentIndices() reports what the test itself caused. That call also empties the
 * sink, so the order of checks matters: a result covers the time since the previous call. Where an
 * effect travels through the message queue, the test pumps messages before it looks. The link
 * tests run a table of left/right pairs through three link modes on one panel per pair.
 */
#include "panels/framework/Indicator.h"
#include "panels/framework/LED.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/WebLauncher.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/API_5500.h"
#include "panels/units/BB_HG2.h"
#include "panels/units/BM_PEQ.h"
#include "panels/units/EL_DIST.h"
#include "panels/units/MA_MAPA.h"
#include "panels/units/MA_VAMU.h"
#include "panels/units/PU_EQP1A.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/SSL_4000.h"
#include "panels/units/UA_1176.h"
#include "panels/units/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

/*  The behaviour each panel adds to its table: step buttons, band selectors, lamps that
    follow switches, radio groups, the tabbed strip, the web button, value labels and the
    left/right links.
*/

namespace
{
    const juce::String siteBase { "https://www.example.com/" };

    // GoogleTest constructs a new Panels for every TEST_F, so parameter values do not leak from
    // one test to the next. Within a test they persist, which is why a set() before build()
    // decides the state the panel starts from.
    struct Panels : public ::testing::Test
    {
        Panels() { fixture.setState (2); }

        template <class Panel>
        std::unique_ptr<Panel> build (const juce::String& model)
        {
            // The instance name is the model plus "_1", and the tests use the same prefix in
            // parameter names such as "UA_1176_1: Ratio 20". The unit is kept in the member so
            // that a test can write its meterValues before calling refreshMeters().
            unit = SessionFixture::makeUnit (model + "_1", model, 31, 8);
            auto panel = std::make_unique<Panel> (fixture.session(), unit, fixture.session().getEquipParams (model + "_1"));
            panel->setSize (panel->getImageWidth(), panel->getImageHeight());
            panel->setVisible (true);  // hit tests look at visible components only
            panel->sendPendingControls();  // what building the widgets marked
            // The flush has to come first. Clearing alone would leave the marks from construction
            // pending, and they would turn up in the test's first sentIndices().
            fixture.sink->clear();
            return panel;
        }

        juce::RangedAudioParameter& param (const juce::String& name) { return fixture.param (name); }

        // getValue() gives the normalised 0 to 1 position, so it is converted back; tests can then
        // compare with real steps such as 2.0.
        float value (const juce::String& name)
        {
            auto& p = param (name);
            return p.convertFrom0to1 (p.getValue());
        }

        // Plays the part of the host or a preset: the real value is normalised, because the JUCE
        // setter takes 0 to 1, and listeners are notified. No widget is touched directly, so this
        // also tests the path from parameter to panel.
        void set (const juce::String& name, float realValue)
        {
            auto& p = param (name);
            p.setValueNotifyingHost (p.convertTo0to1 (realValue));
        }

        /** Clicks a button the way a user would, and lets the click's callbacks run. */
        static void click (juce::Button& button)
        {
            // triggerClick() merely posts a message. Without the pumping after it, a check on the
            // next line would still see the state before the click.
            button.triggerClick();
            pumpMessages (20);
        }

        // Flushes what is pending and returns the control indices in the order sent, duplicates
        // included; the unit name in each entry is dropped. Since the sink is emptied, a second
        // call with nothing moved in between returns an empty list.
        std::vector<int> sentIndices (EquipComp& panel)
        {
            panel.sendPendingControls();
            std::vector<int> indices;

            for (const auto& [equip, index] : sentControls (*fixture.sink))
                indices.push_back (index);

            fixture.sink->clear();
            return indices;
        }

        SessionFixture fixture { siteBase };
        // Belongs to the latest build(). A second build in the same test replaces it, so meter
        // values set afterwards go to the newer panel's unit.
        std::shared_ptr<Equip> unit;
    };
}

TEST_F (Panels, ratioAndMeterColumnsKeepOneSwitchLitTheHighestAtBuild)
{
    // Two switches of one radio column are on before the panel exists, a state that clicks could
    // not produce, so construction itself has to settle it.
    set ("UA_1176_1: Ratio 20", 1.0f);
    set ("UA_1176_1: Ratio 4", 1.0f);
    set ("UA_1176_1: Meter GR", 1.0f);
    auto panel = build<UA_1176> ("UA_1176");

    // Setting the group ids in index order leaves the last switch that was on lit.
    EXPECT_EQ (value ("UA_1176_1: Ratio 20"), 0.0f);
    EXPECT_EQ (value ("UA_1176_1: Ratio 4"), 1.0f);
    EXPECT_EQ (value ("UA_1176_1: Meter GR"), 1.0f);

    auto& ratio4 = *panel->widgets.getButton (7);
    auto& ratio12 = *panel->widgets.getButton (5);
    // Ratio 4 is already lit. A click on the lit member of a radio group must neither turn it off
    // nor send anything.
    click (ratio4);
    EXPECT_TRUE (ratio4.getToggleState());
    EXPECT_TRUE (sentIndices (*panel).empty());

    click (ratio12);
    EXPECT_TRUE (ratio12.getToggleState());
    EXPECT_FALSE (ratio4.getToggleState());
    EXPECT_EQ (value ("UA_1176_1: Ratio 4"), 0.0f);
    const auto sent = sentIndices (*panel);
    // One click changes two parameters, the switch that goes on (5) and the one that goes off (7),
    // and both must be sent. Comparing as sets leaves their order open.
    EXPECT_EQ (std::set<int> (sent.begin(), sent.end()), (std::set<int> { 5, 7 }));
    EXPECT_TRUE (panel->widgets.getButton (8)->getToggleState());  // the other column is untouched
}

TEST_F (Panels, theInputKnobDrawsTheFrameOfItsValue)
{
    auto panel = build<UA_1176> ("UA_1176");
    auto& input = *panel->widgets.getSlider (0);
    // The position is given as a share of the slider's own range, so the expected frame does not
    // depend on the real minimum and maximum.
    input.setValue (input.getMinimum() + 0.37 * (input.getMaximum() - input.getMinimum()), juce::sendNotificationSync);
    unit->meterValues.set (0, 0.62);
    panel->refreshMeters();

    const auto shown = renderComponent (*panel);
    const juce::Rectangle<int> area (75, 31, input.getFrameWidth(), input.getFrameHeight());
    ASSERT_EQ (input.getBounds(), area);

    // Rebuilds by hand what the knob's area should look like. The background is shifted by the
    // knob's position, here by (-75, -31), so that the part beneath the knob lands at 0,0; the
    // frame then goes over it. Wherever the frame is transparent, the right piece of background
    // must show through.
    juce::Image expected (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (expected);
        g.drawImageAt (panel->getBackground(), -area.getX(), -area.getY());
        g.drawImageAt (input.getFrame (input.getShownFrame()), 0, 0);
    }

    EXPECT_EQ (input.getShownFrame(), 33);  // 0.37 x 89 = 32.93
    // The cut-out is converted to ARGB to give it the same pixel format as the expected image.
    EXPECT_TRUE (samePixels (shown.getClippedImage (area).convertedToFormat (juce::Image::ARGB), expected));
    EXPECT_EQ (panel->widgets.getMeter (0)->getCurrentFrame(), 55);  // 0.62 x 89 = 55.18
    saveArtefact (shown, "UA_1176.png");
}

TEST_F (Panels, stepButtonsAdvanceTheirHiddenOrDisplayOnlyControls)
{
    auto hg2 = build<BB_HG2> ("BB_HG2");
    auto* meterSelect = dynamic_cast<juce::Button*> (hg2->widgets.getWidget (5));
    ASSERT_NE (meterSelect, nullptr);

    // Three clicks walk through the whole cycle, 1, 2 and back to 0, and each of them must send
    // control 5 exactly once.
    for (const auto expected : { 1.0f, 2.0f, 0.0f })
    {
        click (*meterSelect);
        EXPECT_EQ (value ("BB_HG2_1: Meter Select"), expected);
        EXPECT_EQ (sentIndices (*hg2), std::vector<int> { 5 });
    }

    auto dist = build<EL_DIST> ("EL_DIST");
    auto* ratioDisplay = dist->widgets.getSlider (0);
    auto* ratioButton = dynamic_cast<juce::Button*> (dist->widgets.getWidget (0));
    ASSERT_NE (ratioButton, nullptr);

    // A click on the display lands on the panel beneath it, not on the display.
    const auto centre = ratioDisplay->getBounds().getCentre();
    EXPECT_NE (dist->getComponentAt (centre), ratioDisplay);
    clickComponent (*dist->getComponentAt (centre));
    EXPECT_TRUE (sentIndices (*dist).empty());

    click (*ratioButton);
    EXPECT_EQ (value ("EL_DIST_1: Ratio"), 1.0f);

    // From the top value, which only the host or a preset can set, a step wraps to 0.
    for (const auto top : { 7.0f, 8.0f })
    {
        // Both starting points matter. Stepping on from 7 gives 0 and not 8, so the button never
        // reaches 8 by itself; yet if 8 has been set from outside, the next step must still come
        // back into the cycle.
        set ("EL_DIST_1: Ratio", top);
        click (*ratioButton);
        EXPECT_EQ (value ("EL_DIST_1: Ratio"), 0.0f) << top;
    }
}

TEST_F (Panels, distortionLampsFollowTheirSwitchesAndMetersTheirBits)
{
    auto panel = build<EL_DIST> ("EL_DIST");
    auto* linkLamp = panel->widgets.getMeter (3);
    auto* britishLamp = panel->widgets.getMeter (4);
    EXPECT_EQ (linkLamp->getBounds().getPosition(), juce::Point<int> (520, 42));
    EXPECT_EQ (linkLamp->getCurrentFrame(), 0);

    click (*panel->widgets.getButton (4));
    EXPECT_EQ (linkLamp->getCurrentFrame(), 1);  // at once, without the server
    EXPECT_EQ (britishLamp->getCurrentFrame(), 0);

    struct Case { double meter0, meter1; int row, yellow; };
    // Meter 0 shows a row taken from the bits of its value: 5 is binary 101, its highest set bit
    // is the third, and row 3 is expected. 65536 has none of its lower 16 bits set and shows row
    // 0. Meter 1 follows the lowest bit, so 1 and 3 light it and 2 does not.
    const Case cases[] = { { 5.0, 1.0, 3, 1 }, { 0.0, 2.0, 0, 0 }, { 65536.0, 3.0, 0, 1 } };

    for (const auto& c : cases)
    {
        unit->meterValues.set (0, c.meter0);
        unit->meterValues.set (1, c.meter1);
        panel->refreshMeters();
        EXPECT_EQ (panel->widgets.getMeter (0)->getCurrentFrame(), c.row) << c.meter0;
        EXPECT_EQ (panel->widgets.getMeter (1)->getCurrentFrame(), c.yellow) << c.meter1;
    }
}

TEST_F (Panels, saturationBarsShowTheirMasks)
{
    auto panel = build<BB_HG2> ("BB_HG2");
    EXPECT_EQ (panel->leftBar.getBounds(), juce::Rectangle<int> (432, 16, 13, 120));
    unit->meterValues.set (0, 7.9);
    unit->meterValues.set (1, 0.0);
    panel->refreshMeters();
    // The fraction is cut off, not rounded. Rounding 7.9 would give 8, which is binary 1000 in
    // place of 0111 and so an entirely different set of segments.
    EXPECT_EQ (panel->leftBar.mask, 7);
    EXPECT_EQ (panel->rightBar.mask, 0);
}

TEST_F (Panels, bandSelectorsFollowTheirControlWhateverSetsIt)
{
    auto panel = build<BM_PEQ> ("BM_PEQ");
    auto& highCutLeft = *panel->bandSelectors[2];
    auto& lowFreqRight = *panel->bandSelectors[3];

    // A button's index is the value it sets, counted from 0, so the third button gives 2.0.
    click (*highCutLeft.getButton (2));
    EXPECT_EQ (value ("BM_PEQ_1: High Cut Freq L"), 2.0f);
    EXPECT_EQ (sentIndices (*panel), std::vector<int> { 7 });

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (highCutLeft.getButton (i)->getToggleState(), i == 2);

    click (*highCutLeft.getButton (2));  // again: stays lit, nothing new goes out
    EXPECT_TRUE (highCutLeft.getButton (2)->getToggleState());
    EXPECT_TRUE (sentIndices (*panel).empty());

    set ("BM_PEQ_1: Low Freq R", 3.0f);  // automation
    // The change starts at the parameter and not at a widget, so the messages are pumped before
    // the buttons are read.
    pumpMessages (20);
    EXPECT_TRUE (lowFreqRight.getButton (3)->getToggleState());
    EXPECT_FALSE (lowFreqRight.getButton (0)->getToggleState());

    // Overlapping buttons: each lies two pixels over its left neighbour, and the row is as
    // wide as its buttons reach.
    EXPECT_EQ (highCutLeft.getButton (1)->getX(), highCutLeft.getButton (0)->getRight() - 2);
    EXPECT_EQ (highCutLeft.getWidth(), highCutLeft.getButton (2)->getRight());
    // JUCE paints children with a higher index later, so button 1 covers button 0 where the two
    // overlap.
    EXPECT_GT (highCutLeft.getIndexOfChildComponent (highCutLeft.getButton (1)), highCutLeft.getIndexOfChildComponent (highCutLeft.getButton (0)));
}

TEST (FreqRadio, aValueOutsideItsButtonsLeavesThemAsTheyWere)
{
    juce::Slider control;
    control.setRange (0.0, 10.0, 1.0);
    // Set before the radio exists, so the radio has to pick up its first lit button from the
    // slider at construction. The first round of the loop relies on button 1 being lit.
    control.setValue (1.0);
    FreqRadio radio (&control, 4, 1, 1);

    // The order of the values matters, because a value without a button keeps the previous light.
    // 7.0 leaves button 1 lit, 3.0 moves the light to button 3, and then 4.0, the first value past
    // the four buttons, and 10.0 both leave it there.
    for (const auto v : { 7.0, 3.0, 4.0, 10.0 })
    {
        const auto lit = v == 7.0 ? 1 : 3;
        control.setValue (v, juce::sendNotificationSync);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (radio.getButton (i)->getToggleState(), i == lit) << v << " button " << i;
    }
}

TEST_F (Panels, gainKnobsLabelTheirValuesInTheirOwnScales)
{
    auto panel = build<BM_PEQ> ("BM_PEQ");

    struct Case { int index; double proportion; const char* label; };
    // The same half-way position reads 5.0 on control 0 and 0.0 on control 8, so the text must
    // come from each knob's own scale and not from the proportion.
    const Case cases[] = { { 0, 0.5, "5.0" }, { 8, 0.5, "0.0" }, { 6, 1.0, "10.0" }, { 18, 0.0, "-8.0" } };

    for (const auto& c : cases)
    {
        auto& knob = dynamic_cast<SliderContinuous&> (*panel->widgets.getSlider (c.index));
        knob.setValue (knob.getMinimum() + c.proportion * (knob.getMaximum() - knob.getMinimum()), juce::sendNotificationSync);
        EXPECT_EQ (knob.getValueLabelText(), c.label) << c.index;
        EXPECT_TRUE (knob.showValueLabel);
        EXPECT_EQ (knob.labelOffsetX, -38);
    }
}

TEST_F (Panels, equaliserLampsShowEachBandsBoostCutSwitch)
{
    struct Case { float position; bool boost, cut; };
    // Position 0 is cut, 1 is neither and 2 is boost. In the Low band of the left side, widget 1
    // is the boost lamp and widget 2 the cut lamp.
    const Case cases[] = { { 0.0f, false, true }, { 1.0f, false, false }, { 2.0f, true, false } };

    for (const auto& c : cases)
    {
        // The switch is set before the panel is built, and nothing moves or is pumped afterwards,
        // so the lamps must be right straight from construction.
        set ("MA_MAPA_1: Low Boost/Cut L", c.position);
        auto panel = build<MA_MAPA> ("MA_MAPA");
        EXPECT_EQ (dynamic_cast<LED&> (*panel->widgets.getWidget (1)).getState(), c.boost) << c.position;
        EXPECT_EQ (dynamic_cast<LED&> (*panel->widgets.getWidget (2)).getState(), c.cut) << c.position;
    }

    // Linked, stepping the left Hi switch steps the right one, and both bands' lamps follow.
    set ("MA_MAPA_1: Hi Boost/Cut L", 1.0f);
    set ("MA_MAPA_1: Hi Boost/Cut R", 1.0f);
    auto panel = build<MA_MAPA> ("MA_MAPA");
    panel->setLinkMode (2);
    panel->widgets.getSlider (15)->setValue (2.0, juce::sendNotificationSync);
    pumpMessages (20);
    EXPECT_EQ (value ("MA_MAPA_1: Hi Boost/Cut R"), 2.0f);
    // Widgets are counted in sevens per band, and Hi is the fourth band, so its group starts at 21
    // on the left. The right side begins after the left one's 4 x 7 + 8 = 36 widgets, which puts
    // its Hi group at 57 and its boost and cut lamps at 58 and 59.
    const auto leftHi = 3 * 7;
    const auto rightHi = 4 * 7 + 8 + 3 * 7;
    EXPECT_TRUE (dynamic_cast<LED&> (*panel->widgets.getWidget (leftHi + 1)).getState());
    EXPECT_TRUE (dynamic_cast<LED&> (*panel->widgets.getWidget (rightHi + 1)).getState());
    EXPECT_FALSE (dynamic_cast<LED&> (*panel->widgets.getWidget (rightHi + 2)).getState());
}

TEST_F (Panels, theChannelStripShowsLeftFirstAndPassesLampClicksToTheStrip)
{
    auto panel = build<SSL_4000> ("SSL_4000");
    EXPECT_EQ (panel->tabs.getCurrentTabName(), "LEFT");
    EXPECT_EQ (panel->tabs.getTabNames(), juce::StringArray ("LEFT", "RIGHT"));
    EXPECT_EQ (panel->getImageWidth(), panel->strip.getWidth());
    // The additional 30 pixels are the tab bar, the same height that remains when the strip has no
    // picture.
    EXPECT_EQ (panel->getImageHeight(), panel->strip.getHeight() + 30);
    EXPECT_TRUE (panel->leftStrip.isVisible());
    EXPECT_EQ (panel->tabs.getTabbedButtonBar().findColour (juce::TabbedButtonBar::frontTextColourId), juce::Colour (0xffaff2af));

    // The Ch In lamp of the left strip: a click there reaches the strip itself.
    auto* lamp = panel->leftWidgets.getWidget (27);
    EXPECT_EQ (lamp->getBounds().getPosition(), juce::Point<int> (559, 128));
    EXPECT_EQ (panel->leftStrip.getComponentAt (lamp->getBounds().getCentre()), &panel->leftStrip);

    // The lamp shows its button's parameter, whatever moved it.
    panel->setLinkMode (2);
    // Button 28 is the switch and widget 27 its lamp, on both strips. With link mode 2 set, this
    // one click must also turn on the right channel's parameter and the lamp on the strip that is
    // not showing.
    click (*panel->leftWidgets.getButton (28));
    pumpMessages (20);
    EXPECT_EQ (value ("SSL_4000_1: Ch In R"), 1.0f);
    EXPECT_TRUE (dynamic_cast<juce::Button&> (*lamp).getToggleState());
    EXPECT_TRUE (dynamic_cast<juce::Button&> (*panel->rightWidgets.getWidget (27)).getToggleState());

    panel->tabs.setCurrentTabIndex (1);
    EXPECT_TRUE (panel->rightStrip.isVisible());
    EXPECT_FALSE (panel->leftStrip.isVisible());

    struct Case { double value; int frame; };
    // The fraction is dropped, so 0.9 counts as 0. 3 has its lowest two bits set and shows frame
    // 2, 31 has its lowest five set and shows frame 5, while 32 sets just the sixth bit, beyond
    // the meter's range, and shows frame 0.
    for (const auto& c : { Case { 0.9, 0 }, Case { 3.0, 2 }, Case { 31.0, 5 }, Case { 32.0, 0 } })
    {
        // Slot 2 of the unit's meter values feeds the first meter of the right strip.
        unit->meterValues.set (2, c.value);
        panel->refreshMeters();
        EXPECT_EQ (panel->rightWidgets.getMeter (0)->getCurrentFrame(), c.frame) << c.value;
    }
}

TEST_F (Panels, theChannelStripWithoutItsPictureIsOnlyTheTabBar)
{
    juce::TemporaryFile emptyImages;
    // TemporaryFile picks a name but creates nothing, so the directory has to be made here. Being
    // empty, it offers the panel no picture to load.
    emptyImages.getFile().createDirectory();
    const auto previous = juce::SystemStats::getEnvironmentVariable ("FERROLUX_COMMON_DATA_DIR", {});
    setenv ("FERROLUX_COMMON_DATA_DIR", emptyImages.getFile().getFullPathName().toRawUTF8(), 1);
    auto panel = build<SSL_4000> ("SSL_4000");
    // Put back straight after the build. The environment belongs to the whole process, so later
    // tests would otherwise look for their pictures in the empty directory.
    setenv ("FERROLUX_COMMON_DATA_DIR", previous.toRawUTF8(), 1);

    EXPECT_EQ (panel->getImageWidth(), 0);
    EXPECT_EQ (panel->getImageHeight(), 30);
    // With no width there are no pixels to draw, and painting must still get through.
    EXPECT_NO_THROW (renderComponent (*panel));
    emptyImages.getFile().deleteRecursively();
}

TEST_F (Panels, aFrequencyKnobTakesTheClickOverItsGainKnob)
{
    auto panel = build<API_5500> ("API_5500");
    auto* freq = panel->widgets.getSlider (0);
    auto* gain = panel->widgets.getSlider (1);
    const auto overlap = freq->getBounds().getIntersection (gain->getBounds());
    // Without an overlap the next check would prove nothing, so the test stops here if the two
    // knobs no longer touch.
    ASSERT_FALSE (overlap.isEmpty());
    EXPECT_EQ (panel->getComponentAt (overlap.getCentre()), freq);
}

TEST_F (Panels, theHelpButtonOpensItsPageOncePerClickAndChangesNothing)
{
    juce::StringArray opened;
    // While this object lives, addresses go to the lambda and no browser opens. The list is
    // declared before it, because the lambda holds a reference to the list.
    WebLauncher::ScopedLauncher launcher ([&] (const juce::URL& url) { opened.add (url.toString (true)); });
    auto panel = build<MA_VAMU> ("MA_VAMU");
    EXPECT_EQ (panel->helpButton.getBounds(), juce::Rectangle<int> (440, 137, 18, 18));
    EXPECT_EQ (panel->helpButton.getTooltip(), "Compression\nLink Tips");
    // The last child is the frontmost one, so no other widget of the panel can cover the button.
    EXPECT_EQ (panel->getChildComponent (panel->getNumChildComponents() - 1), &panel->helpButton);

    click (panel->helpButton);
    click (panel->helpButton);
    EXPECT_EQ (opened, juce::StringArray (siteBase + WebPages::stereoCompressorLinkTips, siteBase + WebPages::stereoCompressorLinkTips));
    EXPECT_TRUE (sentIndices (*panel).empty());

    // The parameter without a widget still reaches the server, from a preset or the host.
    set ("MA_VAMU_1: Unused", 1.0f);
    EXPECT_EQ (sentIndices (*panel), std::vector<int> { 8 });
}

namespace
{
    /** One in-panel link pair: the model, the two parameter names and the two values the
        left control takes (for a switch 1 and 0). */
    struct PairCase
    {
        const char* model;
        const char* left;
        const char* right;
        // The two values must differ. The pair starts with second on the left and first on the
        // right, and the relative check needs that difference.
        float first, second;
    };

    const PairCase pairCases[] = {
        { "API_5500", "Lo Freq Left", "Lo Freq Right", 4.0f, 5.0f },
        { "API_5500", "Range Left", "Range Right", 1.0f, 0.0f },
        { "MA_VAMU", "Bypass Left", "Bypass Right", 1.0f, 0.0f },
        { "MA_VAMU", "Output Left", "Output Right", 0.5f, 0.7f },
        { "BM_PEQ", "Low Freq L", "Low Freq R", 2.0f, 3.0f },
        { "BM_PEQ", "Engage L", "Engage R", 1.0f, 0.0f },
        { "MA_MAPA", "In L", "In R", 1.0f, 0.0f },
        { "MA_MAPA", "Low Pass Freq L", "Low Pass Freq R", 2.0f, 3.0f },
        { "SSL_4000", "LF Gain L", "LF Gain R", 0.5f, 0.75f },
        { "SSL_4000", "Ch In L", "Ch In R", 1.0f, 0.0f },
    };

    // Finds the widget for a control index by trying the panel's widget sets in turn; SSL_4000 has
    // two, one per strip. The sets are reached through the concrete classes, so a new model in
    // pairCases also needs a branch here, or the result is null and the test stops at its
    // assertion.
    juce::Component* widgetOf (EquipComp& panel, int index)
    {
        std::vector<PanelWidgets*> engines;

        if (auto* ssl = dynamic_cast<SSL_4000*> (&panel))
            engines = { &ssl->leftWidgets, &ssl->rightWidgets };
        else if (auto* a = dynamic_cast<API_5500*> (&panel)) engines = { &a->widgets };
        else if (auto* v = dynamic_cast<MA_VAMU*> (&panel)) engines = { &v->widgets };
        else if (auto* b = dynamic_cast<BM_PEQ*> (&panel)) engines = { &b->widgets };
        else if (auto* m = dynamic_cast<MA_MAPA*> (&panel)) engines = { &m->widgets };

        for (auto* e : engines)
            if (auto* w = e->getControlForIndex (index))
                return w;

        return nullptr;
    }

    /** Moves a widget to a real value as the user would (with notification). */
    void moveTo (juce::Component& widget, float realValue)
    {
        // Sliders take the value itself, while buttons count anything above 0.5 as on. Any other
        // kind of component is left alone without a message.
        if (auto* slider = dynamic_cast<juce::Slider*> (&widget))
        {
            slider->setValue (realValue, juce::sendNotificationSync);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&widget))
        {
            button->setToggleState (realValue > 0.5f, juce::sendNotificationSync);
        }
    }
}

TEST_F (Panels, absoluteLinkCopiesTheLeftControlAndRelativeKeepsTheDifference)
{
    // For "Lo Freq" the pair starts at left 5, right 4. In relative mode the left goes to 4 and
    // the right must move away from 4. Absolute mode then copies 4 to the right, and moving the
    // left to 5 takes the right to 5. With linking off, the left returns to 4 and the right stays
    // at 5.
    for (const auto& c : pairCases)
    {
        SCOPED_TRACE (juce::String (c.model) + ": " + c.left);
        const juce::String unitName = juce::String (c.model) + "_1: ";
        set (unitName + c.left, c.second);
        set (unitName + c.right, c.first);
        // Created by name, since the table mixes panel classes. The fixture's unit member is not
        // set here, and the panel is not made visible, as this test moves widgets directly and
        // needs no hit tests.
        auto panel = createUnitPanel (c.model, fixture.session(), SessionFixture::makeUnit (juce::String (c.model) + "_1", c.model, 31),
                                      fixture.session().getEquipParams (juce::String (c.model) + "_1"));
        auto& leftParam = param (unitName + c.left);
        const auto leftIndex = panel->indexOfParameter (leftParam.getParameterID());
        auto* left = widgetOf (*panel, leftIndex);
        ASSERT_NE (left, nullptr);

        // Relative: the pair differed when the mode was chosen, so it keeps differing.
        panel->setLinkMode (3);
        pumpMessages (20);
        // Choosing the relative mode must not move anything by itself.
        EXPECT_NEAR (value (unitName + c.right), c.first, 1.0e-4f);
        moveTo (*left, c.first);
        pumpMessages (20);
        EXPECT_NEAR (value (unitName + c.left), c.first, 1.0e-4f);
        // For a switch the difference means opposite states: left 0 and right 1 at the start, so
        // turning the left one on must turn the right one off.
        EXPECT_GT (std::abs (value (unitName + c.right) - c.first), 1.0e-3f);

        // Absolute: choosing it copies the left control, and the right one follows after.
        panel->setLinkMode (2);
        pumpMessages (20);
        // The left control has stood at first since the relative step, so the right one must
        // arrive there although no widget was moved.
        EXPECT_NEAR (value (unitName + c.right), c.first, 1.0e-4f);
        moveTo (*left, c.second);
        pumpMessages (20);
        EXPECT_NEAR (value (unitName + c.right), c.second, 1.0e-4f);

        // None: the partners go their own ways.
        panel->setLinkMode (1);
        moveTo (*left, c.first);
        pumpMessages (20);
        EXPECT_NEAR (value (unitName + c.right), c.second, 1.0e-4f);
    }
}

TEST_F (Panels, panelsWithoutPairsLinkNothing)
{
    for (const auto* model : { "UA_1176", "BB_HG2", "EL_DIST", "PU_EQP1A" })
    {
        SCOPED_TRACE (model);
        const auto* panelClass = findPanelClass (model);
        ASSERT_NE (panelClass, nullptr);
        const auto name = juce::String (model) + "_1";
        auto panel = panelClass->create (fixture.session(), SessionFixture::makeUnit (name, model, 31), fixture.session().getEquipParams (name));
        EXPECT_TRUE (panel->sliderPairs.empty());
        EXPECT_TRUE (panel->buttonPairs.empty());

        // These panels do not come from build(), so the marks left by construction are flushed and
        // thrown away here; otherwise they would add to the count at the end.
        panel->sendPendingControls();
        fixture.sink->clear();
        panel->setLinkMode (2);
        const auto linkable = panel->getLinkableSliders();
        // A panel may have no linkable slider at all, in which case its second child is moved
        // instead.
        auto& knob = linkable.empty() ? *panel->getChildComponent (1) : *linkable.front();
        moveWidget (knob);
        pumpMessages (20);
        // One moved widget must give exactly one sent control even with linking on; a linked
        // partner would make it two.
        EXPECT_EQ (sentIndices (*panel).size(), 1u);
    }
}
