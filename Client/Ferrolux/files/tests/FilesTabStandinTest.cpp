// The SOURCE tab against the stand-in website and server: the store's tree, the channel
// messages as the server received them, uploads, downloads and captures of live sources.

#include "files/tests/FilesTabSupport.h"
#include "filestore/tests/FilesTestSupport.h"
#include "testing/SessionTestSupport.h"
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/OverlayDialog.h"
#include "SourceAudioIntf.pb.h"

using namespace filestab;

namespace
{
    struct TrackSource : FramedConnection
    {
        TrackSource() : FramedConnection (SessionConst::sourceFrameCap) {}
        // InterprocessConnection needs the derived destructor to disconnect: otherwise
        // messageReceived could be called on an object whose derived part is already gone. No
        // notification is wanted at this point.
        ~TrackSource() override { disconnect (-1, juce::InterprocessConnection::Notify::no); }
        void messageReceived (const juce::MemoryBlock&) override { ++replies; }
        // The serialised string is held in a local so that its bytes stay alive while sendFrame
        // reads them.
        void send (const SourceAudio::msg_base& m) { auto b = m.SerializeAsString(); sendFrame (b.data(), b.size()); }
        // Atomic because the test polls it while the connection may be counting on another thread.
        std::atomic<int> replies { 0 };
    };

    // Member order matters here. Members are destroyed in reverse, so the temporary folder
    // outlives everything that works in it, and the server exists before the store's callback can
    // name it.
    struct StandinTab
    {
        TempFolder temp;
        juce::File downloads = temp.dir.getChildFile ("downloads");
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        // The store answers through the server: each message it produces is sent to the connected
        // client.
        StandinFileStore store { [this] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
        std::unique_ptr<MainProcessor> processor;
        ActionRecorder fileActions, sessionActions;
        std::unique_ptr<SourceComp> tab;

        // The store is filled and attached before the processor exists, so a first file list
        // already holds the fixture and the thirty takes.
        StandinTab()
        {
            downloads.createDirectory();
            store.loadDefaultFixture();

            // Padding to two digits gives "take 01" to "take 30", so sorting by name equals
            // sorting by number. Thirty rows also make the tree tall enough to scroll, which the
            // tree test relies on.
            for (int i = 1; i <= 30; ++i)
                store.addMetadataFile ("Takes/take " + juce::String (i).paddedLeft ('0', 2) + ".wav", 1000 * i);

            attachFileStore (server, store);
            processor = makeStandinProcessor (temp.dir, website, server);
            // Downloads are expected in this folder, which lies inside the temporary one, so a
            // path that climbs out by one level still lands where a test can look.
            session().getUserSettings().setValue ("recorderWavDir", downloads.getFullPathName());
            files().addActionListener (&fileActions);
            session().addActionListener (&sessionActions);
            openTab();
        }

        ~StandinTab()
        {
            // The tab and the listeners refer to the session, which the processor owns, so they
            // are detached first. The processor goes before the server stops, so the client end
            // closes first.
            tab.reset();
            files().removeActionListener (&fileActions);
            session().removeActionListener (&sessionActions);
            session().clearCaptures();
            processor.reset();
            server.stop();   // its thread calls into the store, which goes first
        }

        void openTab()
        {
            // The new tab is built before the assignment destroys the old one, so both exist for a
            // moment on the same session. References taken into the old tab, such as its fileTree,
            // are dangling afterwards.
            tab = std::make_unique<SourceComp> (session());
            tab->setSize (1000, 900);
        }

        Session& session() { return processor->getSession(); }
        CFSMgr& files() { return session().getCFSMgr(); }

        bool waitFor (const std::function<bool()>& condition, int timeoutMs = 15000)
        {
            // The tab is refreshed before each check, so a condition may read labels and strips
            // directly. The null check lets a test wait while no tab is open.
            return sessiontest::pumpUntil ([&] { if (tab != nullptr) tab->update (1); return condition(); }, timeoutMs);
        }

        // ASSERT_TRUE returns from this function only. After a failed connection the calling test
        // carries on, with the failure already recorded.
        void connect()
        {
            auto* s = &session();
            // The connection runs on the session's pool because the test thread has to keep
            // delivering messages while it waits below.
            session().getThreadPool().addJob ([s] { s->connectToServer(); });
            ASSERT_TRUE (waitFor ([this] { return session().getConnectionState() == 2; }));
            // Being connected is not enough: the file list arrives separately, and tests look up
            // "mix.wav" straight after this call.
            ASSERT_TRUE (waitFor ([this] { return files().getNode ("mix.wav").isValid() && files().findEntries ("mix.wav").size() == 2; }));
        }

        // Returns copies in the order of arrival, so front() is the first channel message since
        // the last clear() and later arrivals do not change the result.
        std::vector<ClientAudio::msg_base> channelMessages()
        {
            std::vector<ClientAudio::msg_base> out;

            for (auto& r : server.messages())
                if (r.msg.id() == ClientAudio::msg_base::CHANNEL_CONFIG || r.msg.id() == ClientAudio::msg_base::CHANNEL_GAINS
                    || r.msg.id() == ClientAudio::msg_base::SET_LOOP)
                    out.push_back (r.msg);

            return out;
        }

        /** The open dialog with this title, or null. */
        static OverlayDialog* dialog (const juce::String& title)
        {
            // Closed dialogs are skipped because one can still be in the list after its button was
            // pressed. Only direct children are searched, and the title has to match a label's
            // whole text.
            for (auto* d : OverlayDialog::openDialogs)
                if (! d->isClosed())
                    for (auto* child : d->getChildren())
                        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == title)
                            return d;

            return nullptr;
        }

        /** Every label's text in a dialog, one per line. */
        static juce::String texts (OverlayDialog* d)
        {
            // A null dialog gives an empty string, so a check for some text fails instead of
            // crashing.
            juce::StringArray lines;

            if (d != nullptr)
                for (auto* child : d->getChildren())
                    if (auto* label = dynamic_cast<juce::Label*> (child))
                        lines.add (label->getText());

            return lines.joinIntoString ("\n");
        }

        // Button 0 goes ahead or acknowledges, button 1 declines, as the dialogs in these tests
        // use them. Pumping afterwards delivers whatever the click posted, so the caller can check
        // the outcome at once.
        static void answer (OverlayDialog* d, int button)
        {
            ASSERT_NE (d, nullptr);
            d->buttonClicked (d->getButton (button));
            pumpMessages();
        }
    };

    /** A mono 32-bit integer AIFF at 44100 Hz (JUCE writes AIFF only up to 24 bits). */
    bool writeAiff32 (const juce::File& file, int frames)
    {
        juce::MemoryOutputStream out;
        // Four bytes for each mono frame: 4410 frames give 17640 bytes. The count is always even,
        // so the chunk needs no padding byte.
        const auto dataBytes = (juce::uint32) frames * 4;
        out.write ("FORM", 4);
        // The FORM size counts what follows it: the type (4), the COMM header and body (8 + 18),
        // the SSND header (8), its offset and block size (8), and the samples. For 4410 frames
        // that is 46 + 17640 = 17686.
        out.writeIntBigEndian ((int) (4 + 8 + 18 + 8 + 8 + dataBytes));
        out.write ("AIFF", 4);
        out.write ("COMM", 4);
        // The COMM body is 18 bytes: channels (2), frames (4), bits (2) and the rate (10). The
        // writes below have to keep this order and these widths.
        out.writeIntBigEndian (18);
        out.writeShortBigEndian (1);
        out.writeIntBigEndian (frames);
        out.writeShortBigEndian (32);
        // AIFF stores the sample rate as a ten-byte extended float, which the stream has no writer
        // for, so it goes out as raw bytes.
        const unsigned char rate44100[] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
        out.write (rate44100, sizeof (rate44100));
        out.write ("SSND", 4);
        // The chunk size includes the two zero words for offset and block size, hence 8 more than
        // the samples: 17648 for 4410 frames.
        out.writeIntBigEndian ((int) (8 + dataBytes));
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);

        // The peak of 1.0e9 stays below the 32-bit limit of about 2.147e9, so the cast cannot
        // overflow.
        for (int i = 0; i < frames; ++i)
            out.writeIntBigEndian ((int) std::lround (std::sin (i * 0.05) * 1.0e9));

        return file.replaceWithData (out.getData(), out.getDataSize());
    }

    // Lists direct children only, in display order, so a joined result pins the sorting as well as
    // the contents.
    juce::StringArray itemNames (juce::TreeViewItem* item)
    {
        juce::StringArray out;

        for (int i = 0; i < item->getNumSubItems(); ++i)
            out.add (item->getSubItem (i)->getUniqueName());

        return out;
    }

    FileTreeItem* findItem (FileTreeComp& tree, const juce::String& path)
    {
        // A std::function because the lambda has to call itself. The search is depth first, takes
        // an item before its children and stops at the first match.
        std::function<FileTreeItem* (FileTreeItem*)> find = [&] (FileTreeItem* item) -> FileTreeItem*
        {
            if (item->getPath() == path)
                return item;

            // The cast relies on the tree holding FileTreeItem objects only. Tests look items up
            // again after a rebuild instead of keeping the pointers.
            for (int i = 0; i < item->getNumSubItems(); ++i)
                if (auto* found = find (static_cast<FileTreeItem*> (item->getSubItem (i))))
                    return found;

            return nullptr;
        };

        return tree.rootItem != nullptr ? find (tree.rootItem.get()) : nullptr;
    }
}

TEST (FilesTabStandin, TheTreeShowsTheStoreSortedAndKeepsItsStateAcrossRebuildsAndEditors)
{
    StandinTab t;
    t.connect();
    auto& tree = t.tab->fileTree;
    ASSERT_NE (tree.rootItem, nullptr);

    // At the root the ordinary folder comes before the file, and the two special folders come
    // last.
    EXPECT_EQ (itemNames (tree.rootItem.get()).joinIntoString (","), "Takes,mix.wav,Bounces,File Sets");
    auto* bounces = findItem (tree, "Bounces");
    ASSERT_NE (bounces, nullptr);
    // Bounces follows another order: files before the folder, and "Bounce 2" before "Bounce 1".
    EXPECT_EQ (itemNames (bounces).joinIntoString (","), "Take.wav,Bounce 2.wav,Bounce 1.wav,Set B");

    // Close a folder, select two files, scroll; a rebuild keeps all three.
    findItem (tree, "File Sets")->setOpen (false);
    // The second argument clears the previous selection. It is true for the first file and false
    // for the next, so both end up selected; with true twice only "mix.wav" would remain.
    findItem (tree, "Takes/take 07.wav")->setSelected (true, true);
    findItem (tree, "mix.wav")->setSelected (true, false);
    tree.view.getViewport()->setViewPosition (0, 120);
    // Read back instead of assuming 120, since the viewport limits the position to its content. A
    // scroll of 0 would make the later comparison meaningless, hence the assertion.
    const auto scroll = tree.view.getViewport()->getViewPositionY();
    ASSERT_GT (scroll, 0);

    // Setting the flag takes the same path as a store change: the next update rebuilds, and
    // pumping lets the view finish its layout.
    tree.needsRebuild = true;
    t.tab->update (1);
    pumpMessages();
    EXPECT_FALSE (findItem (tree, "File Sets")->isOpen());
    EXPECT_TRUE (findItem (tree, "Takes/take 07.wav")->isSelected());
    EXPECT_TRUE (findItem (tree, "mix.wav")->isSelected());
    EXPECT_EQ (tree.view.getViewport()->getViewPositionY(), scroll);
    // With two files selected, the node reported is the upper one in the tree, and the info label
    // describes that same file.
    EXPECT_EQ (FileTreeRules::pathOf (tree.getSelectedNode()), "Takes/take 07.wav");
    EXPECT_TRUE (t.tab->fileInfoLabel.getText().startsWith ("take 07.wav\n"));

    // A store change rebuilds at the next refresh; a new name keeps its state.
    t.files().renameEntry ("Takes/take 07.wav", "seven.wav");

    // The rename raises the flag before it returns, while the tree itself stays as it is until the
    // next update.
    EXPECT_TRUE (tree.needsRebuild.load());
    t.tab->update (1);
    pumpMessages();
    EXPECT_TRUE (findItem (tree, "Takes/seven.wav")->isSelected());

    // A closed and reopened editor finds the same state.
    t.openTab();
    // Openness travels between editors through the user settings, so it has to be stored by the
    // time the old tab is gone.
    EXPECT_TRUE (t.session().getUserSettings().getValue ("fileTreeOpenness").contains ("CLOSED"));
    t.tab->update (1);
    pumpMessages();
    auto& reopened = t.tab->fileTree;
    EXPECT_FALSE (findItem (reopened, "File Sets")->isOpen());
    EXPECT_TRUE (findItem (reopened, "mix.wav")->isSelected());
    EXPECT_EQ (reopened.view.getViewport()->getViewPositionY(), scroll);
    EXPECT_EQ (t.tab->storageLabel.getText().endsWith (" MB"), true);
}

TEST (FilesTabStandin, ChannelMessagesAsTheServerReceivesThem)
{
    StandinTab t;
    t.connect();
    // "server connected" sent the setup without a reset.
    ASSERT_TRUE (t.waitFor ([&] { return ! t.channelMessages().empty(); }));
    EXPECT_EQ (t.channelMessages().front().id(), ClientAudio::msg_base::CHANNEL_CONFIG);

    // One call on strip 4 assigns the DAW to strips 4 and 5, as the configuration further down
    // confirms.
    t.tab->updateChannelSources (4, ChannelSetup::dawUri);
    // Setting the field alone sends nothing here; the handler that follows passes the mute on to
    // the server.
    t.tab->channels[4]->muted = true;
    t.tab->onMuteChanged (4);
    ASSERT_TRUE (t.server.waitFor (ClientAudio::msg_base::CHANNEL_GAINS, [] (const ClientAudio::msg_base& m)
    {
        return m.channel_gains().gains_size() == 16 && m.channel_gains().gains (4) == 0.0f;
    }, 5000));
    // Cleared only after the muted gains have arrived. Otherwise a late message from the setup
    // could become messages[0] below.
    t.server.clear();
    t.sessionActions.messages.clear();

    t.tab->updateChannelSources (0, "mix.wav");
    // -20 dB is a factor of 10^(-20/20) = 0.1. The wait below uses 0.5 as its threshold, which
    // separates 0.1 from the untouched gain of 1.0.
    t.tab->channels[0]->setGain (-20.0f);
    t.tab->onGainChanged (0);
    // The size is checked before the index: a message of another type has an empty gains list, and
    // reading entry 0 of it would be out of range.
    ASSERT_TRUE (t.waitFor ([&] { return t.channelMessages().size() >= 3
                                          && t.channelMessages().back().channel_gains().gains_size() == 16
                                          && t.channelMessages().back().channel_gains().gains (0) < 0.5f; }));
    // Unlike the setup sent on connecting, giving a strip a file resets the session.
    EXPECT_TRUE (t.sessionActions.messages.contains (SessionText::sessionReset));

    const auto messages = t.channelMessages();
    const auto& config = messages[0];
    ASSERT_EQ (config.id(), ClientAudio::msg_base::CHANNEL_CONFIG);
    ASSERT_EQ (config.channel_config().channel_sources_size(), 16);

    // Expected layout: the stereo "mix.wav" on 0 and 1, the DAW on 4 and 5 with chan equal to the
    // strip's index, and source type 2 on the other twelve.
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        const auto& s = config.channel_config().channel_sources (i);

        if (i <= 1)
        {
            EXPECT_EQ (s.source_type(), 1);
            EXPECT_EQ (s.file_name(), "mix.wav");
        }
        else if (i == 4 || i == 5)
        {
            EXPECT_EQ (s.source_type(), 0);
            EXPECT_EQ (s.chan(), i);
        }
        else
        {
            EXPECT_EQ (s.source_type(), 2);
        }
    }

    const auto& gains = messages.back().channel_gains();
    ASSERT_EQ (gains.gains_size(), 16);
    EXPECT_NEAR (gains.gains (0), 0.1f, 1e-6f);
    // The gain was set on strip 0 only; its stereo partner follows. Strip 4 keeps its zero
    // although this message was triggered by another strip.
    EXPECT_NEAR (gains.gains (1), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ (gains.gains (4), 0.0f);
    EXPECT_FLOAT_EQ (gains.gains (9), 1.0f);

    // Clearing the file leaves no timeline: SET_LOOP without a loop, as raw bytes on the link.
    t.server.clear();
    // The file was placed through strip 0 and is cleared through strip 1, so either half of a
    // stereo pair has to release it.
    t.tab->clearChannel (1);
    ASSERT_TRUE (t.server.waitFor (ClientAudio::msg_base::SET_LOOP, 5000));
    const auto raw = t.server.messages (ClientAudio::msg_base::SET_LOOP).front().raw;
    const unsigned char expected[] = { 0x08, 0x3F, 0x8A, 0x04, 0x12, 0x09, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF };
    // The size is compared first so that memcmp cannot read past the received bytes. Comparing
    // bytes also pins the field numbers and the encoding, which a parsed message would hide.
    ASSERT_EQ (raw.size(), sizeof (expected));
    EXPECT_EQ (0, std::memcmp (raw.data(), expected, sizeof (expected)));
}

TEST (FilesTabStandin, UploadsAskWhereTheyMustAndShowTheBatch)
{
    StandinTab t;
    t.connect();
    auto wav = t.temp.dir.getChildFile ("tone.wav");
    auto aiff = t.temp.dir.getChildFile ("deep.aif");
    ASSERT_TRUE (writeAudioFile (wav, StandinFileStore::makeTone (2, 48000, 24, 4800), false));
    ASSERT_TRUE (writeAiff32 (aiff, 4410));

    t.tab->uploadLocalFile (aiff.getFullPathName(), "Takes");
    auto* question = StandinTab::dialog ("32-bit AIFF Not Supported");
    ASSERT_NE (question, nullptr);
    StandinTab::answer (question, 0);
    ASSERT_TRUE (t.waitFor ([&] { return t.store.findAudio ("Takes/deep.wav").has_value(); }));
    // Going ahead changes the name from "deep.aif" to "deep.wav" but keeps the depth at 32 bits.
    EXPECT_EQ (t.store.findAudio ("Takes/deep.wav")->format.bitsPerSample, 32);

    t.tab->uploadLocalFile (wav.getFullPathName(), "");
    EXPECT_EQ (StandinTab::dialog ("Overwrite File"), nullptr);
    // Both conditions are needed: the entry may appear while its upload is still running, and the
    // next step has to meet a finished file.
    ASSERT_TRUE (t.waitFor ([&] { return t.files().getNode ("tone.wav").isValid() && ! t.files().hasUploadJob(); }));

    // The same name again asks about the server's file.
    t.tab->uploadLocalFile (wav.getFullPathName(), "");
    StandinTab::answer (StandinTab::dialog ("Overwrite File"), 1);
    EXPECT_FALSE (t.files().hasUploadJob());

    // Unreadable files say so.
    auto text = t.temp.dir.getChildFile ("notes.wav");
    text.replaceWithText ("not audio");
    t.tab->uploadLocalFile (text.getFullPathName(), "");
    // No wait comes before this, so the unreadable header has to be found during the
    // uploadLocalFile call itself.
    StandinTab::answer (StandinTab::dialog ("Unable to Read File"), 0);

    // So does a file that ends before its header says, once its upload finds out.
    auto cut = t.temp.dir.getChildFile ("cut short.wav");
    ASSERT_TRUE (writeAudioFile (cut, StandinFileStore::makeTone (2, 48000, 24, 48000), false));
    {
        // Truncating at the middle leaves the header announcing the full length. The file
        // therefore passes the first check and fails only during the transfer. The scope closes
        // the stream before the upload opens the file.
        juce::FileOutputStream out (cut);
        ASSERT_TRUE (out.setPosition (cut.getSize() / 2) && out.truncate().wasOk());
    }

    t.tab->uploadLocalFile (cut.getFullPathName(), "");
    ASSERT_TRUE (t.waitFor ([&] { return StandinTab::dialog ("Unable to Read File") != nullptr && ! t.files().hasUploadJob(); }));
    const auto shown = StandinTab::texts (StandinTab::dialog ("Unable to Read File"));
    EXPECT_TRUE (shown.contains ("\"cut short.wav\"") && shown.contains ("to its end")) << shown;
    savePng (renderComponent (*t.tab, juce::Colour (0xff1e1e1e)), "source_tab_upload_cut_short.png");
    StandinTab::answer (StandinTab::dialog ("Unable to Read File"), 0);
    // A failed upload leaves no entry behind, neither in the client's tree nor in the store.
    EXPECT_FALSE (t.files().getNode ("cut short.wav").isValid());
    EXPECT_FALSE (t.store.hasNode ("cut short.wav"));

    // A batch of three.
    juce::StringArray lines;

    juce::Array<juce::File> batch;

    for (int i = 0; i < 3; ++i)
    {
        batch.add (t.temp.dir.getChildFile ("batch" + juce::String (i) + ".wav"));
        ASSERT_TRUE (writeAudioFile (batch.getLast(), StandinFileStore::makeTone (2, 48000, 24, 96000), false));
    }

    // All three are queued before the first update, so the label already counts a batch of three.
    // The check on lines[0] needs the first file to be still under way by then.
    for (auto& f : batch)
        t.tab->uploadLocalFile (f.getFullPathName(), "");

    t.tab->update (1);
    lines.add (t.tab->uploadStatusLabel.getText());

    ASSERT_TRUE (t.waitFor ([&]
    {
        // Collects each distinct label text in order, with "-" for a hidden label. If the label
        // vanished between two files, "-" would be added early and a later text would end the
        // list, so the last check would fail.
        lines.addIfNotAlreadyThere (t.tab->uploadStatusLabel.isVisible() ? t.tab->uploadStatusLabel.getText() : juce::String ("-"));
        return t.files().getNode ("batch2.wav").isValid() && ! t.files().hasUploadJob() && ! t.tab->uploadStatusLabel.isVisible();
    }));
    EXPECT_EQ (lines[0], "Uploading file 1 of 3");
    EXPECT_EQ (lines[lines.size() - 1], "-");
}

TEST (FilesTabStandin, DownloadsAskOnlyAboutExistingFilesAndNeverLeaveTheFolder)
{
    StandinTab t;
    // The names are added before connecting so that they are part of the store's first file list.
    t.store.addUnsafeNames();
    t.connect();

    t.tab->confirmDownloadOverwrite ("mix.wav");
    EXPECT_EQ (StandinTab::dialog ("Overwrite File"), nullptr);
    ASSERT_TRUE (t.waitFor ([&] { return t.downloads.getChildFile ("mix.wav").existsAsFile() && queuedDownloads (t.files()) == 0; }));
    // The number of requests so far is the baseline: declining to overwrite must not send another
    // one.
    const int requests = t.store.downloadRequests();

    t.tab->confirmDownloadOverwrite ("mix.wav");
    auto* question = StandinTab::dialog ("Overwrite File");
    ASSERT_NE (question, nullptr);
    StandinTab::answer (question, 1);
    EXPECT_EQ (t.store.downloadRequests(), requests);

    t.tab->confirmDownloadOverwrite ("../evil.wav");
    EXPECT_EQ (StandinTab::dialog ("Overwrite File"), nullptr);

    // The refusal names the file, not the folder.
    ASSERT_TRUE (t.waitFor ([&] { return StandinTab::dialog ("Unable to Save File") != nullptr; }));
    EXPECT_TRUE (StandinTab::texts (StandinTab::dialog ("Unable to Save File")).contains ("\"../evil.wav\" cannot be saved"));
    StandinTab::answer (StandinTab::dialog ("Unable to Save File"), 0);
    // The refusal comes before any write is tried, so the action for a failed write must not
    // appear.
    EXPECT_FALSE (t.fileActions.messages.joinIntoString ("|").contains (CFSMgrText::downloadWriteFailed));
    // From the downloads folder, "../evil.wav" would land exactly here.
    EXPECT_FALSE (t.temp.dir.getChildFile ("evil.wav").exists());
    EXPECT_EQ (t.downloads.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 2);   // mix.wav and its peaks
}

TEST (FilesTabStandin, ACaptureOfTheDawAndATrackSourceLoadsIntoItsStrips)
{
    StandinTab t;
    t.connect();
    auto& session = t.session();
    session.prepare (48000.0, 256, 2, 2);
    auto* sources = session.getAudioSourceMgr();
    sources->startListening();
    ASSERT_TRUE (sources->isListening());

    TrackSource vox;
    ASSERT_TRUE (vox.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
    {
        SourceAudio::msg_base reg;
        // The source has to register its name and format before it can be chosen by name or send
        // audio.
        reg.set_id (SourceAudio::msg_base::REG_REQ);
        reg.mutable_register_req()->set_name ("Vox");
        reg.mutable_register_req()->set_num_channels (1);
        reg.mutable_register_req()->set_sample_rate (48000.0);
        vox.send (reg);
    }
    // The reply shows that the session accepted the registration. The two rows are the DAW and the
    // new source.
    ASSERT_TRUE (t.waitFor ([&] { return vox.replies.load() == 1 && t.tab->sourceList.rows.size() == 2; }));
    auto pipeline = sources->getConnectedSources().at (0).pipeline;

    // The DAW already holds strips 0 and 1, so the mono source is placed on strip 2.
    t.tab->onLiveSourceChosen (ChannelSetup::trackUri ("Vox"), true);
    EXPECT_EQ (t.tab->channels[2]->sourceName, "Vox");
    t.tab->toggleArmAll();
    ASSERT_TRUE (t.tab->channels[0]->armed && t.tab->channels[2]->armed);

    t.tab->buttonClicked (&t.tab->captureButton);
    ASSERT_TRUE (session.hasStreamSends());
    t.tab->update (1);
    EXPECT_EQ (t.tab->statusLabel.getText(), "Start playback to begin... (2 sources)");
    EXPECT_EQ (t.tab->captureButton.getButtonText(), "Cancel");
    // Loads are counted by source, not by strip: three strips are armed, but the DAW pair shares
    // one file.
    ASSERT_EQ (t.tab->pendingCaptureLoads.size(), 2u);
    // A capture path has the form folder/name.wav, so the part before the first slash is the
    // folder that both captures share.
    const auto folder = t.tab->pendingCaptureLoads[0].capturePath.upToFirstOccurrenceOf ("/", false, false);
    EXPECT_TRUE (folder.startsWith ("CAP-"));
    ASSERT_TRUE (t.waitFor ([&] { return t.files().getNode (folder).isValid(); }));

    const int n = 256;
    juce::StringArray texts;

    // Twelve blocks of 256 samples from position 48000. Blocks 2 to 9 play, which is 48512 up to
    // 50560, or 2048 samples. The stopped blocks on both sides give the capture a start and an end
    // to detect.
    for (int b = 0; b < 12; ++b)
    {
        const int64_t p = 48000 + b * n;
        const bool playing = b >= 2 && b < 10;
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        session.processBlock (buffer, { true, playing, p, false });

        SourceAudio::msg_base audio;
        audio.set_id (SourceAudio::msg_base::AUDIO);
        // The track source stamps its audio with the position the DAW block has, which is what
        // lets the two streams be lined up.
        audio.mutable_audio()->set_daw_sample_number (p);

        for (int i = 0; i < n; ++i)
            audio.mutable_audio()->add_samples (0.25f);

        vox.send (audio);
        // Waiting until the pipeline holds this block keeps the source in step with the DAW. In
        // block 0 its end has to reach 48256 before block 1 is processed.
        ASSERT_TRUE (t.waitFor ([&] { return pipeline->getEnd() >= p + n; }));
        texts.addIfNotAlreadyThere (t.tab->statusLabel.getText());
    }

    EXPECT_TRUE (texts.contains ("Stop playback to finish... (2 sources)")) << texts.joinIntoString ("|").toStdString();

    // Each capture is confirmed by the tree and loaded into the strips it was armed on.
    ASSERT_TRUE (t.waitFor ([&]
    {
        texts.addIfNotAlreadyThere (t.tab->statusLabel.getText());
        return t.tab->channels[0]->filePath == folder + "/DAW.wav" && t.tab->channels[2]->filePath == folder + "/Vox.wav";
    }, 20000)) << texts.joinIntoString ("|").toStdString();
    // Strip 1 receives the DAW file as the second half of the pair. The mono capture goes to strip
    // 2 alone.
    EXPECT_EQ (t.tab->channels[1]->filePath, folder + "/DAW.wav");
    EXPECT_TRUE (t.tab->pendingCaptureLoads.empty());
    EXPECT_FALSE (t.tab->channels[0]->armed);
    // The status line outlasts the loads for a while, so its disappearance is waited for, not
    // expected at once.
    ASSERT_TRUE (t.waitFor ([&] { return ! t.tab->statusLabel.isVisible(); }));
    EXPECT_EQ (t.tab->captureButton.getButtonText(), "Upload...");
    EXPECT_FALSE (session.isServerJobActive() && session.hasStreamSends());
}

TEST (FilesTabStandin, RendersTheTabWithFilesTransfersAndACaptureArmed)
{
    // Declared before the tab so that it is destroyed after it. The destructor clears the default
    // before the member dies, so JUCE is never left pointing at a dead look-and-feel.
    struct EditorLook
    {
        EditorLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
        ~EditorLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
        MyLookAndFeel lookAndFeel;
    } look;

    StandinTab t;
    t.store.addFile ("Drums/kick.wav", StandinFileStore::makeTone (1, 48000, 24, 72000));
    t.store.addFile ("Drums/snare.wav", StandinFileStore::makeTone (1, 48000, 24, 48000));
    t.connect();
    // Sent once the client is connected; the wait for the strips' peaks below depends on them.
    t.store.sendAllPeaks();
    t.tab->setSize (1100, 800);
    auto& session = t.session();
    session.prepare (48000.0, 256, 2, 2);
    auto* sources = session.getAudioSourceMgr();
    sources->startListening();

    TrackSource vox;
    ASSERT_TRUE (vox.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
    {
        SourceAudio::msg_base reg;
        reg.set_id (SourceAudio::msg_base::REG_REQ);
        reg.mutable_register_req()->set_name ("Lead Vox");
        reg.mutable_register_req()->set_num_channels (2);
        reg.mutable_register_req()->set_sample_rate (48000.0);
        vox.send (reg);
    }
    ASSERT_TRUE (t.waitFor ([&] { return t.tab->sourceList.rows.size() == 2; }));

    auto& tab = *t.tab;
    tab.updateChannelSources (0, "mix.wav");
    tab.updateChannelSources (2, "Drums/kick.wav");
    tab.updateChannelSources (3, "Drums/snare.wav");
    tab.updateChannelSources (5, ChannelSetup::dawUri);
    tab.updateChannelSources (8, ChannelSetup::trackUri ("Lead Vox"));
    // A route to a source that is not connected. The strip still has to show the name, although
    // the source list has no such row.
    sources->setRoute (11, { AudioSourceMgr::Route::qlSource, -1, "Gone Guitar", 0 });
    tab.channels[3]->muted = true;
    tab.onMuteChanged (3);
    tab.channels[2]->setGain (-6.0f);
    tab.onGainChanged (2);
    // Arming one strip of each live source is enough for the capture to count two sources.
    tab.toggleArm (5);
    tab.toggleArm (8);
    tab.buttonClicked (&tab.captureButton);
    ASSERT_TRUE (session.hasStreamSends());
    ASSERT_TRUE (t.waitFor ([&] { return ! tab.channels[0]->peaks.empty() && ! tab.channels[2]->peaks.empty(); }));

    // An upload in progress, a batch line, a selected file and the playhead under way.
    {
        // The batch counters are changed under the manager's lock, and the scope releases it
        // before the tab is updated. One file done out of three reads as "file 2 of 3".
        auto& files = t.files();
        const juce::ScopedLock sl (files.getLock());
        files.uploadBatchSize = 3;
        files.uploadBatchDone = 1;
    }
    // The upload is only simulated through the node's properties; no transfer runs, so the picture
    // stays at 45 percent.
    t.files().getNode ("Drums/snare.wav").setProperty ("state", "uploading", nullptr).setProperty ("progress", 0.45, nullptr);
    findItem (tab.fileTree, "mix.wav")->setSelected (true, true);
    session.elapsedPlayMs = 700.0f;
    tab.update (1);
    tab.update (2);
    pumpMessages();

    EXPECT_EQ (tab.statusLabel.getText(), "Start playback to begin... (2 sources)");
    EXPECT_EQ (tab.uploadStatusLabel.getText(), "Uploading file 2 of 3");
    EXPECT_TRUE (tab.playhead.isVisible());
    EXPECT_TRUE (tab.fileInfoLabel.getText().startsWith ("mix.wav\nDur: 0:02"));
    EXPECT_EQ (tab.channels[11]->sourceName, "Gone Guitar");
    savePng (renderComponent (tab, juce::Colour (0xff202124)), "source_tab_files.png");

    tab.pages.setCurrentTabIndex (1);
    tab.sourceList.listBox.selectRow (1);
    savePng (renderComponent (tab, juce::Colour (0xff202124)), "source_tab_tracks.png");

    // The local file browser over the pages, on a folder of takes.
    const auto folder = t.temp.dir.getChildFile ("Session Takes");
    // createDirectory also makes missing parents, so this line creates "Session Takes" itself as
    // well.
    folder.getChildFile ("Comps").createDirectory();

    // The files hold no audio, since the listing goes by extension. The four entries are "Comps"
    // and three audio files; "notes.txt" is left out.
    for (auto* name : { "verse.wav", "chorus.aif", "bridge.WAV", "notes.txt" })
        folder.getChildFile (name).replaceWithText ("x");

    tab.pages.setCurrentTabIndex (0);
    session.getUserSettings().setValue ("sourceWavDir", folder.getFullPathName());
    // Calls the same callback the tree uses for an upload. The browser opens on the folder stored
    // just above.
    tab.fileTree.onUpload ("Drums");
    EXPECT_TRUE (tab.localBrowser.isVisible());
    EXPECT_EQ (tab.localBrowser.entries.size(), 4);
    tab.localBrowser.listBox.selectRow (2);
    savePng (renderComponent (tab, juce::Colour (0xff202124)), "source_tab_local_browser.png");
}
