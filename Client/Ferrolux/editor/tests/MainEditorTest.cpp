// The main editor through a real processor and session: the tab table (built disconnected,
// connected or bouncing, the lock and its release, the connection broadcasts), the status poll
// (credits, notices, underflow, faster than real time, restart countdown), standalone play and
// stop with the space bar, the file store's and the settings' messages, the track-source
// listener, and a screenshot of the connected editor. Connected cases run against the
// stand-in website and server; the editors' timers are stopped and driven by hand.

#include "editor/MainEditor.h"
#include "editor/tests/EditorTestSupport.h"
#include "testing/SessionTestAccess.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    /** A processor on the stand-ins, and at most one editor on it. */
    struct EditorRig
    {
        // The folder and the server's balance are set up before the processor is made. The wrapper
        // type goes in through the options callback because the session takes it from there, not
        // from a later setter.
        explicit EditorRig (bool standalone = false)
        {
            folder.createDirectory();
            server.setCredits (25.0f, 1.5f);
            processor = makeStandinProcessor (folder, website, server, [standalone] (SessionOptions& o)
            {
                if (standalone)
                    o.wrapperType = juce::AudioProcessor::wrapperType_Standalone;
            });
            session().addActionListener (&broadcasts);

            auto& settings = session().getUserSettings();
            // Survey and tour are switched off by default so that an opened editor has nothing
            // lying over it. Tests about them set the values again before calling open().
            settings.setValue ("showReferralSurvey", "no");
            settings.setValue ("showWizard", "no");
        }

        // Tears down from the outside in: dialogs, then the editor, then the processor, with the
        // messages still queued delivered while the session exists. The folder goes last, once the
        // processor that was given it is gone.
        ~EditorRig()
        {
            // Walks a copy, because dismissing a dialog can change openDialogs during the loop.
            for (auto* d : juce::Array<OverlayDialog*> (OverlayDialog::openDialogs))
                d->dismiss();

            close();
            pumpMessages (20);
            session().removeActionListener (&broadcasts);
            processor.reset();
            // The scale factor belongs to the whole process, so a size set by one test would
            // otherwise carry over into the next.
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
            folder.deleteRecursively();
        }

        Session& session() { return processor->getSession(); }

        // Returns void because the fatal gtest assertions can be used only in functions that
        // return nothing. A failure here leaves connect() but not the calling test.
        void connect()
        {
            auto* s = &session();
            // Cleared first, so that the message of an earlier connection cannot satisfy the wait
            // below.
            broadcasts.texts.clear();
            // Connecting runs on the pool while this thread keeps pumping messages, since the
            // broadcast waited for below is delivered through the message loop.
            s->getThreadPool().addJob ([s] { s->connectToServer(); });
            ASSERT_TRUE (pumpUntil ([this] { return broadcasts.texts.contains ("server connected"); }));
            pumpMessages (20);   // every listener has it
        }

        // Lets the server end the connection, so the session has to notice the loss itself. As in
        // connect(), old messages are cleared before the wait.
        void disconnectFromServerSide()
        {
            broadcasts.texts.clear();
            server.closeClient();
            ASSERT_TRUE (pumpUntil ([this] { return broadcasts.texts.contains ("server disconnected"); }));
            pumpMessages (20);
        }

        /** Opens an editor as a host does, with its timers stopped so each test ticks them itself. */
        MainEditor& open()
        {
            // createEditorIfNeeded hands back the active editor if there is one, so the previous
            // editor has to go first for a new one to be built.
            close();
            auto* made = processor->createEditorIfNeeded();
            // The rig owns the editor from here on. The cast gives null for any other editor type,
            // which the expectation below reports.
            editor.reset (dynamic_cast<MainEditor*> (made));
            EXPECT_NE (editor, nullptr) << "createEditor made no MainEditor";
            EXPECT_EQ (processor->getActiveEditor(), made);
            // With both timers stopped, no poll can slip in while messages are pumped, and a test
            // can check the state before and after a single tick.
            editor->stopTimer (MainEditor::statusTimer);
            editor->stopTimer (MainEditor::meterTimer);
            pumpMessages (20);
            return *editor;
        }

        /** Closes the editor as a host does: the processor hears of it first. */
        void close()
        {
            // This makes the processor forget its active editor. It has to happen while the object
            // still exists, and without it the next open() would be given a dangling pointer.
            if (editor != nullptr)
                processor->editorBeingDeleted (editor.get());

            editor.reset();
        }

        void poll() { editor->timerCallback (MainEditor::statusTimer); }

        std::vector<int> enabledTabs() const
        {
            std::vector<int> on;
            auto& bar = editor->tabs.getTabbedButtonBar();

            for (int i = 0; i < bar.getNumTabs(); ++i)
                if (bar.getTabButton (i)->isEnabled())
                    on.push_back (i);

            return on;
        }

        // The default of -1 keeps a missing attribute apart from a stored tab 0.
        int storedTab() { return session().uiState->getIntAttribute ("tab", -1); }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("main-editor", "") };
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        // Members are destroyed in reverse order, so the website and the server declared above
        // outlive the processor that talks to them, and the editor declared below goes before it.
        std::unique_ptr<MainProcessor> processor;
        sessiontest::ActionRecorder broadcasts;   // the session's messages, to wait for them
        std::unique_ptr<MainEditor> editor;
    };

    const std::vector<int> allTabs { 0, 1, 2, 3, 4, 5 };

    /** The open dialogs over a component, with their title (the dialog's first label). */
    juce::StringArray dialogTitlesOver (juce::Component& c)
    {
        juce::StringArray titles;

        // Dialogs are matched by top-level component, so those over another window are left out. A
        // dismissed dialog can stay in the list until messages are pumped, hence the check for
        // closed ones.
        for (auto* d : OverlayDialog::openDialogs)
            if (d->getCoveredComponent() == c.getTopLevelComponent() && ! d->isClosed())
                for (auto* child : d->getChildren())
                    if (auto* label = dynamic_cast<juce::Label*> (child))
                    {
                        titles.add (label->getText());
                        break;
                    }

        return titles;
    }

    // Reads the first label as the title and the second as the message, and takes the first dialog
    // that matches, whichever window it covers. Without a match the result is an empty string.
    juce::String dialogMessage (const juce::String& title)
    {
        for (auto* d : OverlayDialog::openDialogs)
        {
            juce::StringArray texts;

            for (auto* child : d->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    texts.add (label->getText());

            if (texts.size() >= 2 && texts[0] == title)
                return texts[1];
        }

        return {};
    }

    juce::uint32 textColour (juce::Label& label) { return label.findColour (juce::Label::textColourId).getARGB(); }
}

//==============================================================================
TEST (MainEditorStates, builtDisconnectedOffersOnlyConnectionAndPreferences)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EditorRig rig (standalone);
        // A stored tab that needs a connection. The editor must fall back to tab 0 and also
        // overwrite the stored value, as the checks below show.
        rig.session().uiState->setAttribute ("tab", 3);
        auto& editor = rig.open();

        EXPECT_EQ (editor.getWidth(), 1330);
        EXPECT_EQ (editor.getHeight(), 900);
        EXPECT_EQ (editor.isStandalone, standalone);
        EXPECT_EQ (editor.tabs.getCurrentTabIndex(), 0);
        EXPECT_EQ (rig.storedTab(), 0);
        EXPECT_EQ (rig.enabledTabs(), (std::vector<int> { 0, 5 }));
        EXPECT_FALSE (editor.stopButton.isVisible());
        EXPECT_FALSE (editor.playButton.isVisible());
        EXPECT_EQ (rig.session().editorComponent.getComponent(), &editor);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor.lookAndFeel);

        // The track-source listener belongs to the plug-ins only.
        EXPECT_EQ (rig.session().getAudioSourceMgr()->isListening(), ! standalone);

        // The balance is set straight in the session, which is not connected, so the poll has to
        // show zero for credits and cost whatever the session holds.
        rig.session().credits = 30.0f;   // a leftover balance does not show while disconnected
        rig.poll();
        EXPECT_EQ (editor.creditsLabel.getText(), "Credits:  0.00");
        EXPECT_EQ (editor.costLabel.getText(), "Cost:  0.00");

        rig.close();
        // The session's link to the editor must be empty after closing, or later broadcasts could
        // reach a deleted component.
        EXPECT_EQ (rig.session().editorComponent.getComponent(), nullptr);
    }
}

TEST (MainEditorStates, builtConnectedShowsTheStoredTabAndABounceLocksAndReleasesTheTabs)
{
    EditorRig rig;
    rig.connect();
    // Set after connecting but before the editor is built, because the constructor is what reads
    // the stored tab.
    rig.session().uiState->setAttribute ("tab", 3);

    {
        auto& editor = rig.open();
        EXPECT_EQ (editor.tabs.getCurrentTabIndex(), 3);
        EXPECT_EQ (rig.enabledTabs(), allTabs);
        rig.poll();
        EXPECT_FALSE (editor.stopButton.isVisible());   // plug-in: no transport of its own
        EXPECT_EQ (editor.creditsLabel.getText(), "Credits:  25.00 cr");
        EXPECT_EQ (editor.costLabel.getText(), "Cost:  1.50 cr/hr");

        editor.tabs.setCurrentTabIndex (4);   // a user's click is recorded when the editor closes
    }

    rig.close();
    // The click on tab 4 was not stored at once. Closing the editor wrote it, and the next editor
    // starts from it.
    EXPECT_EQ (rig.storedTab(), 4);

    // Built while a bounce runs: only EQUIPMENT and BOUNCE stay usable; the first poll applies
    // the lock, which moves off SCHEDULE to BOUNCE.
    auto& files = rig.session().getCFSMgr();
    // Requested before the editor exists, so the constructor has to find the bounce by itself
    // rather than react to a change.
    files.setBounceRequested();
    auto& editor = rig.open();
    // Construction already disables the other tabs but leaves the stored page 4 showing. Moving
    // off it is left to the poll below, which is why the two states are checked separately.
    EXPECT_EQ (editor.tabs.getCurrentTabIndex(), 4);
    EXPECT_EQ (rig.enabledTabs(), (std::vector<int> { 2, 3 }));

    rig.poll();
    // The lock is taken on the poll, not when the flag is set. With it the page moves from 4 to 3,
    // the move is stored, and the tour, play and stop buttons go dead.
    EXPECT_EQ (editor.bounceLock, 1);
    EXPECT_EQ (editor.tabs.getCurrentTabIndex(), 3);
    EXPECT_EQ (rig.storedTab(), 3);
    EXPECT_FALSE (editor.tourButton.isEnabled());
    EXPECT_FALSE (editor.playButton.isEnabled());
    EXPECT_FALSE (editor.stopButton.isEnabled());

    // A text planted during the bounce, to show that releasing the lock clears the status line
    // along with enabling the tabs and buttons.
    editor.statusLabel.setText ("left over", juce::dontSendNotification);
    files.clearBounceFlags();
    rig.poll();
    EXPECT_EQ (editor.bounceLock, 0);
    EXPECT_EQ (rig.enabledTabs(), allTabs);
    EXPECT_EQ (editor.tabs.getCurrentTabIndex(), 3);
    EXPECT_TRUE (editor.tourButton.isEnabled());
    EXPECT_TRUE (editor.playButton.isEnabled());
    EXPECT_EQ (editor.statusLabel.getText(), "");

    // A lock on EQUIPMENT keeps the page.
    editor.tabs.setCurrentTabIndex (2);
    files.setBounceRequested();
    rig.poll();
    // Tab 2 stays enabled during a bounce, so the lock has no reason to move the page to 3.
    EXPECT_EQ (editor.tabs.getCurrentTabIndex(), 2);
    files.clearBounceFlags();
}

TEST (MainEditorStates, serverConnectedEndsOnTheEditorsTabEvenWhenTheTourMovesOnFromStepFive)
{
    // Plug-ins end on tab 2 and standalone on tab 1, with or without the tour. The tour moves on
    // at the same broadcast, so its own page change must not win over the editor's.
    const struct { bool standalone; bool tourOnStepFive; int tab; } cases[] = {
        { false, false, 2 }, { true, false, 1 }, { false, true, 2 }, { true, true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.standalone ? "standalone" : "plug-in") + (c.tourOnStepFive ? ", tour on step 5" : ""));
        EditorRig rig (c.standalone);
        // Opened before connecting, so the editor receives the "server connected" broadcast
        // instead of being built in the connected state.
        auto& editor = rig.open();

        if (c.tourOnStepFive)
        {
            editor.wizard.setVisible (true);

            // Steps count from 0, so four presses lead from step 0 to step 4, the fifth one. There
            // Next is disabled until the connection arrives.
            for (int i = 0; i < 4; ++i)
                editor.wizard.buttonClicked (&editor.wizard.getNextButton());

            ASSERT_EQ (editor.wizard.getCurrentStep(), 4);
            ASSERT_FALSE (editor.wizard.getNextButton().isEnabled());
            ASSERT_EQ (editor.tabs.getCurrentTabIndex(), 0);
        }

        rig.connect();
        EXPECT_EQ (editor.tabs.getCurrentTabIndex(), c.tab);
        EXPECT_EQ (rig.storedTab(), c.tab);
        EXPECT_EQ (rig.enabledTabs(), allTabs);

        if (c.tourOnStepFive)
        {
            EXPECT_EQ (editor.wizard.getCurrentStep(), 5);   // the tour went on to step 6 by itself
        }

        // The transport buttons get their visibility from the status poll, so one tick is needed
        // before they can be checked.
        rig.poll();
        EXPECT_EQ (editor.playButton.isVisible(), c.standalone);
        EXPECT_EQ (editor.stopButton.isVisible(), c.standalone);
    }
}

TEST (MainEditorStates, serverDisconnectedClosesOnlyThisEditorsDialogsAndReturnsToConnection)
{
    EditorRig rig (true);
    rig.connect();
    auto& editor = rig.open();
    rig.poll();
    ASSERT_TRUE (editor.playButton.isVisible());

    juce::Component otherWindow;
    otherWindow.setSize (600, 400);
    // Counts the closing callbacks, to tell a dialog closed by the disconnect from one that was
    // left alone.
    int ownClosed = 0, otherClosed = 0;
    editor.tabs.setCurrentTabIndex (2);
    OverlayDialog::showMessage (&editor, "Mine", "over the editor", [&] { ++ownClosed; }, 160);
    OverlayDialog::showMessage (&otherWindow, "Theirs", "over another window", [&] { ++otherClosed; }, 160);
    // The text and the running one-shot timer stand for a notice in progress. The disconnect has
    // to end both, or the timer would later act on a status line that has moved on.
    editor.statusLabel.setText ("Buffer underflow", juce::dontSendNotification);
    rig.session().downlinkUnderflow = true;
    rig.poll();
    ASSERT_TRUE (editor.isTimerRunning (MainEditor::underflowTimer));

    ASSERT_EQ (dialogTitlesOver (editor), juce::StringArray { "Mine" });
    rig.disconnectFromServerSide();

    EXPECT_EQ (ownClosed, 1);
    EXPECT_EQ (otherClosed, 0);
    EXPECT_EQ (dialogTitlesOver (otherWindow), juce::StringArray { "Theirs" });
    EXPECT_EQ (rig.storedTab(), 0);
    EXPECT_EQ (rig.enabledTabs(), (std::vector<int> { 0, 5 }));
    EXPECT_FALSE (editor.playButton.isVisible());
    EXPECT_FALSE (editor.stopButton.isVisible());
    EXPECT_EQ (editor.statusLabel.getText(), "");
    EXPECT_FALSE (editor.isTimerRunning (MainEditor::underflowTimer));

    // The remaining dialog's callback refers to otherClosed, and it covers otherWindow. Both are
    // destroyed before the rig, whose destructor would be too late to dismiss it.
    for (auto* d : juce::Array<OverlayDialog*> (OverlayDialog::openDialogs))
        d->dismiss();

    rig.session().downlinkUnderflow = false;
}

TEST (MainEditorStates, surveyFirstThenTheTourAndTheirButtons)
{
    // With both settings on, only the survey appears at first. With the survey off, the tour
    // setting alone decides.
    const struct { const char* survey; const char* wizard; bool surveyOpens; bool tourShown; } cases[] = {
        { "no", "yes", false, true },
        { "no", "no", false, false },
        { "yes", "yes", true, false },   // the tour waits for the survey's end
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("survey ") + c.survey + ", tour " + c.wizard);
        EditorRig rig;
        // Replaces the "no" written by the rig, and has to come before open(), which decides what
        // to show.
        rig.session().getUserSettings().setValue ("showReferralSurvey", c.survey);
        rig.session().getUserSettings().setValue ("showWizard", c.wizard);
        auto& editor = rig.open();
        pumpMessages (30);

        EXPECT_EQ (dialogTitlesOver (editor).contains ("Welcome to Halvorin!"), c.surveyOpens);
        EXPECT_EQ (editor.wizard.isVisible(), c.tourShown);
        EXPECT_TRUE (editor.wizard.isAlwaysOnTop());
        EXPECT_EQ (editor.wizard.getWidth(), 350);
        EXPECT_EQ (editor.wizard.getHeight(), 180);

        // Hidden first, so that the button has something to do in the cases where the tour is
        // already showing.
        editor.wizard.setVisible (false);
        editor.buttonClicked (&editor.tourButton);
        EXPECT_TRUE (editor.wizard.isVisible());
    }

    // Opening SCHEDULE first writes the selected rack into the session's state.
    EditorRig rig;
    rig.connect();
    auto& editor = rig.open();
    editor.equipTab.insertEquipment (1000 + 5, 0);
    auto* rackA = rig.session().uiState->getChildByName ("RackA");
    ASSERT_NE (rackA, nullptr);
    // The stored rack is emptied behind the editor's back, so any child found after the click was
    // written by that click.
    rackA->deleteAllChildElements();
    ASSERT_NE (editor.scheduleTabButton, nullptr);
    EXPECT_EQ (editor.scheduleTabButton->getButtonText(), "SCHEDULE");
    click (*editor.scheduleTabButton);
    EXPECT_EQ (editor.tabs.getCurrentTabIndex(), 4);
    EXPECT_GT (rackA->getNumChildElements(), 0);
}

TEST (MainEditorStates, scheduleListsTheRacksAndPresetsAsTheyAreWhenItOpens)
{
    EditorRig rig;
    rig.connect();
    auto& editor = rig.open();
    // The poll passes the subscriber flag on to the SCHEDULE page and enables it. On a disabled
    // page the toggles would not react to the clicks below.
    rig.session().subscriber = true;
    rig.poll();

    // Packs each row into one string of name, unit count and a plus sign if ticked: "Chain A:3+"
    // is a ticked row with three units.
    const auto rowTexts = [&editor]
    {
        juce::StringArray texts;

        for (const auto& row : editor.scheduleComp.getPresetFilter().getRows())
            texts.add (row.toggle->getButtonText() + ":" + juce::String ((int) row.units.size())
                       + (row.toggle->getToggleState() ? "+" : ""));

        return texts;
    };

    // Goes through a real click on the tab button rather than setCurrentTabIndex, because the
    // refresh of the lists belongs to opening the page this way.
    const auto openSchedule = [&]
    {
        click (*editor.scheduleTabButton);
        pumpMessages (20);
        ASSERT_EQ (editor.tabs.getCurrentTabIndex(), 4);
    };

    const auto openEquipment = [&]
    {
        click (*editor.tabs.getTabbedButtonBar().getTabButton (2));
        ASSERT_EQ (editor.tabs.getCurrentTabIndex(), 2);
    };

    // Rack A filled after the list was first built.
    openEquipment();
    editor.equipTab.insertEquipment (1005, 0);
    editor.equipTab.insertEquipment (1008, 1);
    openSchedule();
    EXPECT_EQ (rowTexts(), juce::StringArray ("Chain A:2", "Chain B:0"));

    // Ticking "Chain A" shows its units; it stays ticked over the next visit.
    auto* chainA = editor.scheduleComp.getPresetFilter().getRows()[0].toggle.get();
    // The pointer is good for this click only. Reopening the page may replace the toggles, so the
    // later checks fetch the rows afresh.
    click (*chainA);
    EXPECT_EQ (editor.scheduleComp.getColumns().size(), 2u);

    // A preset added meanwhile is listed, and rack A's new unit counts.
    openEquipment();
    editor.equipTab.insertEquipment (1007, 2);
    // Adds a preset through the function that takes the dialog's result, without opening the
    // dialog. It holds the rack as it is now, hence the three units expected below.
    editor.equipTab.applyPresetDialogResult (rig.session().getRackPresets().getUserRackPresets(), 1, 1, "Late Preset");
    openSchedule();
    EXPECT_EQ (rowTexts(), juce::StringArray ("Chain A:3+", "Chain B:0", "Late Preset:3"));
    // Two columns became three without another click, so the kept tick also shows the unit added
    // since.
    EXPECT_EQ (editor.scheduleComp.getColumns().size(), 3u);

    // The new toggles answer clicks.
    click (*editor.scheduleComp.getPresetFilter().getRows()[1].toggle);
    // The click on Chain B also took the tick off Chain A, so a plain click replaces the selection
    // instead of adding to it.
    EXPECT_EQ (rowTexts(), juce::StringArray ("Chain A:3", "Chain B:0+", "Late Preset:3"));
}

//==============================================================================
TEST (MainEditorStatus, creditColoursTwoDecimalsUnderflowPauseAndSubscriber)
{
    EditorRig rig;
    rig.connect();
    auto& editor = rig.open();

    // Covers both edges: 20.00 still has the middle colour and 20.01 is white, while 5.00 already
    // has the low colour. 3.14159 shows that the text is cut to two decimals.
    const struct { float credits; juce::uint32 colour; const char* text; } cases[] = {
        { 20.0f, 0xfffdc714, "Credits:  20.00 cr" },
        { 5.0f, 0xffff7c7c, "Credits:  5.00 cr" },
        { 20.01f, 0xffffffff, "Credits:  20.01 cr" },
        { 3.14159f, 0xffff7c7c, "Credits:  3.14 cr" },
    };

    for (const auto& c : cases)
    {
        rig.server.setCredits (c.credits, 2.25f);
        rig.server.sendStatus();
        // Waits until the status has reached the session, otherwise the poll could still paint the
        // previous case's balance. The exact comparison works because none of these values is
        // changed on the way.
        ASSERT_TRUE (pumpUntil ([&] { return rig.session().credits.load() == c.credits; }));
        rig.poll();
        EXPECT_EQ (editor.creditsLabel.getText(), c.text);
        EXPECT_EQ (textColour (editor.creditsLabel), c.colour) << c.credits;
        EXPECT_EQ (editor.costLabel.getText(), "Cost:  2.25 cr/hr");
    }

    // "Buffer underflow" holds until the one-shot fires while connected.
    rig.session().downlinkUnderflow = true;
    rig.poll();
    // The flag is taken back right after one poll, so the text has to survive on the timer alone.
    // The second poll below must not wipe it.
    rig.session().downlinkUnderflow = false;
    EXPECT_EQ (editor.statusLabel.getText(), "Buffer underflow");
    EXPECT_TRUE (editor.isTimerRunning (MainEditor::underflowTimer));
    rig.poll();
    EXPECT_EQ (editor.statusLabel.getText(), "Buffer underflow");
    // Calls the one-shot by hand instead of waiting for it. It clears the text and has to stop
    // itself.
    editor.timerCallback (MainEditor::underflowTimer);
    EXPECT_EQ (editor.statusLabel.getText(), "");
    EXPECT_FALSE (editor.isTimerRunning (MainEditor::underflowTimer));

    // A server job shows the paused notice.
    SessionTestAccess (rig.session()).setJobActive (true);
    rig.poll();
    EXPECT_TRUE (editor.pausedLabel.isVisible());
    SessionTestAccess (rig.session()).setJobActive (false);
    rig.poll();
    EXPECT_FALSE (editor.pausedLabel.isVisible());

    // The subscriber flag enables the SCHEDULE page.
    for (const bool subscriber : { false, true, false })
    {
        rig.session().subscriber = subscriber;
        rig.poll();
        EXPECT_EQ (editor.scheduleComp.subscriber, subscriber);
        EXPECT_EQ (editor.scheduleComp.isEnabled(), subscriber);
        // A component keeps its alpha in eight bits, so 0.7 comes back slightly off and needs the
        // tolerance.
        EXPECT_NEAR (editor.scheduleComp.getAlpha(), subscriber ? 1.0f : 0.7f, 0.01f);
    }
}

TEST (MainEditorStatus, noticesOpenReplaceAndCloseWithTheServersText)
{
    EditorRig rig;
    rig.connect();
    auto& editor = rig.open();

    // Sends a notice, waits until the session holds its text (empty when hidden), then polls once
    // so the editor acts on it. The final pump lets a replaced dialog leave the list before it is
    // inspected.
    const auto splash = [&] (bool show, const std::string& text)
    {
        rig.server.sendSplash (show, false, text);
        ASSERT_TRUE (pumpUntil ([&] { return rig.session().getNoticeText() == juce::String (show ? text : std::string()); }));
        rig.poll();
        pumpMessages (20);   // dismissed dialogs go
    };

    splash (true, "Maintenance at noon");
    EXPECT_EQ (dialogTitlesOver (editor), juce::StringArray { "Notice" });
    EXPECT_EQ (dialogMessage ("Notice"), "Maintenance at noon");
    rig.poll();
    EXPECT_EQ (dialogTitlesOver (editor).size(), 1);   // the same text opens nothing more

    // A changed text must replace the open dialog. A second one on top would make the title list
    // two entries long.
    splash (true, "Maintenance at one");
    EXPECT_EQ (dialogTitlesOver (editor), juce::StringArray { "Notice" });
    EXPECT_EQ (dialogMessage ("Notice"), "Maintenance at one");

    // Closed by the user while the server keeps the text: it comes back on the next pass.
    editor.noticeDialog->dismiss();
    pumpMessages (20);
    // The server's text is unchanged, so this reopening depends on the editor noticing that its
    // dialog is gone, not on comparing texts.
    rig.poll();
    EXPECT_EQ (dialogTitlesOver (editor), juce::StringArray { "Notice" });

    splash (false, "");
    EXPECT_TRUE (dialogTitlesOver (editor).isEmpty());
    rig.poll();
    EXPECT_TRUE (dialogTitlesOver (editor).isEmpty());
}

TEST (MainEditorStatus, fasterThanRealTimeIsLoggedOnceAndShownOnlyWhenEnabled)
{
    EditorRig rig;
    rig.connect();
    auto& editor = rig.open();
    sessiontest::LogCapture log (rig.session().getLogger());
    // juce::Logger::writeToLog goes to whichever logger is current, so the session's own is made
    // current for its lines to be captured.
    juce::Logger::setCurrentLogger (&rig.session().getLogger());

    const struct { const char* detect; bool hostOffline; bool dialog; const char* cause; } cases[] = {
        { "yes", true, true, "(host offline flag)" },
        { "no", false, false, "(rate check)" },
    };

    for (const auto& c : cases)
    {
        rig.session().getUserSettings().setValue ("detectFTRT", c.detect);
        log.clear();
        // The cause is set before the flag, since the flag is what the poll reacts to and the
        // cause has to be in place by then.
        rig.session().ftrtCauseHostOffline = c.hostOffline;
        rig.session().ftrtFlag = true;
        rig.poll();
        // The first poll resets the flag as it handles it, so this one must add neither a log line
        // nor a dialog.
        rig.poll();   // the flag was taken: nothing more

        EXPECT_FALSE (rig.session().ftrtFlag.load());
        int lines = 0;

        for (const auto& line : log.get())
            lines += line.contains (juce::String ("FTRT detected ") + c.cause + ": the DAW is processing audio faster than real time") ? 1 : 0;

        // The log line is written in both cases, even with the setting at "no", which suppresses
        // just the dialog.
        EXPECT_EQ (lines, 1) << c.detect;
        EXPECT_EQ (dialogTitlesOver (editor).contains ("Faster Than Real Time"), c.dialog) << c.detect;

        // Cleared between the cases, because a dialog left from the first would make the second,
        // which expects none, fail.
        for (auto* d : juce::Array<OverlayDialog*> (OverlayDialog::openDialogs))
            d->dismiss();

        pumpMessages (20);
    }
}

TEST (MainEditorStatus, restartCountdownTimeWarningAndItsClearing)
{
    EditorRig rig;
    rig.connect();
    auto& editor = rig.open();
    const auto now = [] { return juce::Time::currentTimeMillis() / 1000; };

    // Times are in whole seconds. 90 seconds ahead reads as 01:30 at first, and only "01:" is
    // compared because a second may pass before the poll.
    rig.session().serverResetTime = now() + 90;
    rig.poll();
    EXPECT_TRUE (editor.statusLabel.getText().startsWith ("Server briefly offline: 01:")) << editor.statusLabel.getText();
    EXPECT_TRUE (editor.offlineCountdownShown);

    editor.statusLabel.setText ({}, juce::dontSendNotification);
    // An hour ahead is too early for a countdown, so the status line has to stay empty.
    rig.session().serverResetTime = now() + 3600;
    rig.poll();
    EXPECT_EQ (editor.statusLabel.getText(), "");

    // A time already past is shown as 00:00 and not as a negative number.
    rig.session().serverResetTime = now() - 10;
    rig.poll();
    EXPECT_EQ (editor.statusLabel.getText(), "Server briefly offline: 00:00");

    // Zero means that no restart is planned. The poll then removes the text and resets the marker
    // that says a countdown is on show.
    rig.session().serverResetTime = 0;
    rig.poll();
    EXPECT_EQ (editor.statusLabel.getText(), "");
    EXPECT_FALSE (editor.offlineCountdownShown);
}

//==============================================================================
TEST (MainEditorPlayback, playStopAndTheFlagStayPaired)
{
    EditorRig rig (true);
    rig.connect();
    auto& editor = rig.open();
    // The session's flag is what other parts of the program see, and the button must agree with
    // it. Each step below checks one or both sides.
    auto& flag = rig.session().standalonePlaying;
    rig.poll();

    click (editor.playButton);
    EXPECT_TRUE (editor.playButton.getToggleState());
    EXPECT_TRUE (flag.load());

    click (editor.stopButton);
    EXPECT_FALSE (editor.playButton.getToggleState());
    EXPECT_FALSE (flag.load());

    click (editor.stopButton);   // stop while stopped: nothing
    EXPECT_FALSE (flag.load());

    // The SOURCE tab starts playback through the flag: the button follows on the next poll, and
    // stop stops it.
    flag = true;
    // The poll copies the flag to the button without a click. If it triggered the button instead,
    // the flag would flip back to false, which the next check but one rules out.
    rig.poll();
    EXPECT_TRUE (editor.playButton.getToggleState());
    EXPECT_TRUE (flag.load());   // shown, not toggled back
    flag = false;                // and stops it again behind the button's back
    rig.poll();
    EXPECT_FALSE (editor.playButton.getToggleState());

    // A stop landing while the flag and the button disagree still stops.
    editor.playButton.setToggleState (true, juce::dontSendNotification);
    // Button on while the flag is off: a stop that merely toggled would start playback here. The
    // opposite mismatch, flag on and button off, follows.
    click (editor.stopButton);
    EXPECT_FALSE (editor.playButton.getToggleState());
    EXPECT_FALSE (flag.load());
    flag = true;
    click (editor.stopButton);
    EXPECT_FALSE (flag.load());

    // The end of the file stops playback once.
    click (editor.playButton);
    // The playhead position is a fraction of the file, so 1.0 is its end. The poll has to notice
    // this and stop playback.
    editor.sourceComp.playhead.position = 1.0f;
    rig.poll();
    pumpMessages (20);
    EXPECT_FALSE (flag.load());
    EXPECT_FALSE (editor.playButton.getToggleState());
    // The playhead still stands at the end. A stop that toggled would start playback again on this
    // second pass.
    rig.poll();
    pumpMessages (20);
    EXPECT_FALSE (flag.load());
    editor.sourceComp.playhead.position = 0.0f;
}

TEST (MainEditorPlayback, spaceBarTogglesOnlyInAConnectedUnlockedStandalone)
{
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    {
        EditorRig rig (true);
        auto& editor = rig.open();
        // Returning false leaves the key unhandled, so it can travel on to whoever else wants it.
        EXPECT_FALSE (editor.keyPressed (space));   // disconnected
    }

    {
        EditorRig rig (false);
        rig.connect();
        auto& editor = rig.open();
        EXPECT_FALSE (editor.keyPressed (space));   // the host's key in a plug-in
    }

    EditorRig rig (true);
    rig.connect();
    auto& editor = rig.open();
    rig.poll();

    EXPECT_TRUE (editor.keyPressed (space));
    EXPECT_TRUE (rig.session().standalonePlaying.load());
    EXPECT_TRUE (editor.keyPressed (space));
    EXPECT_FALSE (rig.session().standalonePlaying.load());
    // A space with Shift held is a different key press and must not be swallowed.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));

    rig.session().getCFSMgr().setBounceRequested();
    // The bounce lock is taken on this poll. From then on the space bar is refused, just as the
    // play button is disabled.
    rig.poll();
    EXPECT_FALSE (editor.keyPressed (space));
    EXPECT_FALSE (rig.session().standalonePlaying.load());
    rig.session().getCFSMgr().clearBounceFlags();
}

//==============================================================================
TEST (MainEditorMessages, downloadFailureDialogTooltipsAndInterfaceSize)
{
    EditorRig rig;
    auto& editor = rig.open();

    // Sent from the file store the way a failed download would be. Action messages are delivered
    // through the message loop, so the dialog appears only after pumping.
    rig.session().getCFSMgr().sendActionMessage ("download write failed: /nowhere/Mix 1.wav");
    pumpMessages (30);
    ASSERT_EQ (dialogTitlesOver (editor), juce::StringArray { "Download location not accessible" });
    const auto message = dialogMessage ("Download location not accessible");
    // The path stands alone on its line, which shows that the prefix was cut off in full and that
    // the space inside the file name survived.
    EXPECT_TRUE (message.startsWith ("Halvorin could not save the download to:\n\n/nowhere/Mix 1.wav\n\nMake sure the folder exists"));
    EXPECT_TRUE (message.endsWith ("then try the download again."));

    auto& settings = rig.session().getUserSettings();
    ASSERT_NE (editor.tooltipWindow, nullptr);
    settings.setValue ("showTooltips", "no");
    pumpMessages (30);
    EXPECT_EQ (editor.tooltipWindow, nullptr);

    // A stored size of 7 gives the same scale as 3, so values above the range are held at the
    // largest. The last entry returns to the normal scale.
    const struct { int uiSize; float scale; } sizes[] = { { 3, 1.2f }, { 7, 1.2f }, { 1, 0.8f }, { 2, 1.0f } };

    for (const auto& s : sizes)
    {
        settings.setValue ("uiSize", s.uiSize);
        pumpMessages (30);
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), s.scale) << s.uiSize;
    }

}

TEST (MainEditorMessages, aUiSizeChangeLeavesTheEditorItsSizeAndTheHostFitsAroundIt)
{
    // The test puts a real window on the desktop, which cannot be done without a screen.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    EditorRig rig;
    auto& editor = rig.open();

    /** A host's window as plug-in wrappers build it: the editor fills it, and the window follows
        the editor's own size changes. */
    struct HostFrame : juce::Component
    {
        // Stays null until the frame has its first size, so that setSize below does not resize the
        // editor before it has been added.
        juce::Component* editor = nullptr;
        void resized() override { if (editor != nullptr) editor->setBounds (getLocalBounds()); }
        // The two callbacks answer each other but come to rest, because setting a size that is
        // already in place triggers no further callback. A wrong size from either side would be
        // passed on to the other.
        void childBoundsChanged (juce::Component* c) override { if (c == editor) setSize (c->getWidth(), c->getHeight()); }
    } frame;

    frame.setSize (editor.getWidth(), editor.getHeight());
    frame.editor = &editor;
    frame.addAndMakeVisible (editor);
    frame.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    frame.setVisible (true);
    pumpMessages (50);

    const struct { int uiSize; float scale; } sizes[] = { { 3, 1.2f }, { 1, 0.8f }, { 2, 1.0f } };

    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.uiSize);
        rig.session().getUserSettings().setValue ("uiSize", s.uiSize);
        pumpMessages (50);
        ASSERT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), s.scale);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (MainEditor::editorWidth, MainEditor::editorHeight));
        EXPECT_EQ (frame.getLocalBounds(), editor.getBounds());
        ASSERT_NE (frame.getPeer(), nullptr);
        // The editor keeps its logical size while the window grows with the scale: 1330 by 900 at
        // 1.2 becomes 1596 by 1080. The tolerance of 2 absorbs rounding.
        EXPECT_NEAR (frame.getPeer()->getBounds().getWidth(), MainEditor::editorWidth * s.scale, 2.0);
        EXPECT_NEAR (frame.getPeer()->getBounds().getHeight(), MainEditor::editorHeight * s.scale, 2.0);
    }

    // Cleared first, so the frame no longer resizes the editor while it is taken out. The editor
    // belongs to the rig and must be detached before the frame goes out of scope.
    frame.editor = nullptr;
    frame.removeChildComponent (&editor);
    frame.removeFromDesktop();
}

TEST (MainEditorTour, eachStepPointsAtItsSubjectAsLaidOutAndCoversNoneOfIt)
{
    EditorRig rig;
    rig.connect();
    auto& editor = rig.open();
    editor.equipTab.insertEquipment (1000 + 5, 0);
    pumpMessages (20);

    auto& tour = editor.wizard;
    tour.setVisible (true);
    pumpMessages (20);
    int pointed = 0;

    for (int step = 0; step < WizardComp::numSteps; ++step)
    {
        SCOPED_TRACE (step + 1);
        // Fatal, because each pass reads the texts and target for this step. If a click on Next
        // did not advance the tour, the later checks would compare the wrong pair.
        ASSERT_EQ (tour.getCurrentStep(), step);
        const auto& s = WizardComp::getSteps().at (step);
        const auto target = editor.getTourTarget (step);
        const auto box = tour.getBounds();
        // Leaves out 8 pixels at the right and bottom, so a 350 by 180 box counts as 342 by 172. A
        // subject may reach into that margin without being covered.
        const auto painted = box.withSize (box.getWidth() - 8, box.getHeight() - 8);

        EXPECT_TRUE (editor.getLocalBounds().contains (box)) << box.toString();

        // An empty target means that the editor has nothing laid out for this step, and the tour
        // box then stands at the step's own fixed position.
        if (target.isEmpty())
        {
            EXPECT_EQ (tour.getPosition(), juce::Point<int> (s.x, s.y));
        }
        else
        {
            ++pointed;
            EXPECT_FALSE (painted.intersects (target)) << box.toString() << " over " << target.toString();

            // Steps without an arrow yield no tip and skip this check. The tip is relative to the
            // box, so the box position is added, and it may miss the subject by up to 8 pixels.
            if (const auto tip = WizardComp::arrowTipFor (s.arrow, box.getWidth(), box.getHeight()))
                EXPECT_TRUE (target.expanded (8).contains (box.getPosition() + *tip))
                    << "tip " << (box.getPosition() + *tip).toString() << ", target " << target.toString();
        }

        if (step == 1)
            renderToArtefact (editor, "tour-step-2-fields.png");
        else if (step == 6)
            renderToArtefact (editor, "tour-step-7-rack-chooser.png");

        // Moves to the next step for the following pass. After the last step the same click closes
        // the tour, as checked at the end.
        click (tour.getNextButton());
    }

    // Every step whose subject the editor lays out found it: the fields, the boxes, the listings
    // and Connect, the insert button, the rack chooser, the presets, the panel and the favourites.
    EXPECT_EQ (pointed, 10);
    EXPECT_FALSE (tour.isVisible());
}

TEST (MainEditorRender, connectedStandaloneEditorOnATwoUnitRack)
{
    EditorRig rig (true);
    rig.connect();
    auto& editor = rig.open();
    editor.equipTab.insertEquipment (1000 + 5, 0);
    editor.equipTab.insertEquipment (1000 + 7, 1);
    editor.tabs.setCurrentTabIndex (2);
    pumpMessages (50);
    // Ten minutes ahead falls within the time in which the countdown is shown, so the poll below
    // puts it into the picture.
    rig.session().serverResetTime = juce::Time::currentTimeMillis() / 1000 + 600;
    rig.poll();
    const auto image = renderToArtefact (editor, "main-editor-connected.png");
    EXPECT_EQ (image.getWidth(), 1330);
    rig.session().serverResetTime = 0;

    // The BOUNCE page's clear-rack callback empties the rack the picture shows.
    ASSERT_GT (rig.session().getRackTree().getNumChildren(), 0);
    // An unset callback would throw when called, so the wiring is checked first. The rack was
    // found filled just before, which gives the count of zero at the end its meaning.
    ASSERT_TRUE (editor.bounceComp.onClearRack != nullptr);
    editor.bounceComp.onClearRack();
    EXPECT_EQ (rig.session().getRackTree().getNumChildren(), 0);
}
