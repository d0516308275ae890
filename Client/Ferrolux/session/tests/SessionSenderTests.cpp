// The send queue and its writer thread: drop rule, queue limit, purges, bypass and watchdog.

#include "testing/SessionTestSupport.h"

#include "link/Sender.h"
#include "infra/TimestampLogger.h"

using namespace sessiontest;
using Msg = ClientAudio::msg_base;

namespace
{
    /** A writer whose writes can be held back, recording each frame's message id. */
    struct Writer
    {
        // Guards ids, which the writer thread appends to while the test thread reads it.
        std::mutex lock;
        std::vector<int> ids;
        // Both events are manual-reset: once signalled, release lets every later write through
        // until reset() is called, and entered only tells that a first write has begun.
        juce::WaitableEvent release { true };
        juce::WaitableEvent entered { true };
        std::atomic<bool> fail { false };
        std::atomic<int> closes { 0 }, failures { 0 };

        // Writes pass straight through by default. A test that wants to hold one must reset
        // release before it starts the sender.
        Writer() { release.signal(); }

        Sender::Callbacks callbacks()
        {
            Sender::Callbacks cb;
            cb.writeFrame = [this] (const void* data, size_t size)
            {
                // Signalled before the wait, so a test can tell that a write is in progress and
                // held.
                entered.signal();
                release.wait (-1);
                Msg m;
                m.ParseFromArray (data, (int) size);
                // Taken only after the wait, so written() does not block while a write is held
                // back.
                std::lock_guard<std::mutex> sl (lock);
                ids.push_back ((int) m.id());
                // The id is recorded before the result is decided, so a write that reports failure
                // still shows up in written().
                return ! fail.load();
            };
            cb.writeFailed = [this] { ++failures; };
            // Closing also releases the held write, so the blocked writer thread can return after
            // the watchdog has acted.
            cb.closeSocket = [this] { ++closes; release.signal(); };
            return cb;
        }

        // Returns a copy made under the lock, so the caller can compare it while the writer thread
        // goes on.
        std::vector<int> written()
        {
            std::lock_guard<std::mutex> sl (lock);
            return ids;
        }
    };

    // The transfer id matters for AUDIO_FILE_DATA only; for other kinds it is ignored.
    std::shared_ptr<Msg> make (Msg::id_e id, int transferId = 0)
    {
        auto m = message (id);
        if (id == Msg::AUDIO_FILE_DATA)
            m->mutable_audio_file_data()->set_transfer_id (transferId);
        return m;
    }

    // Polls about once a millisecond. The condition is tested before the clock, so one that
    // already holds succeeds even with a limit of 0.
    bool waitUntil (const std::function<bool()>& f, int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (! f())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (1);
        }
        return true;
    }

    // Makes its own logger the current one for the length of a test. The previous logger is put
    // back before the capture and the logger are destroyed, so JUCE is not left pointing at a dead
    // object.
    struct LogTap
    {
        TimestampLogger logger;
        std::unique_ptr<LogCapture> capture = std::make_unique<LogCapture> (logger);
        juce::Logger* previous = juce::Logger::getCurrentLogger();
        LogTap()  { juce::Logger::setCurrentLogger (&logger); }
        ~LogTap() { juce::Logger::setCurrentLogger (previous); capture.reset(); }
    };
}

TEST (Sender, DropsAndLogsEveryMessageWhileNotStarted)
{
    LogTap log;
    Writer writer;
    Sender sender (writer.callbacks());

    // A message dropped for want of a connection still returns true from enqueue; false is what a
    // full queue gives. writeNow returns false for the same drop.
    EXPECT_TRUE (sender.enqueue (make (Msg::SET_CONTROL)));
    EXPECT_FALSE (sender.writeNow (*make (Msg::PING_REQ)));
    EXPECT_EQ (sender.size(), 0);
    EXPECT_TRUE (log.capture->contains (" Sender: dropping message (not connected), id=SET_CONTROL"));
    EXPECT_TRUE (log.capture->contains (" Sender: dropping message (not connected), id=PING_REQ"));

    sender.start();
    sender.stop();
    EXPECT_TRUE (sender.enqueue (make (Msg::SEND_STATE)));
    EXPECT_TRUE (log.capture->contains ("id=CFS_SEND_STATE"));
    EXPECT_TRUE (writer.written().empty());
}

TEST (Sender, WritesInOrderOneFramePerMessage)
{
    Writer writer;
    Sender sender (writer.callbacks());
    sender.start();

    for (auto id : { Msg::CONN_REQ, Msg::CONFIGURE, Msg::SET_CONTROL, Msg::AUDIO })
        ASSERT_TRUE (sender.enqueue (make (id)));

    ASSERT_TRUE (waitUntil ([&] { return writer.written().size() == 4; }, 3000));
    EXPECT_EQ (writer.written(), (std::vector<int> { Msg::CONN_REQ, Msg::CONFIGURE, Msg::SET_CONTROL, Msg::AUDIO }));

    // The result is checked without waiting: the frame has been written by the time writeNow
    // returns. The queue is already empty here, so this frame must be the last.
    EXPECT_TRUE (sender.writeNow (*make (Msg::PING_REQ)));
    EXPECT_EQ (writer.written().back(), Msg::PING_REQ);
    sender.stop();
}

TEST (Sender, RefusesAboveThreeHundredThousandWaitingAndPurgesByKind)
{
    Writer writer;
    writer.release.reset();   // the first write blocks: everything else waits in the queue
    Sender sender (writer.callbacks());
    sender.start();

    ASSERT_TRUE (sender.enqueue (make (Msg::CONN_REQ)));
    // CONN_REQ must have left the queue before anything is counted, otherwise size() below could
    // be one too high.
    ASSERT_TRUE (writer.entered.wait (3000));

    // One message object is queued over and over, so the test does not have to build 300001 of
    // them.
    const auto shared = make (Msg::AUDIO);
    // The limit refuses only when more than 300000 are waiting: the last of these calls finds
    // 300000 and passes, the next enqueue finds 300001 and fails.
    for (int i = 0; i < 300001; ++i)
        ASSERT_TRUE (sender.enqueue (shared)) << i;

    EXPECT_EQ (sender.size(), 300001);
    EXPECT_FALSE (sender.enqueue (make (Msg::SET_CONTROL)));   // "send, queue full" for the caller
    EXPECT_EQ (sender.size(), 300001);

    // The purge covers waiting messages only. CONN_REQ, already in the writer's hands, is still
    // written at the end.
    EXPECT_EQ (sender.purgeAudio(), 300001);
    EXPECT_EQ (sender.size(), 0);

    // Transfer 1 owns two of the four chunks. Purging it leaves those of 2 and 3, and with
    // SET_CONTROL three messages wait.
    for (int t : { 1, 2, 1, 3 })
        sender.enqueue (make (Msg::AUDIO_FILE_DATA, t));
    sender.enqueue (make (Msg::SET_CONTROL));

    EXPECT_EQ (sender.countQueuedFileData(), 4);
    EXPECT_EQ (sender.purgeFileData (1), 2);
    EXPECT_EQ (sender.countQueuedFileData(), 2);
    EXPECT_EQ (sender.size(), 3);

    writer.release.signal();
    ASSERT_TRUE (waitUntil ([&] { return writer.written().size() == 4; }, 3000));
    EXPECT_EQ (writer.written(), (std::vector<int> { Msg::CONN_REQ, Msg::AUDIO_FILE_DATA, Msg::AUDIO_FILE_DATA, Msg::SET_CONTROL }));
    sender.stop();
}

TEST (Sender, WatchdogClosesTheSocketOnceWhenAWriteHangs)
{
    Writer writer;
    writer.release.reset();
    Sender sender (writer.callbacks(), 90000);
    sender.start();

    ASSERT_TRUE (sender.enqueue (make (Msg::AUDIO)));
    ASSERT_TRUE (writer.entered.wait (3000));
    // Non-zero while a write is running, and 0 again once it has returned.
    const auto start = sender.getWriteStartMs();
    ASSERT_NE (start, 0u);

    // The time is passed in, so the 90 s limit is tested without waiting for it: 89999 ms is still
    // allowed, 90001 ms is too long.
    sender.checkWatchdog (start + 89999);
    EXPECT_EQ (writer.closes.load(), 0);
    sender.checkWatchdog (start + 90001);
    EXPECT_EQ (writer.closes.load(), 1);
    sender.checkWatchdog (start + 120000);   // the same write: no second close
    EXPECT_EQ (writer.closes.load(), 1);

    // closeSocket released the held write, so the writer thread gets out of it and clears the
    // start time.
    ASSERT_TRUE (waitUntil ([&] { return sender.getWriteStartMs() == 0; }, 3000));
    sender.checkWatchdog (start + 200000);   // no write running
    EXPECT_EQ (writer.closes.load(), 1);
    sender.stop();
}

TEST (Sender, AFailedWriteIsReportedAndTheQueueDropped)
{
    Writer writer;
    writer.fail = true;
    Sender sender (writer.callbacks());
    sender.start();

    sender.enqueue (make (Msg::SET_CONTROL));
    // The failure is reported from the writer thread, so the test has to wait for it before
    // stopping the sender.
    ASSERT_TRUE (waitUntil ([&] { return writer.failures.load() >= 1; }, 3000));
    sender.stop();
    EXPECT_EQ (sender.size(), 0);
}
