#pragma once

#include "stream/AudioDecoders.h"
#include "stream/PathChannel.h"
#include "stream/StreamFormat.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

/** A server reading carried in-band with the returned audio, applied when the audio
    thread's read position reaches it. Plain data.
*/
struct StreamMarker
{
    enum class Kind : int32_t
    {
        meter,    // INDICATOR value: equipId, index, value
        audioLink // AUDIO_LINK_IND: index, levels, overs, flag
    };

    int64_t position = 0; // stream position in receive channel 0
    Kind kind = Kind::meter;
    int32_t equipId = 0;
    int32_t index = 0;
    double value = 0.0;
    float levelLeft = 0.0f, levelRight = 0.0f;
    bool overLeft = false, overRight = false, flag6 = false;
    void* target = nullptr; // the receiver's object the reading is for (kept alive by the sender)
};

/** Markers from the session thread (single producer) to the audio thread (single consumer),
    in stream order.
*/
class MarkerQueue
{
public:
    explicit MarkerQueue (int capacity = 4096) : ring (capacity) {}

    /** Session thread. False when the queue is full (the marker is dropped). */
    bool push (const StreamMarker& marker) noexcept { return ring.push (marker); }

    /** Audio thread. Hands every marker positioned before endPosition to fn, oldest first;
        returns how many were applied.
    */
    template <typename Fn>
    int applyBefore (int64_t endPosition, Fn&& fn) noexcept
    {
        int count = 0;
        StreamMarker m;

        while (ring.peek (m) && m.position < endPosition)
        {
            ring.discard (1);
            fn (m);
            ++count;
        }

        return count;
    }

    /** Only while neither end is in use. */
    void clear() noexcept { ring.clear(); }

    int size() const noexcept { return ring.getNumReady(); }

private:
    SpscRing<StreamMarker> ring;
};

//==============================================================================
/** The inbound audio path: the session thread decodes each received packet, converts it
    from the transmit rate to the DAW rate and appends it to its channel's ring; the audio
    thread reads the samples at exact stream positions.
*/
class InboundPath
{
public:
    InboundPath();
    ~InboundPath();

    /** Any thread but the audio thread, with the audio thread kept out. Sets up decoders,
        converters and rings (room for delaySamples plus two seconds) and starts a new epoch.
        Channels of an earlier configuration are kept, also while fewer are in use, and reused:
        a ring of the same size is only emptied, a converter between the same rates and a
        decoder of the same format start again as new ones would. Throws std::runtime_error
        "unknown codec" for a codec id other than 0 and 1; any other failure leaves the path
        without channels.
    */
    void configure (int numChannels, double dawRate, const StreamFormat& format, int delaySamples);

    /** Any thread but the audio thread, with the audio thread kept out: a new epoch. Empties
        rings and markers and restarts decoders and converters.
    */
    void restart();

    /** Any thread. */
    int getNumChannels() const noexcept { return numChannels.load (std::memory_order_acquire); }

    /** Session thread. Decodes one packet of receive channel chan and appends it. False when
        it was refused: a channel out of range, an empty, oversized or broken packet, or a
        full ring (the packet is then dropped whole).
    */
    bool receive (int chan, const uint8_t* data, size_t size);

    /** Session thread. Queues a marker at the current end of receive channel 0. */
    bool addMarker (StreamMarker marker);

    /** Audio thread. Writes the samples of channel chan at stream positions
        [position, position + n) to dest. Positions below 0 are silence. Returns how many
        samples from the start are real; the rest, not received yet, are written as silence.
    */
    int read (int chan, int64_t position, float* dest, int n) noexcept;

    /** Audio thread. Applies the markers positioned before endPosition. */
    template <typename Fn>
    int applyMarkers (int64_t endPosition, Fn&& fn) noexcept { return markers.applyBefore (endPosition, std::forward<Fn> (fn)); }

    /** Any thread. Samples received but not yet read by the audio thread. */
    int getBufferedSamples (int chan) const noexcept;

    /** Any thread. Stream position that the next received sample of chan will have. */
    int64_t getWritePosition (int chan) const noexcept;

    /** Any thread. Packets refused since the last configure() (for the log). */
    int getRefusedPackets() const noexcept { return refused.load(); }

    static constexpr int maxDecodedSamples = 65536;

private:
    using Channel = PathChannel<ChannelDecoder>;

    std::mutex decodeLock; // session-thread decoding against configure() and restart()
    std::vector<std::unique_ptr<Channel>> channels;   // the first numChannels are in use
    std::atomic<int> numChannels { 0 };
    StreamFormat format;
    MarkerQueue markers;
    std::vector<float> decoded, converted;
    std::atomic<int> refused { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InboundPath)
};
