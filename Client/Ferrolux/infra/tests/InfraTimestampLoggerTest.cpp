/*
 * Follows log lines from the message to the bytes in the file: their format, the queue between the
 * logging threads and the writer, files that cannot be opened or do not keep up, and which
 * instance is JUCE's current logger. Lines reach the file some time after logMessage, so the tests
 * flush, wait or destroy the logger before they judge the contents. A tap shows lines without
 * needing a file.
 */
#include "infra/tests/InfraTestSupport.h"
#include "infra/TimestampLogger.h"

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace infra_test;

TEST (TimestampLogger, aLineIsTheStampTheMessageAndCrLf)
{
    // Months count from 0 in this constructor, so the 1 is printed as 02; the 42 milliseconds are
    // padded to 042.
    const juce::Time t (2024, 1, 5, 7, 8, 9, 42, true);   // 5 February 2024, local time

    // Nothing is put between stamp and message: the space comes from the message itself, which is
    // why the messages in these tests begin with one.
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
    // Two short lines come nowhere near 16384, so a full buffer is not what brings them to the
    // file.
    log.setLogFile (file, 16384);
    EXPECT_TRUE (log.hasFile());
    EXPECT_EQ (log.getLogFile(), file);

    log.logMessage (" first");
    log.logMessage (" second");
    log.flush();
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "earlier");
    EXPECT_TRUE (lines[1].endsWith ("] first"));
    EXPECT_TRUE (lines[2].endsWith ("] second"));
    EXPECT_TRUE (file.loadFileAsString().endsWith ("] second\r\n"));

    // Lines logged before a change of file go to the file they were logged for.
    const auto other = tmp.child ("other.txt");
    log.logMessage (" third");
    log.setLogFile (other);
    log.logMessage (" fourth");
    log.closeFile();
    EXPECT_FALSE (log.hasFile());
    log.logMessage (" after closing");
    log.setLogFile (file);   // the writer has seen the close before this
    log.flush();
    EXPECT_TRUE (file.loadFileAsString().endsWith ("] third\r\n"));
    EXPECT_TRUE (other.loadFileAsString().endsWith ("] fourth\r\n"));
    EXPECT_FALSE (file.loadFileAsString().contains ("after closing") || other.loadFileAsString().contains ("after closing"));
}

TEST (TimestampLogger, aFileThatCannotBeOpenedIsReportedOnceAndLoggingGoesOn)
{
    TempFolder tmp;
    TimestampLogger log;
    juce::StringArray seen;
    log.setTap ([&seen] (const juce::String& line) { seen.add (line); });

    // The folder is missing and is not created for the log, so opening fails. The flush makes sure
    // that the attempt is over before hasFile is asked.
    log.setLogFile (tmp.child ("no/such/folder/log.txt"));
    log.flush();
    EXPECT_FALSE (log.hasFile());
    log.logMessage (" still logging");
    log.flush();

    // One report and one message: a second report at the later flush would make it three.
    ASSERT_EQ (seen.size(), 2);
    EXPECT_TRUE (seen[0].contains ("] log, could not open the log file " + tmp.child ("no/such/folder/log.txt").getFullPathName()));
    EXPECT_TRUE (seen[0].endsWith ("logging to it has stopped\r\n"));
    EXPECT_TRUE (seen[1].endsWith ("] still logging\r\n"));

    // A usable file afterwards is written again.
    log.setLogFile (tmp.child ("log.txt"));
    log.logMessage (" back");
    log.flush();
    EXPECT_TRUE (log.hasFile());
    EXPECT_TRUE (tmp.child ("log.txt").loadFileAsString().endsWith ("] back\r\n"));
}

TEST (TimestampLogger, linesAreWrittenOnceABufferIsFullAndAtTheEnd)
{
    TempFolder tmp;
    const auto file = tmp.child ("log.txt");
    EXPECT_EQ (TimestampLogger::flushIntervalMs, 500);

    {
        TimestampLogger log;
        // A line here is 25 characters of stamp, 60 of text and 2 of line end, 87 in all, so the
        // third brings the total to 261 and passes the 256.
        log.setLogFile (file, 256);

        // Past the buffer: the writer is woken at once.
        for (int i = 0; i < 10; ++i)
            log.logMessage (" a line long enough to fill a small buffer quickly, number " + juce::String (i));

        EXPECT_TRUE (infra_test::pumpMessagesUntil ([&] { return file.loadFileAsString().contains ("number 9"); }, 5000));
        // This line may still be queued when the scope ends, so the destructor has to write it
        // out.
        log.logMessage (" pending at exit");
    }

    EXPECT_TRUE (file.loadFileAsString().contains ("] pending at exit\r\n"));
}

TEST (TimestampLogger, whileTheFileTakesNothingLinesWaitUpToALimitAndTheRestAreCounted)
{
    TempFolder tmp;
    const auto pipe = tmp.child ("log.pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // The read end is opened first: opening a pipe for writing blocks or fails while nobody has it
    // open for reading. O_NONBLOCK lets this open return without waiting for a writer.
    const auto reader = ::open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE (reader, 0);

    TimestampLogger log;
    log.setLogFile (pipe);
    const auto text = juce::String::repeatedString ("x", 1000);
    const int numLines = (int) (TimestampLogger::maxQueuedBytes / 1000) * 2;   // twice what may wait

    for (int i = 0; i < numLines; ++i)
        log.logMessage (" " + juce::String (i) + " " + text);

    // Now the pipe is read: what waited arrives, then a note of what was dropped.
    std::string received;
    char buffer[65536];
    // Ends the loop after 30 seconds even if the note about dropped lines does not come.
    const auto giveUp = juce::Time::getMillisecondCounter() + 30000;

    while (juce::Time::getMillisecondCounter() < giveUp)
    {
        // An empty pipe gives -1 and one without a writer gives 0. Neither ends the loop by
        // itself, as more may follow; only the note or the time limit does.
        const auto n = ::read (reader, buffer, sizeof (buffer));

        if (n > 0)
            received.append (buffer, (size_t) n);
        else if (juce::String (received).contains ("lines dropped, the log file did not keep up\r\n"))
            break;
        else
            juce::Thread::sleep (1);
    }

    ::close (reader);
    // Without trimEnd the last line end would leave an empty entry after the note, which must be
    // the last one.
    const auto lines = juce::StringArray::fromLines (juce::String (received).trimEnd());
    // A quarter of the lines is about half of what may wait, so this leaves room for the overhead
    // of each line.
    EXPECT_GT (lines.size(), numLines / 4);
    EXPECT_LT (lines.size(), numLines);
    const auto dropped = lines[lines.size() - 1].fromFirstOccurrenceOf ("] log, ", false, false).getIntValue();
    // The note itself is one of the lines, hence the - 1: had 10 been sent and 6 arrived, there
    // would be 7 lines and a count of 4, and 7 - 1 + 4 = 10.
    EXPECT_EQ (lines.size() - 1 + dropped, numLines);   // every line either arrived or was counted

    // The note is left out. Finding number i at place i also shows that the earliest lines are
    // kept and the later ones dropped.
    for (int i = 0; i + 1 < lines.size(); ++i)
        ASSERT_TRUE (lines[i].contains ("] " + juce::String (i) + " x")) << "lines arrive whole and in order";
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
    // The destructor needs the same test as releaseCurrent, or it would clear the logger that
    // second has installed.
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
    // 2000 lines fill 512 bytes many times over, so writing goes on while the threads are still
    // logging.
    log.setLogFile (file, 512);

    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&log, t]
                              {
                                  for (int i = 0; i < 500; ++i)
                                      log.logMessage (" thread " + juce::String (t) + " line " + juce::String (i));
                              });

    // All threads end before the flush, so no line can come after it and the count of 4 x 500 =
    // 2000 is exact.
    for (auto& t : threads)
        t.join();

    log.flush();
    juce::StringArray lines;
    lines.addTokens (file.loadFileAsString(), "\r\n", {});
    // CR and LF each part the tokens, so every line end leaves an empty string behind.
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2000);

    // Two lines run together or cut short would break the pattern or the count. The order between
    // threads is not fixed, so it is not checked.
    for (const auto& line : lines)
        ASSERT_TRUE (line.matchesWildcard ("[????:??:??:??:??:??.???] thread ? line *", false)) << line;
}
