#pragma once

#include "stream/AudioEncoders.h"
#include "stream/PathChannel.h"
#include "stream/StreamFormat.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** The outbound audio path: the audio thread pushes each routed channel into its own
    ring, and the "CTS" thread, on its own period, converts the samples to the transmit rate,
    encodes them and hands every packet to the sink, which wraps it as an AUDIO message.

    Slots are the routed server channels in the order configure() was given them.
*/
class OutboundPath : private juce::Thread
{
public:
    /** Receives each packet on the "CTS" thread: the server channel and the packet bytes. */
    using PacketSink = std::function<void (int serverChannel, const uint8_t* data, size_t size)>;

    /** Starts the "CTS" thread with no channels. */
    explicit OutboundPath (PacketSink sink);

    /** Stops and joins the "CTS" thread. */
    ~OutboundPath() override;

    /** Any thread but the audio thread, with the audio thread kept out (the audio lock).
        Sets up the rings, converters and encoders for the given server channels and starts
        a new epoch. An empty list configures the path without routing. Slots of an earlier
        configuration are kept, also while fewer are in use, and reused: a ring of the same
        size is only emptied, a converter between the same rates and an encoder of the same
        format start again as new ones would. Throws std::runtime_error "unknown codec" for a
        codec id other than 0 and 1; any other failure leaves the path without slots.
    */
    void configure (const std::vector<int>& serverChannels, double dawRate, const StreamFormat& format,
                    int maxBlockSize);

    /** Any thread but the audio thread, with the audio thread kept out: a new epoch. Empties
        the rings, primes the converters and restarts the encoders (a new stream header).
    */
    void restart();

    /** Audio thread. Number of slots. */
    int getNumSlots() const noexcept { return numSlots.load (std::memory_order_acquire); }

    /** Any thread. The server channel of a slot, -1 outside. */
    int getServerChannel (int slot) const noexcept;

    /** Audio thread. Queues n samples for a slot; false (and nothing queued) when its ring is
        full or the slot does not exist.
    */
    bool push (int slot, const float* samples, int n) noexcept;

    /** Audio thread. Queues n zeros for a slot; false as push(). */
    bool pushSilence (int slot, int n) noexcept;

    /** Any thread but the audio thread (it is a system call). Wakes the "CTS" thread at once;
        without it, "CTS" looks at the rings every pollPeriodMs.
    */
    void notify() noexcept { wake.signal(); }

    /** How often "CTS" converts and encodes what the audio thread has pushed. */
    static constexpr int pollPeriodMs = 4;

    /** Any thread but the audio thread. Converts and encodes everything queued so far, on
        the calling thread (what "CTS" does on each wake); returns the number of packets sent.
        Stops early once the path is being destroyed.
    */
    int processPending();

    /** Any thread. Samples waiting in a slot's ring. */
    int getQueuedSamples (int slot) const noexcept;

    const StreamFormat& getFormat() const noexcept { return format; }

private:
    void run() override;

    struct Channel : PathChannel<ChannelEncoder>
    {
        int serverChannel = 0;
    };

    PacketSink sink;
    juce::WaitableEvent wake;
    std::mutex workLock; // "CTS" work against configure() and restart()

    std::vector<std::unique_ptr<Channel>> channels;   // the first numSlots are in use
    std::atomic<int> numSlots { 0 };
    StreamFormat format;

    std::vector<float> chunk, converted;
    ChannelEncoder::PacketHandler packetHandler;
    int currentServerChannel = 0;
    int packetsSent = 0;

    static constexpr int chunkSize = 2048;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutboundPath)
};
