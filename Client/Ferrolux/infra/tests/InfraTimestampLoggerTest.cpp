#include "infra/tests/InfraTestSupport.h"
#include "infra/TimestampLogger.h"

#include <thread>

using namespace infra_test;

TEST (TimestampLogger, aLineIsTheStampTheMessageAndCrLf)
{
    const juce::Time t (2024, 1, 5, 7, 8, 9, 42, true);   // 5 February 2024, local time

    EXPECT_EQ (TimestampLogger::formatLine (" connecting to audio server, addr: 1.2.3.4", t),
               "[2024:02:05:07:08:09.042] connecting to audio server, addr: 1.2.3.4\r\n");

    // A message cannot start a line of its own.
    EXPECT_EQ (TimestampLogger::formatLine (" a\r\n[2024:02:05:07:08:09.042] forged\t", t),
               "[2024:02:05:07:08:09.042] a??[2024:02:05:07:08:09.042] forged?\r\n");
}

TEST (TimestampLogger, linesReachTheFileAtTheFlushAndAreAppended)
{
    TempFolder tmp;
    const auto file = tmp.child ("Halvorin.txt");
    file.replaceWithText ("earlier\r\n");

    TimestampLogger log;
    ASSERT_TRUE (log.setLogFile (file, 16384));
    EXPECT_TRUE (log.hasFile());
    EXPECT_EQ (log.getLogFile(), file);

    log.logMessage (" first");
    log.logMessage (" second");
    EXPECT_EQ (file.loadFileAsString(), "earlier\r\n") << "still in the buffer";

    log.flush();
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "earlier");
    EXPECT_TRUE (lines[1].endsWith ("] first"));
    EXPECT_TRUE (lines[2].endsWith ("] second"));
    EXPECT_TRUE (file.loadFileAsString().endsWith ("] second\r\n"));

    log.closeFile();
    EXPECT_FALSE (log.hasFile());
    log.logMessage (" after closing");
    EXPECT_FALSE (file.loadFileAsString().contains ("after closing"));

    // A file that cannot be opened leaves the log without a file and says nothing.
    EXPECT_FALSE (log.setLogFile (tmp.child ("no/such/folder/log.txt")));
    EXPECT_FALSE (log.hasFile());
}

TEST (TimestampLogger, theFlushTimerRunsEvery500msAndDestructionFlushes)
{
    TempFolder tmp;
    const auto file = tmp.child ("log.txt");

    {
        TimestampLogger log;
        log.setLogFile (file);
        log.startFlushTimer();
        EXPECT_TRUE (log.isFlushTimerRunning());
        EXPECT_EQ (TimestampLogger::flushIntervalMs, 500);

        log.logMessage (" pending at exit");
        log.stopFlushTimer();
        EXPECT_FALSE (log.isFlushTimerRunning());
    }

    EXPECT_TRUE (file.loadFileAsString().contains ("] pending at exit\r\n"));
}

TEST (TimestampLogger, onlyTheCurrentLoggerMayClearItself)
{
    auto first = std::make_unique<TimestampLogger>();
    auto second = std::make_unique<TimestampLogger>();

    TimestampLogger::makeCurrent (*first);
    TimestampLogger::makeCurrent (*second);   // the most recent instance takes every line

    juce::String seen;
    second->setTap ([&] (const juce::String& line) { seen << line; });
    juce::Logger::writeToLog (" from anyone");
    EXPECT_TRUE (seen.endsWith ("] from anyone\r\n"));

    // The older instance goes away: it must not take the newer one's log with it.
    EXPECT_FALSE (TimestampLogger::releaseCurrent (*first));
    first.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), second.get());

    // The current one going away leaves no dangling logger.
    second.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
}

TEST (TimestampLogger, manyThreadsWriteWholeLines)
{
    TempFolder tmp;
    const auto file = tmp.child ("log.txt");
    TimestampLogger log;
    log.setLogFile (file, 512);

    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&log, t]
                              {
                                  for (int i = 0; i < 500; ++i)
                                      log.logMessage (" thread " + juce::String (t) + " line " + juce::String (i));
                              });

    for (auto& t : threads)
        t.join();

    log.flush();
    juce::StringArray lines;
    lines.addTokens (file.loadFileAsString(), "\r\n", {});
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2000);

    for (const auto& line : lines)
        ASSERT_TRUE (line.matchesWildcard ("[????:??:??:??:??:??.???] thread ? line *", false)) << line;
}
