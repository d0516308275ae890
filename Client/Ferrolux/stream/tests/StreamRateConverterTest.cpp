/*
 * Checks sample rate conversion for length, timing, exact pass-through, reset and refused rates. A
 * converter is prepared once, fed in uneven blocks through a shared helper and, where the tail
 * matters, flushed at the end. Timing is judged against the same signal generated directly at the
 * output rate, so no second converter is needed as reference.
 */
#include "stream/RateConverter.h"
#include "stream/tests/StreamTestSignals.h"

#include <gtest/gtest.h>

namespace
{
    /** Converts in blocks of changing size, then flushes; returns the whole output. */
    std::vector<float> convert (RateConverter& rc, const std::vector<float>& in, bool flush)
    {
        std::vector<float> out, buffer ((size_t) rc.getMaxOutput (4096));
        size_t pos = 0;
        // Sizes run 37, 260, 1821, 748, 1237 and so on. The remainder keeps them between 1 and
        // 4000, below the 4096 the output buffer is sized for.
        int size = 37;

        while (pos < in.size())
        {
            const auto n = (int) std::min<size_t> ((size_t) size, in.size() - pos);
            const auto produced = rc.process (in.data() + pos, n, buffer.data(), (int) buffer.size());
            out.insert (out.end(), buffer.begin(), buffer.begin() + produced);
            pos += (size_t) n;
            size = size * 7 % 4000 + 1;
        }

        // Without a flush, the tail stays inside the converter and the output is shorter.
        if (flush)
        {
            const auto produced = rc.flush (buffer.data(), (int) buffer.size());
            out.insert (out.end(), buffer.begin(), buffer.begin() + produced);
        }

        return out;
    }
}

TEST (RateConverter, outputHasTheRightLengthAndLiesAtTheRightTime)
{
    struct Case { double in, out; bool variable; };
    // 44100 to 48000 reduces to 147:160, whereas 44100 to 47999 reduces only to 6300:6857; that
    // last pair is the one expected to report itself as variable.
    const Case cases[] = {
        { 44100, 48000, false }, { 48000, 44100, false }, { 48000, 96000, false },
        { 96000, 44100, false }, { 88200, 48000, false }, { 44100, 47999, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.in) + " -> " + std::to_string (c.out));
        RateConverter rc;
        rc.prepare (c.in, c.out);
        EXPECT_EQ (rc.isVariable(), c.variable);
        EXPECT_FALSE (rc.isPassThrough());

        const auto input = StreamTestSignals::sampled ((int) c.in, c.in); // one second
        const auto output = convert (rc, input, true);

        // One second in, one second out.
        EXPECT_NEAR ((double) output.size(), c.out, 2.0);

        // Output sample k must be the signal at time k / out: an offset of even one sample
        // would bring this far below 60 dB. The first and last filter lengths are left out.
        const auto ideal = StreamTestSignals::sampled ((int) output.size(), c.out);
        EXPECT_GT (StreamTestSignals::snrDb (ideal, output, 200, output.size() - 200), 60.0);
    }
}

TEST (RateConverter, equalRatesPassSamplesThroughUnchanged)
{
    RateConverter rc;
    rc.prepare (48000, 48000);
    EXPECT_TRUE (rc.isPassThrough());

    const auto input = StreamTestSignals::music (5000, 48000);
    // Comparing whole vectors covers the length too: 5000 samples in, 5000 out, with no delay and
    // nothing added by the flush.
    EXPECT_EQ (convert (rc, input, true), input);
}

TEST (RateConverter, resetStartsAFreshAlignedStream)
{
    RateConverter rc;
    rc.prepare (44100, 48000);
    const auto input = StreamTestSignals::sampled (22050, 44100);
    // Left unflushed on purpose, so that reset meets a converter still holding history. The second
    // run uses the same block sizes and must match bit for bit.
    const auto first = convert (rc, input, false);

    rc.reset();
    EXPECT_EQ (convert (rc, input, false), first);
}

TEST (RateConverter, refusesRatesItCannotConvert)
{
    // NaN needs its own case because it fails every ordered comparison, so a plain test for rates
    // at or below zero would let it pass. The last pair would multiply the sample count by more
    // than 217.
    const double bad[][2] = { { 0, 48000 }, { 48000, -1 }, { 48000, NAN }, { 441.5, 96000 } };

    for (auto& r : bad)
    {
        RateConverter rc;
        EXPECT_THROW (rc.prepare (r[0], r[1]), std::runtime_error) << r[0] << " -> " << r[1];
    }
}
