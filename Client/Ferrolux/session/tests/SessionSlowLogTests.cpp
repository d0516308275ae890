// The log file on a disk that does not keep up: a pipe nobody reads, a pipe whose reader has
// stopped reading or left, a full disk. Logging from the message thread, the session thread and
// a running audio thread must never wait for it, and a file that fails is reported once.

#include "testing/SessionFixture.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sessiontest;

namespace
{
    /** Turns a hang into a failure: if the test has not finished within the limit, it reads the
        pipe from then on, which frees whatever waits on it, and says so. */
    class PipeRescue
    {
    public:
        PipeRescue (juce::File pipePath, int limitMs) : pipe (std::move (pipePath)), thread ([this, limitMs] { run (limitMs); }) {}

        ~PipeRescue()
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                finished = true;
            }

            changed.notify_all();
            thread.join();
        }

        bool wasNeeded() const { return needed.load(); }

    private:
        juce::File pipe;
        std::mutex lock;
        std::condition_variable changed;
        bool finished = false;
        std::atomic<bool> needed { false };
        std::thread thread;

        void run (int limitMs)
        {
            std::unique_lock<std::mutex> sl (lock);

            if (changed.wait_for (sl, std::chrono::milliseconds (limitMs), [this] { return finished; }) || pipe == juce::File())
                return;

            needed = true;
            const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
            char sink[65536];

            while (! changed.wait_for (sl, std::chrono::milliseconds (1), [this] { return finished; }))
                while (fd >= 0 && ::read (fd, sink, sizeof (sink)) > 0) {}

            if (fd >= 0)
                ::close (fd);
        }
    };

    struct Case
    {
        const char* name;
        bool isPipe;
        enum class Reader { none, neverReads, leaves } reader;
        int expectedReports;
    };
}

TEST (SlowLog, aLogFileThatTakesNothingHoldsNoThreadAndAFailureIsReportedOnce)
{
    const Case cases[] =
    {
        { "a pipe nobody opens", true, Case::Reader::none, 1 },
        { "a pipe whose reader never reads", true, Case::Reader::neverReads, 0 },
        { "a pipe whose reader leaves", true, Case::Reader::leaves, 1 },
        { "a full disk", false, Case::Reader::none, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TemporaryFile folder;
        folder.getFile().createDirectory();
        const auto logFile = c.isPipe ? folder.getFile().getChildFile ("log.pipe") : juce::File ("/dev/full");

        if (c.isPipe)
        {
            ASSERT_EQ (::mkfifo (logFile.getFullPathName().toRawUTF8(), 0600), 0);
        }

        auto fixture = std::make_unique<SessionFixture>();
        auto& session = fixture->session();
        std::atomic<int> reports { 0 };
        session.getLogger().setTap ([&reports] (const juce::String& line)
        {
            if (line.contains ("] log, ") && line.contains ("logging to it has stopped"))
                ++reports;
        });

        int reader = -1;

        if (c.reader != Case::Reader::none)
            reader = ::open (logFile.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);

        auto rescue = std::make_unique<PipeRescue> (c.isPipe ? logFile : juce::File(), 20000);

        // A running audio thread.
        std::atomic<bool> audioRuns { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 64);

            while (audioRuns)
            {
                buffer.clear();
                session.processBlock (buffer, { true, true, blocks * 64, false });
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        auto& settings = session.getUserSettings();
        settings.setValue ("logToFile", "yes");
        settings.setValue ("logFileName", logFile.getFullPathName());
        session.applyLogSettings();   // the PREFERENCES tab does this on the message thread

        if (c.reader == Case::Reader::leaves)
        {
            juce::Logger::writeToLog (" while the reader listens");
            session.getLogger().flush();
            ::close (reader);
            reader = -1;
        }

        // Far more than a pipe holds, from the message thread and from the session thread, with
        // stream resets in between (the audio thread waits for them).
        SessionTestAccess access (session);
        const auto text = juce::String::repeatedString ("0123456789", 6);

        for (int i = 0; i < 6000; ++i)
        {
            juce::Logger::writeToLog (" message thread line " + juce::String (i) + " " + text);

            if (i % 2000 == 0)
            {
                access.runOnSessionThread ([&session, &text]
                {
                    for (int j = 0; j < 2000; ++j)
                        juce::Logger::writeToLog (" session thread line " + juce::String (j) + " " + text);

                    session.reset (0);
                });
            }
        }

        // The audio thread has gone on all the while and still does.
        const auto before = blocks.load();
        EXPECT_TRUE (pumpUntil ([&] { return blocks.load() >= before + 20; }, 10000));
        audioRuns = false;
        audio.join();

        session.getLogger().setTap (nullptr);
        fixture.reset();   // the log's thread gives up on a file that takes nothing

        EXPECT_FALSE (rescue->wasNeeded()) << "a thread waited on the log file";
        rescue.reset();
        EXPECT_EQ (reports.load(), c.expectedReports);

        if (reader >= 0)
            ::close (reader);
    }
}
