// soak [--cycles N] [--seed S] [--quellis]
//
// One real MainProcessor logs in at the stand-in website and streams 8 channels of 24-bit FLAC at
// 48 kHz through the stand-in server's echo. Each cycle the server drops the link at a random
// moment: in the middle of the stream, in the middle of a frame (half a frame written, then the
// close), while the client waits for the grant, or while a download or an upload through the
// server's file store runs. The client must show the loss (state and status text), reconnect
// through the same call the connection tab's button makes, and the echo must come back
// sample-exact. A dropped download leaves nothing in the download folder and no file open; a
// dropped upload leaves no upload thread, no job holding the stream and nothing stored on the
// server. After the reconnect the same transfer runs again to its end and must be bit-exact.
// One line per cycle, then a summary: cycles, reconnects, samples checked, transfers cut off and
// run again, resident memory at cycle 10 and at the last cycle, threads and open file
// descriptors at the start and the end. Exit status 0 only when every cycle passed, resident
// memory grew by less than 16 MiB after cycle 10, and no thread or descriptor was left over.
//
// With --quellis: two Quellis processors ("Drums", stereo, and "Bass", mono) stream into the
// track-source server of a Ferrolux processor whose listener closes and reopens each cycle; after
// each reopen both must register again and every sample must arrive at its own stamp.

#include "filestore/tests/FilesTestSupport.h"
#include "plugin/MainProcessor.h"
#include "stream/AudioEncoders.h"
#include "testing/SessionTestSupport.h"
#include "testing/StreamSessionAccess.h"
#include "stream/tests/StreamTestSignals.h"
#include "StandinAudioEcho.h"
#include "StandinServer.h"
#include "StandinWebsite.h"
#include "QuellisAudioProcessor.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

using Access = SessionStreamTestAccess;
using Msg = ClientAudio::msg_base;

#if defined (__SANITIZE_ADDRESS__)
 #define FERROLUX_SOAK_ASAN 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define FERROLUX_SOAK_ASAN 1
 #endif
#endif

#ifdef FERROLUX_SOAK_ASAN
static constexpr bool builtWithAddressSanitizer = true;
#else
static constexpr bool builtWithAddressSanitizer = false;
#endif

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 128, channels = 8;
    constexpr double emptyRackGain = 0.5;   // tells the server's audio from the local one

    size_t residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        size_t pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (size_t) sysconf (_SC_PAGESIZE);
    }

    int countEntries (const char* folder)
    {
        int n = 0;

        if (auto* d = opendir (folder))
        {
            while (auto* e = readdir (d))
                n += e->d_name[0] != '.' ? 1 : 0;

            closedir (d);
        }

        return n;
    }

    int threads() { return countEntries ("/proc/self/task"); }
    int descriptors() { return countEntries ("/proc/self/fd") - 1; }   // less the one opendir holds

    /** True while one of the process's threads carries this name. */
    bool threadNamed (const std::string& name)
    {
        bool found = false;

        if (auto* d = opendir ("/proc/self/task"))
        {
            while (auto* e = readdir (d))
            {
                if (e->d_name[0] == '.')
                    continue;

                std::ifstream comm (std::string ("/proc/self/task/") + e->d_name + "/comm");
                std::string text;
                std::getline (comm, text);
                found = found || text == name;
            }

            closedir (d);
        }

        return found;
    }

    /** Open descriptors of this process on files inside folder. */
    int descriptorsInside (const juce::File& folder)
    {
        const auto prefix = folder.getFullPathName().toStdString() + "/";
        int n = 0;

        if (auto* d = opendir ("/proc/self/fd"))
        {
            while (auto* e = readdir (d))
            {
                char target[4096];
                const auto link = std::string ("/proc/self/fd/") + e->d_name;
                const auto len = readlink (link.c_str(), target, sizeof (target) - 1);

                if (len > 0 && std::string (target, (size_t) len).rfind (prefix, 0) == 0)
                    ++n;
            }

            closedir (d);
        }

        return n;
    }

    // The file store's transfers: a server file long enough to be caught half-way; a long local
    // take whose upload the drop cuts off (a short one can be sent in full within the few
    // milliseconds before the drop), and a short take uploaded in full after the reconnect.
    constexpr auto downloadPath = "Soak/long.wav";
    constexpr auto cutUploadPath = "Takes/long take.wav";
    constexpr auto uploadPath = "Takes/take.wav";
    constexpr int transferFrames = 48000 * 10;
    constexpr int longTakeRepeats = 18;

    class Rig
    {
    public:
        Rig()
        {
            folder.getFile().createDirectory();
            auto options = sessiontest::optionsIn (folder.getFile());
            options.websiteBase = site.getBaseUrl();
            options.websiteCredential = credential;
            options.treeExecutor = nullptr;   // the file store's tree changes on the message thread, as in the product
            processor = std::make_unique<MainProcessor> (options);

            downloads.createDirectory();
            store.loadDefaultFixture();
            store.addFile (downloadPath, StandinFileStore::makeTone (2, (int) rate, 24, transferFrames));
            attachFileStore (server, store);
            session().addActionListener (&sessionActions);
            localTake = StandinFileStore::makeTone (2, (int) rate, 24, transferFrames);
            localTake.samples[0] ^= 1;   // not the server's file
            writeAudioFile (localTakeFile, localTake, false);
            writeAudioFile (longTakeFile, localTake, false, longTakeRepeats);

            auto& settings = session().getUserSettings();
            settings.setValue ("email", "player@example.com");
            settings.setValue ("password", juce::Base64::toBase64 ("Soak-Secret-42"));
            settings.setValue ("setServerAddr", "yes");
            settings.setValue ("serverAddr", "127.0.0.1");
            settings.setValue ("serverPort", server.getPort());
            settings.setValue ("format", 2);     // FLAC, 48 kHz, 24 bit
            settings.setValue ("recorderWavDir", downloads.getFullPathName());
            settings.setValue ("delaySize", 2);
            session().delayMs = UserSettings::delayMsForId (2);

            Access::setClock (session(), clock.clockMs);
            processor->prepareToPlay (rate, block);
            session().prepare (rate, block, channels, channels);
            buffer.setSize (channels, block);
        }

        ~Rig()
        {
            session().removeActionListener (&sessionActions);
            processor.reset();
            folder.getFile().deleteRecursively();
        }

        Session& session() { return processor->getSession(); }
        CFSMgr& files() { return session().getCFSMgr(); }

        /** What the connection tab's connect button does. */
        void pressConnect()
        {
            auto* s = &session();
            session().getThreadPool().addJob ([s] { s->connectToServer(); });
        }

        juce::String connectAndStart()
        {
            pressConnect();

            if (! sessiontest::pumpUntil ([&] { return session().getConnectionState() == 2; }, 10000))
                return "no grant: " + session().getStatusText();

            const auto configsBefore = server.messages (Msg::CONFIGURE).size();
            session().sendConfig();

            if (! sessiontest::pumpUntil ([&] { return server.messages (Msg::CONFIGURE).size() > configsBefore; }, 5000))
                return "no CONFIGURE";

            const auto codecsBefore = server.messages (Msg::SET_CODEC).size();
            session().reset (1);

            if (! sessiontest::pumpUntil ([&] { return server.messages (Msg::SET_CODEC).size() > codecsBefore; }, 5000))
                return "no SET_CODEC";

            return {};
        }

        bool waitForReturn (int64_t position) { return Access::waitForReturn (session(), position, block, channels, 10000); }

        void runBlock (int64_t position, const std::vector<std::vector<float>>& in)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                auto* d = buffer.getWritePointer (ch);
                const auto& src = in[(size_t) ch];

                for (int i = 0; i < block; ++i)
                    d[i] = src[(size_t) ((position + i) % (int64_t) src.size())];
            }

            PlayState play;
            play.hasPosition = true;
            play.isPlaying = true;
            play.timeInSamples = position;
            clock.play (session(), buffer, play, rate);
        }

        juce::TemporaryFile folder;
        juce::File downloads = folder.getFile().getChildFile ("downloads");
        juce::File localTakeFile = folder.getFile().getChildFile ("take.wav");
        juce::File longTakeFile = folder.getFile().getChildFile ("long take.wav");
        StandinFileStore::Audio localTake;
        juce::String credential = "soak:" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        StandinWebsite site { credential };
        // Before the server: its reader thread calls into the store until the server is gone.
        StandinFileStore store { [this] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
        StandinServer server;
        StandinAudioEcho echo { server, emptyRackGain };
        std::unique_ptr<MainProcessor> processor;
        sessiontest::ActionRecorder sessionActions;
        juce::AudioBuffer<float> buffer;
        HostClock clock;
    };

    struct CycleResult
    {
        juce::String failure;
        int64_t checked = 0;
        bool connected = false;
        int transfersCut = 0, transfersRetried = 0;
        juce::String note;
    };

    enum class Drop { midStream, midFrame, duringGrant, duringDownload, duringUpload, none };
    constexpr unsigned numDropKinds = 5;   // the random ones; none ends the run

    const char* dropName (Drop d)
    {
        switch (d)
        {
            case Drop::midStream:       return "mid-stream";
            case Drop::midFrame:        return "mid-frame";
            case Drop::duringGrant:     return "during grant";
            case Drop::none:            return "reconnect";
            case Drop::duringDownload:  return "mid-download";
            case Drop::duringUpload:    return "mid-upload";
        }

        return "";
    }

    /** Transfers a drop cut off; the next cycle runs them again after its reconnect. */
    struct Retries
    {
        bool download = false, upload = false;
    };

    /** Waits for the stand-in to have closed the link (its close is asynchronous) and for the
        client to show the loss: not connected, and the text of a loss after the grant or, before
        it, of a failed connect. */
    juce::String expectLossShown (Rig& rig, const char* text)
    {
        auto& s = rig.session();

        if (! rig.server.waitForNoClient (10000))
            return "the stand-in did not close the link";

        if (! sessiontest::pumpUntil ([&] { return s.getConnectionState() == 0 && ! s.isConnected() && s.getStatusText() == text; }, 10000))
            return "the loss did not show: state " + juce::String (s.getConnectionState()) + ", \"" + s.getStatusText() + "\"";

        return {};
    }

    /** Runs host blocks at a host's pace, delivering messages between them, until done. */
    bool playUntil (Rig& rig, const std::vector<std::vector<float>>& in, int64_t& timeline,
                    const std::function<bool()>& done, int timeoutMs)
    {
        const auto blockTime = std::chrono::microseconds ((int64_t) (block * 1.0e6 / rate));
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            rig.runBlock (timeline, in);
            timeline += block;
            sessiontest::pump (0);
            std::this_thread::sleep_for (blockTime);
        }

        return true;
    }

    /** After a reconnect: a cut-off upload is not listed as stored; a fresh upload and the
        cut-off download run to their ends with the same samples on both sides. */
    juce::String retryTransfers (Rig& rig, Retries& retries, CycleResult& r)
    {
        auto& files = rig.files();

        if (! sessiontest::pumpUntil ([&] { return files.getNode (downloadPath).isValid(); }, 10000))
            return "the file list did not arrive";

        if (retries.upload)
        {
            if (files.getNode (cutUploadPath).isValid() || rig.store.findAudio (cutUploadPath).has_value())
                return "the cut-off upload is listed as stored";

            // A fresh upload on the new link runs to its end.
            files.queueUpload (rig.localTakeFile.getFullPathName(), uploadPath);

            if (! sessiontest::pumpUntil ([&] { return ! files.hasUploadJob() && rig.store.findAudio (uploadPath).has_value(); }, 60000))
                return "the upload again did not finish";

            if (rig.store.findAudio (uploadPath)->samples != rig.localTake.samples)
                return "the upload again arrived with other samples";

            files.deleteEntry (uploadPath);

            if (! sessiontest::pumpUntil ([&] { return ! rig.store.findAudio (uploadPath).has_value(); }, 10000))
                return "the uploaded take was not deleted";

            retries.upload = false;
            ++r.transfersRetried;
            r.note << " upload again bit-exact;";
        }

        if (retries.download)
        {
            const auto target = rig.downloads.getChildFile (juce::String (downloadPath).fromLastOccurrenceOf ("/", false, false));
            files.queueDownload (downloadPath);

            if (! sessiontest::pumpUntil ([&]
                  {
                      const juce::ScopedLock sl (files.getLock());
                      return files.downloadBatchQueued == 0 && peaksFileFor (target).existsAsFile();
                  }, 60000))
                return "the download again did not finish";

            const auto got = readAudioFile (target);

            if (! got.has_value() || got->samples != rig.store.findAudio (downloadPath)->samples)
                return "the download again is not bit-exact";

            target.deleteFile();
            peaksFileFor (target).deleteFile();
            retries.download = false;
            ++r.transfersRetried;
            r.note << " download again bit-exact;";
        }

        // The upload's end releases the stream; it must come back by itself.
        if (! sessiontest::pumpUntil ([&] { return ! rig.session().isServerJobActive(); }, 10000))
            return "the file job still holds the stream";

        return {};
    }

    /** Starts a transfer through the file store and plays on until it has really moved data
        and has not ended. */
    juce::String startTransfer (Rig& rig, std::mt19937& rng, const std::vector<std::vector<float>>& in, int64_t& timeline, Drop drop,
                                CycleResult& r)
    {
        auto& files = rig.files();

        if (drop == Drop::duringDownload)
        {
            // The server sends the start and a few blocks, then nothing: the drop lands mid-file.
            rig.store.stallDownloadAfterBlocks = 1 + (int) (rng() % 4);
            files.queueDownload (downloadPath);

            const auto running = [&]
            {
                const auto node = files.getNode (downloadPath);
                const juce::ScopedLock sl (files.getLock());
                return node["state"].toString() == "downloading" && (double) node["progress"] > 0.0
                           && files.downloadBatchQueued > 0 && files.downloadBatchFinished == 0;
            };

            const auto started = playUntil (rig, in, timeline, running, 10000);
            rig.store.stallDownloadAfterBlocks = -1;
            return started ? juce::String() : "the download did not start";
        }

        files.queueUpload (rig.longTakeFile.getFullPathName(), cutUploadPath);

        if (! playUntil (rig, in, timeline, [&] { return rig.store.incomingSamples (cutUploadPath) > 0; }, 10000))
            return "the upload did not start";

        playUntil (rig, in, timeline, [&] { return false; }, (int) (rng() % 20));

        // Running: data has reached the server, its end has not, and the client still counts the
        // upload as its job. Its thread may already have handed the last block to the send queue.
        const auto threadRan = threadNamed ("Upload");

        if (! files.hasUploadJob() || rig.store.incomingSamples (cutUploadPath) <= 0 || rig.store.findAudio (cutUploadPath).has_value())
            return juce::String ("the upload ended before the drop (job ") + (files.hasUploadJob() ? "on" : "off") + ", "
                   + juce::String (rig.store.incomingSamples (cutUploadPath)) + " samples received"
                   + (rig.store.findAudio (cutUploadPath).has_value() ? ", stored)" : ")");

        r.note << (threadRan ? " upload thread running at the drop;" : " upload all queued at the drop;");
        return {};
    }

    /** After the drop of a running transfer: nothing half-done is left behind. */
    juce::String expectTransferDropped (Rig& rig, Drop drop)
    {
        auto& files = rig.files();
        auto& s = rig.session();

        if (drop == Drop::duringDownload)
        {
            // The session thread shows the loss first and drops the transfers a moment later.
            const auto left = [&] { return rig.downloads.findChildFiles (juce::File::findFilesAndDirectories, true, "*"); };
            const auto cleared = [&]
            {
                const juce::ScopedLock sl (files.getLock());
                return files.downloadBatchQueued == 0 && files.downloadBatchFinished == 0 && files.downloadTargets.empty();
            };

            if (! sessiontest::pumpUntil ([&] { return cleared() && left().isEmpty(); }, 10000))
                return left().isEmpty() ? juce::String ("the download counters or targets outlived the link")
                                        : "the cut-off download left " + left().getFirst().getFileName() + " in the download folder";

            if (descriptorsInside (rig.downloads) != 0)
                return "a file in the download folder is still open";

            return {};
        }

        // What the connection tab hears: the job's start, and after the drop its end. A job cut off
        // before a session tick saw it was never announced, and then no end is owed either.
        const auto lastJobEdge = [&]
        {
            const auto& texts = rig.sessionActions.texts;

            for (int i = texts.size(); --i >= 0;)
                if (texts[i] == SessionText::processingStart || texts[i] == SessionText::processingStop)
                    return texts[i];

            return juce::String();
        };

        if (! sessiontest::pumpUntil ([&] { return ! files.hasUploadJob() && ! s.isServerJobActive() && ! threadNamed ("Upload")
                                                   && lastJobEdge() != SessionText::processingStart; }, 10000))
            return juce::String ("after the drop: ") + (threadNamed ("Upload") ? "the upload thread still runs"
                                                        : files.hasUploadJob() || s.isServerJobActive() ? "the upload job still holds the stream"
                                                        : "the connection tab was not told that the job ended");

        if (rig.store.findAudio (cutUploadPath).has_value())
            return "the cut-off upload was stored as complete";

        const juce::ScopedLock sl (files.getLock());

        if (files.uploadBatchSize != 0 || files.uploadBatchDone != 0)
            return "the upload counters outlived the link";

        return {};
    }

    CycleResult runCycle (Rig& rig, std::mt19937& rng, const std::vector<std::vector<float>>& in, Drop drop, int64_t& timeline,
                          Retries& retries, const std::function<void()>& onStreaming)
    {
        CycleResult r;

        // The stand-in keeps every message it receives; only this cycle's are of interest, and the
        // records of a hundred cycles would be the stand-in's memory growth, not the client's.
        rig.server.clear();
        rig.sessionActions.texts.clear();

        if (drop == Drop::duringGrant)
        {
            // The server takes the request but never answers; the link drops while the client waits.
            rig.server.setAnswer (StandinServer::Answer::never);
            const auto requests = rig.server.messages (Msg::CONN_REQ).size();
            rig.pressConnect();

            if (! sessiontest::pumpUntil ([&] { return rig.server.messages (Msg::CONN_REQ).size() > requests; }, 10000))
            {
                r.failure = "no CONN_REQ";
                return r;
            }

            sessiontest::pump ((int) (rng() % 50));
            rig.server.closeClient();

            if ((r.failure = expectLossShown (rig, SessionText::serverUnavailable)).isNotEmpty())
                return r;

            rig.server.setAnswer (StandinServer::Answer::grant);
        }

        if ((r.failure = rig.connectAndStart()).isNotEmpty())
            return r;

        r.connected = true;

        if ((retries.download || retries.upload) && (r.failure = retryTransfers (rig, retries, r)).isNotEmpty())
            return r;

        // Blocks at a host's pace until the stream runs, then until the echo has come back for a
        // while: every returned sample must be the input one latency before, times the gain.
        auto& s = rig.session();
        const auto latency = (int64_t) s.getLatencySamples();
        const auto blockTime = std::chrono::microseconds ((int64_t) (block * 1.0e6 / rate));

        for (int64_t waited = 0; s.getStreamState() != 2; waited += block, timeline += block)
        {
            if (waited > (int64_t) rate * 2)
            {
                r.failure = "the stream did not start";
                return r;
            }

            rig.runBlock (timeline, in);
            std::this_thread::sleep_for (blockTime);
        }

        const auto wanted = latency + (int64_t) rate / 5 + (int64_t) (rng() % (unsigned) (rate / 4));
        std::vector<int64_t> mismatches ((size_t) channels, 0);

        for (auto p = Access::streamPosition (s); p < wanted; p = Access::streamPosition (s), timeline += block)
        {
            if (s.getStreamState() != 2 || ! rig.waitForReturn (p))
            {
                r.failure = "the echo stopped at stream position " + juce::String (p);
                return r;
            }

            rig.runBlock (timeline, in);

            for (int ch = 0; ch < channels; ++ch)
            {
                const auto* out = rig.buffer.getReadPointer (ch);
                const auto& src = in[(size_t) ch];

                for (int i = 0; i < block; ++i)
                {
                    if (p + i < latency)
                    {
                        mismatches[(size_t) ch] += out[i] != 0.0f ? 1 : 0;
                        continue;
                    }

                    const auto x = quantiseSample (src[(size_t) ((timeline + i - latency) % (int64_t) src.size())], 24);
                    mismatches[(size_t) ch] += out[i] != (float) (std::lrint (x * emptyRackGain) / 8388608.0) ? 1 : 0;
                    ++r.checked;
                }
            }
        }

        for (int ch = 0; ch < channels; ++ch)
            if (mismatches[(size_t) ch] != 0)
                r.failure << "channel " << ch << ": " << mismatches[(size_t) ch] << " samples differ; ";

        if (r.failure.isNotEmpty())
            return r;

        if (onStreaming != nullptr)
            onStreaming();

        // After the last drop: connected and exact again, and the run ends here.
        if (drop == Drop::none)
            return r;

        // A few more blocks, so the drop lands while packets go both ways.
        for (int i = (int) (rng() % 8); i > 0; --i, timeline += block)
            rig.runBlock (timeline, in);

        if (drop == Drop::midFrame)
        {
            // A frame header promising 4 KiB and half of it: the client's reader is inside a frame.
            rig.server.sendRaw (StandinServer::header (0xF2B49E2Cu, 4096) + std::string (2048, '\x08'));
        }

        const auto transfer = drop == Drop::duringDownload || drop == Drop::duringUpload;

        if (transfer && (r.failure = startTransfer (rig, rng, in, timeline, drop, r)).isNotEmpty())
            return r;

        for (const auto& fault : rig.server.getProtocolFaults())
            r.failure << "protocol fault: " << fault << "; ";

        rig.server.closeClient();

        if (r.failure.isEmpty())
            r.failure = expectLossShown (rig, SessionText::linkLost);

        if (r.failure.isEmpty() && transfer)
        {
            r.failure = expectTransferDropped (rig, drop);
            (drop == Drop::duringDownload ? retries.download : retries.upload) = true;
            ++r.transfersCut;
        }

        return r;
    }

    //==============================================================================
    /** The host's transport, shared by the Quellis instances. */
    struct Transport : juce::AudioPlayHead
    {
        std::atomic<int64_t> position { 0 };

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (position.load());
            info.setIsPlaying (true);
            return info;
        }
    };

    float trackSignal (int track, int ch, int64_t t)
    {
        // Exact in a float, distinct per track and channel, and naming its position.
        return (float) ((t * (7 + 2 * track + ch)) % 65521 - 32760) / 32768.0f;
    }

    int freeLoopbackPort()
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const auto port = probe.getBoundPort();
        probe.close();
        return port;
    }

    struct QuellisRig
    {
        juce::TemporaryFile folder;
        std::unique_ptr<MainProcessor> ferrolux;
        Transport transport;
        std::unique_ptr<QuellisAudioProcessor> tracks[2];
        const char* names[2] = { "Drums", "Bass" };

        QuellisRig()
        {
            folder.getFile().createDirectory();
            auto options = sessiontest::optionsIn (folder.getFile());
            options.sourcePort = freeLoopbackPort();
            ferrolux = std::make_unique<MainProcessor> (options);
            ferrolux->prepareToPlay (rate, block);
            sources().startListening();

            for (int k = 0; k < 2; ++k)
            {
                tracks[k] = std::make_unique<QuellisAudioProcessor> (options.sourcePort);
                tracks[k]->setPlayConfigDetails (2, 2, rate, block);
                tracks[k]->prepareToPlay (rate, block);
                tracks[k]->setPlayHead (&transport);
                juce::AudioProcessor::TrackProperties track;
                track.name = names[k];
                tracks[k]->updateTrackProperties (track);
            }

            tracks[1]->setMono (true);
        }

        ~QuellisRig()
        {
            for (auto& t : tracks)
                t.reset();

            ferrolux.reset();
            folder.getFile().deleteRecursively();
        }

        AudioSourceMgr& sources() { return *ferrolux->getSession().getAudioSourceMgr(); }

        std::shared_ptr<SourcePipeline> pipelineOf (const juce::String& name)
        {
            for (auto& s : sources().getConnectedSources())
                if (s.name == name)
                    return s.pipeline;

            return {};
        }

        void runTracks (int64_t position)
        {
            transport.position = position;
            juce::MidiBuffer midi;

            for (int k = 0; k < 2; ++k)
            {
                juce::AudioBuffer<float> buffer (2, block);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (ch, i, trackSignal (k, ch, position + i));

                tracks[k]->processBlock (buffer, midi);
            }
        }
    };

    CycleResult runQuellisCycle (QuellisRig& rig, std::mt19937& rng, int64_t& timeline, const std::function<void()>& onStreaming)
    {
        CycleResult r;
        const auto blockTime = std::chrono::microseconds ((int64_t) (block * 1.0e6 / rate));

        // The listener closes; the tracks keep playing for a while into nothing, then it reopens.
        rig.sources().stopListening();

        for (int i = (int) (rng() % 20); i > 0; --i, timeline += block)
        {
            rig.runTracks (timeline);
            std::this_thread::sleep_for (blockTime);
        }

        rig.sources().startListening();

        if (! rig.sources().isListening())
        {
            r.failure = "the listener did not reopen";
            return r;
        }

        std::shared_ptr<SourcePipeline> pipes[2];
        const auto reopened = std::chrono::steady_clock::now();
        int64_t blocksSinceReopen = 0;

        if (! sessiontest::pumpUntil ([&]
              {
                  // The host plays on at its own pace, a block per block time, however often this
                  // is asked.
                  if (std::chrono::steady_clock::now() - reopened >= blocksSinceReopen * blockTime)
                  {
                      rig.runTracks (timeline);
                      timeline += block;
                      ++blocksSinceReopen;
                  }

                  pipes[0] = rig.pipelineOf (rig.names[0]);
                  pipes[1] = rig.pipelineOf (rig.names[1]);
                  return pipes[0] != nullptr && pipes[1] != nullptr;
              }, 15000))
        {
            r.failure = "the tracks did not register again";
            return r;
        }

        r.connected = true;

        if (pipes[0]->getNumChannels() != 2 || pipes[1]->getNumChannels() != 1)
        {
            r.failure = "registered with the wrong channel counts";
            return r;
        }

        // Every block must arrive at its stamp, sample for sample, on every channel.
        std::vector<float> got ((size_t) block);

        for (int b = 0; b < 20 + (int) (rng() % 20); ++b, timeline += block)
        {
            rig.runTracks (timeline);

            for (int k = 0; k < 2; ++k)
            {
                auto& pipe = *pipes[k];

                if (! sessiontest::pumpUntil ([&] { return pipe.getEnd() >= timeline + block; }, 10000))
                {
                    r.failure << rig.names[k] << " stopped arriving at " << timeline << " (its pipeline ends at " << pipe.getEnd()
                              << "; connected:";

                    for (const auto& source : rig.sources().getConnectedSources())
                        r.failure << " \"" << source.name << "\"" << (source.pipeline == pipes[k] ? " (this one)" : "")
                                  << " ending at " << (source.pipeline != nullptr ? source.pipeline->getEnd() : -1);

                    r.failure << "; tracks:";

                    for (const auto& track : rig.tracks)
                        r.failure << (track->connected.load() ? " connected" : " not connected") << " with "
                                  << track->getQueuedSamples (0) << " queued";

                    r.failure << ")";
                    return r;
                }

                for (int ch = 0; ch < pipe.getNumChannels(); ++ch)
                {
                    pipe.read (ch, timeline, got.data(), block);

                    for (int i = 0; i < block; ++i)
                        if (got[(size_t) i] != trackSignal (k, ch, timeline + i))
                        {
                            r.failure << rig.names[k] << " channel " << ch << " differs at " << (timeline + i);
                            return r;
                        }

                    r.checked += block;
                }
            }
        }

        if (onStreaming != nullptr)
            onStreaming();

        return r;
    }
}

int main (int argc, char** argv)
{
    int cycles = 100;
    unsigned seed = (unsigned) std::random_device {}();
    bool quellis = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string a (argv[i]);

        if (a == "--cycles" && i + 1 < argc)     cycles = std::max (1, std::atoi (argv[++i]));
        else if (a == "--seed" && i + 1 < argc)  seed = (unsigned) std::strtoul (argv[++i], nullptr, 10);
        else if (a == "--quellis")               quellis = true;
        else { std::cerr << "usage: soak [--cycles N] [--seed S] [--quellis]" << std::endl; return 2; }
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto threadsBefore = threads();
    const auto descriptorsBefore = descriptors();
    int threadsAtStart = 0, descriptorsAtStart = 0, threadsAtEnd = 0, descriptorsAtEnd = 0;
    std::mt19937 rng (seed);
    int passed = 0, reconnects = 0, transfersCut = 0, transfersRetried = 0;
    bool finalReconnectOk = true;
    int64_t checked = 0;
    size_t residentAt10 = 0, residentAtEnd = 0;

    std::cout << "soak" << (quellis ? " (Quellis)" : "") << ": " << cycles << " cycles, seed " << seed << std::endl;

    const auto report = [&] (int c, const char* what, const CycleResult& r, double began)
    {
        checked += r.checked;
        transfersCut += r.transfersCut;
        transfersRetried += r.transfersRetried;
        // Every Quellis cycle closes the listener the tracks were registered with; a Ferrolux cycle
        // connects first, so its first connect is no reconnect, and the run ends with one more.
        reconnects += (quellis || c > 1) && r.connected ? 1 : 0;

        if (c <= cycles)
            passed += r.failure.isEmpty() ? 1 : 0;
        else
            finalReconnectOk = r.failure.isEmpty();

        if (c == std::min (10, cycles))
            residentAt10 = residentBytes();

        if (c <= cycles)
            residentAtEnd = residentBytes();
        std::printf ("cycle %3d  %-12s  %s  %8lld samples checked  %6.0f ms  RSS %.1f MiB%s%s\n", c, what,
                     r.failure.isEmpty() ? "exact" : "FAIL ", (long long) r.checked,
                     juce::Time::getMillisecondCounterHiRes() - began, residentAtEnd / 1048576.0,
                     r.failure.isEmpty() ? r.note.toRawUTF8() : "  ", r.failure.toRawUTF8());
        std::fflush (stdout);
    };

    const auto counter = [&] (int c)
    {
        return [&, c]
        {
            threadsAtEnd = threads();
            descriptorsAtEnd = descriptors();

            if (c == 1)
            {
                threadsAtStart = threadsAtEnd;
                descriptorsAtStart = descriptorsAtEnd;
            }
        };
    };

    if (quellis)
    {
        QuellisRig rig;
        int64_t timeline = 0;

        for (int c = 1; c <= cycles; ++c)
        {
            const auto began = juce::Time::getMillisecondCounterHiRes();
            report (c, "reopen", runQuellisCycle (rig, rng, timeline, counter (c)), began);
        }
    }
    else
    {
        Rig rig;
        std::vector<std::vector<float>> in;

        for (int ch = 0; ch < channels; ++ch)
            in.push_back (StreamTestSignals::music ((int) rate * 2, rate, 100 + (uint32_t) ch, 0.003));

        int64_t timeline = 0;
        Retries retries;

        for (int c = 1; c <= cycles; ++c)
        {
            const auto drop = (Drop) (rng() % numDropKinds);
            const auto began = juce::Time::getMillisecondCounterHiRes();
            // Threads and descriptors are counted at the same moment of each cycle: connected and
            // streaming, just before the drop.
            const auto r = runCycle (rig, rng, in, drop, timeline, retries, counter (c));
            report (c, dropName (drop), r, began);

            if (r.failure.isNotEmpty() && rig.session().getConnectionState() != 0)
            {
                rig.session().disconnect (-1, juce::InterprocessConnection::Notify::yes);
                rig.server.closeClient();
                rig.server.waitForNoClient (10000);
                sessiontest::pumpUntil ([&] { return rig.session().getConnectionState() == 0 && ! rig.session().isConnected(); }, 10000);
            }
        }

        // The last drop is followed by a reconnect too: connected, streaming exactly, and any
        // transfer it cut off run again.
        const auto began = juce::Time::getMillisecondCounterHiRes();
        report (cycles + 1, dropName (Drop::none), runCycle (rig, rng, in, Drop::none, timeline, retries, nullptr), began);
    }

    // The rig is gone: its sockets must be too.
    sessiontest::pump (200);
    const auto threadsAfter = threads();
    const auto descriptorsAfter = descriptors();

    const auto transfers = quellis ? juce::String() : juce::String (transfersCut) + " transfers cut off by a drop and "
                                                          + juce::String (transfersRetried) + " run again bit-exact, ";
    std::printf ("soak summary: %d cycles, %d passed sample-exact, %d reconnects, %lld samples checked, "
                 "%sresident memory %.1f MiB at cycle %d and %.1f MiB at cycle %d (growth %.1f MiB), "
                 "threads %d at start and %d at end, open descriptors %d at start and %d at end "
                 "(without the rig: threads %d before and %d after, descriptors %d before and %d after)\n",
                 cycles, passed, reconnects, (long long) checked, transfers.toRawUTF8(), residentAt10 / 1048576.0, std::min (10, cycles),
                 residentAtEnd / 1048576.0, cycles, ((double) residentAtEnd - (double) residentAt10) / 1048576.0,
                 threadsAtStart, threadsAtEnd, descriptorsAtStart, descriptorsAtEnd,
                 threadsBefore, threadsAfter, descriptorsBefore, descriptorsAfter);

    // AddressSanitizer keeps freed memory in quarantine (256 MiB by default), so resident memory
    // says nothing about leaks there; its leak check at exit does.
    const bool judgeGrowth = ! builtWithAddressSanitizer;
    const auto growthOk = ! judgeGrowth || cycles <= 10 || (double) residentAtEnd - (double) residentAt10 < 16.0 * 1048576.0;
    return passed == cycles && finalReconnectOk && growthOk && threadsAtEnd == threadsAtStart && descriptorsAtEnd == descriptorsAtStart
                   && descriptorsAfter == descriptorsBefore ? 0 : 1;
}
