// The PREFERENCES tab on a real session: each option writes its setting and has its effect,
// the two boxes' first notification, and the account panel after a login at the stand-in
// website.

#include "editor/Settings.h"
#include "editor/tests/EditorTestSupport.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/SessionFixture.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // A Settings tab on a session of its own, built in a fixed order: stored settings, then the
    // tab, then the boxes' deferred notifications. A test body therefore starts after those
    // notifications have run, and what it reads may already have been written back by the tab.
    struct SettingsTab
    {
        explicit SettingsTab (std::function<void (UserSettings&)> before = {})
        {
            // Runs before the tab exists, so the tab is constructed from these stored values
            // rather than from the defaults.
            if (before)
                before (settings());

            tab = std::make_unique<Settings> (fixture.session());
            tab->setSize (1200, 760);
            tab->setVisible (true);
            pumpMessages (20);   // the boxes' first notifications
        }

        // The tab goes first, while the session it was built on is still alive. Logging is then
        // turned off and applied through the session, so a test that switched it on does not leave
        // it on while the fixture is torn down.
        ~SettingsTab()
        {
            tab.reset();
            fixture.session().getUserSettings().setValue ("logToFile", "no");
            fixture.session().applyLogSettings();
        }

        UserSettings& settings() { return fixture.session().getUserSettings(); }
        // The id must belong to a component of type T inside the tab, as the search result is
        // dereferenced at once.
        template <typename T> T& child (const char* id) { return *findChild<T> (*tab, id); }

        // Declared before the tab, so it is constructed first and destroyed last.
        SessionFixture fixture;
        std::unique_ptr<Settings> tab;
    };

    /** Counts "settings updated" broadcasts. */
    struct UpdateCounter : juce::ActionListener
    {
        // Compares the text, so other action messages from the same broadcaster add nothing.
        void actionListenerCallback (const juce::String& m) override { count += m == "settings updated" ? 1 : 0; }
        int count = 0;
    };
}

// Two clicks test both directions whatever the default is. The final comparison is with the
// starting text, so each of these keys must start as a literal "yes" or "no": an empty value would
// come back as "no" and fail.
TEST (SettingsTab, everyToggleWritesItsKeyAsYesOrNo)
{
    SettingsTab t;

    for (const auto* key : { "bounceCompleteAudioAlert", "watchAudioAlert", "detectFTRT", "showTooltips",
                             "enableIdleTimeout", "setServerAddr", "logToFile" })
    {
        SCOPED_TRACE (key);
        // A toggle's component id is also the key it writes, so one string serves both lookups.
        auto& toggle = t.child<juce::ToggleButton> (key);
        const auto before = t.settings().getValue (key);
        EXPECT_EQ (toggle.getToggleState(), before == "yes");

        click (toggle);
        EXPECT_EQ (t.settings().getValue (key), before == "yes" ? "no" : "yes");
        click (toggle);
        EXPECT_EQ (t.settings().getValue (key), before);
    }
}

TEST (SettingsTab, customServerToggleEnablesAddressAndPortAndKeepsThem)
{
    // Stored up front to show that the address is displayed even while the custom server is
    // switched off and its fields are disabled.
    SettingsTab t ([] (UserSettings& s) { s.setValue ("serverAddr", "10.1.2.3"); s.setValue ("serverPort", "47310"); });
    auto& address = t.child<juce::Label> ("serverAddr");
    auto& port = t.child<juce::Label> ("serverPort");
    EXPECT_FALSE (address.isEnabled());
    EXPECT_FALSE (port.isEnabled());
    EXPECT_EQ (address.getText(), "10.1.2.3");

    click (t.child<juce::ToggleButton> ("setServerAddr"));
    EXPECT_TRUE (address.isEnabled());
    EXPECT_TRUE (port.isEnabled());

    // The spaces around both entries are deliberate: the stored values must come back trimmed.
    typeInto (address, "  192.0.2.7 ");
    typeInto (port, " 47301");
    EXPECT_EQ (t.settings().getValue ("serverAddr"), "192.0.2.7");
    EXPECT_EQ (t.settings().getValue ("serverPort"), "47301");

    // Switching off only disables the fields. The typed address stays stored for the next time.
    click (t.child<juce::ToggleButton> ("setServerAddr"));
    EXPECT_FALSE (address.isEnabled());
    EXPECT_EQ (t.settings().getValue ("serverAddr"), "192.0.2.7");

    // The idle box stays usable while its toggle is off; the log-file label is never typed into.
    click (t.child<juce::ToggleButton> ("enableIdleTimeout"));
    EXPECT_TRUE (t.child<juce::ComboBox> ("userTimeout").isEnabled());
    EXPECT_FALSE (t.child<juce::Label> ("logFileName").isEditable());
}

TEST (SettingsTab, loggingWritesTheChosenFileThroughTheSession)
{
    SettingsTab t;
    const auto logFile = t.fixture.userDir.getFile().getChildFile ("chosen.log");
    auto& label = t.child<juce::Label> ("logFileName");
    EXPECT_FALSE (label.isEnabled());

    // Hands over the file directly, so no dialog is needed. Choosing only stores and shows the
    // path; the file itself appears after the toggle below turns logging on.
    t.tab->logFileChosen (logFile);
    EXPECT_EQ (t.settings().getValue ("logFileName"), logFile.getFullPathName());
    EXPECT_EQ (label.getText(), logFile.getFullPathName());
    EXPECT_FALSE (logFile.exists());   // logging is still off

    click (t.child<juce::ToggleButton> ("logToFile"));
    EXPECT_TRUE (label.isEnabled());
    juce::Logger::writeToLog (" preferences log check");
    // The check reads the file from disk, so whatever the logger still holds must be written out
    // first.
    t.fixture.session().getLogger().flush();
    EXPECT_TRUE (logFile.loadFileAsString().contains ("preferences log check"));
}

TEST (SettingsTab, boxesStoreTheItemIdAndTheFirstNotificationWritesBackWhatTheBoxReads)
{
    // Stored values are item ids, not sizes or seconds: timeout id 3 means 900 seconds and id 6
    // means 1800. With no valid id the timeout falls back to 900, as the last two rows show.
    struct Case { int storedSize, storedTimeout, sizeAfter, timeoutAfter, timeoutSecs; };
    const Case cases[] =
    {
        { 2, 3, 2, 3, 900 },
        { 3, 6, 3, 6, 1800 },
        { 7, 9, 0, 0, 900 },   // ids no item has are written back as 0
        { 0, 0, 0, 0, 900 },   // nothing selected, nothing written
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedSize) + "/" + juce::String (c.storedTimeout));
        // Declared before the tab, so it outlives the settings that hold a pointer to it.
        UpdateCounter updates;
        SettingsTab t ([&] (UserSettings& s)
        {
            s.setValue ("uiSize", c.storedSize);
            s.setValue ("userTimeout", c.storedTimeout);
            // Added after the two values are stored, so those writes are not counted, only the
            // ones the tab makes.
            s.addActionListener (&updates);
        });
        // Broadcasts travel through the message queue, so a write made during the first round may
        // need a second one to arrive.
        pumpMessages (20);
        t.settings().removeActionListener (&updates);

        EXPECT_EQ (t.settings().getIntValue ("uiSize"), c.sizeAfter);
        EXPECT_EQ (t.settings().getIntValue ("userTimeout"), c.timeoutAfter);
        EXPECT_EQ (t.settings().getUserTimeout(), c.timeoutSecs);
        // One write for each stored value that is not 0, even when the value stays the same: 2/3
        // gives two updates, 7/9 gives two, 0/0 gives none.
        const auto written = (c.storedSize != 0 ? 1 : 0) + (c.storedTimeout != 0 ? 1 : 0);
        EXPECT_EQ (updates.count, written);
    }

    // The other way to write is a choice in the box. The synchronous notification stores the id
    // before the next line reads it, so nothing is pumped here.
    SettingsTab t;
    t.child<juce::ComboBox> ("uiSize").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (t.settings().getIntValue ("uiSize"), 3);
    t.child<juce::ComboBox> ("userTimeout").setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (t.settings().getIntValue ("userTimeout"), 6);
    EXPECT_EQ (t.settings().getUserTimeout(), 1800);
}

TEST (SettingsTab, timeBankValuesHaveOneDecimalUpToUnlimited)
{
    // Seconds are divided by 60 and shown with one decimal: 90 gives 1.5 and 499999 gives 8333.3.
    // From 500000 on the text is "Unlimited", so the two middle rows pin both sides of that limit.
    struct Case { int seconds; const char* text; };
    const Case cases[] = { { 0, "0.0 min" }, { 90, "1.5 min" }, { 3600, "60.0 min" }, { 499999, "8333.3 min" },
                           { 500000, "Unlimited" }, { 2000000000, "Unlimited" } };

    for (const auto& c : cases)
        EXPECT_EQ (Settings::timeBankValue (c.seconds), c.text) << c.seconds;
}

TEST (SettingsTab, accountPanelShowsTheLoginsSubscriptionsAndSortedTimeBank)
{
    EditorLook look;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("preferences", "");
    folder.createDirectory();
    StandinWebsite website { "tester:secret" };
    StandinServer server;
    auto processor = makeStandinProcessor (folder, website, server);
    auto& session = processor->getSession();

    {
        // This tab lives in its own block, so the one checked after the login is a new tab built
        // from the account data.
        Settings tab (session);
        tab.setSize (1200, 760);
        tab.setVisible (true);
        EXPECT_TRUE (tab.getTimeBankRows().empty());   // nobody has logged in yet
    }

    // A subscription without a level shows only its name line.
    website.setBody (StandinWebsite::Endpoint::login, StandinWebsite::defaultLoginReply().replace (
        R"({ "name": "Pro Monthly")", R"({ "name": "Starter", "options": [] }, { "name": "Pro Monthly")"));
    // Connecting performs the login, so the changed reply has to be in place before this call.
    session.connectToServer();
    ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 2; }));

    Settings tab (session);
    tab.setSize (1200, 760);
    tab.setVisible (true);

    const auto& rows = tab.getTimeBankRows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].name, "Product 777");
    EXPECT_EQ (rows[0].value, "Unlimited");
    EXPECT_EQ (rows[1].name, "Zozoduvazu Chain");
    EXPECT_EQ (rows[1].value, "90.0 min");

    juce::TextEditor* text = nullptr;

    // The panel is found by type, and the last match wins, so the test relies on the tab having a
    // single text editor as a direct child.
    for (auto* c : tab.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (c))
            text = editor;

    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getText(), "\nSubscription:  Starter\n"
                                "\nSubscription:  Pro Monthly\n  Level:  Pro\n  Devices:  2\n");

    renderToArtefact (tab, "preferences_tab.png");
    tab.setVisible (false);
    session.disconnect();
    pumpMessages (20);
    processor.reset();
    // Comes last, once the processor that was given this folder is gone.
    folder.deleteRecursively();
}

// With nothing to list, the text is one fixed line including its line break, not an empty panel.
TEST (SettingsTab, withoutSubscriptionsThePanelSaysSoAndShowsNoTimeBank)
{
    SettingsTab t;
    t.tab->setVisible (true);
    juce::TextEditor* text = nullptr;

    for (auto* c : t.tab->getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (c))
            text = editor;

    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getText(), "No Subscriptions\n");
    EXPECT_TRUE (t.tab->getTimeBankRows().empty());
}

TEST (SettingsTab, optionsColumnFollowsItsStepsAndShrinksWithTheTab)
{
    SettingsTab t;
    struct Row { const char* id; juce::Rectangle<int> bounds; };
    // These bounds hold for the 1200 by 760 the helper sets. The idle toggle ends at x = 135 + 310
    // = 445, which puts its box 4 pixels further right, at 449.
    const Row rows[] =
    {
        { "uiSize",                   { 135, 135, 120, 30 } },
        { "bounceCompleteAudioAlert", { 135, 205, 370, 30 } },
        { "enableIdleTimeout",        { 135, 365, 310, 30 } },
        { "userTimeout",              { 449, 367, 90, 30 } },
        { "serverAddr",               { 225, 445, 120, 20 } },
        { "serverPort",               { 225, 475, 120, 20 } },
        { "logToFile",                { 135, 515, 300, 20 } },
        { "logFileName",              { 225, 550, 245, 25 } },
        { "browse",                   { 480, 550, 25, 25 } },
    };

    for (const auto& r : rows)
        EXPECT_EQ (t.child<juce::Component> (r.id).getBounds(), r.bounds) << r.id;

    // A tab smaller than the column shortens the steps: every row starts inside the tab (the
    // idle box keeps its place beside its toggle).
    t.tab->setSize (700, 300);

    for (const auto& r : rows)
    {
        if (juce::String (r.id) == "userTimeout")
            continue;

        // Only the top left corner is tested, and a row starting exactly on the edge still passes.
        const auto b = t.child<juce::Component> (r.id).getBounds();
        EXPECT_LE (b.getY(), 300) << r.id;
        EXPECT_LE (b.getX(), 700) << r.id;
    }
}

TEST (SettingsTab, storedValuesOutsideTheirRangesBuildTheTabsWithoutAChoice)
{
    SettingsTab t ([] (UserSettings& s)
    {
        // JUCE reads the leading number of such a text, here -12, so one value covers both a
        // negative id and trailing junk.
        for (const auto* key : { "uiSize", "userTimeout", "route", "delaySize", "format", "server" })
            s.setValue (key, "-12x");
    });

    EXPECT_EQ (t.child<juce::ComboBox> ("uiSize").getSelectedId(), 0);
    EXPECT_EQ (t.child<juce::ComboBox> ("userTimeout").getSelectedId(), 0);
    EXPECT_EQ (t.settings().getUserTimeout(), 900);
}

TEST (SettingsTab, openingItRunsNoProgram)
{
    // A file chooser looks for the desktop's dialog programs by running "which" as child
    // processes (a quarter of a second on the message thread): the panel makes one only when
    // the user asks to browse. A "which" of our own first on the path notes every run.
    juce::TemporaryFile bin;
    bin.getFile().createDirectory();
    const auto marker = bin.getFile().getChildFile ("ran");
    const auto which = bin.getFile().getChildFile ("which");
    // Each run appends its arguments to the marker file and reports failure, as if the program
    // looked for were not found. The plain line feed matters: JUCE writes "\r\n" by default, and
    // the first line would then name an interpreter ending in a carriage return.
    which.replaceWithText ("#!/bin/sh\necho \"$@\" >> '" + marker.getFullPathName() + "'\nexit 1\n", false, false, "\n");
    which.setExecutePermission (true);

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // The environment belongs to the whole process, so the old path is kept and put back below.
    // Our folder comes first, ahead of the system's own "which".
    setenv ("PATH", (bin.getFile().getFullPathName() + ":" + path).toRawUTF8(), 1);

    {
        // Construction and teardown both happen inside the block, while the changed path is in
        // force.
        SettingsTab t;
    }

    setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_FALSE (marker.exists()) << marker.loadFileAsString();
    // The temporary file object removes only a file or an empty folder, so the folder with the
    // script in it is deleted here.
    bin.getFile().deleteRecursively();
}
