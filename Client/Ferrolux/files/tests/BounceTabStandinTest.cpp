// The BOUNCE tab through a real session against the stand-in website, server and file store:
// starting, cancelling and completing bounces, the locked state, the rack clear, automatic
// downloads, file sets and the limit, and a screenshot of a running bounce.

#include "files/BounceComp.h"
#include "files/tests/FilesTabSupport.h"
#include "filestore/tests/FilesTestSupport.h"
#include "testing/SessionTestSupport.h"
#include "panels/framework/MyLookAndFeel.h"

using namespace filestab;

namespace
{
    using Msg = ClientAudio::msg_base;

    struct StandinBounceTab
    {
        // Declared first so that it is destroyed last, after the members that work with files
        // inside it; downloads is also initialised from it.
        TempFolder temp;
        juce::File downloads = temp.dir.getChildFile ("downloads");
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        // The store answers through the server, so the callback reaches back into this object and
        // server has to be declared before it.
        StandinFileStore store { [this] (std::shared_ptr<Msg> m) { server.send (*m); } };
        std::unique_ptr<MainProcessor> processor;
        ActionRecorder fileActions, sessionActions;
        std::unique_ptr<BounceComp> tab;
        int rackClears = 0;

        StandinBounceTab()
        {
            downloads.createDirectory();
            store.loadDefaultFixture();
            // 80 minutes is over the 75 minute limit on its own, so this set has no file that can
            // be bounced.
            store.addMetadataFile ("File Sets/Long/Song.wav", 80 * 60000);
            store.addMetadataFile ("File Sets/a:b/Song.wav", 60000);   // a set name no local folder may take
            // Leaves a bounce standing until stepBounce moves it on, so a test can look at the tab
            // halfway through.
            store.completeBouncesAtOnce = false;
            // 25.5 credits at 6 an hour: enough for the 70 minutes of Set A, which cost 7.
            server.setCredits (25.5f, 6.0f);
            attachFileStore (server, store);
            processor = makeStandinProcessor (temp.dir, website, server);
            session().getUserSettings().setValue ("recorderWavDir", downloads.getFullPathName());
            session().getUserSettings().setValue ("autoClearRackOnBounce", "yes");
            files().addActionListener (&fileActions);
            session().addActionListener (&sessionActions);
            tab = std::make_unique<BounceComp> (session());
            tab->onClearRack = [this] { ++rackClears; };
            tab->setSize (1250, 780);
        }

        ~StandinBounceTab()
        {
            // The tab goes first because it works on the session. The recorders are then detached
            // while the processor, which owns the session, still exists.
            tab.reset();
            files().removeActionListener (&fileActions);
            session().removeActionListener (&sessionActions);
            processor.reset();
            server.stop();   // its thread calls into the store, which goes first
        }

        Session& session() { return processor->getSession(); }
        CFSMgr& files() { return session().getCFSMgr(); }

        // Refreshes the tab before every check, so conditions may read its rows and labels. With a
        // condition that stays false and a short timeout it serves as a plain run of refreshes.
        bool waitFor (const std::function<bool()>& condition, int timeoutMs = 15000)
        {
            return sessiontest::pumpUntil ([&] { tab->update(); return condition(); }, timeoutMs);
        }

        // Delivers messages without calling tab->update(), which lets a test see the store change
        // while the tab still shows its old state. The condition is tried once more after the
        // deadline.
        bool waitWithoutRefresh (const std::function<bool()>& condition, int timeoutMs = 15000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end && ! condition())
            {
                pumpMessages();
                juce::Thread::sleep (5);
            }

            return condition();
        }

        void connect()
        {
            auto* s = &session();
            // Connecting runs on the pool so that this thread stays free to pump messages in the
            // waits below.
            session().getThreadPool().addJob ([s] { s->connectToServer(); });
            ASSERT_TRUE (waitFor ([this] { return session().getConnectionState() == 2; }));
            // Four items are the loaded files entry and the three sets Long, a:b and Set A.
            // Waiting for them ensures the file tree has reached the tab before a test picks a
            // source.
            ASSERT_TRUE (waitFor ([this] { return files().getNode ("mix.wav").isValid() && tab->sourceBox.getNumItems() == 4; }));
        }

        std::vector<Msg> received (Msg::id_e id) const
        {
            std::vector<Msg> out;

            for (auto& r : server.messages())
                if (r.msg.id() == id)
                    out.push_back (r.msg);

            return out;
        }

        // File commands of several kinds share one message id, so the command inside decides
        // whether a message counts.
        size_t downloadRequests() const
        {
            size_t n = 0;

            for (auto& m : received (Msg::AUDIO_FILE_CMD))
                n += m.audio_file_cmd().cmd() == ClientAudio::msg_audio_file_cmd::REQUEST_DOWNLOAD ? 1 : 0;

            return n;
        }

        int queuedDownloads()
        {
            // The counter belongs to the file manager's shared state and is read under its lock.
            const juce::ScopedLock sl (files().getLock());
            return files().downloadBatchQueued;
        }

        // Calls the handler directly, so the click arrives whether or not the button is enabled.
        void click() { tab->buttonClicked (&tab->bounceButton); }

        // Looks in the rows of the tab's last refresh, not in the store. An unknown path gives an
        // invalid tree, whose properties read as empty text or 0, so callers can test state and
        // progress without checking for it.
        juce::ValueTree row (const juce::String& path)
        {
            for (auto& r : tab->rows)
                if (r.path == path)
                    return r.node;

            return {};
        }

        bool isBouncingRow (const juce::String& path) { return row (path)["state"].toString() == "bouncing"; }

        int rowOfPath (const juce::String& path)
        {
            for (size_t i = 0; i < tab->rows.size(); ++i)
                if (tab->rows[i].path == path)
                    return (int) i;

            return -1;
        }

        /** Runs the stand-in's bounce to its end. */
        void finishBounce()
        {
            // stepBounce returns true as long as it still had work, so the empty body is enough.
            while (store.stepBounce()) {}
        }

        // The synchronous notification runs the tab's handler before this returns. Text that
        // matches no item leaves the selection as it was.
        void chooseSource (const juce::String& text)
        {
            for (int i = 0; i < tab->sourceBox.getNumItems(); ++i)
                if (tab->sourceBox.getItemText (i) == text)
                    tab->sourceBox.setSelectedItemIndex (i, juce::sendNotificationSync);
        }

        // Compares samples and channel count; the other format fields are left out. A file that
        // cannot be read on either side counts as different.
        bool sameAudio (const juce::File& local, const juce::String& serverPath)
        {
            auto mine = readAudioFile (local);
            auto theirs = store.findAudio (serverPath);
            return mine.has_value() && theirs.has_value() && mine->samples == theirs->samples
                && mine->format.numChannels == theirs->format.numChannels;
        }
    };
}

TEST (BounceTabStandin, ALoadedFileBouncesLocksTheTabClearsTheRackOnceAndDownloadsTheResult)
{
    StandinBounceTab t;
    t.connect();

    t.session().setChannelFile (0, "mix.wav");
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->fileSetModel.rows.size() == 1; }));
    EXPECT_EQ (t.tab->sourceBox.getSelectedId(), 1);
    EXPECT_TRUE (t.tab->stereoButton.getToggleState());   // mix.wav has two channels
    EXPECT_EQ (t.session().getUserSettings().getIntValue ("bounceChannelFormat"), 2);

    // Values other than the defaults, so the request checked below shows that the controls were
    // read.
    t.tab->sampleRateBox.setSelectedId (96000, juce::sendNotificationSync);
    t.tab->extendBox.setSelectedId (3, juce::sendNotificationSync);
    t.tab->buttonClicked (&t.tab->aifButton);
    t.tab->aifButton.setToggleState (true, juce::sendNotificationSync);

    t.click();
    t.click();   // the request is out and its row has not shown: nothing more is sent, and the tab says why
    EXPECT_EQ (t.tab->statusLine.getText(), "A bounce is already running");

    // The row arrives in the store; until a refresh sees it the tab is not locked.
    ASSERT_TRUE (t.waitWithoutRefresh ([&] { return t.files().getNode ("Bounces/Bounce 3.wav")["state"].toString() == "bouncing"; }));
    // The store already has the bouncing row, but no refresh has run, so the button and boxes are
    // still in their idle state.
    EXPECT_EQ (t.tab->bounceButton.getButtonText(), "Bounce");
    EXPECT_TRUE (t.tab->sampleRateBox.isEnabled());
    t.tab->update();
    // Two clicks, one request.
    EXPECT_EQ (t.received (Msg::START_BOUNCE).size(), 1u);
    ASSERT_TRUE (t.isBouncingRow ("Bounces/Bounce 3.wav"));

    const auto start = t.received (Msg::START_BOUNCE).front().start_bounce();
    // 96000 comes from the box, and the depth of 24 was left untouched. The two channels follow
    // from mix.wav, and the extend box's id 3 is sent as 2 seconds, one less than the id.
    EXPECT_EQ (start.sample_rate(), 96000);
    EXPECT_EQ (start.bit_depth(), 24);
    EXPECT_EQ (start.channel_format(), 2);
    EXPECT_EQ (start.extension(), 2);
    EXPECT_EQ (start.file_type(), 2);

    // The locked state follows the row, not the request.
    EXPECT_EQ (t.tab->bouncing, 1);
    EXPECT_EQ (t.tab->bounceButton.getButtonText(), "Cancel");
    EXPECT_FALSE (t.tab->sampleRateBox.isEnabled());
    EXPECT_FALSE (t.tab->sourceBox.isEnabled());
    EXPECT_TRUE (t.tab->folderPath.isEnabled());
    t.tab->update();   // the transfer status reads the rows the previous refresh built
    EXPECT_EQ (t.tab->transferStatus.getText(), "Bouncing...");
    EXPECT_TRUE (t.tab->transferStatus.isVisible());

    // Two steps bring the progress to at least half, which leaves the bounce running for the check
    // that the rack is not yet cleared.
    t.store.stepBounce();
    t.store.stepBounce();
    ASSERT_TRUE (t.waitFor ([&] { return (double) t.row ("Bounces/Bounce 3.wav")["progress"] >= 0.5; }));
    EXPECT_EQ (t.rackClears, 0);

    t.finishBounce();
    const auto local = t.downloads.getChildFile ("Bounce 3.wav");
    // The end of the bounce alone is too early to compare files, because the download follows it.
    // The peaks file is awaited as well.
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->bouncing == 0 && t.sessionActions.messages.contains ("post bounce restore")
                                         && local.existsAsFile() && local.withFileExtension ("wav.peaks").existsAsFile(); }));
    EXPECT_TRUE (t.sameAudio (local, "Bounces/Bounce 3.wav"));
    EXPECT_EQ (t.tab->bounceButton.getButtonText(), "Bounce");
    EXPECT_TRUE (t.tab->sampleRateBox.isEnabled());
    EXPECT_EQ (t.rackClears, 1);

    // Later refreshes neither clear again nor download again; the older bounces stay where they are.
    for (int i = 0; i < 20; ++i)
        t.waitFor ([] { return false; }, 10);

    // Twenty more refreshes have passed, so a clear or download tied to the idle state instead of
    // to the end of a bounce would have been repeated.
    EXPECT_EQ (t.rackClears, 1);
    EXPECT_EQ (t.downloadRequests(), 1u);
    EXPECT_FALSE (t.downloads.getChildFile ("Bounce 1.wav").exists());
}

TEST (BounceTabStandin, ABounceThatCompletesBeforeItsTreeEditsAreAppliedFreesTheTab)
{
    StandinBounceTab t;
    // Set before connecting, so the first bounce already runs through in one go.
    t.store.completeBouncesAtOnce = true;   // the stand-in's own pace: the whole bounce in one go
    t.connect();
    t.session().setChannelFile (0, "mix.wav");
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->fileSetModel.rows.size() == 1; }));

    // The message thread does nothing until the completion has been handled, so every tree
    // edit of this bounce (its "bouncing" row among them) is still queued behind it.
    t.click();
    const auto until = juce::Time::getMillisecondCounter() + 15000;

    // Sleeps without pumping messages, which keeps the tree edits queued. The completion counter
    // is raised on another thread, so it can be watched from here.
    while (t.session().bounceCompletions.load() == 0 && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (2);

    ASSERT_EQ (t.session().bounceCompletions.load(), 1);
    ASSERT_TRUE (t.waitFor ([&] { return t.downloads.getChildFile ("Bounce 3.wav").existsAsFile() && t.queuedDownloads() == 0; }));

    // Both the file manager's queries and the tab's own state must be idle: a "bouncing" row
    // applied after the completion could otherwise leave the tab locked for good.
    EXPECT_FALSE (t.files().isBouncing());
    EXPECT_FALSE (t.files().isBouncingNow());
    EXPECT_EQ (t.tab->bouncing, 0);
    EXPECT_EQ (t.tab->bounceButton.getButtonText(), "Bounce");

    // The next click starts the next bounce.
    t.click();
    ASSERT_TRUE (t.waitFor ([&] { return t.session().bounceCompletions.load() == 2; }));
    // A second request proves that the click was taken as a start and not as a cancel.
    EXPECT_EQ (t.received (Msg::START_BOUNCE).size(), 2u);
}

TEST (BounceTabStandin, AutomaticDownloadsKeepLocalFilesAndSkipAnOlderBounceRenamedMeanwhile)
{
    StandinBounceTab t;
    t.connect();
    const auto mix = t.downloads.getChildFile ("mix.wav"), bounce3 = t.downloads.getChildFile ("Bounce 3.wav");
    // Both names are taken locally before the bounce: one by an unrelated file, the other by the
    // name the new bounce will get.
    mix.replaceWithText ("the user's own mix");
    bounce3.replaceWithText ("an older Bounce 3 kept on this computer");

    t.session().setChannelFile (0, "mix.wav");
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->fileSetModel.rows.size() == 1; }));
    t.click();
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->bouncing == 1; }));

    // While it runs the user renames an older bounce to a name the download folder holds.
    t.tab->beginRename (t.rowOfPath ("Bounces/Bounce 2.wav"));
    // The typed name has no extension, so the rename keeps .wav and the server path becomes
    // Bounces/mix.wav.
    t.tab->renameEditor->setText ("mix");
    t.tab->renameEditor->onReturnKey();
    // The rename has to be in the tree before the bounce ends, since that is when downloads are
    // chosen.
    ASSERT_TRUE (t.waitFor ([&] { return t.files().getNode ("Bounces/mix.wav").isValid(); }));

    t.finishBounce();
    // An empty queue is also true before any download begins, so the request count is checked with
    // it.
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->bouncing == 0 && t.downloadRequests() > 0 && t.queuedDownloads() == 0; }));
    // The name is taken, so the download gets a numbered one beside it and the older file keeps
    // its text.
    const auto kept = t.downloads.getChildFile ("Bounce 3 (2).wav");
    ASSERT_TRUE (kept.existsAsFile());

    EXPECT_TRUE (t.sameAudio (kept, "Bounces/Bounce 3.wav"));
    EXPECT_TRUE (kept.withFileExtension ("wav.peaks").existsAsFile());
    EXPECT_EQ (bounce3.loadFileAsString(), "an older Bounce 3 kept on this computer");
    EXPECT_EQ (mix.loadFileAsString(), "the user's own mix");
    // The renamed bounce has a path that did not exist at the start; going by path alone would
    // fetch it as a second download.
    EXPECT_EQ (t.downloadRequests(), 1u) << "the renamed older bounce is not new";
}

TEST (BounceTabStandin, AFileSetBouncesWithinTheLimitAndLandsInItsSubFolder)
{
    StandinBounceTab t;
    t.connect();

    t.chooseSource ("Long");
    // The one file of 80 minutes exceeds the limit, so the list stays empty and the button is
    // disabled.
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->statusLine.getText() == "First file is over the 75 min limit"; }));
    EXPECT_TRUE (t.tab->fileSetModel.rows.empty());
    EXPECT_FALSE (t.tab->bounceButton.isEnabled());

    t.chooseSource ("Set A");
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->statusLine.getText() == "Maximum time exceeded, bouncing 2 of 3 files"; }));
    EXPECT_TRUE (t.tab->bounceButton.isEnabled());
    EXPECT_EQ (t.tab->fileSetModel.rows.size(), 2u);
    // The two files that fit last 70 minutes; at 6 credits an hour that is 70 / 60 x 6 = 7.00.
    EXPECT_EQ (t.tab->durationValue.getText(), "01:10:00");
    EXPECT_EQ (t.tab->costValue.getText(), "7.00 cr");

    t.click();
    ASSERT_TRUE (t.waitFor ([&] { return t.isBouncingRow ("Bounces/Set A/Bounce 1.wav"); }));
    const auto sent = t.received (Msg::START_FILE_SET_BOUNCE);
    ASSERT_EQ (sent.size(), 1u);
    // The request carries the set's bare name, without the "File Sets/" prefix of its path in the
    // store.
    EXPECT_EQ (sent[0].start_file_set_bounce().file_set_dir(), "Set A");
    EXPECT_EQ (sent[0].start_file_set_bounce().sample_rate(), 48000);
    EXPECT_EQ (sent[0].start_file_set_bounce().bit_depth(), 24);

    t.finishBounce();
    const auto local = t.downloads.getChildFile ("Set A").getChildFile ("Bounce 1.wav");
    ASSERT_TRUE (t.waitFor ([&] { return local.existsAsFile() && local.withFileExtension ("wav.peaks").existsAsFile(); }));
    EXPECT_TRUE (t.sameAudio (local, "Bounces/Set A/Bounce 1.wav"));
    // The result belongs in the set's subfolder, and no copy may appear at the top of the download
    // folder.
    EXPECT_FALSE (t.downloads.getChildFile ("Bounce 1.wav").exists());
}

TEST (BounceTabStandin, ACancelSendsOneBareRequestAndLeavesTheRack)
{
    StandinBounceTab t;
    t.connect();
    t.session().setChannelFile (0, "mix.wav");
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->fileSetModel.rows.size() == 1; }));

    t.click();
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->bouncing == 1; }));
    // The same button now cancels, because the tab has seen the bouncing row.
    t.click();
    // A cancelled bounce also raises the completion counter, so the rack check below runs after
    // the completion was handled and not before it.
    ASSERT_TRUE (t.waitFor ([&] { return t.received (Msg::CANCEL_BOUNCE).size() == 1 && t.tab->bouncing == 0
                                         && t.session().bounceCompletions.load() == 1; }));

    const auto cancel = t.received (Msg::CANCEL_BOUNCE).front();
    // The message consists of its id alone, with no sub-message set.
    EXPECT_EQ (cancel.sub_msg_case(), Msg::SUB_MSG_NOT_SET);
    EXPECT_EQ (t.received (Msg::START_BOUNCE).size(), 1u);

    // Further refreshes give a late rack clear the chance to happen before the count is checked.
    for (int i = 0; i < 10; ++i)
        t.waitFor ([] { return false; }, 10);

    EXPECT_EQ (t.rackClears, 0);
    EXPECT_EQ (t.tab->bounceButton.getButtonText(), "Bounce");
}

TEST (BounceTabStandin, ABounceInAFolderWithAnUnsafeNameWritesNothing)
{
    StandinBounceTab t;
    t.connect();
    t.chooseSource ("a:b");
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->fileSetModel.rows.size() == 1; }));

    t.click();
    ASSERT_TRUE (t.waitFor ([&] { return t.isBouncingRow ("Bounces/a:b/Bounce 1.wav"); }));
    t.finishBounce();
    // Built with the same function the file manager's message type offers, so the test follows its
    // wording instead of repeating it.
    const auto refused = CFSMgr::TransferFailure { CFSMgr::TransferFailure::Kind::refusedName, "a:b" }.toMessage();
    ASSERT_TRUE (t.waitFor ([&] { return t.fileActions.messages.contains (refused); }));

    // The search is recursive and includes directories, so even an empty folder made for the set
    // would fail the test.
    EXPECT_EQ (t.downloads.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0);
    // The name is refused before anything is asked of the server.
    EXPECT_EQ (t.downloadRequests(), 0u);
}

TEST (BounceTabStandin, ScreenshotOfARunningBounceBesideAFinishedOne)
{
    MyLookAndFeel laf;
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);
    {
        // The inner block destroys the tab while the look and feel it draws with still exists; the
        // default is reset after that.
        StandinBounceTab t;
        t.connect();
        t.session().setChannelFile (0, "mix.wav");
        ASSERT_TRUE (t.waitFor ([&] { return t.tab->fileSetModel.rows.size() == 1; }));
        t.click();
        ASSERT_TRUE (t.waitFor ([&] { return t.tab->bouncing == 1; }));
        t.finishBounce();
        // Waits until the first bounce is stored locally with an empty queue, so the picture shows
        // a finished row beside the running one.
        ASSERT_TRUE (t.waitFor ([&] { return t.tab->bouncing == 0 && t.downloads.getChildFile ("Bounce 3.wav").existsAsFile()
                                             && t.queuedDownloads() == 0; }));

        t.chooseSource ("Set A");
        t.click();
        ASSERT_TRUE (t.waitFor ([&] { return t.tab->bouncing == 1; }));
        t.store.stepBounce();
        t.store.stepBounce();
        ASSERT_TRUE (t.waitFor ([&] { return (double) t.row ("Bounces/Set A/Bounce 1.wav")["progress"] >= 0.5; }));

        // Row positions depend on the sorting, so the finished bounce is found by its path before
        // it is selected.
        for (size_t i = 0; i < t.tab->rows.size(); ++i)
            if (t.tab->rows[i].path == "Bounces/Bounce 3.wav")
                t.tab->bounceList.selectRow ((int) i);

        // The selected bounce's peaks appear some time after the selection, and the picture should
        // include them.
        ASSERT_TRUE (t.waitFor ([&] { return t.tab->waveform.hasPeaks(); }));
        savePng (renderComponent (*t.tab, juce::Colour (0xff1e1e1e)), "bounce_tab_running.png");

        // Gives the folder browser a subfolder to show in the second picture.
        t.downloads.getChildFile ("Mixes").createDirectory();
        t.tab->buttonClicked (&t.tab->folderButton);
        ASSERT_TRUE (t.tab->folderBrowser.isVisible());
        EXPECT_TRUE (t.tab->folderBrowser.selectFolderButton.isVisible());
        EXPECT_EQ (t.tab->folderBrowser.currentFolder, t.downloads.getFullPathName());
        savePng (renderComponent (*t.tab, juce::Colour (0xff1e1e1e)), "bounce_tab_folder_browser.png");
        // Ends the running bounce before the fixture is taken down.
        t.finishBounce();
    }
    // The default look and feel is a global pointer and laf is a local object, so it is cleared
    // before laf goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
