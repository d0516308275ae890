#pragma once

#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

#include <gtest/gtest.h>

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
    /** Under the audio lock, which every reset holds while it rebuilds the receive rings. */
    static int64_t writePosition (Session& s, int ch)
    {
        const juce::ScopedLock sl (s.audioLock);
        return s.inbound.getWritePosition (ch);
    }
    static int64_t streamPosition (Session& s) { return s.streamReadPosition.load() + s.getLatencySamples(); }
    static int senderQueueSize (Session& s) { return s.sender->size(); }
};

