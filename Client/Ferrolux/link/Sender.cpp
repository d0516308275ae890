/*
 * Carries outgoing protobuf messages to the frame-writing callback by two paths. Queued messages
 * wait in a deque that the writer thread drains in order, while direct writes run on the caller's
 * thread; both meet in writeMessage(), where one lock keeps frames from interleaving. That method
 * also publishes its start time, which a timer polls to close the socket under a stalled write.
 * Messages are dropped until start() has run, and stop() discards whatever is still queued.
 */
#include "link/Sender.h"

#include "ClientAudioIntf.pb.h"
#include "MessageIds.h"

namespace
{
    void logLine (const juce::String& text)
    {
        juce::Logger::writeToLog (text);
    }
}

//==============================================================================
class Sender::Watchdog : public juce::HighResolutionTimer
{
public:
    explicit Watchdog (Sender& s) : owner (s) {}
    // The timer must stop before this object goes, because a callback still running would use it.
    ~Watchdog() override { stopTimer(); }

    void hiResTimerCallback() override { owner.checkWatchdog (juce::Time::getMillisecondCounter()); }

private:
    Sender& owner;
};

//==============================================================================
Sender::Sender (Callbacks cb, int periodMs)
    : juce::Thread ("Sender"),
      callbacks (std::move (cb)),
      watchdogMs (juce::jmax (1, periodMs)),
      watchdog (std::make_unique<Watchdog> (*this))
{
}

Sender::~Sender()
{
    stop();
}

void Sender::start()
{
    // Joins a writer left from an earlier start, so a restart begins with an empty queue.
    stop();
    watchdogFired = false;
    started = true;
    startThread();
    // Polls at a quarter of the period, clamped to 1 to 1000 ms: a 2000 ms watchdog is checked
    // every 500 ms.
    watchdog->startTimer (juce::jlimit (1, 1000, watchdogMs / 4));
}

void Sender::stop()
{
    // Cleared first, so that enqueue() drops new messages and a write failing during shutdown is
    // not reported through writeFailed.
    started = false;
    watchdog->stopTimer();
    signalThreadShouldExit();
    wake.signal();

    // A thread cannot join itself. The wait has no limit, so a write in progress must return
    // before the join ends.
    if (getThreadId() != juce::Thread::getCurrentThreadId())
        waitForThreadToExit (-1);

    const juce::ScopedLock sl (queueLock);
    queue.clear();
}

bool Sender::enqueue (std::shared_ptr<ClientAudio::msg_base> msg)
{
    if (msg == nullptr)
        return true;

    if (! started.load())
    {
        logLine (" Sender: dropping message (not connected), id=" + juce::String (messageIdName ((int) msg->id())));
        return true;
    }

    {
        const juce::ScopedLock sl (queueLock);

        if ((int) queue.size() > SessionConst::maxQueuedMessages)
            return false;

        queue.push_back (std::move (msg));
    }

    wake.signal();
    return true;
}

bool Sender::writeNow (const ClientAudio::msg_base& msg)
{
    // Unlike enqueue(), a dropped message counts as a failure here.
    if (! started.load())
    {
        logLine (" Sender: dropping message (not connected), id=" + juce::String (messageIdName ((int) msg.id())));
        return false;
    }

    return writeMessage (msg, false);
}

bool Sender::writeMessage (const ClientAudio::msg_base& msg, bool fromWriter)
{
    const auto size = msg.ByteSizeLong();

    if (size > SessionConst::serverFrameCap)
        return true;   // a message the peer would refuse anyway; never written

    std::vector<char> local;
    char* data = nullptr;

    // The reused buffer belongs to the writer thread alone and only grows; other callers serialise
    // into their own memory, so serialising needs no lock.
    if (fromWriter)
    {
        if (bufferSize < size)
        {
            buffer.realloc (juce::jmax ((size_t) 1, size));
            bufferSize = size;
        }
        data = buffer.get();
    }
    else
    {
        local.resize (juce::jmax ((size_t) 1, size));
        data = local.data();
    }

    msg.SerializeToArray (data, (int) size);

    bool ok = false;

    {
        const juce::ScopedLock sl (writeLock);
        // Zero means that no write is running, so a counter reading of 0 is stored as 1.
        writeStartMs = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
        ok = callbacks.writeFrame != nullptr && callbacks.writeFrame (data, size);
        writeStartMs = 0;
    }

    if (! ok && started.load() && callbacks.writeFailed != nullptr)
        callbacks.writeFailed();

    return ok;
}

void Sender::run()
{
    while (! threadShouldExit())
    {
        std::shared_ptr<ClientAudio::msg_base> msg;

        {
            // The lock covers only taking the message out, so enqueue() is not held up by a slow
            // socket.
            const juce::ScopedLock sl (queueLock);

            if (! queue.empty())
            {
                msg = std::move (queue.front());
                queue.pop_front();
            }
        }

        if (msg == nullptr)
        {
            wake.wait (100);
            continue;
        }

        if (! writeMessage (*msg, true))
        {
            // The link is going; the owner stops this thread from the loss handling.
            const juce::ScopedLock sl (queueLock);
            queue.clear();
        }
    }
}

void Sender::checkWatchdog (juce::uint32 nowMs)
{
    const auto start = writeStartMs.load();

    if (start == 0)
    {
        watchdogFired = false;
        return;
    }

    // Unsigned subtraction survives the counter's wrap: a start of 0xFFFFFF00 and a now of 0x100
    // give 512 ms. The exchange keeps later polls of the same stalled write from closing the
    // socket again.
    if (nowMs - start > (juce::uint32) watchdogMs && ! watchdogFired.exchange (true))
    {
        logLine (" Sender: write watchdog, no progress for " + juce::String (watchdogMs) + " ms, closing socket");

        if (callbacks.closeSocket != nullptr)
            callbacks.closeSocket();
    }
}

int Sender::size() const
{
    const juce::ScopedLock sl (queueLock);
    return (int) queue.size();
}

int Sender::countQueuedFileData() const
{
    const juce::ScopedLock sl (queueLock);
    return (int) std::count_if (queue.begin(), queue.end(), [] (const auto& m)
    {
        return m->id() == ClientAudio::msg_base::AUDIO_FILE_DATA;
    });
}

// A message the writer has already taken out is no longer in the queue, so it is neither removed
// nor counted. The other messages keep their order.
int Sender::purgeFileData (int transferId)
{
    const juce::ScopedLock sl (queueLock);
    const auto before = queue.size();
    queue.erase (std::remove_if (queue.begin(), queue.end(), [transferId] (const auto& m)
    {
        return m->id() == ClientAudio::msg_base::AUDIO_FILE_DATA
            && m->audio_file_data().transfer_id() == transferId;
    }), queue.end());
    return (int) (before - queue.size());
}

int Sender::purgeAudio()
{
    const juce::ScopedLock sl (queueLock);
    const auto before = queue.size();
    queue.erase (std::remove_if (queue.begin(), queue.end(), [] (const auto& m)
    {
        return m->id() == ClientAudio::msg_base::AUDIO;
    }), queue.end());
    return (int) (before - queue.size());
}
