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
    if (newFormat.codec != StreamCodec::flac && newFormat.codec != StreamCodec::opus)
        throw std::runtime_error ("unknown codec");

    std::vector<std::unique_ptr<Channel>> fresh;
    const auto capacity = std::max (0, delaySamples) + (int) std::ceil (2.0 * dawRate);

    for (int i = 0; i < count; ++i)
    {
        auto c = std::make_unique<Channel>();
        c->ring.allocate (capacity);
        c->converter.prepare (newFormat.transmitRate, dawRate);
        c->decoder = ChannelDecoder::create (newFormat);
        fresh.push_back (std::move (c));
    }

    const auto maxConverted = fresh.empty() ? maxDecodedSamples : fresh.front()->converter.getMaxOutput (maxDecodedSamples);

    std::lock_guard<std::mutex> lock (decodeLock);
    numChannels.store (0, std::memory_order_release);
    channels = std::move (fresh);
    format = newFormat;
    converted.resize ((size_t) maxConverted);
    markers.clear();
    refused = 0;
    numChannels.store ((int) channels.size(), std::memory_order_release);
}

void InboundPath::restart()
{
    std::lock_guard<std::mutex> lock (decodeLock);

    for (auto& c : channels)
    {
        c->ring.clear();
        c->converter.reset();
        c->decoder->start (format);
    }

    markers.clear();
}

bool InboundPath::receive (int chan, const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock (decodeLock);

    if (chan < 0 || chan >= (int) channels.size() || data == nullptr || size == 0)
    {
        ++refused;
        return false;
    }

    auto& c = *channels[(size_t) chan];
    const auto n = c.decoder->decode (data, size, decoded.data(), maxDecodedSamples);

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
    marker.position = channels.empty() ? 0 : channels.front()->ring.getWritePosition();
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
