#include "ChannelFifo.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

namespace
{
constexpr auto none = ChannelFifo::noStamp;

struct Drained
{
    std::int64_t firstSample = 0;
    std::vector<float> samples;
};

std::optional<Drained> drainAll (ChannelFifo& fifo)
{
    Drained d;
    const auto count = fifo.drain ([&] (std::int64_t first, const float* a, int na, const float* b, int nb)
                                   {
                                           d.firstSample = first;
                                           d.samples.insert (d.samples.end(), a, a + na);
                                           d.samples.insert (d.samples.end(), b, b + nb); });

    if (count == 0)
        return std::nullopt;

    EXPECT_EQ ((size_t) count, d.samples.size());
    return d;
}

std::vector<float> ramp (int count, float start)
{
    std::vector<float> v ((size_t) count);
    std::iota (v.begin(), v.end(), start);
    return v;
}
} // namespace

// Each step either pushes a block of 4 samples with a play-head position (or none), or drains
// and expects the first number of the run (or nothing at all).
TEST (ChannelFifo, numbersRunsByThePlayHeadOnlyWhenABlockEntersAnEmptyRing)
{
    struct Step
    {
        bool isPush;
        std::int64_t value; // push: position; drain: expected first sample number, or -1 for none
        int expectedCount = 0;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "empty ring takes the play-head position",
          { { true, 1000 }, { false, 1000, 4 } } },
        { "a non-empty ring continues the count across a timeline jump",
          { { true, 1000 }, { true, 5000 }, { false, 1000, 8 }, { true, 9000 }, { false, 9000, 4 } } },
        { "no play head counts from 0",
          { { true, none }, { true, none }, { false, 0, 8 }, { true, none }, { false, 8, 4 } } },
        { "a block without a position follows the last stamped run",
          { { true, 1000 }, { false, 1000, 4 }, { true, none }, { false, 1004, 4 } } },
        { "a jump is seen once the ring has drained",
          { { true, 100 }, { false, 100, 4 }, { true, 104 }, { true, 7 }, { false, 104, 8 }, { true, 7 }, { false, 7, 4 } } },
        { "an empty drain changes nothing",
          { { false, -1 }, { true, 50 }, { false, 50, 4 }, { false, -1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChannelFifo fifo (64);
        float next = 0.0f;

        for (const auto& step : c.steps)
        {
            if (step.isPush)
            {
                const auto block = ramp (4, next);
                next += 4.0f;
                EXPECT_TRUE (fifo.push (block.data(), 4, step.value));
                continue;
            }

            const auto run = drainAll (fifo);

            if (step.value < 0)
            {
                EXPECT_FALSE (run.has_value());
                continue;
            }

            ASSERT_TRUE (run.has_value());
            EXPECT_EQ (run->firstSample, step.value);
            EXPECT_EQ ((int) run->samples.size(), step.expectedCount);
        }
    }
}

TEST (ChannelFifo, dropsABlockThatDoesNotFitWholeAndKeepsSamplesInOrderAcrossTheWrap)
{
    ChannelFifo fifo (10); // holds 9
    const auto a = ramp (6, 0.0f);
    const auto b = ramp (4, 100.0f);
    const auto c = ramp (3, 6.0f);

    EXPECT_TRUE (fifo.push (a.data(), 6, 0));
    EXPECT_FALSE (fifo.push (b.data(), 4, 6)); // 3 free: dropped whole, nothing written
    EXPECT_EQ (fifo.getFill(), 6);
    EXPECT_TRUE (fifo.push (c.data(), 3, 6));
    EXPECT_EQ (fifo.getFreeSpace(), 0);

    auto run = drainAll (fifo);
    ASSERT_TRUE (run.has_value());
    EXPECT_EQ (run->samples, ramp (9, 0.0f));

    // The next runs wrap around the end of the storage.
    for (int round = 0; round < 5; ++round)
    {
        const auto block = ramp (7, (float) (100 * round));
        ASSERT_TRUE (fifo.push (block.data(), 7, none));
        run = drainAll (fifo);
        ASSERT_TRUE (run.has_value());
        EXPECT_EQ (run->samples, block);
        EXPECT_EQ (run->firstSample, 9 + 7 * round);
    }
}

// Samples in the ring are numbered by counting on from the run's stamp: after a block was dropped
// for want of room, a later block must not be counted on as if the dropped one had never been.
TEST (ChannelFifo, afterADroppedBlockOnlyAContinuingBlockJoinsTheQueuedRun)
{
    struct Case { const char* name; std::int64_t nextPosition; bool joins; };
    const Case cases[] = {
        { "the next block of the timeline, after the gap", 10, false },
        { "no position from the host", none, false },
        { "the dropped block again, at its own place", 6, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChannelFifo fifo (10); // holds 9
        const auto a = ramp (6, 0.0f);
        const auto b = ramp (4, 6.0f);
        const auto next = ramp (3, (float) (c.nextPosition == none ? 6 : c.nextPosition));

        ASSERT_TRUE (fifo.push (a.data(), 6, 0));
        ASSERT_FALSE (fifo.push (b.data(), 4, 6));
        EXPECT_EQ (fifo.push (next.data(), 3, c.nextPosition), c.joins);

        auto run = drainAll (fifo);
        ASSERT_TRUE (run.has_value());
        EXPECT_EQ (run->firstSample, 0);
        EXPECT_EQ ((int) run->samples.size(), c.joins ? 9 : 6);

        // Once the ring has drained, the timeline's next block carries its own position.
        const auto later = ramp (4, 13.0f);
        ASSERT_TRUE (fifo.push (later.data(), 4, 13));
        run = drainAll (fifo);
        ASSERT_TRUE (run.has_value());
        EXPECT_EQ (run->firstSample, 13);
        EXPECT_EQ (run->samples, later);
    }
}

// A block stamped while the sending thread is between reading the fill and taking the stamp must
// still be numbered by its own stamp, and the stamp must never land on later samples.
TEST (ChannelFifo, aBlockPushedInTheMiddleOfADrainKeepsItsOwnStamp)
{
    struct Case
    {
        const char* name;
        bool ringHoldsSamples;
    };

    for (const auto& c : { Case{ "ring empty", false }, Case{ "ring holding a run", true } })
    {
        SCOPED_TRACE (c.name);
        ChannelFifo fifo (64);
        const auto first = ramp (4, 0.0f);
        const auto second = ramp (4, 4.0f);

        if (c.ringHoldsSamples)
            fifo.push (first.data(), 4, 500);

        std::vector<std::int64_t> firstNumbers;
        auto sink = [&] (std::int64_t n, const float*, int, const float*, int)
        { firstNumbers.push_back (n); };

        fifo.drain (sink, [&]
                    { fifo.push (second.data(), 4, c.ringHoldsSamples ? 504 : 9000); });
        fifo.drain (sink);

        if (c.ringHoldsSamples)
            EXPECT_EQ (firstNumbers, (std::vector<std::int64_t>{ 500, 504 }));
        else
            EXPECT_EQ (firstNumbers, (std::vector<std::int64_t>{ 9000 }));

        // Nothing is left over to renumber the samples that follow.
        fifo.push (first.data(), 4, none);
        firstNumbers.clear();
        fifo.drain (sink);
        EXPECT_EQ (firstNumbers, (std::vector<std::int64_t>{ c.ringHoldsSamples ? 508 : 9004 }));
    }
}

TEST (ChannelFifo, aLimitedDrainLeavesTheRestQueuedWithItsNumbersAcrossTheWrap)
{
    ChannelFifo fifo (10);
    const auto first = ramp (6, 0.0f);
    ASSERT_TRUE (fifo.push (first.data(), 6, 100));
    ASSERT_TRUE (drainAll (fifo).has_value());   // the ring now starts at slot 6

    const auto block = ramp (8, 10.0f);
    ASSERT_TRUE (fifo.push (block.data(), 8, 500));
    std::vector<std::pair<std::int64_t, std::vector<float>>> parts;

    for (;;)
    {
        std::vector<float> got;
        std::int64_t number = 0;
        const auto n = fifo.drainUpTo (3, [&] (std::int64_t f, const float* a, int na, const float* b, int nb)
                                       {
                                           number = f;
                                           got.insert (got.end(), a, a + na);
                                           got.insert (got.end(), b, b + nb); });

        if (n == 0)
            break;

        EXPECT_LE (n, 3);
        parts.emplace_back (number, got);

        // A block pushed while samples stay behind keeps counting on from them.
        if (parts.size() == 1)
            ASSERT_TRUE (fifo.push (block.data(), 1, 9999));
    }

    ASSERT_EQ (parts.size(), 3u);
    EXPECT_EQ (parts[0], (std::pair<std::int64_t, std::vector<float>> (500, { 10, 11, 12 })));
    EXPECT_EQ (parts[1], (std::pair<std::int64_t, std::vector<float>> (503, { 13, 14, 15 })));
    EXPECT_EQ (parts[2], (std::pair<std::int64_t, std::vector<float>> (506, { 16, 17, 10 })));
}
