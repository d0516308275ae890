// The file store end to end: a real MainProcessor logs in at the stand-in website, connects to the
// stand-in server over TCP on 127.0.0.1, and moves files through the server's stand-in store.

#include "filestore/tests/FilesTestSupport.h"
#include "plugin/MainProcessor.h"
#include "StandinServer.h"
#include "StandinWebsite.h"
#include "stream/AudioDecoders.h"
#include "testing/SessionTestAccess.h"
#include "SourceAudioIntf.pb.h"

namespace
{
    /** A bare track source on the session's track-source server: registers and counts replies. */
    struct TrackSource : FramedConnection
    {
        TrackSource() : FramedConnection (SessionConst::sourceFrameCap) {}
        // A JUCE connection has to be closed before the derived part is destroyed, or a late
        // message could call into an object that is half gone. The -1 waits without a time limit,
        // and no notification of the loss is sent.
        ~TrackSource() override { disconnect (-1, juce::InterprocessConnection::Notify::no); }
        void messageReceived (const juce::MemoryBlock&) override { ++replies; }
        // The serialized string is held in a local because sendFrame() gets only a pointer into
        // it.
        void send (const SourceAudio::msg_base& m) { auto b = m.SerializeAsString(); sendFrame (b.data(), b.size()); }

        void sendRegistration (const std::string& name, int numChannels, double sampleRate)
        {
            SourceAudio::msg_base reg;
            reg.set_id (SourceAudio::msg_base::REG_REQ);
            reg.mutable_register_req()->set_name (name);
            reg.mutable_register_req()->set_num_channels (numChannels);
            reg.mutable_register_req()->set_sample_rate (sampleRate);
            send (reg);
        }

        // Atomic, because replies are counted as they arrive while the test reads the number from
        // its own thread.
        std::atomic<int> replies { 0 };
    };

    // A whole client and server for one test. The order of the members matters: they are destroyed
    // from the last to the first, so the temporary folder outlives all that writes into it, and
    // the store goes before the server that calls it.
    struct SessionFixture
    {
        TempFolder temp;
        juce::File downloads = temp.dir.getChildFile ("downloads");
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        // Replies of the store leave through the server, which is declared above and so exists
        // before the store can send.
        StandinFileStore store { [this] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
        std::unique_ptr<MainProcessor> processor;
        ActionRecorder actions;

        SessionFixture()
        {
            downloads.createDirectory();
            // The store is filled and attached before the client is built, so it is complete when
            // a connection asks for it.
            store.loadDefaultFixture();
            attachFileStore (server, store);

            processor = makeStandinProcessor (temp.dir, website, server);
            auto& settings = session().getUserSettings();
            // Downloads go into the temporary folder instead of the user's own one.
            settings.setValue ("recorderWavDir", downloads.getFullPathName());
            session().getCFSMgr().addActionListener (&actions);
        }

        ~SessionFixture()
        {
            // The listener is removed while the session that broadcasts to it still exists; the
            // next line destroys both the session and its file manager.
            session().getCFSMgr().removeActionListener (&actions);
            processor.reset();
            server.stop();   // its thread calls into the store, which goes first
        }

        Session& session() { return processor->getSession(); }
        CFSMgr& files() { return session().getCFSMgr(); }

        // Runs the message loop from the test until the condition holds or the time is up.
        // Messages are delivered before each check, so work that is posted to the message thread
        // gets done while a test waits. The condition is called many times and must tolerate that.
        bool waitFor (const std::function<bool()>& condition, int timeoutMs = 15000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end)
            {
                pumpMessages();

                if (condition())
                    return true;

                juce::Thread::sleep (5);
            }

            // One last look, for a condition that became true during the final sleep.
            return condition();
        }

        // Logs in, connects and returns once the store's list and peaks have arrived. An ASSERT
        // that fails in here leaves this function but not the calling test.
        void connect()
        {
            auto* s = &session();
            // Connecting runs in the session's thread pool, so this thread stays free to deliver
            // messages in waitFor().
            session().getThreadPool().addJob ([s] { s->connectToServer(); });
            ASSERT_TRUE (waitFor ([this] { return session().getConnectionState() == 2; }));

            // The server sends its store and the peaks after the grant.
            ASSERT_TRUE (waitFor ([this] { return files().getNode ("mix.wav").isValid()
                                                  && files().findEntries ("mix.wav").size() == 2; }));
        }
    };
}

TEST (FilesSession, UploadsAndDownloadsThroughTheServerAreBitExactAndHoldTheStream)
{
    SessionFixture f;
    f.connect();
    EXPECT_EQ (f.files().findEntries ("mix.wav").size(), 2u);

    // The two files differ in rate, depth and container, so neither can pass with the format of
    // the other.
    auto wav = StandinFileStore::makeTone (2, 48000, 24, 96000);
    auto aiff = StandinFileStore::makeTone (2, 44100, 16, 60000);
    auto wavFile = f.temp.dir.getChildFile ("local.wav");
    auto aiffFile = f.temp.dir.getChildFile ("local.aiff");
    ASSERT_TRUE (writeAudioFile (wavFile, wav, false));
    ASSERT_TRUE (writeAudioFile (aiffFile, aiff, true));

    f.files().queueUpload (wavFile.getFullPathName(), "Takes/one.wav");
    f.files().queueUpload (aiffFile.getFullPathName(), "two.aiff");
    // Checked straight after queueing: the work must count as active at once, without waiting for
    // the server.
    EXPECT_TRUE (f.session().isServerJobActive() || f.files().hasUploadJob());

    // two.aiff was queued last, so once it is listed and no job remains, both uploads are through.
    ASSERT_TRUE (f.waitFor ([&] { return f.files().getNode ("two.aiff").isValid() && ! f.files().hasUploadJob(); }));
    ASSERT_TRUE (f.store.findAudio ("Takes/one.wav").has_value());
    EXPECT_TRUE (f.store.findAudio ("Takes/one.wav")->samples == wav.samples);
    EXPECT_TRUE (f.store.findAudio ("two.aiff")->samples == aiff.samples);

    // The stream messages were held while the uploads ran.
    int setCodecsDuringUpload = 0;
    bool uploading = false;

    // Replays what the server received, in order, and tracks whether an upload was open at each
    // message.
    for (auto& r : f.server.messages())
    {
        // Command 0 opens a transfer, 1 closes it, and other commands leave the state alone. The
        // sequence 0, SET_CODEC, 1 would count one violation; 0, 1, SET_CODEC counts none.
        if (r.msg.id() == ClientAudio::msg_base::AUDIO_FILE_CMD)
            uploading = r.msg.audio_file_cmd().cmd() == 0 ? true : (r.msg.audio_file_cmd().cmd() == 1 ? false : uploading);

        if (uploading && (r.msg.id() == ClientAudio::msg_base::SET_CODEC || r.msg.id() == ClientAudio::msg_base::CLIENT_INFO))
            ++setCodecsDuringUpload;
    }

    EXPECT_EQ (setCodecsDuringUpload, 0);

    f.files().queueDownload ("Takes/one.wav");
    f.files().queueDownload ("two.aiff");
    // The peaks file of the last download is waited for as well as the empty queue, since the
    // checks below read both kinds of file.
    ASSERT_TRUE (f.waitFor ([&] { return queuedDownloads (f.files()) == 0
                                         && f.downloads.getChildFile ("two.aiff.peaks").existsAsFile(); }));

    // The file lands directly in the download folder, without the "Takes" folder it has on the
    // server.
    auto one = readAudioFile (f.downloads.getChildFile ("one.wav"));
    auto two = readAudioFile (f.downloads.getChildFile ("two.aiff"));
    ASSERT_TRUE (one.has_value() && two.has_value());
    EXPECT_TRUE (one->samples == wav.samples);
    EXPECT_TRUE (two->samples == aiff.samples);
    EXPECT_TRUE (readPeaksFile (peaksFileFor (f.downloads.getChildFile ("one.wav"))).has_value());
    EXPECT_EQ (f.actions.messages.size() > 0, true);
    // The messages are joined first because StringArray::contains() compares whole entries, while
    // this text may be just the start of one.
    EXPECT_FALSE (f.actions.messages.joinIntoString ("|").contains (CFSMgrText::downloadWriteFailed));
}

TEST (FilesSession, ServerFaultsAreRefusedAndTheUserIsTold)
{
    SessionFixture f;
    // The names have to be in the store before connecting, as the client gets its list then.
    f.store.addUnsafeNames();
    f.connect();

    auto earlier = f.downloads.getChildFile ("mix.wav");
    earlier.replaceWithText ("earlier");
    f.store.shortDownload = true;
    // Queued before the unsafe names, which also fixes the order in which the failures are
    // expected below.
    f.files().queueDownload ("mix.wav");

    for (auto& name : StandinFileStore::unsafeNames())
        f.files().queueDownload (name);

    ASSERT_TRUE (f.waitFor ([&] { return queuedDownloads (f.files()) == 0; }));
    // Action messages are delivered through the message loop, so they can arrive after the queue
    // has emptied.
    ASSERT_TRUE (f.waitFor ([&] { return f.actions.messages.size() >= 4; }));

    EXPECT_EQ (earlier.loadFileAsString(), "earlier");
    // Searched through all levels and with folders: the one entry is the earlier mix.wav, so there
    // is no part file, peaks file or new folder.
    EXPECT_EQ (f.downloads.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 1);
    // This is one level above the download folder, where a "../" name would have led.
    EXPECT_FALSE (f.temp.dir.getChildFile ("evil.wav").exists());

    // Each failure names its file and what went wrong; none blames the download folder.
    using Failure = CFSMgr::TransferFailure;
    // The expected texts are made by the same toMessage() the client uses, so the test checks
    // kind, name and order rather than wording.
    juce::StringArray expected { Failure { Failure::Kind::downloadIncomplete, "mix.wav" }.toMessage() };

    for (auto& name : StandinFileStore::unsafeNames())
        expected.add (Failure { Failure::Kind::refusedName, name }.toMessage());

    juce::StringArray failures;

    // Progress and other messages are left out. The folder's own failure text is let in on
    // purpose: if it were ever sent, the comparison below would fail.
    for (auto& m : f.actions.messages)
        if (m.startsWith (CFSMgrText::transferFailed) || m.startsWith (CFSMgrText::downloadWriteFailed))
            failures.add (m);

    EXPECT_EQ (failures, expected);

    // A document type, inconsistent peaks and a "name" property change nothing.
    f.store.doctypeInStatus = true;
    f.store.inconsistentPeaks = true;
    // The client learns of this file only through the status and peaks sent next, both of which it
    // has to refuse.
    f.store.addFile ("late.wav", StandinFileStore::makeTone (1, 48000, 16, 1000));
    f.store.sendStatus();
    f.store.sendPeaks ("late.wav");
    f.store.sendProperty ("mix.wav", "name", "renamed.wav");
    f.store.doctypeInStatus = false;
    // A valid change goes last and serves as a marker. Once its value shows up, the messages sent
    // before it have been handled, so the checks for nothing having changed do not come too early.
    f.store.sendProperty ("mix.wav", "size", "77");
    // The node is still found under its old name, so the "name" property did not rename it.
    ASSERT_TRUE (f.waitFor ([&] { return (juce::int64) f.files().getNode ("mix.wav")["size"] == 77; }));
    EXPECT_FALSE (f.files().getNode ("late.wav").isValid());
    EXPECT_TRUE (f.files().findEntries ("late.wav").empty());
    // Refusing bad content must not cost the connection.
    EXPECT_EQ (f.session().getConnectionState(), 2);
}

TEST (FilesSession, AStalledDownloadFailsAfterItsTimeAndTheQueueMovesOn)
{
    using Failure = CFSMgr::TransferFailure;
    // Each fault, and when all the server will send of it has arrived.
    struct Case { const char* name; std::function<void (StandinFileStore&)> fault; double progressSent; };
    // In the first case the data itself stops early, so no progress is required. In the second all
    // samples arrive and the progress is 1.0, but the end never matches this transfer.
    const Case cases[] = {
        { "the server stops sending", [] (StandinFileStore& s) { s.stallDownloadAfterBlocks = 1; }, 0.0 },
        { "its end names another transfer", [] (StandinFileStore& s) { s.endWithWrongTransferId = true; }, 1.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SessionFixture f;
        f.connect();
        // The file manager reads its time from this variable, so the limit passes when the test
        // moves it and not by waiting.
        std::atomic<double> now { 1000.0 };
        f.files().setClock ([&now] { return now.load(); });

        auto earlier = f.downloads.getChildFile ("mix.wav");
        earlier.replaceWithText ("earlier");
        // Set before the download is queued, so that its request already meets the fault.
        c.fault (f.store);
        f.files().queueDownload ("mix.wav");
        f.files().queueDownload ("Bounces/Bounce 1.wav");
        // Waits until the server has sent what it will, so that no late block can restart the
        // waiting time after the clock is moved.
        ASSERT_TRUE (f.waitFor ([&] { return f.downloads.getChildFile ("mix.wav.part").existsAsFile()
                                             && (double) f.files().getNode ("mix.wav")["progress"] >= c.progressSent; }));
        // The faults are lifted before the second download is requested, which then has to
        // succeed.
        f.store.stallDownloadAfterBlocks = -1;
        f.store.endWithWrongTransferId = false;

        // A moment short of the limit the download still waits.
        now = now.load() + CFSMgr::stalledDownloadMs - 1.0;
        // The periodic work of the session is run by hand, right after the clock has moved.
        SessionTestAccess (f.session()).tick();
        pumpMessages();
        EXPECT_EQ (f.files().getNode ("mix.wav")["state"].toString(), "downloading");
        // The second download is not requested while the first still waits: transfers run one at a
        // time.
        EXPECT_EQ (f.store.downloadRequests(), 1);

        // This last millisecond brings the wait to exactly stalledDownloadMs, so reaching the
        // limit is already enough to fail.
        now = now.load() + 1.0;
        SessionTestAccess (f.session()).tick();
        ASSERT_TRUE (f.waitFor ([&] { return queuedDownloads (f.files()) == 0
                                             && f.downloads.getChildFile ("Bounce 1.wav").existsAsFile(); }));

        EXPECT_EQ (earlier.loadFileAsString(), "earlier");
        EXPECT_FALSE (f.downloads.getChildFile ("mix.wav.part").exists());
        // The property is removed, not set to some final value, so the file can be queued again
        // like an idle one.
        EXPECT_FALSE (f.files().getNode ("mix.wav").hasProperty ("state"));
        EXPECT_TRUE (f.actions.messages.contains (Failure { Failure::Kind::downloadStalled, "mix.wav" }.toMessage()));
        // One request for each file: the stalled download is not asked for again.
        EXPECT_EQ (f.store.downloadRequests(), 2);
    }
}

TEST (FilesSession, AnUploadThatCannotBeReadToItsEndIsDroppedByTheServerAndReported)
{
    using Failure = CFSMgr::TransferFailure;
    SessionFixture f;
    f.connect();

    // A header that promises 1 s over 0.3 s of audio (a file cut while it was being written or
    // copied), and a queued file that is gone before its turn.
    auto cut = f.temp.dir.getChildFile ("cut.wav");
    ASSERT_TRUE (writeAudioFile (cut, StandinFileStore::makeTone (2, 48000, 24, 48000), false));
    {
        // JUCE opens an existing file without emptying it. Moving to three tenths of its size and
        // truncating there keeps the header with its full length but about 14,400 of the 48,000
        // frames. The stream closes at the end of this block, before the file is queued.
        juce::FileOutputStream out (cut);
        ASSERT_TRUE (out.setPosition (cut.getSize() * 3 / 10));
        ASSERT_TRUE (out.truncate().wasOk());
    }

    // This file is never created, which looks the same to the upload as one deleted while it was
    // queued.
    auto gone = f.temp.dir.getChildFile ("gone.wav");
    auto good = f.temp.dir.getChildFile ("good.wav");
    const auto tone = StandinFileStore::makeTone (1, 48000, 16, 4800);
    ASSERT_TRUE (writeAudioFile (good, tone, false));

    f.files().queueUpload (cut.getFullPathName(), "cut.wav");
    f.files().queueUpload (gone.getFullPathName(), "gone.wav");
    // Queued behind both bad files, so its arrival shows that neither failure stopped the queue.
    f.files().queueUpload (good.getFullPathName(), "good.wav");
    ASSERT_TRUE (f.waitFor ([&] { return f.store.findAudio ("good.wav").has_value() && ! f.files().hasUploadJob(); }));
    // The store can hold the audio before the client has been told, so the client's own list is
    // waited for separately.
    ASSERT_TRUE (f.waitFor ([&] { return f.files().getNode ("good.wav").isValid(); }));

    EXPECT_FALSE (f.store.hasNode ("cut.wav"));
    EXPECT_FALSE (f.store.findAudio ("cut.wav").has_value());
    EXPECT_EQ (f.store.incomingSamples ("cut.wav"), 0) << "the server dropped the part it had";
    // Just one cancel: cut.wav had begun to send, while gone.wav failed before it opened a
    // transfer.
    EXPECT_EQ (f.store.cancelledTransfers().size(), 1u);
    EXPECT_FALSE (f.store.hasNode ("gone.wav"));
    EXPECT_TRUE (f.store.findAudio ("good.wav")->samples == tone.samples);

    EXPECT_TRUE (f.actions.messages.contains (Failure { Failure::Kind::uploadCut, "cut.wav" }.toMessage()));
    EXPECT_TRUE (f.actions.messages.contains (Failure { Failure::Kind::uploadUnreadable, "gone.wav" }.toMessage()));
    // The batch counter is shared with the file manager's other threads, so it is read under the
    // manager's lock.
    const juce::ScopedLock sl (f.files().getLock());
    EXPECT_EQ (f.files().uploadBatchSize, 0);
}

TEST (FilesSession, BounceRunsAsAJobUntilCompleteBounceRestoresTheStream)
{
    SessionFixture f;
    f.connect();

    // Messages of the session itself are recorded separately; the fixture's recorder listens to
    // the file manager.
    ActionRecorder sessionActions;
    f.session().addActionListener (&sessionActions);

    // The bounce now advances only when stepBounce() is called, so the test can see the job while
    // it runs.
    f.store.completeBouncesAtOnce = false;
    f.session().sendStartFileSetBounce ("Set A", 48000, 24, 2, 0, 1);
    EXPECT_TRUE (f.session().isServerJobActive());
    // The result file is listed before the bounce is complete, so its presence alone does not end
    // the job.
    ASSERT_TRUE (f.waitFor ([&] { return f.files().getNode ("Bounces/Set A/Bounce 1.wav").isValid(); }));

    // Steps until the store reports that nothing is left to do.
    while (f.store.stepBounce()) {}

    ASSERT_TRUE (f.waitFor ([&] { return f.session().bounceCompletions.load() == 1; }));
    ASSERT_TRUE (f.waitFor ([&] { return sessionActions.messages.contains (SessionText::postBounceRestore); }));
    ASSERT_TRUE (f.waitFor ([&] { return ! f.session().isServerJobActive(); }));
    EXPECT_FALSE (f.files().isBouncing());
    EXPECT_TRUE (sessionActions.messages.contains (SessionText::processingStart));
    EXPECT_TRUE (f.server.waitFor (ClientAudio::msg_base::START_FILE_SET_BOUNCE, 1000));
    // The recorder is destroyed before the fixture, so it has to be taken off the session first.
    f.session().removeActionListener (&sessionActions);
}

TEST (FilesSession, ACaptureOfTwoSourcesLandsInACapFolderBitExact)
{
    SessionFixture f;
    f.connect();
    auto& session = f.session();
    session.prepare (48000.0, 256, 2, 2);

    // A track source on the session's own track-source server.
    auto* sources = session.getAudioSourceMgr();
    sources->startListening();
    ASSERT_TRUE (sources->isListening());

    TrackSource vox;
    ASSERT_TRUE (vox.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
    vox.sendRegistration ("Vox", 1, 48000.0);
    // The reply shows that the source is registered; before it the list of connected sources may
    // still be empty.
    ASSERT_TRUE (f.waitFor ([&] { return vox.replies.load() == 1; }));
    auto pipeline = sources->getConnectedSources().at (0).pipeline;

    ActionRecorder sessionActions;
    session.addActionListener (&sessionActions);
    session.startCapture ({ { "DAW", 2, 48000 }, { "Vox", 1, 48000 } });
    // Both hold as soon as startCapture() returns, before the transport runs.
    EXPECT_TRUE (session.hasStreamSends());
    EXPECT_TRUE (session.isServerJobActive());

    const int n = 256;
    const int64_t origin = 96000;
    const auto latency = session.getLatencySamples();
    std::vector<float> expectLeft, expectRight, expectVox;
    // A ramp that folds at 2001 steps. The numerators lie between -1000 and 1000 and are divided
    // by a power of two, so the floats are exact and can be compared with ==. At s = 96000 and ch
    // = 0, 672000 % 2001 is 1665, which gives 665 / 1024. Neighbouring samples and channels
    // differ, so a shift or a swap shows.
    const auto value = [] (int64_t s, int ch) { return (float) (((s * 7 + ch * 13) % 2001) - 1000) / 1024.0f; };

    for (int b = 0; b < 14; ++b)
    {
        // The host runs Ferrolux's track ahead by its latency: its input is its own track at
        // that position, while the source's track plays p.
        const auto p = origin + b * n;
        const auto ahead = p + latency;
        // Ten blocks play, 2 to 11. The two before and the two after must not be recorded.
        const bool playing = b >= 2 && b < 12;
        juce::AudioBuffer<float> buffer (2, n);

        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, value (ahead + i, 0));
            buffer.setSample (1, i, value (ahead + i, 1));
        }

        if (playing)
            for (int i = 0; i < n; ++i)
            {
                // The expected audio comes from the formula and not from the buffer, which
                // processBlock() is free to change.
                expectLeft.push_back (value (ahead + i, 0));
                expectRight.push_back (value (ahead + i, 1));
                expectVox.push_back (value (p + i, 5));
            }

        session.processBlock (buffer, { true, playing, ahead, false });

        // The source streams the same block, stamped; a block before the start is not recorded.
        SourceAudio::msg_base audio;
        audio.set_id (SourceAudio::msg_base::AUDIO);
        // The source stamps its own position p, not the one ahead of it that the host gave to
        // processBlock() for the same moment.
        audio.mutable_audio()->set_daw_sample_number (p);

        for (int i = 0; i < n; ++i)
            audio.mutable_audio()->add_samples (value (p + i, 5));

        if (b < 12)
        {
            vox.send (audio);
            // Each block is seen to arrive before the next one is processed, so the result does
            // not depend on how fast the connection's thread runs.
            ASSERT_TRUE (f.waitFor ([&] { return pipeline->getEnd() >= p + n; }));
        }
    }

    juce::StringArray stored;
    ASSERT_TRUE (f.waitFor ([&]
    {
        stored = f.store.storedPaths();
        return stored.joinIntoString (",").contains ("/DAW.wav") && stored.joinIntoString (",").contains ("/Vox.wav");
    }));
    juce::String daw, voxPath;

    for (auto& path : stored)
    {
        if (path.startsWith ("CAP-") && path.endsWith ("/DAW.wav")) daw = path;
        if (path.startsWith ("CAP-") && path.endsWith ("/Vox.wav")) voxPath = path;
    }

    ASSERT_TRUE (daw.isNotEmpty()) << stored.joinIntoString (",");
    ASSERT_TRUE (voxPath.isNotEmpty());
    // Both files must share one folder: its name is made once for the capture, not once for each
    // source.
    EXPECT_EQ (daw.upToFirstOccurrenceOf ("/", false, false), voxPath.upToFirstOccurrenceOf ("/", false, false));
    // Only the length is compared, since the digits depend on the time of the run.
    EXPECT_EQ (daw.length(), juce::String ("CAP-261216-000000/DAW.wav").length());

    const auto asFloats = [] (const StandinFileStore::Audio& a, int ch)
    {
        std::vector<float> out;

        for (int64_t i = 0; i < a.numFrames(); ++i)
        {
            float v;
            // Stored samples are 32 bit words that hold the bits of a float. They are copied bit
            // by bit; a cast would turn the integer's value into a float instead.
            std::memcpy (&v, &a.samples[(size_t) (i * a.format.numChannels + ch)], sizeof (v));
            out.push_back (v);
        }

        return out;
    };

    auto dawAudio = f.store.findAudio (daw);
    auto voxAudio = f.store.findAudio (voxPath);
    ASSERT_TRUE (dawAudio.has_value() && voxAudio.has_value());
    EXPECT_TRUE (dawAudio->format.isFloat);
    // The DAW track was played ahead, so its take starts at 96512 plus the latency, while the
    // source's starts at 96512.
    EXPECT_EQ (dawAudio->startSample, origin + 2 * n + latency);
    EXPECT_EQ (voxAudio->startSample, origin + 2 * n);   // each take where its track played it
    EXPECT_TRUE (asFloats (*dawAudio, 0) == expectLeft);
    EXPECT_TRUE (asFloats (*dawAudio, 1) == expectRight);
    EXPECT_TRUE (asFloats (*voxAudio, 0) == expectVox);

    // The files being stored does not yet mean that the session has let its sends go, so this is
    // waited for too.
    ASSERT_TRUE (f.waitFor ([&] { return ! session.hasStreamSends(); }));
    ASSERT_TRUE (f.waitFor ([&] { return sessionActions.messages.contains ("capture finished:Vox")
                                         && sessionActions.messages.contains ("capture finished:DAW"); }));
    {
        // The list of finished captures is filled by the session's own work, so it is read under
        // the session lock.
        const juce::ScopedLock sl (session.getSessionLock());
        EXPECT_EQ (session.finishedCaptures.size(), 2u);
        EXPECT_EQ (session.finishedCaptures.count (daw), 1u);
    }

    EXPECT_TRUE (session.isServerJobActive());   // until the SOURCE tab has seen the files
    session.clearCaptures();
    session.removeActionListener (&sessionActions);
}

TEST (FilesSession, ARoutedTrackSourceIsResampledEncodedAndSentInStepWithTheDawInput)
{
    SessionFixture f;
    // Set before connecting, so the link starts out in this format.
    f.session().getUserSettings().setValue ("format", 1);   // FLAC, 24 bit, 44100 Hz on the link
    f.connect();
    auto& session = f.session();
    session.prepare (48000.0, 256, 2, 2);
    session.setDelaySize (2);   // 340 ms
    const auto latency = session.getLatencySamples();
    // 340 ms at 48 samples per millisecond is 16320.
    ASSERT_EQ (latency, 16320);

    auto* sources = session.getAudioSourceMgr();
    sources->startListening();

    TrackSource vox;
    ASSERT_TRUE (vox.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
    vox.sendRegistration ("Vox", 1, 0.0);   // its host has not prepared yet: the DAW rate
    ASSERT_TRUE (f.waitFor ([&] { return vox.replies.load() == 1; }));
    auto pipeline = sources->getConnectedSources().at (0).pipeline;

    // Server channel 0 takes the track source, channel 1 the DAW's first input.
    sources->setRoute (0, { AudioSourceMgr::Route::qlSource, -1, "Vox", 0 });
    sources->setRoute (1, { AudioSourceMgr::Route::dawInput, 0, {}, -1 });
    // The remaining channels are emptied, since a fresh session routes DAW inputs to some of them;
    // the check on channel 2 below relies on this.
    for (int ch = 2; ch < 16; ++ch)
        sources->setRoute (ch, {});
    session.reset (1);
    // Forgets what was sent before the routes were set, so that the decoding below sees nothing of
    // the earlier stream.
    f.server.clear();

    const int n = 256;
    const int64_t origin = 480000;
    // A smooth tone at half scale rather than the ramp, as it has to pass through a resampler and
    // be recognised afterwards by its level.
    const auto value = [] (int64_t s) { return (float) std::sin ((double) s * 0.013) * 0.5f; };
    SessionTestAccess access (session);

    for (int b = 0; b < 120; ++b)
    {
        // The host runs Ferrolux's track ahead by the latency it reported, while the source's
        // track plays p; the DAW input is live: the same audio as the source's at that moment.
        const auto p = origin + b * n;
        const bool playing = b >= 20;
        juce::AudioBuffer<float> buffer (2, n);

        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, value (p + i));
            // The second input stays silent: it is not routed, so its content does not matter.
            buffer.setSample (1, i, 0.0f);
        }

        session.processBlock (buffer, { true, playing, p + latency, false });

        // The track source delivers the same block only after Ferrolux has read it.
        SourceAudio::msg_base audio;
        audio.set_id (SourceAudio::msg_base::AUDIO);
        audio.mutable_audio()->set_daw_sample_number (p);

        for (int i = 0; i < n; ++i)
            audio.mutable_audio()->add_samples (value (p + i));

        vox.send (audio);
        // Waiting here keeps the source exactly one block behind the DAW input, which is the delay
        // the session has to measure.
        ASSERT_TRUE (f.waitFor ([&] { return pipeline->getEnd() >= p + n; }));

        if (b == 10)
        {
            access.tick();   // measured while stopped: the shift is taken
            // The source's block p arrives after the DAW input for p has been read, so the
            // measured shift is one block, 256 samples.
            EXPECT_EQ (sources->getShift(), n);
        }
    }

    // Decode what reached the server on both channels, epoch by epoch, and compare them sample
    // by sample. The stand-in returns no audio, so a stream that reaches its running state runs
    // short and starts a new epoch: whatever each channel's encoder had not sent by then is
    // dropped, and the server begins again at the new SET_CODEC. How far each channel had got
    // depends on when the sending thread ran, so only channels of one epoch line up.
    const auto format = UserSettings::formatForId (1);

    // What was decoded between two SET_CODEC messages, by channel. Decoders belong to their epoch,
    // because a new stream cannot be continued with the state of the old one.
    struct Epoch
    {
        std::map<int, std::vector<float>> decoded;
        std::map<int, std::unique_ptr<FlacChannelDecoder>> decoders;
    };

    // Starts with one entry, since the log was cleared and audio may come before the first
    // SET_CODEC.
    std::vector<Epoch> epochs (1);
    size_t messagesDecoded = 0;
    std::map<int, size_t> totals;
    // Decodes the messages that have come in since the last call and returns how many samples the
    // shorter of the two channels has. messagesDecoded carries on between calls, so no message
    // goes through a decoder twice.
    const auto decodeArrived = [&]
    {
        const auto arrived = f.server.messages();

        for (; messagesDecoded < arrived.size(); ++messagesDecoded)
        {
            const auto& r = arrived[messagesDecoded];

            if (r.msg.id() == ClientAudio::msg_base::SET_CODEC)
                epochs.emplace_back();

            if (r.msg.id() != ClientAudio::msg_base::AUDIO)
                continue;

            const auto chan = r.msg.audio().chan();
            auto& epoch = epochs.back();
            auto& decoder = epoch.decoders[chan];

            if (decoder == nullptr)
            {
                decoder = std::make_unique<FlacChannelDecoder>();
                decoder->start (format);
            }

            std::vector<float> out (16384);
            const auto& data = r.msg.audio().data();
            const auto got = decoder->decode (reinterpret_cast<const uint8_t*> (data.data()), data.size(), out.data(), (int) out.size());
            // decode() can give a negative result; it counts as no samples.
            epoch.decoded[chan].insert (epoch.decoded[chan].end(), out.begin(), out.begin() + std::max (0, got));
            totals[chan] += (size_t) std::max (0, got);
        }

        // Reading totals[0] and totals[1] creates those entries if they are missing. Channel 2 is
        // not touched here, which keeps the later check on its absence meaningful.
        return std::min (totals[0], totals[1]);
    };

    // Waited for by the samples that arrived, not by the messages: how many frames one AUDIO
    // message carries depends on when the sending thread gets to run.
    const auto needed = (size_t) 44100 * 120 * n / 48000 / 2;
    ASSERT_TRUE (f.waitFor ([&] { return decodeArrived() > needed; })) << decodeArrived() << " samples of " << needed;
    // Late messages get a moment to arrive, so that audio on a channel without a route would be
    // noticed too.
    juce::Thread::sleep (200);
    decodeArrived();
    ASSERT_EQ (totals.count (2), 0u);   // only routed channels are sent

    // After the shift was taken (block 10) both channels carry the same samples: in the epoch
    // the stream began with from a little after that block, in any later one from its start.
    float loudest = 0.0f;
    bool first = true;

    for (size_t e = 0; e < epochs.size(); ++e)
    {
        auto& decoded = epochs[e].decoded;

        // An epoch without audio does not count as the first one, so the later start position is
        // kept for the epoch that has it.
        if (decoded[0].empty() && decoded[1].empty())
            continue;

        // Block 14 instead of 10 leaves four blocks for the new shift to take hold. In link
        // samples that is 44100 * 14 * 256 / 48000, cut to 3292.
        const auto from = first ? (size_t) (44100.0 * 14 * n / 48000.0) : (size_t) 0;
        // One channel may have got further than the other before the epoch ended, so only the
        // stretch both have is compared.
        const auto common = std::min (decoded[0].size(), decoded[1].size());
        first = false;

        for (size_t k = from; k < common; ++k)
        {
            // Exact equality is fair: both channels carry the same samples through the same
            // resampling and encoding, so any difference means they are out of step.
            ASSERT_EQ (decoded[0][k], decoded[1][k]) << "epoch " << e << ", stream position " << k;
            loudest = std::max (loudest, std::abs (decoded[0][k]));
        }
    }

    // Two silent channels, or none compared at all, would pass the loop above. The tone peaks at
    // 0.5, so 0.4 shows that it was really there.
    EXPECT_GT (loudest, 0.4f);
}

TEST (FilesSession, TrackSourceRoutingTravelsWithThePluginState)
{
    SessionFixture f;
    auto* sources = f.session().getAudioSourceMgr();
    sources->setRoute (3, { AudioSourceMgr::Route::qlSource, -1, "Vox", 1 });
    // An emptied channel differs from the default, so it can show that "no route" is saved as
    // well.
    sources->setRoute (0, {});

    juce::MemoryBlock state;
    f.processor->getStateInformation (state);

    SessionOptions o;
    // The second processor has its own user folder, so the routes can reach it through the state
    // block and not through saved settings.
    o.userDataDir = f.temp.dir.getChildFile ("user2");
    o.commonDataDir = f.temp.dir.getChildFile ("common");
    o.userDataDir.createDirectory();
    o.fetchServerListAtStart = false;
    o.sourcePort = 0;
    MainProcessor other (o);
    // Taken before the state is loaded: the default here is a DAW input, so the empty route found
    // later must come from the state.
    EXPECT_EQ (other.getSession().getAudioSourceMgr()->getRoute (0).type, AudioSourceMgr::Route::dawInput);

    other.setStateInformation (state.getData(), (int) state.getSize());
    auto* restored = other.getSession().getAudioSourceMgr();
    EXPECT_EQ (restored->getRoute (3), (AudioSourceMgr::Route { AudioSourceMgr::Route::qlSource, -1, "Vox", 1 }));
    EXPECT_EQ (restored->getRoute (0).type, AudioSourceMgr::Route::none);
    // A channel that was never changed comes back with its default.
    EXPECT_EQ (restored->getRoute (1).type, AudioSourceMgr::Route::dawInput);
    EXPECT_EQ (restored->getDefaultRouteCount(), -1);
}

TEST (FilesSession, OneCaptureIsAStampedFileInTheRootAndAReleasedCaptureSendsNoEnd)
{
    SessionFixture f;
    f.connect();
    auto& session = f.session();
    session.startCapture ({ { "DAW", 2, 48000 } });

    auto sends = session.getStreamSends();
    ASSERT_EQ (sends.size(), 1u);
    const auto path = sends.at ("DAW")->path;
    EXPECT_TRUE (path.startsWith ("DAW-")) << path;
    EXPECT_TRUE (path.endsWith (".wav"));
    // As with the capture folder, the length is compared with a sample name because the digits
    // vary.
    EXPECT_EQ (path.length(), juce::String ("DAW-261217-001500.wav").length());
    // "DAW-" takes positions 0 to 3, so the six digits of the date are at 4 to 9 and the next dash
    // is at 10.
    EXPECT_TRUE (path.substring (4, 10).containsOnly ("0123456789"));
    EXPECT_EQ (path[10], '-');

    // Started, then released before the transport stops: the transfer is left without END_TRANSFER.
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    session.processBlock (buffer, { true, true, 1000, false });
    // The server is asked in short waits of 10 ms from inside waitFor(), so messages go on being
    // delivered in between.
    ASSERT_TRUE (f.waitFor ([&] { return f.server.waitFor (ClientAudio::msg_base::AUDIO_FILE_CMD, 10); }));
    // This copy of the map is emptied first, so that the test itself holds nothing of the capture
    // when it is released.
    sends.clear();
    session.clearCaptures();
    EXPECT_FALSE (session.hasStreamSends());
    // Gives an END_TRANSFER sent by mistake the time to arrive before the log is read.
    juce::Thread::sleep (100);

    int ends = 0;

    for (auto& r : f.server.messages (ClientAudio::msg_base::AUDIO_FILE_CMD))
        ends += r.msg.audio_file_cmd().cmd() == ClientAudio::msg_audio_file_cmd::END_TRANSFER ? 1 : 0;

    EXPECT_EQ (ends, 0);
    // Without its end the transfer never becomes a file in the store.
    EXPECT_FALSE (f.store.findAudio (path).has_value());
}

namespace
{
    /** Float samples of one channel of a stored capture. */
    std::vector<float> channelOf (const StandinFileStore::Audio& a, int ch)
    {
        std::vector<float> out;

        for (int64_t i = 0; i < a.numFrames(); ++i)
        {
            float v;
            // Copies the bits, since the stored word is the float itself and not a number to
            // convert.
            std::memcpy (&v, &a.samples[(size_t) (i * a.format.numChannels + ch)], sizeof (v));
            out.push_back (v);
        }

        return out;
    }

    // The source number shifts the ramp by 13 steps, so blocks of different sources never look
    // alike at the same stamp. For stamp 96000 and source 1, 672013 % 2001 is 1678, which gives
    // 678 / 1024. The sample depends only on its position, so the expected audio can be built
    // without keeping what was sent.
    float sourceSample (int64_t stamp, int source) { return (float) (((stamp * 7 + source * 13) % 2001) - 1000) / 1024.0f; }

    // The stamp is the position of the first sample; the others follow from it one by one.
    SourceAudio::msg_base sourceBlock (int64_t stamp, int n, int source)
    {
        SourceAudio::msg_base audio;
        audio.set_id (SourceAudio::msg_base::AUDIO);
        audio.mutable_audio()->set_daw_sample_number (stamp);

        for (int i = 0; i < n; ++i)
            audio.mutable_audio()->add_samples (sourceSample (stamp + i, source));

        return audio;
    }

    // Returns an empty string while there is no match, which lets callers use it as the condition
    // of a wait.
    juce::String storedPathEndingWith (StandinFileStore& store, const juce::String& ending)
    {
        for (auto& path : store.storedPaths())
            if (path.endsWith (ending))
                return path;

        return {};
    }
}

TEST (FilesSession, TrackSourcesRunningEarlyOrLateAreCapturedCompleteAndAligned)
{
    SessionFixture f;
    f.connect();
    auto& session = f.session();
    session.prepare (48000.0, 256, 2, 2);
    auto* sources = session.getAudioSourceMgr();
    sources->startListening();

    // "Early" delivers each block before the DAW processes it, "Late" one block after.
    TrackSource early, late;
    ASSERT_TRUE (early.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
    // Early is registered and answered before Late connects, so the list below holds them in that
    // order.
    early.sendRegistration ("Early", 1, 48000.0);
    ASSERT_TRUE (f.waitFor ([&] { return early.replies.load() == 1; }));
    ASSERT_TRUE (late.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
    late.sendRegistration ("Late", 1, 48000.0);
    ASSERT_TRUE (f.waitFor ([&] { return late.replies.load() == 1 && sources->getConnectedSources().size() == 2; }));
    const auto connected = sources->getConnectedSources();
    auto earlyPipe = connected[0].pipeline, latePipe = connected[1].pipeline;

    session.startCapture ({ { "Early", 1, 48000 }, { "Late", 1, 48000 } });

    const int n = 256;
    // The transport plays from 96512 to 99072, which is ten blocks or 2560 samples.
    const int64_t origin = 96000, start = origin + 2 * n, stop = origin + 12 * n;
    // Sends one block and waits for its arrival in the given pipeline; false means that it did not
    // come in time.
    const auto deliver = [&] (TrackSource& source, const std::shared_ptr<SourcePipeline>& pipe, int64_t stamp, int id)
    {
        source.send (sourceBlock (stamp, n, id));
        return f.waitFor ([&] { return pipe->getEnd() >= stamp + n; });
    };

    for (int b = 0; b < 15; ++b)
    {
        const auto p = origin + b * n;
        ASSERT_TRUE (deliver (early, earlyPipe, p, 1));

        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        // The position is moved ahead by the latency, while start and stop are compared with p,
        // the sources' own position.
        session.processBlock (buffer, { true, p >= start && p < stop, p + session.getLatencySamples(), false });

        // Late is a block behind, so its first block waits for the second round. Its last block of
        // the take, number 11, arrives after the DAW has already processed the stop at block 12,
        // and must still be recorded.
        if (b > 0)
        {
            ASSERT_TRUE (deliver (late, latePipe, p - n, 2));
        }
    }

    juce::String earlyPath, latePath;
    ASSERT_TRUE (f.waitFor ([&]
    {
        earlyPath = storedPathEndingWith (f.store, "/Early.wav");
        latePath = storedPathEndingWith (f.store, "/Late.wav");
        return earlyPath.isNotEmpty() && latePath.isNotEmpty();
    }));

    std::vector<float> wantEarly, wantLate;

    for (auto s = start; s < stop; ++s)
    {
        wantEarly.push_back (sourceSample (s, 1));
        wantLate.push_back (sourceSample (s, 2));
    }

    const auto earlyAudio = f.store.findAudio (earlyPath);
    const auto lateAudio = f.store.findAudio (latePath);
    ASSERT_TRUE (earlyAudio.has_value() && lateAudio.has_value());
    // Both takes start at the same position although one source delivered before and the other
    // after the DAW.
    EXPECT_EQ (earlyAudio->startSample, start);
    EXPECT_EQ (lateAudio->startSample, start);
    EXPECT_TRUE (channelOf (*earlyAudio, 0) == wantEarly) << earlyAudio->numFrames() << " frames";
    EXPECT_TRUE (channelOf (*lateAudio, 0) == wantLate) << lateAudio->numFrames() << " frames";
    session.clearCaptures();
}

TEST (FilesSession, ACaptureStartedRightAfterTheLastOneOfTheSameSourceRecords)
{
    SessionFixture f;
    f.connect();
    auto& session = f.session();
    session.prepare (48000.0, 256, 2, 2);
    auto* sources = session.getAudioSourceMgr();
    sources->startListening();

    TrackSource vox;
    ASSERT_TRUE (vox.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
    vox.sendRegistration ("Vox", 1, 48000.0);
    ASSERT_TRUE (f.waitFor ([&] { return vox.replies.load() == 1; }));
    auto pipeline = sources->getConnectedSources().at (0).pipeline;
    SessionTestAccess access (session);
    ActionRecorder sessionActions;
    session.addActionListener (&sessionActions);

    const int n = 256;
    int64_t p = 48000;
    // Runs a number of blocks with the transport playing or stopped. p is captured by reference
    // and moves on, so successive calls form one unbroken timeline.
    const auto play = [&] (int blocks, bool playing)
    {
        for (int b = 0; b < blocks; ++b, p += n)
        {
            juce::AudioBuffer<float> buffer (2, n);
            buffer.clear();
            session.processBlock (buffer, { true, playing, p + session.getLatencySamples(), false });
            vox.send (sourceBlock (p, n, 3));
            ASSERT_TRUE (f.waitFor ([&] { return pipeline->getEnd() >= p + n; }));
        }
    };

    session.startCapture ({ { "Vox", 1, 48000 } });
    // The stopped blocks around the take give the capture a start and a stop to see.
    play (1, false);
    play (4, true);
    play (1, false);

    // The next take starts before the session thread has let the first capture go: no message
    // loop runs, so no tick comes meanwhile. (It waits for the next second, which names the file.)
    const auto firstName = juce::Time::getCurrentTime().formatted ("%S");
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    // Both conditions are needed: the first capture's send must be over, and the clock must show
    // another second or both files would get the same name. The time limit keeps a failure from
    // hanging the test.
    while ((session.hasStreamSends() || juce::Time::getCurrentTime().formatted ("%S") == firstName)
           && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (2);

    ASSERT_FALSE (session.hasStreamSends());
    session.startCapture ({ { "Vox", 1, 48000 } });
    // This tick clears up after the first capture while the second is already waiting; it must not
    // take the new one along.
    access.tick();
    // One stopped block comes first, so the take begins a block after the current position.
    const auto secondStart = p + n;
    play (1, false);
    play (6, true);
    play (1, false);

    juce::StringArray voxFiles;
    ASSERT_TRUE (f.waitFor ([&]
    {
        voxFiles.clear();
        for (auto& path : f.store.storedPaths())
            if (path.startsWith ("Vox-"))
                voxFiles.add (path);
        // The store can list a path before its audio is complete, so the audio is asked for too.
        return voxFiles.size() == 2 && f.store.findAudio (voxFiles[1]).has_value();
    }));

    std::optional<StandinFileStore::Audio> second;

    // The take is picked by its start position, since the order of the paths need not be the order
    // of recording.
    for (auto& path : voxFiles)
        if (auto audio = f.store.findAudio (path); audio.has_value() && audio->startSample == secondStart)
            second = audio;

    ASSERT_TRUE (second.has_value());
    // Six blocks of 256 are 1536 frames: none of the first take's four blocks and nothing after
    // the stop.
    EXPECT_EQ (second->numFrames(), 6 * n);
    EXPECT_EQ (channelOf (*second, 0).front(), sourceSample (secondStart, 3));
    EXPECT_TRUE (sessionActions.messages.contains ("capture finished:Vox"));
    session.removeActionListener (&sessionActions);
    session.clearCaptures();
}

namespace
{
    /** A connected session, prepared at 48 kHz in blocks of 256, with one track source "Vox"
        registered and a capture of it waiting for the transport. The host runs Ferrolux's
        track ahead by its latency; the source stamps its own track's position. */
    struct VoxCapture
    {
        static constexpr int n = 256;
        static constexpr int64_t origin = 96000, start = origin + n, stop = origin + 13 * n;   // 3,072 frames

        // The fixture comes first, so the source and its pipeline are gone before the session is
        // taken down.
        SessionFixture f;
        TrackSource vox;
        std::shared_ptr<SourcePipeline> pipeline;

        VoxCapture()
        {
            f.connect();
            session().prepare (48000.0, n, 2, 2);
            auto* sources = session().getAudioSourceMgr();
            sources->startListening();
            // EXPECT is used in this constructor because an ASSERT returns with a value-less
            // return, which GoogleTest does not allow in constructors.
            EXPECT_TRUE (vox.connectToSocket ("127.0.0.1", sources->getListeningPort(), 2000));
            vox.sendRegistration ("Vox", 1, 48000.0);
            EXPECT_TRUE (f.waitFor ([&] { return vox.replies.load() == 1; }));
            pipeline = sources->getConnectedSources().at (0).pipeline;
            session().startCapture ({ { "Vox", 1, 48000 } });
        }

        Session& session() { return f.session(); }

        // Sends the block at p and waits until the current pipeline holds it. After a new
        // registration the caller has to replace pipeline first, or this would watch one that gets
        // no more audio.
        bool deliver (int64_t p, int id)
        {
            vox.send (sourceBlock (p, n, id));
            return f.waitFor ([&] { return pipeline->getEnd() >= p + n; });
        }

        void play (int64_t p)
        {
            juce::AudioBuffer<float> buffer (2, n);
            buffer.clear();
            session().processBlock (buffer, { true, p >= start && p < stop, p + session().getLatencySamples(), false });
        }

        // Waits for the capture's file in the store. The result of the wait is dropped on purpose:
        // if the time runs out, the empty optional tells the caller.
        std::optional<StandinFileStore::Audio> take()
        {
            std::optional<StandinFileStore::Audio> audio;
            f.waitFor ([&]
            {
                for (auto& path : f.store.storedPaths())
                    if (path.startsWith ("Vox-"))
                        audio = f.store.findAudio (path);

                return audio.has_value();
            });
            return audio;
        }
    };
}

TEST (FilesSession, ATrackSourceTakeKeepsItsPlacesAcrossDroppedBlocksAndEndsAtTheStop)
{
    VoxCapture c;
    const auto n = VoxCapture::n;
    // The gap covers 97280 up to 97792, well inside the take.
    const int64_t droppedFrom = VoxCapture::origin + 5 * n, droppedTo = droppedFrom + 2 * n;

    // The source runs ahead of the DAW, loses two blocks (512 samples) in a stall, and sends
    // the block after the stop before the DAW has stopped.
    for (int b = 0; b < 15; ++b)
    {
        const auto p = VoxCapture::origin + b * n;

        // The blocks of the gap are not sent, but the DAW still plays through them, as it would
        // when a source stalls.
        if (p < droppedFrom || p >= droppedTo)
            ASSERT_TRUE (c.deliver (p, 4));

        c.play (p);
    }

    const auto audio = c.take();
    ASSERT_TRUE (audio.has_value());
    EXPECT_EQ (audio->startSample, VoxCapture::start);
    std::vector<float> want;

    // The missing stretch must come back as zeros. If it were closed up, the samples after it
    // would sit 512 too early.
    for (auto s = VoxCapture::start; s < VoxCapture::stop; ++s)
        want.push_back (s >= droppedFrom && s < droppedTo ? 0.0f : sourceSample (s, 4));

    // Still the full 3072 frames: the gap is filled, and the block sent after the stop is not
    // added.
    EXPECT_EQ (audio->numFrames(), (int64_t) want.size());
    EXPECT_TRUE (channelOf (*audio, 0) == want);
    c.session().clearCaptures();
}

TEST (FilesSession, ATrackSourceRenamedDuringACaptureIsCapturedWhole)
{
    VoxCapture c;
    const auto n = VoxCapture::n;
    auto* sources = c.session().getAudioSourceMgr();

    for (int b = 0; b < 14; ++b)
    {
        const auto p = VoxCapture::origin + b * n;

        // Block 6 lies in the middle of the take, so part of it comes through each pipeline.
        if (b == 6)
        {
            // Its track is renamed: the source registers again and gets a new pipeline.
            const auto old = c.pipeline;
            c.vox.sendRegistration ("Lead", 1, 48000.0);
            ASSERT_TRUE (c.f.waitFor ([&] { return c.vox.replies.load() == 2; }));
            c.pipeline = sources->getConnectedSources().at (0).pipeline;
            // If the pipeline stayed the same, the test would not cover the change it is about.
            ASSERT_NE (c.pipeline, old);
        }

        ASSERT_TRUE (c.deliver (p, 6));
        c.play (p);
    }

    // take() looks for "Vox-", so the file keeps the name from the start of the capture although
    // the source is now called "Lead".
    const auto audio = c.take();
    ASSERT_TRUE (audio.has_value());
    EXPECT_EQ (audio->startSample, VoxCapture::start);
    std::vector<float> want;

    // All samples without a gap or a repeat, which covers the seam between the two pipelines.
    for (auto s = VoxCapture::start; s < VoxCapture::stop; ++s)
        want.push_back (sourceSample (s, 6));

    EXPECT_EQ (audio->numFrames(), (int64_t) want.size());
    EXPECT_TRUE (channelOf (*audio, 0) == want);
    c.session().clearCaptures();
}
