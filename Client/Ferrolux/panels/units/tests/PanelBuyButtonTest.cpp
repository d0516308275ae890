/*
 * Clicks the buy button on two panels and records which pages would open, without starting a
 * browser. The helper swaps in a launcher that collects addresses, clicks, and then compares the
 * panel's controls and the outgoing messages with their state before the clicks. The test runs
 * this in each link mode against a local website, fetches the shop pages from that site, and
 * finally repeats a click in a session that was given no website.
 */
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/WebLauncher.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/IA_LH95.h"
#include "panels/units/LG_AR1.h"
#include "panels/units/tests/PanelTestSupport.h"

#include "StandinWebsite.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    /** Clicks the button n times in the given link mode; returns the pages opened. The
        panel's controls must not move and nothing may go to the server. */
    template <typename Panel>
    juce::StringArray clickBuy (SessionFixture& fixture, Panel& panel, int linkMode, int clicks)
    {
        juce::StringArray opened;
        // The launcher stays in place until the helper returns, so the settling after each click
        // happens while it can still record the address.
        WebLauncher::ScopedLauncher launcher ([&] (const juce::URL& url) { opened.add (url.toString (false)); });

        panel.setLinkMode (linkMode);
        settle();
        // Changing the link mode or building the panel may leave control changes waiting. They are
        // sent now and the sink is cleared below, so whatever it holds at the end came from the
        // clicks.
        panel.sendPendingControls();
        const auto before = snapshot (panel.widgets);
        fixture.sink->clear();

        for (int i = 0; i < clicks; ++i)
        {
            clickComponent (panel.buyButton);
            settle();
        }

        // Control changes go out in batches, so a change caused by a click could still be waiting.
        // Sending it now makes the empty check meaningful.
        panel.sendPendingControls();
        EXPECT_EQ (snapshot (panel.widgets), before);
        EXPECT_TRUE (sentControls (*fixture.sink).empty());
        return opened;
    }
}

TEST (PanelBuyButton, eachClickOpensTheMakersPageOnTheSessionsWebsiteOnceAndMovesNoControl)
{
    StandinWebsite website ("tester:secret");
    const auto base = website.getBaseUrl();

    for (const int mode : { 1, 2, 3 })
    {
        SCOPED_TRACE (mode);
        SessionFixture fixture (base);
        fixture.setState (2);

        auto equaliser = build<IA_LH95> (fixture, "IA_LH95_1", "IA_LH95", {});
        EXPECT_EQ (clickBuy (fixture, *equaliser, mode, 2),
                   juce::StringArray (base + WebPages::passiveEqualiserShop, base + WebPages::passiveEqualiserShop));
        EXPECT_EQ (equaliser->buyButton.getBounds(), juce::Rectangle<int> (740, 8, 45, 20));
        // In JUCE the last child lies in front of its siblings, so no other child of the panel can
        // cover the button or take its clicks.
        EXPECT_EQ (equaliser->getChildComponent (equaliser->getNumChildComponents() - 1), &equaliser->buyButton);

        auto unit = SessionFixture::makeUnit ("LG_AR1_1", "LG_AR1", 31, 1);
        LG_AR1 compressor (fixture.session(), unit, fixture.session().getEquipParams ("ALT_1567A_1"));
        EXPECT_EQ (clickBuy (fixture, compressor, mode, 1), juce::StringArray (base + WebPages::opticalCompressorShop));
    }

    // The website serves the pages the buttons open.
    for (auto* page : { WebPages::passiveEqualiserShop, WebPages::opticalCompressorShop, WebPages::stereoCompressorLinkTips })
    {
        int status = 0;
        auto stream = juce::URL (base + page).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                                     .withConnectionTimeoutMs (5000)
                                                                     .withStatusCode (&status));
        // A failed connection yields a null stream, so the test has to stop here before the stream
        // is read below.
        ASSERT_NE (stream, nullptr) << page;
        EXPECT_EQ (status, 200) << page;
        EXPECT_TRUE (stream->readEntireStreamAsString().contains ("<html>")) << page;
    }

    // Without a website the session knows, nothing opens.
    SessionFixture offline;
    auto equaliser = build<IA_LH95> (offline, "IA_LH95_1", "IA_LH95", {});
    EXPECT_TRUE (clickBuy (offline, *equaliser, 1, 1).isEmpty());
}
