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

    /** The host's transport flag, as the audio thread sets it from the play head. */
    void setPlaying (bool on) { session.playing = on; }

    /** One audio link's readings, as the server reports them. Message or Session thread. */
    void setAudioLink (int index, const AudioLinkState& state) { session.applyAudioLink (index, state); }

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

    /** Queues f on the "Session" thread without waiting for it. */
    void postToSessionThread (std::function<void()> f) { session.post (std::move (f)); }

    bool readOnSessionThread (const std::function<bool()>& f)
    {
        bool result = false;
        runOnSessionThread ([&] { result = f(); });
        return result;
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

    /** Stops the "Session" thread for good: from then on the caller is the Session thread and
        runs the queued work itself with runQueuedWork(). runOnSessionThread() and the calls
        built on it must not be used after this. For a harness that delivers many inputs and
        cannot afford a thread hand-over for each.

        The caller becomes the session's clock too: its timers still start and stop as the
        session says, but never fire; the caller runs their work (tickHere()). Otherwise a
        tick fires or not depending on how long an input took, and the same input sends
        different messages on a loaded machine. Message thread.
    */
    void takeOverSessionThread()
    {
        juce::Thread* thread = nullptr;
        runOnSessionThread ([&thread] { thread = juce::Thread::getCurrentThread(); });
        session.io.stop();
        thread->stopThread (-1);   // the stopped queue has returned it from its loop
        session.io.restart();

        for (auto* timer : { &session.tickTimer, &session.pingTimer, &session.grantTimer })
            *timer = std::make_unique<Session::PostTimer> ([] {});
    }

    /** After takeOverSessionThread(): runs what is queued for the Session thread, including what
        that work queues in turn. Returns the number of handlers run. */
    size_t runQueuedWork() { return session.io.poll(); }

    /** After takeOverSessionThread(): the dispatcher on this thread, before() ahead of each. */
    void deliverHere (const std::vector<std::shared_ptr<ClientAudio::msg_base>>& msgs, const std::function<void()>& before)
    {
        for (const auto& msg : msgs)
        {
            before();
            session.handleMessage (msg);
        }
    }

    /** After takeOverSessionThread(): the tick's work on this thread, if its timer runs (from a
        grant until the link ends). Returns whether it ran. */
    bool tickHere()
    {
        if (! session.tickTimer->isTimerRunning())
            return false;

        session.tick();
        return true;
    }

    /** What the "CTS" thread does on each wake, on this thread: converts and encodes what the
        outbound rings hold. Returns the number of packets sent. */
    int processOutboundHere() { return session.outbound.processPending(); }

    /** After takeOverSessionThread(): the link ends as a lost connection ends it, and what a
        connection leaves behind in the texts goes too, so the next one starts as the first. */
    void loseConnectionHere()
    {
        if (session.connectionState.load() == 0)
            session.connectionState = 1;   // so the loss is not taken for one already handled

        session.handleConnectionLost();

        session.costPerHour = 0.0f;
        session.serverResetTime = 0;
        session.bounceCompletions = 0;

        {
            const juce::SpinLock::ScopedLockType sl (session.noticeLock);
            session.noticeText = {};
        }

        const juce::ScopedLock sl (session.sessionLock);
        session.statusText = SessionText::notConnected;
        session.accountMessage = {};
        session.serverName = {};
    }

    void tick()                        { runOnSessionThread ([this] { session.tick(); }); }

    /** Posts a tick that runs after a pause on the "Session" thread, and returns at once: the
        thread is still busy with it while the caller goes on (for instance to destroy the session). */
    void postLateTick (int pauseMs)
    {
        auto* s = &session;
        session.post ([s, pauseMs] { juce::Thread::sleep (pauseMs); s->tick(); });
    }
    /** What the session thread does when a handler fails (closes the link), and how it hands
        work to the message thread; on the calling thread. */
    void closeLinkHere()               { session.closeLink(); }
    void postToMessageThreadHere (std::function<void()> f) { session.postToMessageThread (std::move (f)); }
    void grantTimeout()                { runOnSessionThread ([this] { session.handleGrantTimeout(); }); }
    void setStreamState (int state)    { session.streamState = state; }
    void setCodecConfirmed (bool on)   { session.codecConfirmed = on; }
    void setJobActive (bool on)        { session.jobOverride = on; }
    bool isCodecConfirmed() const      { return session.codecConfirmed.load(); }
    Sender& getSender()                { return *session.sender; }
    AudioGate& getAudioLock() { return session.audioLock; }
    /** True while a connect job waits for the loss of the previous link to be handled. */
    bool isConnectWaitingForLoss()
    {
        const std::lock_guard<std::mutex> sl (session.lossLock);
        return session.connectWaitingForLoss;
    }
    // Read on the "Session" thread, which starts and stops these timers: JUCE's running flag
    // is a plain field.
    bool isTickRunning()               { return readOnSessionThread ([this] { return session.tickTimer->isTimerRunning(); }); }
    bool isPingRunning()               { return readOnSessionThread ([this] { return session.pingTimer->isTimerRunning(); }); }

private:
    Session& session;
};
