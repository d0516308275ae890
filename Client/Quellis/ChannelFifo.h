#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

/** A single-producer, single-consumer ring of float samples for one input channel.

    The host's audio thread pushes blocks; the sending thread drains what the ring holds,
    all of it or up to a limit per message. A block that enters the ring while it is empty may carry the host
    timeline position of its first sample; while the ring holds samples, the numbering
    simply continues from the queued samples.
*/
class ChannelFifo
{
public:
    /** The value of a missing timeline position. */
    static constexpr std::int64_t noStamp = std::numeric_limits<std::int64_t>::min();

    /** Any thread, before either side runs. The ring holds at most capacity - 1 samples. */
    explicit ChannelFifo (int capacityToUse);

    int getCapacity() const noexcept { return capacity; }

    /** Samples waiting to be sent. Either side. */
    int getFill() const noexcept;

    /** Room for a block. Either side. */
    int getFreeSpace() const noexcept { return capacity - getFill() - 1; }

    /** Audio thread. Appends a block, or drops it whole when it does not fit (returns false).
        The position is kept only when the ring is empty; pass noStamp when the host gives none.
        After a dropped block, blocks join a non-empty ring only where their position continues
        the queued run; the others are dropped until the ring has drained.
    */
    bool push (const float* source, int numSamples, std::int64_t position) noexcept;

    /** Sending thread. Hands every queued sample to the sink as
        sink (firstSampleNumber, firstPart, firstPartSize, secondPart, secondPartSize)
        and then frees them, whatever the sink did with them. Returns the number of samples.

        The fill is taken before the pending stamp: a block whose stamp is missed by this call
        is also not in this call's fill, so a stamp always lands on the block it came with.
        afterFill is a hook for tests that lets another push happen at exactly that moment.
    */
    template <typename Sink, typename AfterFill>
    int drain (Sink&& sink, AfterFill&& afterFill)
    {
        return drainUpTo (std::numeric_limits<int>::max(), sink, afterFill);
    }

    template <typename Sink>
    int drain (Sink&& sink)
    {
        return drain (sink, [] {});
    }

    /** Sending thread. The same as drain, but hands over at most maxSamples (at least 1) of the
        queued samples, the oldest; the rest stay queued and keep their numbering. */
    template <typename Sink, typename AfterFill>
    int drainUpTo (int maxSamples, Sink&& sink, AfterFill&& afterFill);

    template <typename Sink>
    int drainUpTo (int maxSamples, Sink&& sink)
    {
        return drainUpTo (maxSamples, sink, [] {});
    }

    /** Sending thread. The timeline number of the next sample to send. */
    std::int64_t getNextSampleNumber() const noexcept { return nextSampleNumber; }

private:
    const int capacity;
    std::atomic<int> readIndex{ 0 };
    std::atomic<int> writeIndex{ 0 };
    std::vector<float> samples;
    std::atomic<std::int64_t> pendingStart{ noStamp };
    std::int64_t nextSampleNumber = 0;

    // Audio thread: a block was dropped, and where the next block must start to continue the
    // queued run without a gap.
    bool droppedSinceLastPush = false;
    std::int64_t continuesAt = noStamp;
};

template <typename Sink, typename AfterFill>
int ChannelFifo::drainUpTo (int maxSamples, Sink&& sink, AfterFill&& afterFill)
{
    const auto write = writeIndex.load (std::memory_order_acquire);
    const auto read = readIndex.load (std::memory_order_relaxed);

    afterFill();

    const auto stamp = pendingStart.exchange (noStamp, std::memory_order_acq_rel);

    if (stamp != noStamp)
        nextSampleNumber = stamp;

    auto available = write - read;

    if (available < 0)
        available += capacity;

    if (available == 0)
        return 0;

    // While samples stay behind the ring is not empty, so no new stamp can arrive for them.
    available = std::min (available, std::max (1, maxSamples));

    const auto firstPart = std::min (available, capacity - read);
    sink (nextSampleNumber, samples.data() + read, firstPart, samples.data(), available - firstPart);

    readIndex.store ((read + available) % capacity, std::memory_order_release);
    nextSampleNumber += available;
    return available;
}
