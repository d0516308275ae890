// End to end: two Quellis processors on two tracks stream into the track-source server of one
// Ferrolux instance, which is logged in at the stand-in website and streams FLAC to the stand-in
// server over TCP on 127.0.0.1. The host compensates Ferrolux's latency the way DAWs do: it runs
// Ferrolux's track ahead by the latency Ferrolux reports, while the Quellis tracks play the plain
// timeline. What the server receives must carry each track's timeline at the same shift, sample
// for sample.

#include "stream/AudioDecoders.h"
#include "filestore/tests/FilesTestSupport.h"
#include "plugin/MainProcessor.h"
#include "QuellisAudioProcessor.h"
#include "testing/SessionTestAccess.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int64_t origin = 480000;   // the timeline position of the first block

    // Each signal is a function of the timeline sample u = t - origin, on a grid coarse enough
    // that 24-bit FLAC carries it exactly. The ramp names its position unambiguously.
    float drumsLeft (int64_t u)  { return (float) -(u + 1) / 131072.0f; }
    float drumsRight (int64_t u) { return (float) (u + 1) / 131072.0f; }
    float bass (int64_t u)       { return (float) -((u % 3001) + 1) / 8192.0f; }
    float dawInput (int64_t u)   { return (float) ((u * 37) % 4093 - 2046) / 8192.0f; }

    /** The host's transport, shared by every processor of the "DAW". */
    struct Transport : juce::AudioPlayHead
    {
        int64_t position = origin;
        bool playing = false;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (position);
            info.setIsPlaying (playing);
            return info;
        }
    };

    /** Ferrolux's track: the host's transport, ahead by the latency Ferrolux reported. */
    struct AheadByLatency : juce::AudioPlayHead
    {
        explicit AheadByLatency (const Transport& t) : transport (t) {}

        const Transport& transport;
        const juce::AudioProcessor* processor = nullptr;

        juce::Optional<PositionInfo> getPosition() const override
        {
            auto info = *transport.getPosition();
            info.setTimeInSamples (transport.position + processor->getLatencySamples());
            return info;
        }
    };

    /** Polls until the condition holds or the time is up; with pump, the message thread's
        callbacks (and timers) run meanwhile. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 15000, bool pump = true)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (pump)
                pumpMessages();

            if (condition())
                return true;

            juce::Thread::sleep (1);
        }

        return condition();
    }

    struct EndToEndFixture
    {
        TempFolder temp;
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        Transport transport;
        AheadByLatency ferroluxTrack { transport };
        std::unique_ptr<MainProcessor> ferrolux;
        std::unique_ptr<QuellisAudioProcessor> drums, bass;   // gone before Ferrolux

        EndToEndFixture()
        {
            ferrolux = makeStandinProcessor (temp.dir, website, server);
            auto& settings = session().getUserSettings();
            settings.setValue ("format", 2);   // FLAC, 24 bit, at the DAW's 48000 Hz: no conversion
        }

        ~EndToEndFixture()
        {
            drums.reset();
            bass.reset();
            ferrolux.reset();
        }

        Session& session() { return ferrolux->getSession(); }
        AudioSourceMgr& sources() { return *session().getAudioSourceMgr(); }

        std::unique_ptr<QuellisAudioProcessor> makeQuellis (const juce::String& trackName)
        {
            auto q = std::make_unique<QuellisAudioProcessor> (sources().getListeningPort());
            q->setPlayConfigDetails (2, 2, rate, blockSize);
            q->prepareToPlay (rate, blockSize);
            q->setPlayHead (&transport);
            juce::AudioProcessor::TrackProperties track;
            track.name = trackName;
            q->updateTrackProperties (track);
            return q;
        }

        std::shared_ptr<SourcePipeline> pipelineOf (const juce::String& name)
        {
            for (auto& s : sources().getConnectedSources())
                if (s.name == name)
                    return s.pipeline;

            return {};
        }
    };

    void fill (juce::AudioBuffer<float>& buffer, int channel, int64_t p, float (*signal) (int64_t))
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, signal (p - origin + i));
    }
}

TEST (QuellisEndToEnd, TwoTracksAndTheDawInputReachTheServerAlignedToTheSample)
{
    EndToEndFixture f;
    auto* s = &f.session();
    f.session().getThreadPool().addJob ([s] { s->connectToServer(); });
    ASSERT_TRUE (waitFor ([&] { return f.session().getConnectionState() == 2; }));

    f.ferrolux->setRateAndBufferSizeDetails (rate, blockSize);
    f.ferrolux->prepareToPlay (rate, blockSize);
    f.ferroluxTrack.processor = f.ferrolux.get();
    f.ferrolux->setPlayHead (&f.ferroluxTrack);
    const auto latency = f.ferrolux->getLatencySamples();
    ASSERT_EQ (latency, f.session().getLatencySamples());
    ASSERT_GT (latency, (int) rate);   // beyond a second: more than any lateness a source may show
    f.sources().startListening();
    ASSERT_TRUE (f.sources().isListening());

    // Two tracks, each with its own Quellis: "Drums" sends both channels, "Bass" only its first.
    f.drums = f.makeQuellis ("Drums");
    f.bass = f.makeQuellis ("Bass");
    f.bass->setMono (true);
    ASSERT_TRUE (waitFor ([&] { return f.pipelineOf ("Drums") != nullptr && f.pipelineOf ("Bass") != nullptr
                                       && f.drums->getSourceName() == "Drums" && f.bass->getSourceName() == "Bass"; }));

    const auto registered = f.sources().getConnectedSources();
    ASSERT_EQ (registered.size(), 2u);

    for (auto& r : registered)
    {
        EXPECT_EQ (r.numChannels, r.name == "Drums" ? 2 : 1) << r.name;
        EXPECT_EQ (r.sampleRate, rate) << r.name;
    }

    // Server channel 0 takes the drums' right channel, 1 the bass, 2 the DAW's first input.
    f.sources().setRoute (0, { AudioSourceMgr::Route::qlSource, -1, "Drums", 1 });
    f.sources().setRoute (1, { AudioSourceMgr::Route::qlSource, -1, "Bass", 0 });
    f.sources().setRoute (2, { AudioSourceMgr::Route::dawInput, 0, {}, -1 });

    for (int ch = 3; ch < SessionConst::maxChannels; ++ch)
        f.sources().setRoute (ch, {});

    f.ferrolux->reset();
    f.server.clear();

    const auto drumsPipe = f.pipelineOf ("Drums");
    const auto bassPipe = f.pipelineOf ("Bass");
    SessionTestAccess access (f.session());
    juce::MidiBuffer midi;
    constexpr int stoppedBlocks = 20, totalBlocks = 160, shiftTakenAt = 10;

    // In each block the host runs the drums' track before Ferrolux's and the bass's track after
    // it: the drums arrive in time, the bass a block late.
    for (int b = 0; b < totalBlocks; ++b)
    {
        const auto p = origin + (int64_t) b * blockSize;
        f.transport.position = p;
        f.transport.playing = b >= stoppedBlocks;

        juce::AudioBuffer<float> drums (2, blockSize), main (2, blockSize), bassTrack (2, blockSize);
        fill (drums, 0, p, drumsLeft);
        fill (drums, 1, p, drumsRight);
        fill (main, 0, p + latency, dawInput);   // Ferrolux's own track, where the host runs it
        main.clear (1, 0, blockSize);
        fill (bassTrack, 0, p, bass);
        bassTrack.clear (1, 0, blockSize);

        f.drums->processBlock (drums, midi);
        ASSERT_TRUE (waitFor ([&] { return drumsPipe->getEnd() >= p + blockSize; }, 15000, false)) << "block " << b;
        f.ferrolux->processBlock (main, midi);
        f.bass->processBlock (bassTrack, midi);
        ASSERT_TRUE (waitFor ([&] { return bassPipe->getEnd() >= p + blockSize; }, 15000, false)) << "block " << b;

        // Quellis leaves its track's audio as it was.
        EXPECT_EQ (drums.getSample (1, blockSize - 1), drumsRight (p - origin + blockSize - 1));

        if (b == shiftTakenAt)
        {
            access.tick();   // measured while stopped: the shift is taken at once
            ASSERT_EQ (f.sources().getShift(), blockSize);
        }
    }

    // Decode what the server received on each channel.
    const auto expected = (size_t) totalBlocks * blockSize;
    const auto format = UserSettings::formatForId (2);
    std::map<int, std::vector<float>> decoded;
    std::map<int, std::unique_ptr<FlacChannelDecoder>> decoders;
    const auto receivedSamples = [&]
    {
        decoded.clear();
        decoders.clear();

        for (auto& r : f.server.messages (ClientAudio::msg_base::AUDIO))
        {
            const auto chan = r.msg.audio().chan();
            auto& decoder = decoders[chan];

            if (decoder == nullptr)
            {
                decoder = std::make_unique<FlacChannelDecoder>();
                decoder->start (format);
            }

            std::vector<float> out (16384);
            const auto& data = r.msg.audio().data();
            const auto got = decoder->decode (reinterpret_cast<const uint8_t*> (data.data()), data.size(), out.data(), (int) out.size());
            EXPECT_GE (got, 0) << "a packet of channel " << chan << " did not decode";
            decoded[chan].insert (decoded[chan].end(), out.begin(), out.begin() + std::max (0, got));
        }

        return std::min ({ decoded[0].size(), decoded[1].size(), decoded[2].size() });
    };

    // The encoder sends whole frames: all but the last frame's worth of the stream must arrive.
    const auto enough = expected - 8 * (size_t) blockSize;
    ASSERT_TRUE (waitFor ([&] { return receivedSamples() >= enough; }, 20000)) << receivedSamples() << " of " << expected;
    EXPECT_EQ (decoded.size(), 3u) << "only the routed channels are sent";

    // The stream began with block 0, so stream position k left Ferrolux when the Quellis tracks
    // played timeline position origin + k and Ferrolux's own track origin + latency + k. From the
    // block after the shift was taken, every position must carry each track's sample at its
    // position less the shift: the drums that arrived early, the bass that arrived a block late,
    // and the DAW input beside them. After the host's latency compensation the DAW input is heard
    // one shift late; a source track plays each sample only as the host compensates the latency
    // and so is heard that latency and one shift late, the least a round trip allows.
    const auto common = std::min ({ decoded[0].size(), decoded[1].size(), decoded[2].size() });
    const auto alignedFrom = (size_t) (shiftTakenAt + 1) * blockSize;
    ASSERT_GT (common, alignedFrom + (size_t) (totalBlocks - stoppedBlocks) * blockSize);

    for (size_t k = alignedFrom; k < common; ++k)
    {
        const auto u = (int64_t) k - blockSize;
        ASSERT_EQ (decoded[0][k], drumsRight (u)) << "stream position " << k;
        ASSERT_EQ (decoded[1][k], bass (u)) << "stream position " << k;
        ASSERT_EQ (decoded[2][k], dawInput (u + latency)) << "stream position " << k;
    }

    // Before that the bass, a block late, was not there yet when Ferrolux read it.
    const auto before = alignedFrom - 1;
    EXPECT_EQ (decoded[0][before], drumsRight ((int64_t) before));
    EXPECT_EQ (decoded[1][before], 0.0f);
    EXPECT_EQ (f.sources().getShift(), blockSize);
}
