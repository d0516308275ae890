#pragma once

#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

#include <future>
#include <vector>

/** Test-only access to a Session's internals: forced states, message delivery on the
    Session thread, and direct calls of its timer work. */
class SessionTestAccess
{
public:
    explicit SessionTestAccess (Session& s) : session (s) {}

    void forceConnectionState (int state) { session.connectionState = state; }

    /** Runs f on the "Session" thread and waits for it. */
    void runOnSessionThread (std::function<void()> f)
    {
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        session.post ([f = std::move (f), done]
        {
            struct Signal { std::shared_ptr<std::promise<void>> p; ~Signal() { p->set_value(); } } signal { done };
            f();
        });
        future.wait();
    }

    /** Runs the dispatcher on the "Session" thread and waits. */
    void deliver (std::shared_ptr<ClientAudio::msg_base> msg)
    {
        runOnSessionThread ([this, msg] { session.handleMessage (msg); });
    }

    /** Delivers the messages in order on the "Session" thread in one visit, calling before (there)
        ahead of each one. */
    void deliverAll (const std::vector<std::shared_ptr<ClientAudio::msg_base>>& msgs, std::function<void()> before)
    {
        runOnSessionThread ([this, &msgs, &before]
        {
            for (const auto& msg : msgs)
            {
                before();
                session.handleMessage (msg);
            }
        });
    }

    void tick()                        { runOnSessionThread ([this] { session.tick(); }); }
    void grantTimeout()                { runOnSessionThread ([this] { session.handleGrantTimeout(); }); }
    void setStreamState (int state)    { session.streamState = state; }
    void setCodecConfirmed (bool on)   { session.codecConfirmed = on; }
    void setJobActive (bool on)        { session.jobOverride = on; }
    bool isCodecConfirmed() const      { return session.codecConfirmed.load(); }
    Sender& getSender()                { return *session.sender; }
    bool isTickRunning() const         { return session.tickTimer->isTimerRunning(); }
    bool isPingRunning() const         { return session.pingTimer->isTimerRunning(); }

private:
    Session& session;
};
