#include "ChannelFifo.h"

#include <algorithm>

ChannelFifo::ChannelFifo (int capacityToUse)
    : capacity (std::max (1, capacityToUse))
    , samples ((size_t) capacity, 0.0f)
{
}

int ChannelFifo::getFill() const noexcept
{
    const auto fill = writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire);
    return fill < 0 ? fill + capacity : fill;
}

bool ChannelFifo::push (const float* source, int numSamples, std::int64_t position) noexcept
{
    if (numSamples <= 0)
        return true;

    const auto write = writeIndex.load (std::memory_order_relaxed);
    auto fill = write - readIndex.load (std::memory_order_acquire);

    if (fill < 0)
        fill += capacity;

    if (capacity - fill - 1 < numSamples)
    {
        droppedSinceLastPush = true;
        return false;
    }

    // Queued samples are numbered by counting on from the run's first stamp, so after a dropped
    // block a later one may join a non-empty ring only where it really continues it; otherwise
    // it waits (is dropped too) until the ring has drained and it can carry its own position.
    if (droppedSinceLastPush && fill != 0 && (position == noStamp || position != continuesAt))
        return false;

    droppedSinceLastPush = false;
    continuesAt = position != noStamp ? position + numSamples : noStamp;

    // The stamp goes out before the samples are published, so a drain that sees the samples
    // also sees their stamp.
    if (position != noStamp && fill == 0)
        pendingStart.store (position, std::memory_order_release);

    const auto firstPart = std::min (numSamples, capacity - write);
    std::copy (source, source + firstPart, samples.data() + write);
    std::copy (source + firstPart, source + numSamples, samples.data());

    writeIndex.store ((write + numSamples) % capacity, std::memory_order_release);
    return true;
}
