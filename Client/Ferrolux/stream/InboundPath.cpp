/*
 * Carries received audio from the session thread to the audio thread. receive() decodes a packet,
 * converts it to the DAW rate and pushes it into its channel's ring, from which read() takes
 * samples by stream position. decodeLock orders receive(), addMarker(), configure() and restart()
 * among themselves; read() does not take it, so the caller keeps the audio thread out while the
 * path is rebuilt.
 */
#include "stream/InboundPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

InboundPath::InboundPath()
{
    decoded.resize (maxDecodedSamples);
}

InboundPath::~InboundPath() = default;

void InboundPath::configure (int count, double dawRate, const StreamFormat& newFormat, int delaySamples)
{
    // Tested before anything is touched, so an unknown codec leaves the present configuration
    // working.
    if (newFormat.codec != StreamCodec::flac && newFormat.codec != StreamCodec::opus)
        throw std::runtime_error ("unknown codec");

    // A delay of 4800 samples at 48000 Hz gives 4800 + 96000 = 100800.
    const auto capacity = std::max (0, delaySamples) + (int) std::ceil (2.0 * dawRate);

    std::lock_guard<std::mutex> lock (decodeLock);
    // Stays 0 until everything below has succeeded, so a throw leaves a path that refuses packets
    // and reads as silence.
    numChannels.store (0, std::memory_order_release);
    markers.clear();
    refused = 0;

    setUpPathChannels (channels, (size_t) std::max (0, count), [&] (Channel& c, size_t)
    {
        c.setUp (capacity, dawRate, newFormat, newFormat.transmitRate, dawRate);
    });

    // All channels convert between the same rates, so the first one's limit serves for all.
    const auto maxConverted = count <= 0 ? maxDecodedSamples : channels.front()->converter.getMaxOutput (maxDecodedSamples);
    format = newFormat;
    converted.resize ((size_t) maxConverted);
    numChannels.store (std::max (0, count), std::memory_order_release);
}

void InboundPath::restart()
{
    std::lock_guard<std::mutex> lock (decodeLock);

    for (int i = 0; i < getNumChannels(); ++i)
    {
        auto& c = *channels[(size_t) i];
        c.ring.clear();
        c.converter.reset();
        c.coder->start (format);
    }

    markers.clear();
}

bool InboundPath::receive (int chan, const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock (decodeLock);

    if (chan < 0 || chan >= getNumChannels() || data == nullptr || size == 0)
    {
        ++refused;
        return false;
    }

    auto& c = *channels[(size_t) chan];
    // The decoded and converted buffers are shared by all channels, which works because the lock
    // is held.
    const auto n = c.coder->decode (data, size, decoded.data(), maxDecodedSamples);

    if (n < 0)
    {
        ++refused;
        return false;
    }

    const auto produced = c.converter.process (decoded.data(), n, converted.data(), (int) converted.size());

    if (! c.ring.push (converted.data(), produced))
    {
        ++refused;
        return false;
    }

    return true;
}

bool InboundPath::addMarker (StreamMarker marker)
{
    std::lock_guard<std::mutex> lock (decodeLock);
    // A marker queued at write position 9600 is not applied for a block ending at 9600, but for
    // the next one.
    marker.position = getNumChannels() == 0 ? 0 : channels.front()->ring.getWritePosition();
    return markers.push (marker);
}

int InboundPath::read (int chan, int64_t position, float* dest, int n) noexcept
{
    if (n <= 0)
        return 0;

    if (chan < 0 || chan >= getNumChannels())
    {
        std::fill (dest, dest + n, 0.0f);
        return 0;
    }

    int done = 0;

    // For position -100 and n 256, 100 zeros are written and the ring is read from 0 for the other
    // 156.
    if (position < 0)
    {
        done = (int) std::min<int64_t> (n, -position);
        std::fill (dest, dest + done, 0.0f);
        position += done;
    }

    if (done < n)
        done += channels[(size_t) chan]->ring.readAt (position, dest + done, n - done);

    std::fill (dest + done, dest + n, 0.0f);
    return done;
}

int InboundPath::getBufferedSamples (int chan) const noexcept
{
    if (chan < 0 || chan >= getNumChannels())
        return 0;

    return channels[(size_t) chan]->ring.getNumReady();
}

int64_t InboundPath::getWritePosition (int chan) const noexcept
{
    if (chan < 0 || chan >= getNumChannels())
        return 0;

    return channels[(size_t) chan]->ring.getWritePosition();
}
