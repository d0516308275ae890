/*
 * Sends test signals through the outbound path and back through the inbound path in one process,
 * then compares what is read with what went in. Samples enter a ring per slot, are converted and
 * encoded by processPending, leave as packets through a callback, and are decoded into the inbound
 * path, which is read by absolute position. Both ends must be configured for the same format
 * before audio flows. The expected FLAC counts rest on 512-sample frames that close only once a
 * further sample has arrived. The LocalDelay tests stand apart and check a delay line that works
 * in place.
 */
#include "stream/AudioEncoders.h"
#include "stream/InboundPath.h"
#include "stream/LocalDelay.h"
#include "stream/OutboundPath.h"
#include "stream/tests/StreamTestSignals.h"
#include "infra/UserSettings.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
    /** The outbound path's packets fed straight into an inbound path, server channel c into
        receive channel c: a loopback without the server in between.
    */
    struct Loopback
    {
        Loopback (int numChannels, double dawRate, const StreamFormat& format, int delaySamples = 0)
        {
            std::vector<int> serverChannels;
            // Slot i is given server channel i, so the channel number the callback receives can be
            // used directly as the receive channel.
            for (int i = 0; i < numChannels; ++i)
                serverChannels.push_back (i);

            // The receiving end is set up first, so it is ready for the first packet the outbound
            // side hands over.
            inbound.configure (numChannels, dawRate, format, delaySamples);
            outbound.configure (serverChannels, dawRate, format, 512);
        }

        // Declared before the outbound path, whose callback uses these members: they are
        // constructed earlier and destroyed later than the path that calls into them.
        InboundPath inbound;
        std::atomic<int> packets { 0 };
        std::vector<std::vector<uint8_t>> sent;
        // The callback captures this, so a Loopback has to stay where it was built; a copied or
        // moved callback would still point at the old object. Each packet is kept in sent for
        // later inspection and must be accepted by the inbound path, otherwise the test fails
        // here.
        OutboundPath outbound { [this] (int chan, const uint8_t* d, size_t n)
                                {
                                    ++packets;
                                    sent.emplace_back (d, d + n);
                                    EXPECT_TRUE (inbound.receive (chan, d, n));
                                } };
    };

    /** Pushes the signals block by block as the audio thread would, with a given channel
        offset per channel, and has everything converted and encoded.
    */
    void pushAll (OutboundPath& out, const std::vector<std::vector<float>>& signals, int block)
    {
        // The first signal sets the length, so there must be at least one signal and the others
        // must not be shorter. The last block may be partial: 1025 samples in blocks of 256 give
        // four full blocks and one of a single sample. A refused push ends this helper only, not
        // the test that called it.
        for (size_t pos = 0; pos < signals[0].size(); pos += (size_t) block)
        {
            const auto n = (int) std::min<size_t> ((size_t) block, signals[0].size() - pos);
            for (size_t ch = 0; ch < signals.size(); ++ch)
                ASSERT_TRUE (out.push ((int) ch, signals[ch].data() + pos, n));
            out.notify();
            // Running the work on the calling thread as well lets the tests check the inbound path
            // directly after pushAll, without waiting for the thread that notify wakes.
            out.processPending();
        }
    }

    std::vector<float> readAll (InboundPath& in, int chan, int64_t start, int n, int block, int& real)
    {
        std::vector<float> out ((size_t) n);
        // Sums what each read reports as real samples, so a caller that expects no gap compares it
        // with n. The sum shows that something was short, not where.
        real = 0;
        for (int pos = 0; pos < n; pos += block)
        {
            const auto count = std::min (block, n - pos);
            real += in.read (chan, start + pos, out.data() + pos, count);
        }
        return out;
    }
}

TEST (StreamPaths, flacAtEqualRatesReturnsEveryQuantisedSampleAtItsPosition)
{
    const auto format = UserSettings::formatForId (2);
    Loopback loop (2, 48000, format);

    std::vector<std::vector<float>> in { StreamTestSignals::music (48000, 48000, 1), StreamTestSignals::music (48000, 48000, 2) };
    pushAll (loop.outbound, in, 64);

    // The last partial FLAC frame is still in the encoder; everything before it is back.
    const auto complete = 48000 / 512 * 512;
    for (int ch = 0; ch < 2; ++ch)
    {
        // 48000 samples hold 93 whole frames of 512, so 47616 must have arrived and the remaining
        // 384 are still held by the encoder.
        EXPECT_EQ (loop.inbound.getWritePosition (ch), complete);
        int real = 0;
        const auto out = readAll (loop.inbound, ch, -100, complete + 100, 64, real);
        // The 100 positions before zero count as real too: they are known silence, not audio that
        // failed to arrive. They also shift the output, so input sample i is found at out[i +
        // 100].
        EXPECT_EQ (real, complete + 100);

        // FLAC is lossless, so the only permitted change is the rounding to 24 bits, and the
        // comparison can be exact. Dividing by 8388608, which is 2 to the power of 23, brings the
        // integer back to the float range. Mismatches are counted so that a broken stream gives
        // one failure instead of thousands.
        int mismatches = 0;
        for (int i = 0; i < complete; ++i)
            if (out[(size_t) i + 100] != (float) quantiseSample (in[(size_t) ch][(size_t) i], 24) / 8388608.0f)
                ++mismatches;
        EXPECT_EQ (mismatches, 0) << ch;
        EXPECT_EQ (out[99], 0.0f); // negative positions are silence
    }
}

TEST (StreamPaths, resampledAndOpusStreamsStayAlignedToTheSample)
{
    struct Case { double dawRate; int formatId; double minSnr; };
    // Resampling and lossy coding rule out an exact comparison, so each case has its own noise
    // floor in dB.
    const Case cases[] = { { 44100, 2, 60.0 }, { 96000, 1, 60.0 }, { 44100, 10, 20.0 }, { 48000, 9, 25.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dawRate) + " Hz, format " + juce::String (c.formatId));
        Loopback loop (1, c.dawRate, UserSettings::formatForId (c.formatId));
        const auto length = (int) c.dawRate * 2;
        std::vector<std::vector<float>> in { StreamTestSignals::music (length, c.dawRate, 1, 0.0) };
        pushAll (loop.outbound, in, 128);

        const auto available = (int) loop.inbound.getWritePosition (0);
        // Up to a tenth of a second may still be held in filters and encoder: at 44100 Hz, more
        // than 83790 of the 88200 samples must be back.
        ASSERT_GT (available, length - (int) c.dawRate / 10);

        int real = 0;
        const auto out = readAll (loop.inbound, 0, 0, available, 128, real);
        EXPECT_EQ (real, available);

        // The first tenth of a second and the last 2000 samples are left out, so that start-up and
        // the cut end do not lower the result.
        const auto from = (size_t) c.dawRate / 10, to = (size_t) available - 2000;
        // The lag must be exactly 0: a filter or codec delay that is not compensated would show up
        // here, even where the noise floor is low.
        EXPECT_EQ (StreamTestSignals::bestLag (in[0], out, from, from + 20000, 12), 0);
        EXPECT_GT (StreamTestSignals::snrDb (in[0], out, from, to), c.minSnr);
    }
}

TEST (StreamPaths, readingAheadOfTheReceivedAudioIsAShortfall)
{
    Loopback loop (1, 48000, UserSettings::formatForId (2));
    // The encoder holds one sample back until it can close a frame: 1025 in, 1024 out.
    std::vector<std::vector<float>> in { std::vector<float> (1025, 0.25f) };
    pushAll (loop.outbound, in, 256);
    ASSERT_EQ (loop.inbound.getWritePosition (0), 1024);

    // Filled with 9 so that the zeros checked below must have been written by read and cannot be
    // left over from the allocation.
    std::vector<float> out (256, 9.0f);
    // Positions 900 to 1155 are asked for and audio ends before 1024, so 1024 - 900 = 124 samples
    // are real. The last of them is out[123]; the rest is silence.
    EXPECT_EQ (loop.inbound.read (0, 900, out.data(), 256), 124);
    EXPECT_EQ (out[123], 0.25f);
    EXPECT_EQ (out[124], 0.0f);
    EXPECT_EQ (out[255], 0.0f);
    // Reading beyond the end leaves a fill level of 0, not a negative one.
    EXPECT_EQ (loop.inbound.getBufferedSamples (0), 0);
}

TEST (StreamPaths, restartBeginsANewEpochWithAFreshHeader)
{
    const auto format = UserSettings::formatForId (2);
    std::vector<std::vector<uint8_t>> packets;
    OutboundPath out ([&] (int, const uint8_t* d, size_t n) { packets.emplace_back (d, d + n); });
    out.configure ({ 3 }, 48000, format, 512);
    EXPECT_EQ (out.getServerChannel (0), 3);

    std::vector<float> block (700, 0.1f);
    // 700 samples close one frame and leave 188 in the encoder, so the restart has leftovers to
    // drop both there and in the ring.
    out.push (0, block.data(), 700);
    out.processPending();
    out.push (0, block.data(), 300); // leaves a partial frame queued

    out.restart();
    EXPECT_EQ (out.getQueuedSamples (0), 0);
    // Counted after the restart, so that only packets of the new epoch are measured.
    const auto before = packets.size();
    out.push (0, block.data(), 513);
    out.processPending();

    ASSERT_EQ (packets.size(), before + 1);
    EXPECT_TRUE (std::equal (packets.back().begin(), packets.back().begin() + 4, "fLaC"));

    // A decoder that has seen none of the earlier packets must manage with this one alone, which
    // shows that header and first frame travel together. Of the 513 samples, 512 come out and the
    // last is still held back.
    FlacChannelDecoder decoder;
    decoder.start (format);
    std::vector<float> samples (4096);
    EXPECT_EQ (decoder.decode (packets.back().data(), packets.back().size(), samples.data(), 4096), 512);
}

TEST (StreamPaths, aFullOutboundRingRefusesTheBlock)
{
    // A sink that blocks, as a stalled sender would: "CTS" stops draining the ring.
    juce::WaitableEvent release (true), entered;
    // The release event is manual-reset, so one signal lets through this call and the later ones.
    // Both events are declared before the path and therefore outlive it.
    OutboundPath out ([&] (int, const uint8_t*, size_t) { entered.signal(); release.wait (10000); });
    out.configure ({ 0 }, 48000, UserSettings::formatForId (2), 512);

    std::vector<float> block (512, 0.5f);
    ASSERT_TRUE (out.push (0, block.data(), 512));
    ASSERT_TRUE (out.push (0, block.data(), 1)); // completes the first frame
    out.notify();
    // Filling may start only once the sink is blocked; before that the ring could still be drained
    // and the count below would mean nothing.
    ASSERT_TRUE (entered.wait (5000));

    int accepted = 0;
    while (out.push (0, block.data(), 512))
        ++accepted;

    EXPECT_GE (accepted * 512, 96000 - 512); // at least two seconds fit
    EXPECT_FALSE (out.pushSilence (0, 512));
    EXPECT_FALSE (out.push (1, block.data(), 1)); // no such slot
    // Frees the thread held in the sink before the path is destroyed, which would otherwise have
    // to sit out the ten-second wait.
    release.signal();
}

TEST (StreamPaths, markersComeDueAtTheSampleTheyWereReceivedWith)
{
    Loopback loop (1, 48000, UserSettings::formatForId (2));
    std::vector<std::vector<float>> in { std::vector<float> (1025, 0.0f) };
    pushAll (loop.outbound, in, 1025);
    ASSERT_EQ (loop.inbound.getWritePosition (0), 1024);

    StreamMarker m;
    m.kind = StreamMarker::Kind::audioLink;
    m.index = 4;
    ASSERT_TRUE (loop.inbound.addMarker (m)); // at position 1024, the end of what arrived

    std::vector<int64_t> applied;
    auto apply = [&] (const StreamMarker& x) { applied.push_back (x.position); };
    // The argument is an exclusive end: a marker at 1024 is not due while samples up to 1023 are
    // played, but is due once sample 1024 is included.
    EXPECT_EQ (loop.inbound.applyMarkers (1024, apply), 0);
    EXPECT_EQ (loop.inbound.applyMarkers (1025, apply), 1);
    EXPECT_EQ (applied, std::vector<int64_t> { 1024 });

    loop.inbound.addMarker (m);
    loop.inbound.restart(); // a new epoch forgets the markers of the old one
    EXPECT_EQ (loop.inbound.applyMarkers (1 << 30, apply), 0);
}

TEST (StreamPaths, aReconfiguredPathKeepsNothingOfTheStreamBefore)
{
    // A new configuration reuses the rings, converters and coders it can. Whatever the old
    // stream left in them (received samples, queued samples, filter history, coder state) must
    // not come out again, and the new stream starts with its own header.
    struct Step { int channels; double dawRate; int formatId; };
    struct Case { const char* name; std::vector<Step> between; double dawRate; };
    const Case cases[] = { { "same layout", {}, 48000 },
                           { "same layout, resampled", {}, 44100 },
                           { "through fewer channels", { { 1, 48000, 2 } }, 48000 },
                           { "through none, as after a lost link", { { 0, 48000, 2 } }, 48000 },
                           { "through another codec", { { 2, 48000, 9 } }, 48000 },
                           { "through another rate", { { 2, 44100, 2 } }, 48000 } };
    const auto format = UserSettings::formatForId (2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Loopback loop (2, c.dawRate, format);
        // The outbound side first, as the session does: "CTS" may still be encoding what was
        // queued, and that must reach the inbound side before it starts again.
        auto configure = [&loop] (int channels, double rate, const StreamFormat& f)
        {
            std::vector<int> serverChannels;
            for (int i = 0; i < channels; ++i)
                serverChannels.push_back (i);

            loop.outbound.configure (serverChannels, rate, f, 512);
            loop.inbound.configure (channels, rate, f, 0);
        };

        // 4097 is eight frames of 512 plus the one sample that closes the eighth. The level of 0.9
        // differs clearly from the later 0.25, so leftovers can be told apart.
        pushAll (loop.outbound, { std::vector<float> (4097, 0.9f), std::vector<float> (4097, 0.9f) }, 512);
        std::vector<float> queued (300, 0.9f);
        ASSERT_TRUE (loop.outbound.push (0, queued.data(), 300));   // still in the ring
        ASSERT_GT (loop.inbound.getWritePosition (1), 2048);

        // No audio is pushed during these steps, so any 0.9 that appears later comes from the
        // first stream.
        for (const auto& step : c.between)
            configure (step.channels, step.dawRate, UserSettings::formatForId (step.formatId));

        configure (2, c.dawRate, format);
        // Without this, front() below would be the header of the first stream and the check would
        // pass whatever the new one sent.
        loop.sent.clear();

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (loop.outbound.getQueuedSamples (ch), 0);
            EXPECT_EQ (loop.inbound.getWritePosition (ch), 0);
            std::vector<float> out (2048, 1.0f);
            EXPECT_EQ (loop.inbound.read (ch, 0, out.data(), 2048), 0);
            EXPECT_EQ (*std::max_element (out.begin(), out.end()), 0.0f);
        }

        pushAll (loop.outbound, { std::vector<float> (4097, 0.25f), std::vector<float> (4097, 0.25f) }, 512);
        ASSERT_FALSE (loop.sent.empty());
        EXPECT_TRUE (std::equal (loop.sent.front().begin(), loop.sent.front().begin() + 4, "fLaC"));

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto available = (int) loop.inbound.getWritePosition (ch);
            ASSERT_GT (available, 2048);
            int real = 0;
            const auto out = readAll (loop.inbound, ch, 0, available, 512, real);
            EXPECT_EQ (real, available);

            // 0.25 is exactly 2097152 / 8388608, so it survives 24-bit quantising unchanged. With
            // resampling the filter may ripple around the step from silence, hence only an upper
            // bound.
            if (c.dawRate == 48000)
                EXPECT_EQ (std::count (out.begin(), out.end(), 0.25f), available);   // bit-exact
            else
                EXPECT_LT (*std::max_element (out.begin(), out.end()), 0.3f);        // no trace of 0.9
        }
    }
}

TEST (StreamPaths, inboundRefusesPacketsForChannelsItDoesNotHave)
{
    InboundPath in;
    in.configure (2, 48000, UserSettings::formatForId (2), 0);
    const uint8_t byte = 0;
    // Valid channels are 0 and 1. One past the end, a negative channel and an empty packet are
    // each refused and each counted.
    EXPECT_FALSE (in.receive (2, &byte, 1));
    EXPECT_FALSE (in.receive (-1, &byte, 1));
    EXPECT_FALSE (in.receive (0, &byte, 0));
    EXPECT_EQ (in.getRefusedPackets(), 3);

    StreamFormat unknown { 5, 48000, 24, 512001 };
    EXPECT_THROW (in.configure (1, 48000, unknown, 0), std::runtime_error);
    OutboundPath out ({});
    EXPECT_THROW (out.configure ({ 0 }, 48000, unknown, 512), std::runtime_error);
}

TEST (LocalDelay, clearSilencesWhatWasWrittenAndRestartsTheLine)
{
    LocalDelay delay;
    delay.prepare (2, 100);

    auto run = [&delay] (float value, int n)
    {
        std::vector<float> a ((size_t) n, value), b ((size_t) n, value);
        float* chans[] = { a.data(), b.data() };
        // The buffers are overwritten with the delayed signal, so the maximum returned is that of
        // the output.
        delay.process (chans, 2, 2, n);
        return std::max (*std::max_element (a.begin(), a.end()), *std::max_element (b.begin(), b.end()));
    };

    // Written, cleared (twice: the second clear finds nothing new), written again from the
    // line's start: only what followed the last clear comes out, and exactly on time.
    run (1.0f, 70);
    delay.clear();
    delay.clear();
    run (0.5f, 30);
    delay.clear();
    // With a delay of 100, this run must give silence only: an uncleared 1.0 or 0.5, or 0.25
    // arriving a sample early, would raise the maximum.
    EXPECT_EQ (run (0.25f, 100), 0.0f);
    EXPECT_EQ (run (0.0f, 100), 0.25f);
}

TEST (LocalDelay, delaysEachChannelByExactlyTheLatency)
{
    struct Case { int delay; int block; int ins; int outs; };
    // The delays lie above and below the block size, and at zero. Inputs and outputs also differ
    // in number both ways.
    const Case cases[] = { { 52920, 512, 2, 2 }, { 1000, 333, 2, 2 }, { 7, 64, 1, 2 }, { 0, 128, 2, 2 }, { 300, 64, 2, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        LocalDelay delay;
        delay.prepare (2, c.delay);

        const int total = c.delay + 5000;
        std::vector<std::vector<float>> in (2), out (2);
        for (int ch = 0; ch < 2; ++ch)
            in[(size_t) ch] = StreamTestSignals::music (total, 48000, (uint32_t) ch + 1);

        std::vector<float> a ((size_t) c.block), b ((size_t) c.block);
        // The total need not be a multiple of the block: 6000 samples in blocks of 333 end with
        // one of 6.
        for (int pos = 0; pos < total; pos += c.block)
        {
            const auto n = std::min (c.block, total - pos);
            std::copy_n (in[0].begin() + pos, n, a.begin());
            std::copy_n (in[1].begin() + pos, n, b.begin());
            float* chans[] = { a.data(), b.data() };
            delay.process (chans, c.ins, c.outs, n);
            for (int ch = 0; ch < c.outs; ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), chans[ch], chans[ch] + n);
        }

        for (int ch = 0; ch < c.outs; ++ch)
        {
            for (int i = 0; i < total; ++i)
            {
                // With a delay of 7, output sample 10 must equal input sample 3. An output without
                // an input must be silent, although its buffer held music when process was called.
                const float want = ch >= c.ins ? 0.0f : (i < c.delay ? 0.0f : in[(size_t) ch][(size_t) (i - c.delay)]);
                if (out[(size_t) ch][(size_t) i] != want)
                {
                    ADD_FAILURE() << "channel " << ch << ", sample " << i;
                    break;
                }
            }
        }
    }
}
