// The file store end to end: a real MainProcessor logs in at the stand-in website, connects to the
// stand-in server over TCP on 127.0.0.1, and moves files through the server's stand-in store.

#include "FilesTestSupport.h"
#include "MainProcessor.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

namespace
{
    struct SessionFixture
    {
        TempFolder temp;
        juce::File downloads = temp.dir.getChildFile ("downloads");
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        // The store answers through the server, so the server has to be declared before it.
        StandinFileStore store { [this] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
        std::unique_ptr<MainProcessor> processor;
        ActionRecorder actions;

        SessionFixture()
        {
            downloads.createDirectory();
            store.loadDefaultFixture();
            attachFileStore (server, store);

            SessionOptions o;
            // Both data folders lie inside the temporary folder, so a run neither reads nor leaves
            // settings elsewhere.
            o.userDataDir = temp.dir.getChildFile ("user");
            o.commonDataDir = temp.dir.getChildFile ("common");
            o.userDataDir.createDirectory();
            o.commonDataDir.createDirectory();
            o.fetchServerListAtStart = false;
            o.websiteBase = website.getBaseUrl();
            o.websiteCredential = "tester:secret";
            o.hostDescription = "Test Host";
            processor = std::make_unique<MainProcessor> (o);

            auto& settings = session().getUserSettings();
            settings.setValue ("email", "user@example.org");
            settings.setValue ("password", "cGFzcw==");
            settings.setValue ("setServerAddr", "yes");
            settings.setValue ("serverAddr", "127.0.0.1");
            settings.setValue ("serverPort", server.getPort());
            settings.setValue ("recorderWavDir", downloads.getFullPathName());
            session().getCFSMgr().addActionListener (&actions);
        }

        ~SessionFixture()
        {
            session().getCFSMgr().removeActionListener (&actions);
            processor.reset();
        }

        Session& session() { return processor->getSession(); }
        CFSMgr& files() { return session().getCFSMgr(); }

        // Runs the message loop on the test's own thread between checks, because work posted to
        // the message thread would otherwise never run while the test waits. Returns as soon as
        // the condition holds, or its last value once the time is up.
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

            // One last look, as the condition may have come true during the final sleep; with a
            // timeout of 0 this is the only check.
            return condition();
        }

        // Brings the session to the connected state, 2, and then has the store announce its
        // contents. It returns void because ASSERT_TRUE leaves the function with a plain return.
        void connect()
        {
            auto* s = &session();
            // Connecting runs on a pool thread so that this one stays free to pump messages in
            // waitFor.
            session().getThreadPool().addJob ([s] { s->connectToServer(); });
            ASSERT_TRUE (waitFor ([this] { return session().getConnectionState() == 2; }));

            // What the server sends after its grant: the store and its peaks.
            store.sendStatus();
            store.sendAllPeaks();
            // Both the node and its two peak entries must be there, so a test starts with the
            // status and the peaks of mix.wav already taken in.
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

    auto wav = StandinFileStore::makeTone (2, 48000, 24, 96000);
    auto aiff = StandinFileStore::makeTone (2, 44100, 16, 60000);
    auto wavFile = f.temp.dir.getChildFile ("local.wav");
    auto aiffFile = f.temp.dir.getChildFile ("local.aiff");
    ASSERT_TRUE (writeAudioFile (wavFile, wav, false));
    ASSERT_TRUE (writeAudioFile (aiffFile, aiff, true));

    f.files().queueUpload (wavFile.getFullPathName(), "Takes/one.wav");
    f.files().queueUpload (aiffFile.getFullPathName(), "two.aiff");
    EXPECT_TRUE (f.session().isServerJobActive() || f.files().hasUploadJob());

    // Waits for the file queued last and for the job to end, so both uploads are through before
    // the samples are compared.
    ASSERT_TRUE (f.waitFor ([&] { return f.files().getNode ("two.aiff").isValid() && ! f.files().hasUploadJob(); }));
    ASSERT_TRUE (f.store.findAudio ("Takes/one.wav").has_value());
    EXPECT_TRUE (f.store.findAudio ("Takes/one.wav")->samples == wav.samples);
    EXPECT_TRUE (f.store.findAudio ("two.aiff")->samples == aiff.samples);

    // The stream messages were held while the uploads ran.
    int setCodecsDuringUpload = 0;
    bool uploading = false;

    for (auto& r : f.server.messages())
    {
        // Command 0 opens an upload and command 1 closes it; other commands leave the flag as it
        // is. For 0, SET_CODEC, 1, SET_CODEC only the first SET_CODEC is counted.
        if (r.msg.id() == ClientAudio::msg_base::AUDIO_FILE_CMD)
            uploading = r.msg.audio_file_cmd().cmd() == 0 ? true : (r.msg.audio_file_cmd().cmd() == 1 ? false : uploading);

        if (uploading && (r.msg.id() == ClientAudio::msg_base::SET_CODEC || r.msg.id() == ClientAudio::msg_base::CLIENT_INFO))
            ++setCodecsDuringUpload;
    }

    EXPECT_EQ (setCodecsDuringUpload, 0);

    f.files().queueDownload ("Takes/one.wav");
    f.files().queueDownload ("two.aiff");
    // An empty queue alone is not enough here: the peaks file of the last download must be on disk
    // as well.
    ASSERT_TRUE (f.waitFor ([&] { return f.files().downloadBatchQueued == 0
                                         && f.downloads.getChildFile ("two.aiff.peaks").existsAsFile(); }));

    // The server's folder is not repeated locally: Takes/one.wav is looked for as one.wav directly
    // in the download folder.
    auto one = readAudioFile (f.downloads.getChildFile ("one.wav"));
    auto two = readAudioFile (f.downloads.getChildFile ("two.aiff"));
    ASSERT_TRUE (one.has_value() && two.has_value());
    EXPECT_TRUE (one->samples == wav.samples);
    EXPECT_TRUE (two->samples == aiff.samples);
    EXPECT_TRUE (readPeaksFile (peaksFileFor (f.downloads.getChildFile ("one.wav"))).has_value());
    EXPECT_EQ (f.actions.messages.size() > 0, true);
    EXPECT_FALSE (f.actions.messages.joinIntoString ("|").contains (CFSMgrText::downloadWriteFailed));
}

TEST (FilesSession, ServerFaultsAreRefusedAndTheUserIsTold)
{
    SessionFixture f;
    // Added before connect(), which sends the store's status, so the client learns of these names
    // along with the rest.
    f.store.addUnsafeNames();
    f.connect();

    auto earlier = f.downloads.getChildFile ("mix.wav");
    // An older file under the same name shows whether a download that ends short replaces what the
    // user already had.
    earlier.replaceWithText ("earlier");
    f.store.shortDownload = true;
    f.files().queueDownload ("mix.wav");

    for (auto& name : StandinFileStore::unsafeNames())
        f.files().queueDownload (name);

    ASSERT_TRUE (f.waitFor ([&] { return f.files().downloadBatchQueued == 0; }));
    // Messages can reach the recorder after the queue has emptied, so they are waited for
    // separately.
    ASSERT_TRUE (f.waitFor ([&] { return f.actions.messages.size() >= 4; }));

    EXPECT_EQ (earlier.loadFileAsString(), "earlier");
    // The search is recursive and includes folders, so a count of 1 means that only the earlier
    // mix.wav is there, with no partial file or new folder beside it.
    EXPECT_EQ (f.downloads.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 1);
    // Looks one level above the download folder, where a name that climbs out of it would land.
    EXPECT_FALSE (f.temp.dir.getChildFile ("evil.wav").exists());
    int failures = 0;

    for (auto& m : f.actions.messages)
        failures += m.startsWith (CFSMgrText::downloadWriteFailed) ? 1 : 0;

    // The short download of mix.wav and the unsafe names together make four failures.
    EXPECT_EQ (failures, 4);

    // A document type, inconsistent peaks and a "name" property change nothing.
    f.store.doctypeInStatus = true;
    f.store.inconsistentPeaks = true;
    f.store.addFile ("late.wav", StandinFileStore::makeTone (1, 48000, 16, 1000));
    f.store.sendStatus();
    f.store.sendPeaks ("late.wav");
    f.store.sendProperty ("mix.wav", "name", "renamed.wav");
    f.store.doctypeInStatus = false;
    // This valid change is sent last and serves as a marker: messages arrive in order over the one
    // connection, so once the size reads 77 the bad ones before it have been dealt with. Finding
    // the node under mix.wav also shows that the rename had no effect.
    f.store.sendProperty ("mix.wav", "size", "77");
    ASSERT_TRUE (f.waitFor ([&] { return (juce::int64) f.files().getNode ("mix.wav")["size"] == 77; }));
    EXPECT_FALSE (f.files().getNode ("late.wav").isValid());
    EXPECT_TRUE (f.files().findEntries ("late.wav").empty());
    EXPECT_EQ (f.session().getConnectionState(), 2);
}

TEST (FilesSession, BounceRunsAsAJobUntilCompleteBounceRestoresTheStream)
{
    SessionFixture f;
    f.connect();

    ActionRecorder sessionActions;
    f.session().addActionListener (&sessionActions);

    // The bounce then moves on only when stepBounce is called, so the test can look at the job
    // while it is still running.
    f.store.completeBouncesAtOnce = false;
    f.session().sendStartFileSetBounce ("Set A", 48000, 24, 2, 0, 1);
    // Holds without any waiting, since sendStartFileSetBounce sets the flag before it returns.
    EXPECT_TRUE (f.session().isServerJobActive());
    ASSERT_TRUE (f.waitFor ([&] { return f.files().getNode ("Bounces/Set A/Bounce 1.wav").isValid(); }));

    // Steps until the store reports that nothing is left to do.
    while (f.store.stepBounce()) {}

    ASSERT_TRUE (f.waitFor ([&] { return f.session().bounceCompletions.load() == 1; }));
    ASSERT_TRUE (f.waitFor ([&] { return sessionActions.messages.contains (SessionText::postBounceRestore); }));
    // The flag falls only when updateJobState finds neither a bounce nor an upload, which can come
    // later than the completion counted above.
    ASSERT_TRUE (f.waitFor ([&] { return ! f.session().isServerJobActive(); }));
    EXPECT_FALSE (f.files().isBouncing());
    EXPECT_TRUE (sessionActions.messages.contains (SessionText::processingStart));
    EXPECT_TRUE (f.server.waitFor (ClientAudio::msg_base::START_FILE_SET_BOUNCE, 1000));
    // The recorder is declared after the fixture and so is destroyed before it; it must be
    // detached while the session is still alive.
    f.session().removeActionListener (&sessionActions);
}
