/*
 * Checks the FLAC and Opus channel codecs by encoding generated signals, decoding the packets and
 * comparing the result with the input. encodeAll() and decodeAll() carry a signal through; packets
 * must reach the decoder in the order they were made, as the first FLAC packet after a start holds
 * the stream header. FLAC output must equal the quantised input exactly, while Opus output must
 * show zero lag and a minimum signal-to-noise ratio. Other tests feed in packets a decoder must
 * refuse, and check the format ids and the error for an unknown codec.
 */
#include "stream/AudioDecoders.h"
#include "stream/AudioEncoders.h"
#include "stream/tests/StreamTestSignals.h"
#include "infra/UserSettings.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
    using Packet = std::vector<uint8_t>;

    std::vector<Packet> encodeAll (ChannelEncoder& encoder, const std::vector<float>& in)
    {
        std::vector<Packet> packets;
        ChannelEncoder::PacketHandler collect = [&] (const uint8_t* d, size_t n) { packets.emplace_back (d, d + n); };

        size_t pos = 0;
        int size = 64;
        while (pos < in.size())
        {
            const auto n = (int) std::min<size_t> ((size_t) size, in.size() - pos);
            encoder.encode (in.data() + pos, n, collect);
            pos += (size_t) n;
            // Varies the push size between 1 and 3001 samples (64, 321, 1606, 2029, ...), so that
            // pushes and codec frames rarely end together.
            size = size * 5 % 3001 + 1;
        }

        return packets;
    }

    // Joins the samples of all packets. A negative result fails the test but adds nothing, so the
    // remaining packets are still decoded.
    std::vector<float> decodeAll (ChannelDecoder& decoder, const std::vector<Packet>& packets)
    {
        std::vector<float> out, buffer (65536);
        for (auto& p : packets)
        {
            const auto n = decoder.decode (p.data(), p.size(), buffer.data(), (int) buffer.size());
            EXPECT_GE (n, 0);
            out.insert (out.end(), buffer.begin(), buffer.begin() + std::max (0, n));
        }
        return out;
    }

    bool startsWithHeader (const Packet& p) { return p.size() > 4 && std::equal (p.begin(), p.begin() + 4, "fLaC"); }

    /** Full-scale noise with clipped and non-finite samples, to reach every edge of the
        quantiser.
    */
    std::vector<float> harshSignal (int n)
    {
        // Needs n of at least 9 for the fixed samples below. Every 97th sample becomes noise
        // within 1.2 either way, so about one in six of those lies beyond full scale.
        auto x = StreamTestSignals::music (n, 48000, 7);
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> d (-1.2f, 1.2f);
        for (int i = 0; i < n; i += 97)
            x[(size_t) i] = d (rng);
        x[5] = 1.0f;
        x[6] = -1.0f;
        x[7] = 3.0f;
        x[8] = NAN;
        return x;
    }
}

TEST (FlacChannelCodec, roundTripIsBitExactAfterQuantisation)
{
    for (int formatId : { 2, 4, 5, 8 }) // 24 and 16 bit, 48000 and 96000 Hz
    {
        const auto format = UserSettings::formatForId (formatId);
        SCOPED_TRACE (formatId);

        const auto input = harshSignal (20000);
        auto encoder = ChannelEncoder::create (format);
        const auto packets = encodeAll (*encoder, input);

        // Has to be an ASSERT: front() on an empty vector below would be undefined.
        ASSERT_FALSE (packets.empty());
        EXPECT_TRUE (startsWithHeader (packets.front()));
        for (size_t i = 1; i < packets.size(); ++i)
            EXPECT_FALSE (startsWithHeader (packets[i]));

        auto decoder = ChannelDecoder::create (format);
        // For 20000 samples, 19999 / 512 gives 39 whole frames, so 19968 samples come back and the
        // last 32 stay in the encoder.
        const auto output = decodeAll (*decoder, packets);

        // Only whole 512-sample frames leave the encoder, each once the sample after it is in.
        ASSERT_EQ (output.size(), (input.size() - 1) / 512 * 512);

        // 8388608 for 24 bit and 32768 for 16 bit. A float holds every quantised value exactly and
        // dividing by a power of two loses nothing, so the samples can be compared without a
        // tolerance.
        const auto scale = (float) (1 << (format.depth - 1));
        int mismatches = 0;
        for (size_t i = 0; i < output.size(); ++i)
            if (output[i] != (float) quantiseSample (input[i], format.depth) / scale)
                ++mismatches;
        EXPECT_EQ (mismatches, 0);

        // The extremes of the quantiser: full scale positive is one step below 1.
        EXPECT_EQ (output[5], 1.0f - 1.0f / scale);
        // The negative side reaches full scale exactly, as the lowest integer is -scale.
        EXPECT_EQ (output[6], -1.0f);
        // Far beyond full scale clips to the same value as 1.0 instead of wrapping round.
        EXPECT_EQ (output[7], 1.0f - 1.0f / scale);
        // NaN has no integer value, so the quantiser must turn it into silence.
        EXPECT_EQ (output[8], 0.0f);
    }
}

TEST (FlacChannelCodec, restartSendsTheHeaderAgainAndDropsTheOldPartialFrame)
{
    const auto format = UserSettings::formatForId (2);
    const auto input = StreamTestSignals::music (3000, 48000);
    FlacChannelEncoder encoder;
    encoder.start (format);
    encodeAll (encoder, input);

    // The first run leaves 3000 - 2560 = 440 samples in the encoder. If they survived this start,
    // 3440 samples would give six frames, 3072 samples, instead of the five expected below.
    encoder.start (format);
    const auto packets = encodeAll (encoder, input);
    ASSERT_FALSE (packets.empty());
    EXPECT_TRUE (startsWithHeader (packets.front()));

    FlacChannelDecoder decoder;
    decoder.start (format);
    const auto output = decodeAll (decoder, packets);
    ASSERT_EQ (output.size(), 2560u);
    // The output must begin with the new run's first sample, not with one left over from the old
    // run.
    EXPECT_EQ (output[0], (float) quantiseSample (input[0], 24) / (float) (1 << 23));
}

TEST (FlacChannelDecoder, refusesHostilePacketsAndKeepsDecodingGoodOnes)
{
    const auto format = UserSettings::formatForId (2);
    const auto input = StreamTestSignals::music (4097, 48000);
    FlacChannelEncoder encoder;
    encoder.start (format);

    // The encoder closes a frame once the next sample has arrived, so these four pushes
    // give packets of 1, 2, 2 and 3 frames.
    std::vector<Packet> packets;
    ChannelEncoder::PacketHandler collect = [&] (const uint8_t* d, size_t n) { packets.emplace_back (d, d + n); };
    for (int i = 0; i < 4; ++i)
        encoder.encode (input.data() + i * 1024, i < 3 ? 1024 : 1025, collect);
    ASSERT_EQ (packets.size(), 4u);

    // Packet 1 holds frames 1 and 2; the truncated copy ends inside frame 2.
    const auto& good = packets[1];
    // With two frames of similar size, three quarters of the bytes ends about halfway through the
    // second.
    Packet truncated (good.begin(), good.begin() + (long) good.size() * 3 / 4);
    Packet garbage (3000);
    std::mt19937 rng (5);
    for (auto& b : garbage)
        b = (uint8_t) rng();
    // One byte over the limit, the smallest size that must be refused.
    Packet huge (ChannelDecoder::maxPacketBytes + 1, 0);

    // A null packet stands for null data of size 0, and room is counted in samples. An expected -1
    // means the packet is refused outright; 0 means it was taken but gave no samples.
    struct Case { const char* name; const Packet* packet; int room; int expected; };
    const Case cases[] = {
        { "empty", nullptr, 65536, -1 },
        { "oversized", &huge, 65536, -1 },
        { "more samples than room", &good, 1000, -1 },
        { "no room at all", &good, 0, -1 },
        { "garbage", &garbage, 65536, 0 },
        { "cut inside its second frame: the first frame only", &truncated, 65536, 512 },
    };

    FlacChannelDecoder decoder;
    std::vector<float> out (65536);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts afresh, so none depends on the one before. Packet 0 must come first, as
        // it carries the header and the first 512 samples.
        decoder.start (format);
        ASSERT_EQ (decoder.decode (packets[0].data(), packets[0].size(), out.data(), 65536), 512);

        const auto* data = c.packet != nullptr ? c.packet->data() : nullptr;
        const auto size = c.packet != nullptr ? c.packet->size() : 0;
        EXPECT_EQ (decoder.decode (data, size, out.data(), c.room), c.expected);

        // The next good packet still decodes to exactly its own samples.
        ASSERT_EQ (decoder.decode (good.data(), good.size(), out.data(), 65536), 1024);
        // Packet 1 follows the 512 samples of packet 0, hence the offset of 512 into the input.
        int mismatches = 0;
        for (int i = 0; i < 1024; ++i)
            if (out[(size_t) i] != (float) quantiseSample (input[(size_t) i + 512], 24) / (float) (1 << 23))
                ++mismatches;
        EXPECT_EQ (mismatches, 0);
    }
}

TEST (OpusChannelCodec, keepsTheSignalAlignedAndCleanAtEachBitRate)
{
    struct Case { int formatId; double minSnr; };
    // Formats 9, 10 and 11 run at 512000, 256000 and 128000 bits per second, so the required ratio
    // falls with the rate.
    const Case cases[] = { { 9, 25.0 }, { 10, 20.0 }, { 11, 15.0 } };
    const auto input = StreamTestSignals::music (48000 * 2, 48000);

    for (const auto& c : cases)
    {
        const auto format = UserSettings::formatForId (c.formatId);
        SCOPED_TRACE (format.bitRate);
        auto encoder = ChannelEncoder::create (format);
        const auto packets = encodeAll (*encoder, input);

        // One packet per 960-sample frame.
        EXPECT_EQ (packets.size(), input.size() / 960);

        auto decoder = ChannelDecoder::create (format);
        // 96000 samples make 100 packets. The decoder drops the encoder's lookahead from the
        // start, which leaves the output that much shorter but in line with the input, hence the
        // lag of 0 below.
        const auto output = decodeAll (*decoder, packets);
        EXPECT_EQ (output.size(), packets.size() * 960 - (size_t) OpusChannelEncoder::getLookahead());

        EXPECT_EQ (StreamTestSignals::bestLag (input, output, 4800, 40000, 20), 0);
        const auto snr = StreamTestSignals::snrDb (input, output, 4800, output.size());
        EXPECT_GT (snr, c.minSnr);
        RecordProperty ("snr_" + std::to_string (format.bitRate), std::to_string (snr));
    }
}

TEST (OpusChannelDecoder, refusesPacketsItCannotHold)
{
    const auto format = UserSettings::formatForId (10);
    const auto input = StreamTestSignals::music (960, 48000);
    auto encoder = ChannelEncoder::create (format);
    const auto packets = encodeAll (*encoder, input);
    // Unlike the FLAC encoder, this one sends a frame as soon as it is full, without waiting for
    // the next sample.
    ASSERT_EQ (packets.size(), 1u);

    OpusChannelDecoder decoder;
    decoder.start (format);
    std::vector<float> out (8000);
    Packet huge (ChannelDecoder::maxPacketBytes + 1, 0);

    EXPECT_EQ (decoder.decode (nullptr, 0, out.data(), 8000), -1);
    EXPECT_EQ (decoder.decode (huge.data(), huge.size(), out.data(), 8000), -1);
    // Room is checked against the whole 960-sample frame, not the shorter result left after the
    // lookahead is dropped. The refusal must leave the decoder as it was, since the same packet
    // then decodes as the first one.
    EXPECT_EQ (decoder.decode (packets[0].data(), packets[0].size(), out.data(), 959), -1);
    EXPECT_EQ (decoder.decode (packets[0].data(), packets[0].size(), out.data(), 960),
               960 - OpusChannelEncoder::getLookahead());
}

TEST (StreamFormat, formatIdsAndUnknownCodecs)
{
    struct Case { int id; StreamFormat format; };
    // Ids 0 and 12, on either side of the others, give 48000 Hz 24-bit FLAC instead of an error.
    const Case cases[] = {
        { 1, { 0, 44100, 24, 512001 } }, { 4, { 0, 96000, 24, 512001 } },
        { 5, { 0, 44100, 16, 512001 } }, { 7, { 0, 88200, 16, 512001 } },
        { 9, { 1, 48000, 16, 512000 } }, { 10, { 1, 48000, 16, 256000 } },
        { 11, { 1, 48000, 16, 128000 } }, { 0, { 0, 48000, 24, 512001 } },
        { 12, { 0, 48000, 24, 512001 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UserSettings::formatForId (c.id), c.format) << c.id;

    StreamFormat unknown { 2, 48000, 16, 512001 };
    // The unary plus turns each lambda into a plain function pointer; two closures have different
    // types and could not share one braced list.
    for (auto make : { +[] (const StreamFormat& f) { (void) ChannelEncoder::create (f); },
                       +[] (const StreamFormat& f) { (void) ChannelDecoder::create (f); } })
    {
        try
        {
            make (unknown);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            // Comparing the text keeps some other runtime_error from passing as the expected one.
            EXPECT_STREQ (e.what(), "unknown codec");
        }
    }
}
