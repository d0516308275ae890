// Server files played by the stand-in server into a real standalone instance: a file put on
// the SOURCE tab's channels comes back at the processor's output while the transport plays,
// through the rack's gain, sample for sample, and stops with it; the stream never runs dry.

#include "files/tests/FilesTabSupport.h"
#include "filestore/tests/FilesTestSupport.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"
#include "testing/StreamSessionAccess.h"
#include "StandinFilePlayer.h"

#include <optional>
#include <thread>

namespace
{
    using Msg = ClientAudio::msg_base;
    using Access = SessionStreamTestAccess;

    // Both constants set the pace of the test: one block is 256 / 48000 s, about 5.3 ms, and the
    // tones, the output counts and the deadlines in runBlock all use this rate.
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr double emptyRackGain = 0.5;

    // A standalone instance wired to a local server, file store and player. Members are destroyed
    // in reverse order, and the lambdas hold this, so an instance must stay where it was built;
    // each test case makes its own.
    struct PlayingStandalone
    {
        TempFolder temp;
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        StandinAudioEcho echo { server, emptyRackGain };
        StandinFileStore store { [this] (std::shared_ptr<Msg> m) { server.send (*m); } };
        StandinFilePlayer player { server, echo, store };
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<SourceComp> tab;
        juce::AudioBuffer<float> buffer { 2, block };
        std::array<std::vector<float>, 2> out;
        HostClock clock;
        bool underflow = false, starved = false;
        std::optional<std::chrono::steady_clock::time_point> paceStart;
        int64_t blocksRun = 0;

        PlayingStandalone()
        {
            // The store is attached before the processor exists, so it is in place before
            // connect() makes the session ask for anything.
            attachFileStore (server, store);
            processor = makeStandinProcessor (temp.dir, website, server, [] (SessionOptions& o)
            {
                o.wrapperType = juce::AudioProcessor::wrapperType_Standalone;
            });

            auto& settings = session().getUserSettings();
            settings.setValue ("format", 2);      // FLAC, 48000 Hz, 24 bit
            settings.setValue ("delaySize", 2);   // 340 ms
            // The session's delay is set from the same id as the stored setting, so both agree
            // before prepare() runs.
            session().delayMs = UserSettings::delayMsForId (2);
            Access::setClock (session(), clock.clockMs);
            processor->prepareToPlay (rate, block);
            session().prepare (rate, block, 2, 2);
        }

        ~PlayingStandalone()
        {
            // The tab refers to the session that the processor owns, so it goes first. The
            // processor goes next, while the server and store are still alive.
            tab.reset();
            processor.reset();
        }

        Session& session() { return processor->getSession(); }

        // Connects on the session's own thread pool while this thread pumps messages. Being
        // connected is not enough: the file must also be in the tree before the tab is built, so
        // the file has to be in the store before this call.
        bool connect (const juce::String& path)
        {
            auto* s = &session();
            session().getThreadPool().addJob ([s] { s->connectToServer(); });

            if (! sessiontest::pumpUntil ([&] { return session().getConnectionState() == 2
                                                       && session().getCFSMgr().getNode (path).isValid(); }, 15000))
                return false;

            tab = std::make_unique<SourceComp> (session());
            tab->setSize (1000, 900);
            return true;
        }

        /** One block of the host, never ahead of real time (the stand-in server plays in real
            time, as a host's audio clock does); while streaming it first waits (bounded) for the
            audio it reads. */
        void runBlock (bool record)
        {
            using namespace std::chrono;

            if (! paceStart.has_value())
                paceStart = steady_clock::now();

            // Deadlines count from the first block, not from the previous one, so a late block
            // does not shift those after it: block 3 is due 3 * 256 / 48000 s, or 16 ms, after the
            // start.
            std::this_thread::sleep_until (*paceStart + duration_cast<steady_clock::duration> (duration<double> (blocksRun++ * block / rate)));

            if (session().getStreamState() == 2)
            {
                // The block reads behind the stream position by the latency. At position 20000
                // with a latency of 16320, both channels must have been written up to 3936 before
                // a block of 256 can be read.
                const auto need = Access::streamPosition (session()) - session().getLatencySamples() + block;
                const auto arrived = [&] { return Access::writePosition (session(), 0) >= need && Access::writePosition (session(), 1) >= need; };

                for (int i = 0; i < 5000 && ! arrived(); ++i)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));

                // Once set it stays set. The test's loops stop on it, as each further block could
                // wait several seconds again.
                starved = starved || ! arrived();
            }

            // Cleared so that sound found later was produced in this block and is not left over
            // from the one before.
            buffer.clear();
            clock.play (session(), buffer, PlayState {}, rate, [&]
            {
                // Latched here, so an underflow in an early block still counts at the end even if
                // the session lowers its flag.
                underflow = underflow || session().downlinkUnderflow.load();

                // Both channels grow by the same amount, so one index means the same moment in
                // either.
                if (record)
                    for (int ch = 0; ch < 2; ++ch)
                        out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block);
            },
            [] { filestab::pump(); });
        }

        /** As the standalone's play and stop buttons do. */
        void setPlaying (bool play)
        {
            session().reset (1);
            session().standalonePlaying = play;
        }

        // Index of the first sample that is not exactly zero, or -1 if there is none. It relies on
        // silence being exact zeros, with no noise or dither.
        int64_t firstSound (int ch) const
        {
            const auto& o = out[(size_t) ch];
            const auto it = std::find_if (o.begin(), o.end(), [] (float v) { return v != 0.0f; });
            return it != o.end() ? (int64_t) (it - o.begin()) : -1;
        }

        int countReflows() const
        {
            // Counts the audio commands with value 3 among the messages the server still holds,
            // which are those received since the last takeMessages().
            int n = 0;

            for (const auto& r : server.messages (Msg::AUDIO_CMD))
                n += r.msg.audio_cmd().cmd() == 3 ? 1 : 0;

            return n;
        }
    };

    /** The file's channel c as the client must hear it: the server's integer gain at 24 bits. */
    std::vector<float> expected (const StandinFileStore::Audio& audio, int c)
    {
        std::vector<float> e;

        // Samples are interleaved, so channel c of frame i is at i * channels + c. lrint rounds
        // halves to even by default: 3 * 0.5 gives 2 and 5 * 0.5 also gives 2. Dividing by 2^23
        // turns 24-bit integers into floats.
        for (int64_t i = 0; i < audio.numFrames(); ++i)
            e.push_back ((float) (std::lrint (audio.samples[(size_t) (i * audio.format.numChannels + c)] * emptyRackGain) / 8388608.0));

        return e;
    }
}

TEST (SourcePlaybackStandin, aServerFileOnTheChannelsPlaysExactlyUntilStopped)
{
    struct Case { const char* name; int fileChannels; bool withAudio; };
    const Case cases[] = {
        { "stereo file on channels 1 and 2", 2, true },
        { "mono file on channel 1, the second output silent", 1, true },
        { "a file the store holds no audio for plays silence", 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingStandalone s;
        const juce::String path = "Takes/take.wav";
        // One second of tone, twice as long as the part played, so that stopping has a remainder
        // to cut off.
        const auto audio = StandinFileStore::makeTone (c.fileChannels, 48000, 24, 48000);

        if (c.withAudio)
            s.store.addFile (path, audio);
        else
            s.store.addMetadataFile (path, 1000);

        ASSERT_TRUE (s.connect (path)) << s.session().getStatusText();
        s.server.takeMessages();   // as the standin-server program does: nothing may rely on old records

        // The user's double-click in the file tree puts the file on the first channels.
        s.tab->onServerFileChosen (path, false);
        // Playing starts only after the server knows the file as the first channel's source;
        // otherwise the first blocks could be played without it.
        ASSERT_TRUE (s.server.waitFor (Msg::CHANNEL_CONFIG, [&] (const Msg& m)
        {
            return m.channel_config().channel_sources_size() > 0 && m.channel_config().channel_sources (0).file_name() == path.toStdString();
        }, 5000));

        // 100 blocks, a little over half a second, run with the transport stopped and are not
        // recorded.
        for (int i = 0; i < 100; ++i)
            s.runBlock (false);

        // Play until half a second of the file has come out (bounded), then stop.
        s.setPlaying (true);
        const auto half = (int64_t) rate / 2;
        const auto bound = (int64_t) (4 * rate);

        while ((int64_t) s.out[0].size() < bound && ! s.starved)
        {
            s.runBlock (true);
            const auto first = s.firstSound (0);

            // With sound, stop 24000 samples after the first one. Without audio there is no first
            // sound, so one second of output is enough. A case that should sound but does not runs
            // on to the bound of 192000 samples.
            if (first >= 0 ? (int64_t) s.out[0].size() - first >= half : (! c.withAudio && (int64_t) s.out[0].size() >= rate))
                break;
        }

        s.setPlaying (false);

        // Two more seconds, 375 blocks, are recorded after the stop, so that audio still in the
        // stream comes out and any later sound would be seen.
        for (int i = 0; i < (int) (2 * rate) / block && ! s.starved; ++i)
            s.runBlock (true);

        EXPECT_TRUE (s.server.waitFor (Msg::STOP_PLAYBACK, 2000));
        EXPECT_FALSE (s.starved);
        EXPECT_FALSE (s.underflow);
        EXPECT_EQ (s.countReflows(), 0);
        // Packets must have been sent in the silent case too, which shows that its silence was
        // streamed and not just the lack of a stream.
        EXPECT_GT (s.player.getPacketsSent(), 0);

        const auto first = s.firstSound (0);

        if (! c.withAudio)
        {
            EXPECT_EQ (first, -1);
            EXPECT_EQ (s.firstSound (1), -1);
            continue;
        }

        ASSERT_GE (first, 0);

        // Both channels are compared from the start found on channel 0, so an offset between them
        // would fail the match.
        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE ("output " + std::to_string (ch));
            const auto& o = s.out[(size_t) ch];

            if (ch >= c.fileChannels)
            {
                EXPECT_EQ (s.firstSound (ch), -1);
                continue;
            }

            // The file from its first sample, then silence once stopped, nothing of it later.
            const auto e = expected (audio, ch);
            // The start was found as the first sample that is not zero. A tone beginning with zero
            // would shift the comparison by a sample.
            ASSERT_NE (e[0], 0.0f);
            size_t matched = 0;

            // Counts how many samples from the start equal the file exactly, staying inside both
            // the output and the file.
            while (first + (int64_t) matched < (int64_t) o.size() && matched < e.size() && o[(size_t) first + matched] == e[matched])
                ++matched;

            EXPECT_GE (matched, (size_t) half);
            // Reaching the end of the file would mean that the stop had no effect.
            EXPECT_LT (matched, e.size());

            const auto after = std::find_if (o.begin() + first + (int64_t) matched, o.end(), [] (float v) { return v != 0.0f; });
            EXPECT_TRUE (after == o.end()) << "sound at " << (after - o.begin()) << " after " << matched << " samples of the file";
        }
    }
}
