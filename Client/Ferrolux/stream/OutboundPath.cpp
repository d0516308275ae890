/*
 * Carries samples from per-slot rings through rate conversion and encoding to the sink. push() and
 * pushSilence() fill the rings without taking a lock, while processPending() drains them, called
 * from the thread loop or directly. workLock admits one drainer at a time and keeps configure()
 * and restart() apart from it, but it does not hold back the pushing side.
 */
#include "stream/OutboundPath.h"

#include <cmath>

OutboundPath::OutboundPath (PacketSink s)
    : juce::Thread ("CTS"), sink (std::move (s))
{
    chunk.resize (chunkSize);
    // Encoders pass only bytes, so the handler takes the server channel from currentServerChannel,
    // which processPending() sets before it encodes a slot.
    packetHandler = [this] (const uint8_t* data, size_t size)
    {
        ++packetsSent;
        if (sink)
            sink (currentServerChannel, data, size);
    };

    // Started last, because run() uses the chunk buffer and the handler set up above.
    startThread (juce::Thread::Priority::high);
}

OutboundPath::~OutboundPath()
{
    // The thread looks at the flag between chunks, so even with every ring full it ends within
    // one chunk's encoding; it is waited for however long that takes under load.
    signalThreadShouldExit();
    wake.signal();
    stopThread (-1);
}

void OutboundPath::configure (const std::vector<int>& serverChannels, double dawRate, const StreamFormat& newFormat,
                              int maxBlockSize)
{
    // Checked before the slot count is zeroed, so an unknown codec leaves the current
    // configuration in use.
    if (newFormat.codec != StreamCodec::flac && newFormat.codec != StreamCodec::opus)
        throw std::runtime_error ("unknown codec");

    // Room for two seconds or four blocks, whichever is more: 48000 Hz asks for 96000 samples,
    // which the ring rounds up to 131072.
    const auto capacity = std::max ((int) std::ceil (2.0 * dawRate), 4 * std::max (1, maxBlockSize));

    std::lock_guard<std::mutex> lock (workLock);
    // Zero until everything below has succeeded, so a set-up that throws leaves no slot reachable.
    // The release store at the end pairs with the acquire in getNumSlots().
    numSlots.store (0, std::memory_order_release);

    setUpPathChannels (channels, serverChannels.size(), [&] (Channel& c, size_t i)
    {
        c.serverChannel = serverChannels[i];
        c.setUp (capacity, dawRate, newFormat, dawRate, newFormat.transmitRate);
    });

    // All slots convert between the same rates, so the first one's bound serves them all: 2048
    // samples from 44100 to 48000 Hz need room for 2232.
    const auto maxConverted = serverChannels.empty() ? 0 : channels.front()->converter.getMaxOutput (chunkSize);
    format = newFormat;
    converted.resize ((size_t) std::max (maxConverted, chunkSize + 4));
    numSlots.store ((int) serverChannels.size(), std::memory_order_release);
}

void OutboundPath::restart()
{
    std::lock_guard<std::mutex> lock (workLock);

    for (int i = 0; i < getNumSlots(); ++i)
    {
        auto& c = *channels[(size_t) i];
        c.ring.clear();
        c.converter.reset();
        c.coder->start (format);
    }
}

int OutboundPath::getServerChannel (int slot) const noexcept
{
    if (slot < 0 || slot >= getNumSlots())
        return -1;

    return channels[(size_t) slot]->serverChannel;
}

bool OutboundPath::push (int slot, const float* samples, int n) noexcept
{
    if (slot < 0 || slot >= getNumSlots())
        return false;

    return channels[(size_t) slot]->ring.push (samples, n);
}

bool OutboundPath::pushSilence (int slot, int n) noexcept
{
    if (slot < 0 || slot >= getNumSlots())
        return false;

    return channels[(size_t) slot]->ring.pushRepeated (0.0f, n);
}

int OutboundPath::getQueuedSamples (int slot) const noexcept
{
    if (slot < 0 || slot >= getNumSlots())
        return 0;

    return channels[(size_t) slot]->ring.getNumReady();
}

int OutboundPath::processPending()
{
    std::lock_guard<std::mutex> lock (workLock);
    packetsSent = 0;

    for (int i = 0; i < getNumSlots(); ++i)
    {
        auto& c = channels[(size_t) i];
        currentServerChannel = c->serverChannel;

        while (! threadShouldExit())
        {
            const auto n = c->ring.pop (chunk.data(), chunkSize);
            if (n == 0)
                break;

            const auto produced = c->converter.process (chunk.data(), n, converted.data(), (int) converted.size());
            c->coder->encode (converted.data(), produced, packetHandler);
        }
    }

    return packetsSent;
}

void OutboundPath::run()
{
    while (! threadShouldExit())
    {
        wake.wait (pollPeriodMs);

        try
        {
            processPending();
        }
        catch (const std::exception& e)
        {
            // A failure ends this pass, not the thread; samples still in the rings are taken on
            // the next one.
            juce::Logger::writeToLog (" ERROR, " + juce::String (e.what()));
        }
    }
}
