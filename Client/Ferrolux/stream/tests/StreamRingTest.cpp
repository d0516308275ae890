/*
 * Exercises the pieces that carry audio and control between threads: a ring whose positions keep
 * counting past its capacity, a bounded event queue, a queue of markers released by sample
 * position, and a gate that holds outsiders off while an audio block runs. The queue tests and two
 * of the ring tests stay on one thread with small numbers, so the expected positions can be worked
 * out by hand. The others start a second thread and order the steps with atomic flags, yields and
 * bounded sleeps. In the gate tests every beginBlock is paired with an endBlock, even when it was
 * refused.
 */
#include "stream/AudioGate.h"
#include "stream/InboundPath.h"
#include "stream/SpscRing.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

TEST (SpscRing, pushIsAllOrNothingAndWrapsAround)
{
    SpscRing<int> ring (5); // rounded up to 8
    ASSERT_EQ (ring.getCapacity(), 8);

    const int a[] = { 1, 2, 3, 4, 5, 6 };
    EXPECT_TRUE (ring.push (a, 6));
    EXPECT_FALSE (ring.push (a, 3)); // only two fit: nothing is pushed
    EXPECT_EQ (ring.getNumReady(), 6);

    int out[8] {};
    // Leaves 5 and 6 unread, so the next push of six brings the ring to exactly 8 of 8: a
    // completely full ring is legal.
    EXPECT_EQ (ring.pop (out, 4), 4);
    EXPECT_TRUE (ring.push (a, 6)); // wraps over the end of the storage
    EXPECT_EQ (ring.pop (out, 8), 8);

    const int want[] = { 5, 6, 1, 2, 3, 4, 5, 6 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (out[i], want[i]) << i;

    // Positions are running totals, not storage indices: 6 + 6 items went in, so both stand at 12
    // although the storage holds 8.
    EXPECT_EQ (ring.getWritePosition(), 12);
    EXPECT_EQ (ring.getReadPosition(), 12);
}

TEST (SpscRing, readAtServesExactPositions)
{
    SpscRing<int> ring (16);
    int values[10];
    for (int i = 0; i < 10; ++i)
        values[i] = 100 + i;
    ring.push (values, 10);

    int out[8] {};
    // Positions ahead of the read position drop what lies before them.
    EXPECT_EQ (ring.readAt (3, out, 4), 4);
    EXPECT_EQ (out[0], 103);
    EXPECT_EQ (out[3], 106);
    EXPECT_EQ (ring.getReadPosition(), 7);

    // A request running past the write position returns only what has arrived.
    EXPECT_EQ (ring.readAt (7, out, 5), 3);
    EXPECT_EQ (out[2], 109);

    // Positions already consumed cannot be served again.
    EXPECT_EQ (ring.readAt (5, out, 2), 0);

    // Beyond the write position: nothing, and the read position stops at the write position.
    EXPECT_EQ (ring.readAt (20, out, 2), 0);
    EXPECT_EQ (ring.getReadPosition(), 10);
}

TEST (SpscRing, carriesEverySampleInOrderBetweenTwoThreads)
{
    SpscRing<uint32_t> ring (1024);
    constexpr uint32_t total = 2'000'000;
    std::atomic<bool> orderOk { true };

    std::thread consumer ([&]
    {
        // The reader takes up to 333 items and the writer up to 257, so the block edges fall at
        // changing offsets and wrap in different places.
        uint32_t expected = 0, buffer[333];
        while (expected < total)
        {
            const auto n = ring.pop (buffer, 333);
            for (int i = 0; i < n; ++i)
                if (buffer[i] != expected++)
                    orderOk = false;
            if (n == 0)
                std::this_thread::yield();
        }
    });

    uint32_t next = 0, block[257];
    int size = 1;
    while (next < total)
    {
        // Trims the last block so that exactly total items are sent and the final read position
        // can be compared with it.
        const auto n = (int) std::min<uint32_t> ((uint32_t) size, total - next);
        for (int i = 0; i < n; ++i)
            block[i] = next + (uint32_t) i;

        if (ring.push (block, n))
        {
            next += (uint32_t) n;
            // Sizes run 1, 2, ... 257 and then 1 again. A refused push changes neither next nor
            // size, so the same items are offered again.
            size = size % 257 + 1;
        }
        else
        {
            std::this_thread::yield();
        }
    }

    consumer.join();
    EXPECT_TRUE (orderOk);
    EXPECT_EQ (ring.getReadPosition(), (int64_t) total);
}

TEST (AudioEventQueue, aFullQueueDropsTheNewestEvent)
{
    AudioEventQueue queue (4);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (queue.post (AudioEvent::Type::outboundRingFull, i));

    EXPECT_FALSE (queue.post (AudioEvent::Type::reflow));

    AudioEvent e;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (queue.next (e));
        EXPECT_EQ (e.type, AudioEvent::Type::outboundRingFull);
        EXPECT_EQ (e.value, i);
    }

    EXPECT_FALSE (queue.next (e));
}

TEST (MarkerQueue, appliesOnlyMarkersBeforeTheBlockEndInOrder)
{
    MarkerQueue queue (16);
    for (int64_t pos : { 10, 10, 63, 64, 200 })
    {
        StreamMarker m;
        m.position = pos;
        m.index = (int) pos;
        queue.push (m);
    }

    std::vector<int64_t> applied;
    auto record = [&] (const StreamMarker& m) { applied.push_back (m.position); };

    EXPECT_EQ (queue.applyBefore (10, record), 0);
    // The limit is exclusive: 10, 10 and 63 are applied, while 64 waits for the following block.
    // Equal positions are kept as separate markers.
    EXPECT_EQ (queue.applyBefore (64, record), 3);
    EXPECT_EQ (applied, (std::vector<int64_t> { 10, 10, 63 }));
    EXPECT_EQ (queue.applyBefore (128, record), 1);
    EXPECT_EQ (queue.size(), 1);
}

//==============================================================================
namespace
{
    /** Waits (bounded) for a flag another thread sets. */
    bool waitFor (const std::atomic<bool>& flag)
    {
        for (int i = 0; i < 5000 && ! flag; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return flag;
    }
}

TEST (AudioGate, closingWaitsForTheRunningBlockAndTurnsLaterOnesAway)
{
    AudioGate gate;
    ASSERT_TRUE (gate.beginBlock());   // the audio thread is inside a block

    std::atomic<bool> closed { false }, release { false };
    std::thread closer ([&]
    {
        const ScopedAudioGate hold (gate);
        closed = true;
        while (! release)
            std::this_thread::yield();
    });

    // Gives the closer time to reach the gate. Should it start late, the check below passes
    // without having tested the wait; it cannot fail wrongly.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (closed) << "closed while a block was still running";

    gate.endBlock();
    ASSERT_TRUE (waitFor (closed));

    EXPECT_FALSE (gate.beginBlock()) << "a block ran while the gate was closed";
    gate.endBlock();

    release = true;
    closer.join();
    EXPECT_TRUE (gate.beginBlock());
    gate.endBlock();

    // Nested closing (a reset that calls another) opens only with the outermost exit.
    gate.enter();
    gate.enter();
    gate.exit();
    // One of the two enters is still open here, so the block has to be refused.
    EXPECT_FALSE (gate.beginBlock());
    gate.endBlock();
    gate.exit();
    EXPECT_TRUE (gate.beginBlock());
    gate.endBlock();
}

TEST (AudioGate, waitingForAudioLetsTheRunningBlockEndWithoutClosing)
{
    AudioGate gate;
    gate.waitForAudio();   // no block: returns at once

    ASSERT_TRUE (gate.beginBlock());
    std::atomic<bool> waited { false };
    std::thread waiter ([&] { gate.waitForAudio(); waited = true; });

    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (waited) << "returned while the block was still running";

    gate.endBlock();
    EXPECT_TRUE (waitFor (waited));
    waiter.join();

    EXPECT_TRUE (gate.beginBlock()) << "the gate was left closed";
    gate.endBlock();
}
