#pragma once

#include "base/SessionTypes.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace ClientAudio { class msg_base; }

/** The send queue of the server link and its writer thread "Sender". Messages are written in
    order, one frame each, under the write lock; PING_REQ and an upload cancel bypass the queue
    through writeNow(). A write lasting longer than the watchdog period closes the socket. */
class Sender : private juce::Thread
{
public:
    struct Callbacks
    {
        std::function<bool (const void*, size_t)> writeFrame;   // writes one frame; false on failure
        std::function<void()> writeFailed;                      // posted to the Session thread by the owner
        std::function<void()> closeSocket;                      // the watchdog's remedy
    };

    Sender (Callbacks callbacks, int watchdogMs = SessionConst::senderWatchdogMs);
    ~Sender() override;

    /** Starts the writer and accepts messages (the link is up). Any thread. */
    void start();

    /** Stops accepting, wakes and joins the writer and empties the queue. Any thread but Q. */
    void stop();

    bool isStarted() const noexcept { return started.load(); }

    /** Not started: drops and logs the message, true. More than 300000 waiting: false, nothing
        queued. Else queues it and wakes the writer, true. Any thread. */
    bool enqueue (std::shared_ptr<ClientAudio::msg_base> msg);

    /** Writes at once, ahead of the queue, under the write lock. Any thread. */
    bool writeNow (const ClientAudio::msg_base& msg);

    int size() const;
    int countQueuedFileData() const;
    int purgeFileData (int transferId);
    int purgeAudio();

    /** The watchdog's check: a write begun more than the period before `nowMs` closes the socket
        (once per write). Runs on its high-resolution timer; tests call it with their own clock. */
    void checkWatchdog (juce::uint32 nowMs);

    /** Millisecond counter at the start of the running write, 0 when none runs. */
    juce::uint32 getWriteStartMs() const noexcept { return writeStartMs.load(); }

private:
    class Watchdog;

    Callbacks callbacks;
    const int watchdogMs;
    std::unique_ptr<Watchdog> watchdog;

    mutable juce::CriticalSection queueLock;
    juce::CriticalSection writeLock;
    std::deque<std::shared_ptr<ClientAudio::msg_base>> queue;
    juce::WaitableEvent wake;
    std::atomic<bool> started { false };
    std::atomic<juce::uint32> writeStartMs { 0 };
    std::atomic<bool> watchdogFired { false };
    juce::HeapBlock<char> buffer;
    size_t bufferSize = 0;

    void run() override;
    bool writeMessage (const ClientAudio::msg_base& msg, bool fromWriter);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sender)
};
