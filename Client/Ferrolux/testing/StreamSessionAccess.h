#pragma once

#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

/** Reaches into the Session for the tests: runs work on the session thread and drives the
    stream clock and the watchdog directly.
*/
class SessionStreamTestAccess
{
public:
    static void runOnSessionThread (Session& s, std::function<void()> work)
    {
        juce::WaitableEvent done;
        s.post ([&] { work(); done.signal(); });
        EXPECT_TRUE (done.wait (10000));
    }

    static void post (Session& s, std::function<void()> work) { s.post (std::move (work)); }
    static void deliver (Session& s, std::shared_ptr<ClientAudio::msg_base> m) { runOnSessionThread (s, [&] { s.handleMessage (m); }); }
    static void deliverLater (Session& s, std::shared_ptr<ClientAudio::msg_base> m) { s.post ([&s, m] { s.handleMessage (m); }); }
    static void tick (Session& s) { runOnSessionThread (s, [&] { s.tick(); }); }
    static void setClock (Session& s, double ms) { s.clockOverrideMs = ms; }
    static void checkWatchdog (Session& s, double ms) { s.checkAudioWatchdog (ms); }
    static void setConnectionState (Session& s, int state) { s.connectionState = state; }
    /** Under the audio lock's writer lock, which every reset holds while it rebuilds the receive rings. */
    static int64_t writePosition (Session& s, int ch)
    {
        const juce::ScopedLock sl (s.audioLock.getWriterLock());
        return s.inbound.getWritePosition (ch);
    }
    static int64_t streamPosition (Session& s) { return s.streamReadPosition.load() + s.getLatencySamples(); }
    /** What resets close to keep the audio thread out of the stream paths. */
    static AudioGate& audioLock (Session& s) { return s.audioLock; }
    static bool reflowRaised (Session& s) { return s.audioSide.reflowPending; }
    static int senderQueueSize (Session& s) { return s.sender->size(); }
    /** Samples waiting in the outbound rings for "CTS" to encode. */
    static int queuedOutbound (Session& s)
    {
        int n = 0;

        for (int slot = 0; slot < s.outbound.getNumSlots(); ++slot)
            n += s.outbound.getQueuedSamples (slot);

        return n;
    }

    /** Waits (up to timeoutMs) until every receive channel holds the audio that the block at
        position will read, one latency earlier. */
    static bool waitForReturn (Session& s, int64_t position, int block, int numChannels, int timeoutMs)
    {
        const auto need = position - s.getLatencySamples() + block;
        const auto arrived = [&]
        {
            for (int ch = 0; ch < numChannels; ++ch)
                if (writePosition (s, ch) < need)
                    return false;

            return true;
        };

        for (int i = 0; i < timeoutMs * 10 && ! arrived(); ++i)
            std::this_thread::sleep_for (std::chrono::microseconds (100));

        return arrived();
    }
};

/** A host's clock for tests that play blocks by hand: before each block the stream clock moves
    on by the block's length, and every 33 ms of played audio the session's timer work runs, as
    its timer would. */
struct HostClock
{
    double clockMs = 1.0, sinceTickMs = 0.0;

    /** Plays one block; afterBlock runs right after it, afterTick after each timer tick (both
        on this thread). */
    void play (Session& s, juce::AudioBuffer<float>& buffer, const PlayState& state, double rate,
               const std::function<void()>& afterBlock = {}, const std::function<void()>& afterTick = {})
    {
        const auto blockMs = buffer.getNumSamples() * 1000.0 / rate;
        clockMs += blockMs;
        SessionStreamTestAccess::setClock (s, clockMs);
        s.processBlock (buffer, state);

        if (afterBlock != nullptr)
            afterBlock();

        sinceTickMs += blockMs;

        if (sinceTickMs >= 33.0)
        {
            sinceTickMs -= 33.0;
            SessionStreamTestAccess::tick (s);

            if (afterTick != nullptr)
                afterTick();
        }
    }
};

