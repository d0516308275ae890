// The stream end to end over loopback: a real MainProcessor logs in at the stand-in website,
// connects to the stand-in server, and its audio goes through the server's echo (decode, the
// rack's gain, encode) and back into the host's output.

#include "stream/AudioEncoders.h"
#include "filestore/tests/FilesTestSupport.h"
#include "plugin/MainProcessor.h"
#include "StandinFileStore.h"
#include "testing/SessionTestSupport.h"
#include "StandinAudioEcho.h"
#include "StandinServer.h"
#include "StandinWebsite.h"
#include "testing/StreamSessionAccess.h"
#include "stream/tests/StreamTestSignals.h"

#include <fstream>
#include <thread>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define STREAM_TEST_UNDER_SANITISER 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define STREAM_TEST_UNDER_SANITISER 1
 #endif
#endif
#ifndef STREAM_TEST_UNDER_SANITISER
 #define STREAM_TEST_UNDER_SANITISER 0
#endif

using Access = SessionStreamTestAccess;
using Msg = ClientAudio::msg_base;

namespace
{
    size_t residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        size_t pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * 4096;
    }

    class Loopback
    {
    public:
        /** prepareNow false: the host prepares later (prepare()), as when the user connects
            before the host's engine runs. */
        Loopback (double sampleRate, int blockSize, int formatId, int numChannels, double emptyRackGain = 1.0,
                  bool prepareNow = true)
            : echo (server, emptyRackGain), rate (sampleRate), block (blockSize), channels (numChannels)
        {
            folder.getFile().createDirectory();
            auto options = sessiontest::optionsIn (folder.getFile());
            options.websiteBase = site.getBaseUrl();
            options.websiteCredential = credential;
            processor = std::make_unique<MainProcessor> (options);
            logs = std::make_unique<sessiontest::LogCapture> (session().getLogger());

            auto& settings = session().getUserSettings();
            settings.setValue ("email", "player@example.com");
            settings.setValue ("password", juce::Base64::toBase64 ("Tr0mbone-Secret!"));
            settings.setValue ("setServerAddr", "yes");
            settings.setValue ("serverAddr", "127.0.0.1");
            settings.setValue ("serverPort", server.getPort());
            settings.setValue ("format", formatId);
            settings.setValue ("delaySize", 2); // 340 ms
            session().delayMs = UserSettings::delayMsForId (2);

            Access::setClock (session(), 1.0);
            buffer.setSize (channels, block);

            if (prepareNow)
                prepare();
        }

        void prepare()
        {
            processor->prepareToPlay (rate, block);
            session().prepare (rate, block, channels, channels);
        }

        ~Loopback()
        {
            logs.reset();   // it unhooks itself from the session's logger, which goes with the processor
            processor.reset();
            folder.getFile().deleteRecursively();
        }

        Session& session() { return processor->getSession(); }

        /** Connects, puts units 5 and 7 into the rack (G = 0.5 x 0.25), or leaves the rack
            empty (G = the echo's empty-rack gain), and starts a fresh stream epoch after the
            server has the CONFIGURE.
        */
        bool connectWithRack (bool withUnits = true)
        {
            auto* s = &session();
            session().getThreadPool().addJob ([s] { s->connectToServer(); });

            if (! sessiontest::pumpUntil ([&] { return session().getConnectionState() == 2; }, 8000))
                return false;

            // The rack ends with an empty position, as the equipment tab keeps it.
            if (withUnits)
            {
                session().getRackTree().appendChild (session().makeRackPosition (5, 7), nullptr);
                session().getRackTree().appendChild (session().makeRackPosition (200, 200), nullptr);
            }

            sessiontest::pump (20);
            session().sendConfig();

            const auto rows = withUnits ? 1 : 0;
            const auto configured = [rows] (const Msg& m) { return m.configure().rows_size() == rows; };
            if (! server.waitFor (Msg::CONFIGURE, configured, 3000))
                return false;

            const auto codecsBefore = server.messages (Msg::SET_CODEC).size();
            session().reset (1);
            return sessiontest::pumpUntil ([&] { return server.messages (Msg::SET_CODEC).size() > codecsBefore; }, 3000);
        }

        /** Waits for the receive channels the server returns (all the host's outputs unless set). */
        bool waitForReturn (int64_t position)
        {
            return Access::waitForReturn (session(), position, block, returnedChannels > 0 ? returnedChannels : channels, 5000);
        }

        /** One block of the host, the input taken from source(channel, position). The clock
            advances by one block; afterBlock runs right after it, then the 33 ms tick when due.
        */
        template <typename Source>
        void runBlock (int64_t position, Source&& source, const std::function<void()>& afterBlock = {})
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                auto* d = buffer.getWritePointer (ch);
                for (int i = 0; i < block; ++i)
                    d[i] = source (ch, position + i);
            }

            PlayState play;
            play.hasPosition = true;
            play.isPlaying = playing;
            play.timeInSamples = position;
            clock.play (session(), buffer, play, rate, afterBlock);
        }

        juce::TemporaryFile folder;
        juce::String credential = "test:" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        StandinWebsite site { credential };
        StandinServer server;
        StandinAudioEcho echo;
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<sessiontest::LogCapture> logs;
        juce::AudioBuffer<float> buffer;
        double rate;
        int block, channels, returnedChannels = 0;
        HostClock clock;
        bool playing = true;
    };

    struct Recorded
    {
        std::vector<std::vector<float>> in, out;
        int64_t firstStreaming = -1;
        bool underflow = false, waitedInVain = false;
    };

    Recorded stream (Loopback& l, int64_t length, uint32_t seed, double noise)
    {
        Recorded r;
        for (int ch = 0; ch < l.channels; ++ch)
            r.in.push_back (StreamTestSignals::music ((int) length, l.rate, seed + (uint32_t) ch, noise));
        r.out.assign ((size_t) l.channels, std::vector<float> ((size_t) length, 0.0f));

        for (int64_t pos = 0; pos + l.block <= length; pos += l.block)
        {
            if (l.session().getStreamState() == 2 && ! l.waitForReturn (pos))
            {
                r.waitedInVain = true;
                ADD_FAILURE() << "at " << pos << ": server got " << l.echo.getSamplesReceived (0) << ", returned " << l.echo.getPacketsReturned()
                              << " packets, audio cmds " << l.server.messages (Msg::AUDIO_CMD).size() << ", audio msgs " << l.server.messages (Msg::AUDIO).size()
                              << ", written " << Access::writePosition (l.session(), 0) << ", state " << l.session().getStreamState();
                break;
            }

            l.runBlock (pos, [&] (int ch, int64_t p) { return r.in[(size_t) ch][(size_t) p]; });
            r.underflow = r.underflow || l.session().downlinkUnderflow.load();

            if (r.firstStreaming >= 0)
                for (int ch = 0; ch < l.channels; ++ch)
                    std::copy_n (l.buffer.getReadPointer (ch), l.block, r.out[(size_t) ch].begin() + pos);
            else if (l.session().getStreamState() == 2)
                r.firstStreaming = pos + l.block;
        }

        return r;
    }
}

TEST (StreamLoopback, flacAtEqualRatesIsExactThroughTheStandInServer)
{
    // Two units in the rack; an empty rack on a server whose echo has an empty-rack gain, the
    // case a headless host run relies on to tell the server's audio from the local one; and a
    // host whose engine starts (its first prepare) only after the user has connected, when the
    // stream still runs at the defaults the grant found.
    struct Case { const char* name; bool withUnits; double emptyRackGain, gain; bool prepareAfterGrant; };
    const Case cases[] = { { "two units", true, 1.0, 0.125, false }, { "empty rack", false, 0.5, 0.5, false },
                           { "prepared after the grant", true, 1.0, 0.125, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Loopback l (48000, 64, 2, 2, c.emptyRackGain, ! c.prepareAfterGrant);
        ASSERT_TRUE (l.connectWithRack (c.withUnits)) << l.session().getStatusText();
        EXPECT_EQ (l.echo.getRackGain(), c.gain);

        if (c.prepareAfterGrant)
        {
            const auto codecsBefore = l.server.messages (Msg::SET_CODEC).size();
            l.prepare();
            const auto hostFormat = [] (const Msg& m) { return m.client_info().sample_rate() == 48000.0 && m.client_info().block_size() == 64; };
            ASSERT_TRUE (l.server.waitFor (Msg::CLIENT_INFO, hostFormat, 3000));
            ASSERT_TRUE (sessiontest::pumpUntil ([&] { return l.server.messages (Msg::SET_CODEC).size() > codecsBefore; }, 3000));
        }

        const auto latency = l.session().getLatencySamples();
        const auto length = (int64_t) latency * 3;
        const auto r = stream (l, length, 11, 0.003);

        ASSERT_FALSE (r.waitedInVain);
        ASSERT_GE (r.firstStreaming, 0);
        EXPECT_FALSE (r.underflow);
        EXPECT_TRUE (l.server.messages (Msg::AUDIO_CMD).size() >= 1);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            int mismatches = 0;
            int64_t first = -1;
            for (int64_t p = r.firstStreaming; p + 64 <= length; ++p)
            {
                const auto x = p < latency ? 0 : quantiseSample (r.in[ch][(size_t) (p - latency)], 24);
                const auto want = (float) (std::lrint (x * c.gain) / 8388608.0);
                if (r.out[ch][(size_t) p] != want && mismatches++ == 0)
                    first = p;
            }
            EXPECT_EQ (mismatches, 0) << "channel " << ch << ", first at " << first;
        }

        EXPECT_EQ (l.echo.getBadPackets(), 0);
    }
}

TEST (StreamLoopback, anUnderflowIsReportedOnlyOnceTheServersAudioStopsComing)
{
    Loopback l (48000, 64, 2, 2);
    ASSERT_TRUE (l.connectWithRack()) << l.session().getStatusText();

    // The stream starts (its first blocks wait for the server) and flows: nothing was missed.
    const auto latency = (int64_t) l.session().getLatencySamples();
    const auto length = latency * 3;
    const auto r = stream (l, length, 5, 0.003);
    ASSERT_FALSE (r.waitedInVain);
    ASSERT_GE (r.firstStreaming, 0);
    EXPECT_FALSE (r.underflow);

    // The server stops answering: the audio it owed is missed, and that is reported.
    l.server.setStopReading (true);
    bool underflow = false;

    for (auto pos = length; pos < length + 3 * latency && ! underflow; pos += l.block)
    {
        l.runBlock (pos, [] (int, int64_t) { return 0.0f; });
        underflow = l.session().downlinkUnderflow.load();
    }

    l.server.setStopReading (false);
    EXPECT_TRUE (underflow);
}

TEST (StreamLoopback, resampledFlacAndOpusKeepTheDelayExact)
{
    struct Case { double rate; int formatId; double minSnr; };
    const Case cases[] = { { 44100, 2, 60.0 }, { 48000, 10, 20.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, format " + std::to_string (c.formatId));
        Loopback l (c.rate, 64, c.formatId, 1);
        ASSERT_TRUE (l.connectWithRack());

        const auto latency = l.session().getLatencySamples();
        const auto length = (int64_t) latency * 3;
        const auto r = stream (l, length, 21, 0.0);
        ASSERT_FALSE (r.waitedInVain);
        EXPECT_FALSE (r.underflow);

        std::vector<float> want ((size_t) length, 0.0f);
        for (int64_t p = latency; p < length; ++p)
            want[(size_t) p] = 0.125f * r.in[0][(size_t) (p - latency)];

        const auto from = (size_t) std::max<int64_t> (r.firstStreaming, latency) + 4800, to = (size_t) (length - 64);
        EXPECT_EQ (StreamTestSignals::bestLag (want, r.out[0], from, from + 20000, 16), 0);
        EXPECT_GT (StreamTestSignals::snrDb (want, r.out[0], from, to), c.minSnr);
    }
}

// Sixteen channels at 96 kHz, 24-bit FLAC, 64-sample blocks, for 60 s of audio: no underflow,
// every sample reaches the server, and memory stays bounded.
TEST (StreamLoopback, sixteenChannelsAt96kHzForAMinute)
{
    constexpr int channels = 16, block = 64;
    constexpr double rate = 96000;
    Loopback l (rate, block, 4, channels);
    ASSERT_TRUE (l.connectWithRack());

    const auto latency = l.session().getLatencySamples();
    const int64_t length = (int64_t) rate * 60;
    std::vector<float> tone (4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (float) (0.5 * std::sin (2.0 * M_PI * 1000.0 * (double) i / rate));

    const auto memoryBefore = residentBytes();
    size_t memoryPeak = memoryBefore;
    int maxQueued = 0;
    int64_t mismatches = 0;
    bool underflow = false;

    for (int64_t pos = 0; pos + block <= length; pos += block)
    {
        if (l.session().getStreamState() == 2)
        {
            ASSERT_TRUE (l.waitForReturn (pos)) << "position " << pos;
        }

        // Each channel carries the tone scaled by its own number, so a swap would show.
        l.runBlock (pos, [&] (int ch, int64_t p) { return tone[(size_t) (p % 4800)] * (float) (ch + 1) / 16.0f; });
        underflow = underflow || l.session().downlinkUnderflow.load();

        if (l.session().getStreamState() == 2 && pos >= latency)
        {
            for (int ch = 0; ch < channels; ch += 5)
            {
                const auto p = pos - latency;
                const auto x = quantiseSample (tone[(size_t) (p % 4800)] * (float) (ch + 1) / 16.0f, 24);
                if (l.buffer.getSample (ch, 0) != (float) (std::lrint (x * 0.125) / 8388608.0))
                    ++mismatches;
            }
        }

        if ((pos / block) % 4096 == 0)
        {
            l.server.clear(); // the stand-in keeps every frame it receives; only the client is measured
            memoryPeak = std::max (memoryPeak, residentBytes());
            maxQueued = std::max (maxQueued, Access::senderQueueSize (l.session()));
        }
    }

    EXPECT_FALSE (underflow);
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (l.echo.getBadPackets(), 0);
    EXPECT_FALSE (l.logs->contains ("dropping message"));
    EXPECT_FALSE (l.logs->contains ("queue full"));

    // Every sample pushed, less what the encoder still holds (under one frame), reaches the
    // server once the last packets in flight have arrived.
    const auto allArrived = [&]
    {
        for (int ch = 0; ch < channels; ++ch)
            if (l.echo.getSamplesReceived (ch) < length - 2 * FlacChannelEncoder::frameSize)
                return false;
        return true;
    };
    for (int i = 0; i < 1000 && ! allArrived(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    for (int ch = 0; ch < channels; ++ch)
        EXPECT_GE (l.echo.getSamplesReceived (ch), length - 2 * FlacChannelEncoder::frameSize) << ch;

    // AddressSanitizer keeps freed blocks in quarantine (256 MiB by default) and gives every
    // block red zones; ThreadSanitizer adds shadow memory for every byte touched and its own
    // access history: resident memory under either says nothing about ours.
#if ! STREAM_TEST_UNDER_SANITISER
    EXPECT_LT (memoryPeak - memoryBefore, (size_t) 64 << 20);
#endif
    EXPECT_LT (maxQueued, 10000);
    RecordProperty ("memory_growth_bytes", std::to_string (memoryPeak - memoryBefore));
}

namespace
{
    /** The loopback with the stand-in server's file store, and a host that keeps playing a signal
        that 24-bit FLAC carries exactly, as a function of the timeline position. */
    struct JobLoopback : Loopback
    {
        JobLoopback() : Loopback (48000, 64, 2, 2)
        {
            attachFileStore (server, store);
        }

        // The base's server outlives this store, and its thread calls into the store.
        ~JobLoopback() { server.stop(); }

        static float input (int ch, int64_t p) { return (float) ((p * 37 + ch * 1001) % 4093 - 2046) / 8192.0f; }

        void run (int blocks)
        {
            for (int b = 0; b < blocks; ++b, position += block)
            {
                // While streaming, the host waits for the echo as a real-time one would get it.
                if (session().getStreamState() == 2 && ! session().isServerJobActive())
                    waitForReturn (Access::streamPosition (session()));

                runBlock (position, input);
            }
        }

        /** Runs blocks at the pace of a real host until the stream is in state 2 again; false
            after a second. */
        bool runUntilStreaming()
        {
            const auto blockTime = std::chrono::microseconds ((int64_t) (block * 1.0e6 / rate));

            for (int64_t done = 0; done < (int64_t) rate; done += block)
            {
                if (session().getStreamState() == 2)
                    return true;

                run (1);
                std::this_thread::sleep_for (blockTime);
            }

            return session().getStreamState() == 2;
        }

        /** Runs until the returned audio has carried `samples` samples of the input and counts
            the output samples that are not the exact echo (the input one latency before, times
            the rack's gain of 1/8; silence while the new epoch is younger than the latency). */
        int64_t mismatchesOver (int64_t samples)
        {
            const auto latency = session().getLatencySamples();
            int64_t mismatches = 0;

            for (int64_t p = Access::streamPosition (session()); p < latency + samples; p = Access::streamPosition (session()))
            {
                if (session().getStreamState() != 2 || ! waitForReturn (p))
                    return -1;

                run (1);

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < block; ++i)
                    {
                        const auto host = position - block + i;
                        const auto want = p + i < latency ? 0.0f
                                        : (float) (std::lrint (quantiseSample (input (ch, host - latency), 24) * 0.125) / 8388608.0);
                        mismatches += buffer.getSample (ch, i) != want ? 1 : 0;
                    }
            }

            return mismatches;
        }

        StandinFileStore store { [this] (std::shared_ptr<Msg> m) { server.send (*m); } };
        int64_t position = 0;
    };
}

TEST (StreamLoopback, afterABounceAnUploadOrACaptureTheStreamIsExactAgainWithinASecond)
{
    enum class Job { bounce, upload, capture };
    const std::pair<Job, const char*> cases[] = { { Job::bounce, "bounce" }, { Job::upload, "upload with a reset" },
                                                  { Job::capture, "capture with a reset" } };

    for (const auto& [job, name] : cases)
    {
        SCOPED_TRACE (name);
        JobLoopback l;
        ASSERT_TRUE (l.connectWithRack());
        l.run (20);
        auto& session = l.session();

        if (job == Job::bounce)
        {
            // COMPLETE_BOUNCE resets the stream itself.
            l.store.completeBouncesAtOnce = false;
            session.sendStartBounce (48000, 24, 2, 0, 1);
            ASSERT_TRUE (sessiontest::pumpUntil ([&] { return session.getCFSMgr().getNode ("Bounces/Bounce 1.wav").isValid(); }, 5000));
            l.run (40);
            while (l.store.stepBounce()) {}
            ASSERT_TRUE (sessiontest::pumpUntil ([&] { return session.bounceCompletions.load() == 1; }, 5000));
        }
        else if (job == Job::upload)
        {
            // A reset while the upload runs ("Reset Stream"): its stream messages wait for the job.
            const auto local = l.folder.getFile().getChildFile ("take.wav");
            ASSERT_TRUE (writeAudioFile (local, StandinFileStore::makeTone (2, 48000, 24, 48000 * 30), false));
            session.getCFSMgr().queueUpload (local.getFullPathName(), "take.wav");
            Access::tick (session);
            ASSERT_TRUE (session.isServerJobActive());
            session.reset (1);
            ASSERT_TRUE (session.isServerJobActive());
            ASSERT_TRUE (sessiontest::pumpUntil ([&] { l.run (1); return l.store.findAudio ("take.wav").has_value(); }, 20000));
        }
        else
        {
            session.startCapture ({ { "DAW", 2, 48000 } });
            l.playing = false;
            l.run (2);
            l.playing = true;
            l.run (20);
            session.reset (1);
            l.run (20);
            l.playing = false;
            l.run (1);
            ASSERT_TRUE (sessiontest::pumpUntil ([&] { return ! session.hasStreamSends(); }, 5000));
            l.playing = true;
            session.clearCaptures();   // the SOURCE tab has seen the file
        }

        // The job ends with the next tick at the latest; within a second of audio after it the
        // stream is back, and every returned sample is exact.
        ASSERT_TRUE (sessiontest::pumpUntil ([&] { l.run (1); return ! session.isServerJobActive(); }, 5000));
        EXPECT_TRUE (l.runUntilStreaming()) << "stream state " << session.getStreamState();
        EXPECT_EQ (l.mismatchesOver (12000), 0);
        EXPECT_EQ (l.echo.getBadPackets(), 0);
    }
}

TEST (StreamLoopback, aBounceShowsTheAudioLinkLevelsWithTheTransportStopped)
{
    JobLoopback l;
    ASSERT_TRUE (l.connectWithRack());
    auto& session = l.session();
    l.playing = false;
    l.run (4);

    // Stopped and no bounce: only the analog flag shows.
    ASSERT_TRUE (l.server.sendAudioLinkInd (0, 0.5f, 0.25f, true, false, true));
    ASSERT_TRUE (sessiontest::pumpUntil ([&] { l.run (1); return session.getAudioLinkState (0).analogAvailable; }, 5000));
    EXPECT_EQ (session.getAudioLinkState (0).levelLeft, 0.0f);

    l.store.completeBouncesAtOnce = false;
    session.sendStartBounce (48000, 24, 2, 0, 1);
    ASSERT_TRUE (sessiontest::pumpUntil ([&] { return session.getCFSMgr().getNode ("Bounces/Bounce 1.wav").isValid(); }, 5000));
    ASSERT_TRUE (session.isServerJobActive());

    ASSERT_TRUE (l.server.sendAudioLinkInd (1, 0.75f, 0.5f, false, true, true));
    EXPECT_TRUE (sessiontest::pumpUntil ([&] { l.run (1); return session.getAudioLinkState (1).levelLeft == 0.75f; }, 5000));
    const auto link = session.getAudioLinkState (1);
    EXPECT_EQ (link.levelRight, 0.5f);
    EXPECT_TRUE (link.overRight);
    EXPECT_EQ (session.getAudioLinkState (0).levelLeft, 0.5f);   // the earlier reading, now shown
}

TEST (StreamLoopback, aResetRightAfterTheStreamStartsKeepsTheReturnedAudioAtTheLatency)
{
    // The block that passes to streaming leaves its GO for the next tick; a reset (or a codec
    // change) comes first. The new epoch must still return every sample one latency late.
    enum class Change { reset, codec };

    for (const auto change : { Change::reset, Change::codec })
    {
        SCOPED_TRACE (change == Change::reset ? "reset" : "codec change");
        JobLoopback l;
        ASSERT_TRUE (l.connectWithRack());
        auto& session = l.session();
        bool changed = false;

        for (int b = 0; b < 2000 && ! changed; ++b, l.position += l.block)
        {
            l.runBlock (l.position, JobLoopback::input, [&]
            {
                if (session.getStreamState() != 2)
                    return;

                changed = true;

                if (change == Change::reset)
                {
                    session.reset (1);
                }
                else
                {
                    // Away to Opus and back to 24-bit FLAC before the tick: two new epochs.
                    session.setFormat (10);
                    session.setFormat (2);
                }
            });
        }

        ASSERT_TRUE (changed);
        ASSERT_TRUE (l.runUntilStreaming()) << "stream state " << session.getStreamState();
        EXPECT_EQ (l.mismatchesOver (12000), 0);
        EXPECT_EQ (l.echo.getBadPackets(), 0);
    }
}

TEST (StreamLoopback, aMonoInstanceTurnedStereoWhileConnectedStreamsTheChannelTheServerReturns)
{
    // The server returns the outputs it was told of when the link began (one here). The host
    // turns the instance to stereo while connected: the first channel streams on, exact and
    // without re-flows, and the second, which the server never returns, stays silent.
    Loopback l (48000, 64, 2, 1);
    const auto layoutOf = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return layout;
    };
    ASSERT_TRUE (l.processor->setBusesLayout (layoutOf (juce::AudioChannelSet::mono())));
    ASSERT_TRUE (l.connectWithRack());
    ASSERT_EQ (l.server.getRequestedOutputs(), 1);

    ASSERT_TRUE (l.processor->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo())));
    ASSERT_EQ (l.session().numDawOutputs.load(), 2);
    l.channels = 2;
    l.returnedChannels = 1;
    l.buffer.setSize (2, l.block);

    const auto length = (int64_t) 48000 * 2;
    const auto r = stream (l, length, 31, 0.003);
    const auto latency = l.session().getLatencySamples();
    ASSERT_FALSE (r.waitedInVain);
    ASSERT_GE (r.firstStreaming, 0);
    EXPECT_FALSE (r.underflow);

    const auto reflows = l.server.messages (Msg::AUDIO_CMD);
    EXPECT_EQ (std::count_if (reflows.begin(), reflows.end(), [] (const auto& m) { return m.msg.audio_cmd().cmd() == 3; }), 0);

    int64_t mismatches = 0, sounding = 0;
    for (int64_t p = r.firstStreaming; p + l.block <= length; ++p)
    {
        const auto x = p < latency ? 0 : quantiseSample (r.in[0][(size_t) (p - latency)], 24);
        mismatches += r.out[0][(size_t) p] != (float) (std::lrint (x * 0.125) / 8388608.0) ? 1 : 0;
        sounding += r.out[1][(size_t) p] != 0.0f ? 1 : 0;
    }

    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (sounding, 0);
}
