// The stream end to end over loopback: a real MainProcessor logs in at the stand-in website,
// connects to the stand-in server, and its audio goes through the server's echo (decode, the
// rack's gain, encode) and back into the host's output.

#include "stream/AudioEncoders.h"
#include "plugin/MainProcessor.h"
#include "testing/SessionTestSupport.h"
#include "StandinAudioEcho.h"
#include "StandinServer.h"
#include "StandinWebsite.h"
#include "testing/StreamSessionAccess.h"
#include "stream/tests/StreamTestSignals.h"

#include <fstream>
#include <thread>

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
        Loopback (double sampleRate, int blockSize, int formatId, int numChannels, double emptyRackGain = 1.0)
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
            processor->prepareToPlay (rate, block);
            session().prepare (rate, block, channels, channels);
            buffer.setSize (channels, block);
        }

        ~Loopback()
        {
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

        bool waitForReturn (int64_t position)
        {
            const auto need = position - session().getLatencySamples() + block;
            auto arrived = [&]
            {
                for (int ch = 0; ch < channels; ++ch)
                    if (Access::writePosition (session(), ch) < need)
                        return false;
                return true;
            };

            for (int i = 0; i < 50000 && ! arrived(); ++i)
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            return arrived();
        }

        /** One block of the host, the input taken from source(channel, position). The clock
            advances by one block; the 33 ms tick runs when due.
        */
        template <typename Source>
        void runBlock (int64_t position, Source&& source)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                auto* d = buffer.getWritePointer (ch);
                for (int i = 0; i < block; ++i)
                    d[i] = source (ch, position + i);
            }

            clockMs += block * 1000.0 / rate;
            Access::setClock (session(), clockMs);

            PlayState play;
            play.hasPosition = true;
            play.isPlaying = true;
            play.timeInSamples = position;
            session().processBlock (buffer, play);

            sinceTickMs += block * 1000.0 / rate;
            if (sinceTickMs >= 33.0)
            {
                sinceTickMs -= 33.0;
                Access::tick (session());
            }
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
        int block, channels;
        double clockMs = 1.0, sinceTickMs = 0.0;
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
    // Two units in the rack; and an empty rack on a server whose echo has an empty-rack gain,
    // the case a headless host run relies on to tell the server's audio from the local one.
    struct Case { bool withUnits; double emptyRackGain, gain; };
    const Case cases[] = { { true, 1.0, 0.125 }, { false, 0.5, 0.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.withUnits ? "two units" : "empty rack");
        Loopback l (48000, 64, 2, 2, c.emptyRackGain);
        ASSERT_TRUE (l.connectWithRack (c.withUnits)) << l.session().getStatusText();
        EXPECT_EQ (l.echo.getRackGain(), c.gain);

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

    EXPECT_LT (memoryPeak - memoryBefore, (size_t) 64 << 20);
    EXPECT_LT (maxQueued, 10000);
    RecordProperty ("memory_growth_bytes", std::to_string (memoryPeak - memoryBefore));
}
