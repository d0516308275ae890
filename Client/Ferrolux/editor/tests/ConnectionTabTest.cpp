// The CONNECTION tab on a real session: the password field and its setting, the buffer items
// the host block allows, the status colours and the graphs; end to end against the stand-in
// website and audio server on 127.0.0.1.

#include "editor/ConnectionTab.h"
#include "editor/tests/EditorTestSupport.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/SessionFixture.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace
{
    juce::Colour textColour (juce::Label& label) { return label.findColour (juce::Label::textColourId); }

    /** A tab on a session whose messages are recorded, no network. */
    struct OfflineTab
    {
        explicit OfflineTab (const juce::String& storedPassword = {})
        {
            // Takes the Base64 text as stored. It is written before the tab is built, because the
            // tab fills its password field from the setting.
            session().getUserSettings().setValue ("password", storedPassword);
            tab = std::make_unique<ConnectionTab> (session());
            tab->setSize (1200, 760);
            pumpMessages (20);   // the boxes' initial notifications
        }

        // The tab works on the fixture's session, so it has to go before the fixture does.
        ~OfflineTab() { tab.reset(); }

        Session& session() { return fixture.session(); }
        // The id must name an existing child of this type, as the result is dereferenced at once.
        juce::Label& label (const char* id) { return *findChild<juce::Label> (*tab, id); }
        juce::ComboBox& bufferBox() { return *findChild<juce::ComboBox> (*tab, "buffer"); }

        SessionFixture fixture;
        std::unique_ptr<ConnectionTab> tab;
    };

    /** A real processor logged in at the stand-in website and pointed at the stand-in server. */
    struct StandinTab
    {
        StandinTab()
        {
            folder.createDirectory();
            // The website and the server are declared before the processor, so both are already
            // running objects when it is pointed at them.
            processor = makeStandinProcessor (folder, website, server);
            tab = std::make_unique<ConnectionTab> (session());
            tab->setSize (1200, 760);
            pumpMessages (20);
        }

        ~StandinTab()
        {
            // The tab uses the session, which belongs to the processor, and the processor was
            // given the folder. Taking them down in this order leaves nothing that still needs
            // what is removed next.
            tab.reset();
            processor.reset();
            folder.deleteRecursively();
        }

        Session& session() { return processor->getSession(); }
        juce::TextButton& connectButton() { return *findChild<juce::TextButton> (*tab, "connect"); }
        juce::Label& status() { return *findChild<juce::Label> (*tab, "status"); }
        BufferGraph& graph (const char* id) { return *findChild<BufferGraph> (*tab, id); }

        /** Refreshes as the main editor's timer does until the condition holds. */
        bool refreshUntil (const std::function<bool()>& condition)
        {
            // The tab is refreshed before the condition is read, so the condition sees labels and
            // buttons that match the session.
            return pumpUntil ([&] { tab->refresh(); return condition(); });
        }

        bool connect()
        {
            click (connectButton());
            // Waits for all three signs together, so that the caller starts from a tab that has
            // finished connecting and not from one whose status text changed first.
            return refreshUntil ([this] { return status().getText() == "Connected"
                                                 && connectButton().getButtonText() == "Disconnect"
                                                 && connectButton().isEnabled(); });
        }

        // An unused name is chosen, so a folder left by another run is not picked up.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("connection-tab", "") };
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<ConnectionTab> tab;
    };

    /** The fill the graph's only value stands for, read back from its curve. */
    float onlyValue (BufferGraph& graph)
    {
        // Inverts the drawing: the top of the curve's bounds is the height of the value. With a
        // plot from y 10 and 100 high, a curve top at 60 gives 1 - 50 / 100 = 0.5. With several
        // values the bounds would give the highest one, so callers reset the graph first.
        const auto plot = graph.getPlotArea();
        const auto top = graph.getCurve().getBounds().getY();
        return 1.0f - (top - (float) plot.getY()) / (float) plot.getHeight();
    }

    // Tries the ids 1 to 7 in order, so the result is ascending and can be compared directly. Ids
    // without an item and items that are disabled are both left out.
    std::vector<int> enabledBufferIds (juce::ComboBox& box)
    {
        std::vector<int> ids;

        for (int id = 1; id <= 7; ++id)
            if (box.indexOfItemId (id) >= 0 && box.isItemEnabled (id))
                ids.push_back (id);

        return ids;
    }
}

//==============================================================================
TEST (ConnectionTabPassword, decodesBase64AndStopsAtTheFirstBadOrIncompleteGroup)
{
    // Text is decoded in groups of four characters, and what was decoded before a bad group is
    // kept. "c2VjcmV0cGE" has 11 characters: two full groups give "secret" and the three left over
    // give nothing.
    struct Case { const char* stored; const char* plain; };
    const Case cases[] =
    {
        { "",                 "" },
        { "c2VjcmV0",         "secret" },
        { "cGFzcw==",         "pass" },
        { "cGFzczE=",         "pass1" },
        { "w6Rwdw==",         "\xc3\xa4pw" },      // UTF-8 text
        { "c2*j",             "" },                // bad character in the first group
        { "c2Vj*mV0",         "sec" },             // ... in the second
        { "c2VjcmV0cGE",      "secret" },          // incomplete last group
        { "c2VjcmV0!!!!cGFz", "secret" },          // bad group, later good one ignored
        { "cG=zcw==",         "" },                // "=" only pads the last two places
        { "cGFzcw==c2Vj",     "pass" },            // padding ends the text
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // fromUTF8 is needed for the expected text, since the two bytes of the umlaut stand for
        // one character.
        EXPECT_EQ (ConnectionTab::decodePassword (c.stored), juce::String::fromUTF8 (c.plain));
    }

    EXPECT_EQ (ConnectionTab::encodePassword ("secret"), "c2VjcmV0");
    // The round trip uses a character outside ASCII and a blank, which a plain word would not
    // cover.
    EXPECT_EQ (ConnectionTab::decodePassword (ConnectionTab::encodePassword (juce::String::fromUTF8 ("p\xc3\xa4ss w"))),
               juce::String::fromUTF8 ("p\xc3\xa4ss w"));
}

TEST (ConnectionTabPassword, fieldShowsOneStarPerCharacterAndNeverTheStoredValue)
{
    struct Case { const char* stored; const char* shown; };
    // The stars count the characters that could be decoded, not those stored: "c2VjcmV0!!!!" has
    // 12 characters but shows six stars, and a value with no good group shows an empty field.
    const Case cases[] = { { "c2VjcmV0", "******" }, { "", "" }, { "c2VjcmV0!!!!", "******" }, { "@@@@", "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        OfflineTab t (c.stored);
        EXPECT_EQ (t.label ("password").getText(), c.shown);
    }
}

TEST (ConnectionTabPassword, editingStoresBase64OnlyWhenTheTextChangedAndKeepsItOutOfFileAndLog)
{
    StandinTab t;   // stored password "pass"
    auto& field = *findChild<juce::Label> (*t.tab, "password");
    auto& settings = t.session().getUserSettings();
    EXPECT_EQ (field.getText(), "****");

    juce::StringArray logLines;
    std::mutex logMutex;
    // Lines may arrive from another thread than the test's, hence the mutex. The lambda refers to
    // local variables, so the tap must be removed before they go out of scope.
    t.session().getLogger().setTap ([&] (const juce::String& line)
    {
        const std::lock_guard<std::mutex> l (logMutex);
        logLines.add (line);
    });

    // Clicking in and leaving without typing changes nothing.
    field.showEditor();
    // Stops the test here if no editor opened, because the next lines use the pointer.
    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (field.getCurrentTextEditor()->getPasswordCharacter(), (juce::juce_wchar) '*');
    // false means the contents are not discarded, so the label goes through the normal end of an
    // edit with an unchanged text.
    field.hideEditor (false);
    EXPECT_EQ (settings.getValue ("password"), "cGFzcw==");
    EXPECT_EQ (field.getText(), "****");

    typeInto (field, "hunter2x9");
    EXPECT_EQ (settings.getValue ("password"), "aHVudGVyMng5");
    // One star for each of the nine characters typed.
    EXPECT_EQ (field.getText(), "*********");

    // The login sends the Base64 text; neither the log nor user.xml holds the password.
    ASSERT_TRUE (t.connect());
    const auto logins = t.website.getRequests (StandinWebsite::pathFor (StandinWebsite::Endpoint::login));
    ASSERT_FALSE (logins.empty());
    // The last request is the one made by this connect; earlier logins may be in the list too.
    EXPECT_EQ (logins.back().fields["password"], "aHVudGVyMng5");
    // Flushed while the tap is still set, so that lines still waiting are part of the search
    // below.
    t.session().getLogger().flush();
    // The list and the mutex were declared after t and are destroyed before it, so the logger must
    // not hold on to them during the teardown.
    t.session().getLogger().setTap (nullptr);

    const auto file = settings.getFile().loadFileAsString();
    // Shows that the file was written and could be read. Without this the searches below would
    // also succeed on an empty text.
    ASSERT_TRUE (file.contains ("email"));

    // The Base64 form is searched for as well, since anyone can turn it back into the password.
    for (const auto* secret : { "hunter2x9", "aHVudGVyMng5" })
    {
        SCOPED_TRACE (secret);
        EXPECT_FALSE (file.contains (secret));
        const std::lock_guard<std::mutex> l (logMutex);
        // Joined without a separator, so a secret spread over two lines would be found too.
        EXPECT_FALSE (logLines.joinIntoString ("").contains (secret));
    }
}

TEST (ConnectionTabPassword, accountCreatedRebuildsBothFieldsFromTheSettings)
{
    OfflineTab t ("c2VjcmV0");
    auto& settings = t.session().getUserSettings();

    // What the account job leaves behind: the new address and no password.
    settings.setValue ("email", "new.user@example.org");
    settings.setValue ("password", "");
    // Action messages are delivered later on the message thread, so the fields can be checked only
    // after pumping.
    t.session().sendActionMessage ("account created");
    pumpMessages (20);

    EXPECT_EQ (t.label ("email").getText(), "new.user@example.org");
    // The field held six stars before, so an empty one proves that it was filled again.
    EXPECT_EQ (t.label ("password").getText(), "");
}

TEST (ConnectionTab, emailIsStoredLowerCasedAndTrimmedWhenTheEditEnds)
{
    OfflineTab t;
    typeInto (t.label ("email"), "  Some.One@Example.ORG ");
    EXPECT_EQ (t.session().getUserSettings().getValue ("email"), "some.one@example.org");
}

//==============================================================================
TEST (ConnectionTab, hostBlockDecidesWhichBufferItemsAreUsable)
{
    // NaN compares false with every number, so a test such as "rate <= 0" would not catch it. It
    // gets its own case beside the zero rate.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The block's length is block / rate, and items too small for it are disabled. 32768 / 44100
    // is 743 ms, which rules out items 2 and 3. The selection stays when its item is still usable
    // and otherwise becomes 7, so the same block moves a selected 3 to 7.
    struct Case { int block; double rate; int selected; std::vector<int> enabled; int after; };
    const std::vector<Case> cases =
    {
        { 512,   44100.0, 2, { 2, 3, 4, 5, 6, 7 }, 2 },
        { 16384, 44100.0, 2, { 3, 4, 5, 6, 7 },    7 },   // 371.5 ms
        { 16384, 44100.0, 4, { 3, 4, 5, 6, 7 },    4 },
        { 32768, 44100.0, 3, { 4, 5, 6, 7 },       7 },
        { 65536, 48000.0, 6, { 6, 7 },             6 },   // 1365 ms
        { 512,   44100.0, 1, { 2, 3, 4, 5, 6, 7 }, 7 },   // a stored id no item has
        { 16384, 0.0,     2, { 2, 3, 4, 5, 6, 7 }, 2 },   // unusable figures change nothing
        { 16384, nan,     2, { 2, 3, 4, 5, 6, 7 }, 2 },
        { 0,     44100.0, 2, { 2, 3, 4, 5, 6, 7 }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.block) + " at " + juce::String (c.rate) + ", id " + juce::String (c.selected));
        SessionFixture fixture;
        auto& session = fixture.session();
        session.getUserSettings().setValue ("delaySize", c.selected);
        ConnectionTab tab (session);
        // The notifications from building the tab are delivered first, so they cannot be mistaken
        // for the effect of the host's figures.
        pumpMessages (20);

        session.dawBlockSize = c.block;
        session.dawSampleRate = c.rate;
        tab.refresh();
        // A changed selection is reported through the message queue; the setting and the session's
        // delay are checked after it has arrived.
        pumpMessages (20);

        auto& box = *findChild<juce::ComboBox> (tab, "buffer");
        EXPECT_EQ (enabledBufferIds (box), c.enabled);
        EXPECT_EQ (box.getSelectedId(), c.after);

        // In this table 7 is always a fallback, never the starting choice. The new value has to
        // reach the setting and the session as well, or the box would show a buffer that is not in
        // use.
        if (c.after == 7)
        {
            EXPECT_EQ (session.getUserSettings().getIntValue ("delaySize"), 7);
            EXPECT_EQ (session.delayMs.load(), 2500.0);
        }
    }
}

TEST (ConnectionTab, statusTextsOfANormalConnectionAreGreyAndAnyOtherIsRed)
{
    OfflineTab t;
    auto& status = t.label ("status");

    struct Case { const char* text; juce::uint32 colour; };
    // The colours are ARGB: half transparent white looks grey on the tab. "Connected " with a
    // trailing blank is in the red group, so the whole text has to match, not just its beginning.
    const Case cases[] =
    {
        { "Not Connected", 0x80ffffff }, { "Authorizing...", 0x80ffffff },
        { "Connecting to audio server...", 0x80ffffff }, { "Connected", 0x80ffffff },
        { "Audio server is currently unavailable", 0xffbf0000 }, { "Connected ", 0xffbf0000 },
        { "Account blocked", 0xffbf0000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        t.session().setStatusText (c.text);
        t.tab->refresh();
        EXPECT_EQ (status.getText(), c.text);
        EXPECT_EQ (textColour (status), juce::Colour (c.colour));
    }

    // An unchanged text is not set again: the label is left alone (and not repainted).
    status.setColour (juce::Label::textColourId, juce::Colours::blue);
    t.tab->refresh();
    // refresh() would have put the grey or red back, so blue surviving shows that the label was
    // skipped.
    EXPECT_EQ (textColour (status), juce::Colours::blue);

    // The uplink graph shows "Not Used" while the rack takes no audio from this instance.
    auto& uplink = *findChild<BufferGraph> (*t.tab, "uplink");
    EXPECT_TRUE (uplink.isEnabled());
    // A missing attribute counts as audio from this instance, as the checks before and after show;
    // the value 0 switches the graph off.
    t.session().uiState->setAttribute ("audio_source", 0);
    t.tab->refresh();
    EXPECT_FALSE (uplink.isEnabled());
    t.session().uiState->removeAttribute ("audio_source");
    t.tab->refresh();
    EXPECT_TRUE (uplink.isEnabled());
}

TEST (ConnectionTab, storedValuesOutsideTheirRangesSelectNothingAndTheBufferFallsBackToTheLargest)
{
    SessionFixture fixture;
    auto& settings = fixture.session().getUserSettings();

    // 99 is outside the choices of all four settings. It is stored before the tab is built, as if
    // it came from an older or damaged file.
    for (const auto* key : { "route", "delaySize", "format", "server" })
        settings.setValue (key, 99);

    ConnectionTab tab (fixture.session());
    tab.setSize (1200, 760);
    pumpMessages (20);
    tab.refresh();
    pumpMessages (20);

    // A ComboBox reports 0 when nothing is selected. Routing and format stay empty, while the
    // buffer gets a usable value that is also written back.
    EXPECT_EQ (findChild<juce::ComboBox> (tab, "routing")->getSelectedId(), 0);
    EXPECT_EQ (findChild<juce::ComboBox> (tab, "format")->getSelectedId(), 0);
    EXPECT_EQ (findChild<juce::ComboBox> (tab, "buffer")->getSelectedId(), 7);
    EXPECT_EQ (settings.getIntValue ("delaySize"), 7);

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (findChild<juce::Button> (tab, "server" + juce::String (i))->getToggleState());
}

TEST (ConnectionTab, serverButtonsFollowTheListingsAndStoreTheChoice)
{
    SessionFixture fixture;
    auto& settings = fixture.session().getUserSettings();
    settings.setListings ({ { "Alpha", "127.0.0.1", 47300, "127.0.0.1", 47300 },
                            { "Bravo", "127.0.0.1", 47301, "127.0.0.1", 47301 },
                            { "Charlie", "127.0.0.1", 47302, "127.0.0.1", 47302 } });
    // The setting is an index from 0, so 1 means "Bravo".
    settings.setValue ("server", 1);
    ConnectionTab tab (fixture.session());
    tab.setSize (1200, 760);

    auto* second = findChild<juce::Button> (tab, "server1");
    auto* third = findChild<juce::Button> (tab, "server2");
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (second->getButtonText(), "Bravo");
    EXPECT_TRUE (second->getToggleState());
    EXPECT_FALSE (third->getToggleState());

    click (*third);
    EXPECT_EQ (settings.getIntValue ("server"), 2);
    // The buttons exclude each other: choosing the third releases the second.
    EXPECT_FALSE (second->getToggleState());

    // Three listings give the documented column.
    auto* first = findChild<juce::Component> (tab, "server0");
    // The buttons lie inside the scrolled content, so their bounds are converted to the tab's
    // coordinates before comparing.
    EXPECT_EQ (tab.getLocalArea (first, first->getLocalBounds()).getY(), 304);
    EXPECT_EQ (tab.getLocalArea (third, third->getLocalBounds()).getY(), 348);
    // Rows are 22 pixels apart and the last has no gap after it: 3 * 22 - 2 = 64. The list thus
    // ends at 304 + 64 = 368, and the connect button follows 25 pixels below at 393.
    EXPECT_EQ (findChild<juce::Viewport> (tab, "serverList")->getHeight(), 64) << "no scrolling while all fit";
    EXPECT_EQ (findChild<juce::Component> (tab, "connect")->getY(), 393);
    EXPECT_EQ (findChild<juce::Component> (tab, "roundTrip")->getY(), 635);
}

TEST (ConnectionTab, manyListingsScrollAboveTheBottomBarAndConnectStaysReachable)
{
    EditorLook look;

    // Both counts need more room than the page has: 30 rows take 30 * 22 - 2 = 658 pixels, and
    // from y 304 they would end at 962 on a page 816 high.
    for (const int count : { 30, 256 })
    {
        SCOPED_TRACE (count);
        SessionFixture fixture;
        auto& settings = fixture.session().getUserSettings();
        std::vector<ServerListing> listings;

        for (int i = 0; i < count; ++i)
            listings.push_back ({ "Room " + juce::String (i + 1), "127.0.0.1", 47300 + i, "127.0.0.1", 47300 + i });

        settings.setListings (listings);
        // A choice near the end is out of sight at the top position, so it can be visible only if
        // the tab scrolled to it.
        settings.setValue ("server", count - 5);

        // The page's size inside the editor: the bottom bar covers its last 7 pixels.
        ConnectionTab tab (fixture.session());
        tab.setSize (1280, 816);
        const auto bottomBar = tab.getHeight() - 7;

        auto* list = findChild<juce::Viewport> (tab, "serverList");
        auto* connect = findChild<juce::Button> (tab, "connect");
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getY(), 304);
        EXPECT_LT (list->getHeight(), list->getViewedComponent()->getHeight());
        // However little room is left, three rows remain visible, the same 64 pixels as in the
        // short column.
        EXPECT_GE (list->getHeight(), 3 * 22 - 2);
        // The connect button follows the visible part of the list, not its content, so a longer
        // list cannot push it off the page.
        EXPECT_EQ (connect->getY(), list->getBottom() + 25);
        EXPECT_LE (findChild<juce::Component> (tab, "roundTrip")->getBottom(), bottomBar);
        EXPECT_TRUE (list->getVerticalScrollBar().isVisible());
        EXPECT_TRUE (tab.getLocalBounds().withBottom (bottomBar).contains (tab.getLocalArea (list, list->getLocalBounds())));

        // The stored choice is scrolled into view; the last listing is reached by scrolling.
        auto visibleInList = [&] (const char* id, int index)
        {
            auto* b = findChild<juce::Component> (tab, id + juce::String (index));
            // Conversion to the viewport's coordinates takes the scroll position into account. The
            // whole button must lie inside, not just a part of it.
            return list->getLocalBounds().contains (list->getLocalArea (b, b->getLocalBounds()));
        };

        EXPECT_TRUE (visibleInList ("server", count - 5));
        renderToArtefact (tab, "connection_tab_" + juce::String (count) + "_listings.png");

        // The position asked for is past the end; the viewport limits it to the last one possible.
        list->setViewPosition (0, list->getViewedComponent()->getHeight());
        ASSERT_TRUE (visibleInList ("server", count - 1));
        click (*findChild<juce::Button> (tab, "server" + juce::String (count - 1)));
        EXPECT_EQ (settings.getIntValue ("server"), count - 1);
        EXPECT_TRUE (connect->isVisible() && connect->isEnabled());
    }
}

//==============================================================================
TEST (ConnectionTabSession, connectsFeedsTheGraphsDisconnectsAndReconnects)
{
    EditorLook look;
    StandinTab t;
    auto& connect = t.connectButton();
    EXPECT_EQ (connect.getButtonText(), "Connect");

    click (connect);
    // Checked before any message is pumped: the click itself disables the button, so a second
    // click cannot start another attempt.
    EXPECT_FALSE (connect.isEnabled());
    ASSERT_TRUE (t.refreshUntil ([&] { return t.status().getText() == "Connected" && connect.isEnabled(); }));
    EXPECT_EQ (connect.getButtonText(), "Disconnect");
    EXPECT_EQ (textColour (t.status()), juce::Colour (0x80ffffff));
    // The server cannot be changed and the graph timer runs while connected. Both are checked the
    // other way round after the disconnect below.
    EXPECT_FALSE (findChild<juce::Button> (*t.tab, "server0")->isEnabled());
    EXPECT_TRUE (t.tab->isTimerRunning());

    auto& session = t.session();
    auto& uplink = t.graph ("uplink");
    auto& downlink = t.graph ("downlink");

    // Fill = level ÷ buffer, clamped, a result that is not a number counting as empty.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case { double uplinkMs, inboundMs, bufferMs; float up, down; };
    // 600 / 1200 fills half. 5000 / 1200 is about 4.2 and is cut to 1, and -10 is raised to 0.
    // Infinity is still ordered, so it counts as full, whereas NaN needs the separate rule.
    const Case cases[] =
    {
        { 600.0, 300.0, 1200.0, 0.5f, 0.25f },
        { 5000.0, -10.0, 1200.0, 1.0f, 0.0f },
        { nan, inf, 1200.0, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uplinkMs);
        // onlyValue() needs a graph with a single value, so the values of the previous case are
        // dropped.
        uplink.reset();
        downlink.reset();
        session.uplinkLevelMs = c.uplinkMs;
        session.inboundLevelMs[0] = c.inboundMs;
        session.delayMs = c.bufferMs;
        // The timer's function is called directly. No messages are pumped between the reset and
        // the checks, so the tab's own timer cannot add a second value.
        t.tab->timerCallback();
        ASSERT_EQ (uplink.getNumValues(), 1);
        ASSERT_EQ (downlink.getNumValues(), 1);
        EXPECT_NEAR (onlyValue (uplink), c.up, 0.02f);
        EXPECT_NEAR (onlyValue (downlink), c.down, 0.02f);
    }

    // No buffer figure, no value.
    session.delayMs = 0.0;
    t.tab->timerCallback();
    // The one value is from the last case; this tick added none, since a level cannot be divided
    // by a buffer of 0.
    EXPECT_EQ (uplink.getNumValues(), 1);
    session.delayMs = 1200.0;

    // A running graph, an underflow mark and the round trip, kept for people to look at.
    uplink.reset();
    downlink.reset();

    for (int i = 0; i < 90; ++i)
    {
        // Stays between 300 and 900 ms of the 1200 ms buffer, a fill of 0.25 to 0.75, so the curve
        // is never cut off.
        session.uplinkLevelMs = 600.0 + 300.0 * std::sin (i * 0.15);
        session.inboundLevelMs[0] = 500.0 + 250.0 * std::cos (i * 0.1);
        t.tab->timerCallback();
    }

    session.downlinkUnderflow = true;
    t.tab->refresh();
    EXPECT_TRUE (downlink.underflow);
    // Cleared by hand so that this flag cannot account for the marks set and checked further down.
    session.downlinkUnderflow = false;
    // The measured time differs from run to run, so just the text around it is compared.
    EXPECT_TRUE (findChild<juce::Label> (*t.tab, "roundTrip")->getText().startsWith ("Round Trip: "));
    EXPECT_TRUE (findChild<juce::Label> (*t.tab, "roundTrip")->getText().endsWith (" ms"));
    renderToArtefact (*t.tab, "connection_tab_connected.png");

    // A capture holds the stream: the graphs are emptied and wait for its end.
    session.sendActionMessage ("capture start");
    pumpMessages (20);
    EXPECT_EQ (uplink.getNumValues(), 0);
    // A tick during the capture must add nothing, which the empty downlink graph then confirms.
    t.tab->timerCallback();
    EXPECT_EQ (downlink.getNumValues(), 0);
    session.sendActionMessage ("capture stop");
    pumpMessages (20);
    t.tab->timerCallback();
    // The tab's own timer runs too and may have added a value while the messages were pumped.
    EXPECT_GE (downlink.getNumValues(), 1);

    // "Reset Stream" clears the marks.
    downlink.underflow = true;
    click (*findChild<juce::Button> (*t.tab, "reset"));
    EXPECT_FALSE (downlink.underflow);

    // Disconnect: the button waits for the session, then everything is cleared.
    downlink.underflow = true;
    // The mark and the values are present at this point, so the checks below show that
    // disconnecting removes them.
    click (connect);
    ASSERT_TRUE (t.refreshUntil ([&] { return connect.getButtonText() == "Connect" && connect.isEnabled(); }));
    EXPECT_EQ (t.status().getText(), "Not Connected");
    EXPECT_EQ (uplink.getNumValues(), 0);
    EXPECT_EQ (downlink.getNumValues(), 0);
    EXPECT_FALSE (downlink.underflow);
    EXPECT_EQ (findChild<juce::Label> (*t.tab, "roundTrip")->getText(), "");
    EXPECT_FALSE (t.tab->isTimerRunning());
    EXPECT_TRUE (findChild<juce::Button> (*t.tab, "server0")->isEnabled());

    // The tab can be done before the server has let go of its client. Waiting here keeps the
    // second connect from meeting the first connection, and the same tab must then connect again.
    ASSERT_TRUE (t.server.waitForNoClient (5000));
    ASSERT_TRUE (t.connect());
}

TEST (ConnectionTabSession, aDropOrARefusalSaysWhyAndALongTextIsShownWhole)
{
    EditorLook look;

    // The server ends a granted connection: not the grey "Not Connected" of the user's own disconnect.
    {
        StandinTab t;
        ASSERT_TRUE (t.connect());
        t.server.closeClient();
        // The caption alone would also fit a disconnect by the user, so the wait includes the text
        // that tells the two apart.
        ASSERT_TRUE (t.refreshUntil ([&] { return t.connectButton().getButtonText() == "Connect" && t.connectButton().isEnabled()
                                                  && t.status().getText() == "Connection to audio server lost"; }))
            << t.status().getText();
        EXPECT_EQ (textColour (t.status()), juce::Colour (0xffbf0000));
        EXPECT_EQ (t.status().getTooltip(), "") << "a text that fits needs no tooltip";
    }

    // A refusal with a reason of the longest kept length: wrapped over the lines it has, whole in the tooltip.
    {
        StandinTab t;
        const juce::String reason = juce::String ("The studio is closed for maintenance of the tape machines and the patch bay; ")
                                    + "bookings resume on Monday morning. Please reconnect then or write to the front desk for help.";
        t.server.setAnswer (StandinServer::Answer::refuse, reason.toStdString());
        click (t.connectButton());
        // Waits for the end of the reason, which appears only if the text was kept in full.
        ASSERT_TRUE (t.refreshUntil ([&] { return t.status().getText().endsWith ("front desk for help.") && t.connectButton().isEnabled(); }))
            << t.status().getText();
        EXPECT_EQ (t.status().getText(), "Connection refused by server: " + reason);
        EXPECT_EQ (t.status().getTooltip(), t.status().getText());
        // Room for at least three lines of the label's font; the next check makes sure that this
        // height does not reach into the graph below.
        EXPECT_GE (t.status().getHeight(), 3 * (int) t.status().getFont().getHeight());
        EXPECT_LT (t.status().getBottom(), t.graph ("uplink").getY());
        renderToArtefact (*t.tab, "connection_tab_long_refusal.png");
    }
}

TEST (ConnectionTabSession, failedConnectsShowTheirTextInRedAndReleaseTheButton)
{
    using Endpoint = StandinWebsite::Endpoint;
    using Mode = StandinWebsite::ReplyMode;

    struct Case
    {
        const char* name;
        // Breaks one thing in a working set-up before the click, so the status can be traced to
        // that one cause.
        std::function<void (StandinTab&)> script;
        const char* status;
    };

    // The first three cases fail at the website and the last two at the audio server, after the
    // login. The reason "banned" gets a text of its own, unlike other reasons, which are shown
    // after "Connection refused by server: ".
    const Case cases[] =
    {
        { "auth no", [] (StandinTab& t) { t.website.setBody (Endpoint::login, R"({"auth": "no"})"); },
          "Authorization failure, check email or password" },
        { "http 500", [] (StandinTab& t) { t.website.setMode (Endpoint::login, Mode::serverError); },
          "Cannot connect to website, try again later" },
        { "not json", [] (StandinTab& t) { t.website.setMode (Endpoint::login, Mode::notJson); },
          "Cannot connect to website, try again later" },
        { "refused", [] (StandinTab& t) { t.server.setAnswer (StandinServer::Answer::refuse, "banned"); },
          "Account blocked, temporary or banned email address" },
        { "no server", [] (StandinTab& t) { t.session().getUserSettings().setValue ("serverPort", "not a port"); },
          "Audio server is currently unavailable" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh set-up for each case, so that one script's changes do not reach the next.
        StandinTab t;
        c.script (t);

        click (t.connectButton());
        EXPECT_FALSE (t.connectButton().isEnabled());
        // The text and the released button are awaited together, because a failure that left the
        // button disabled would prevent another try.
        ASSERT_TRUE (t.refreshUntil ([&] { return t.status().getText() == c.status && t.connectButton().isEnabled(); }));
        // The caption must not have changed to "Disconnect", as no connection came about.
        EXPECT_EQ (t.connectButton().getButtonText(), "Connect");
        EXPECT_EQ (textColour (t.status()), juce::Colour (0xffbf0000));
    }
}
