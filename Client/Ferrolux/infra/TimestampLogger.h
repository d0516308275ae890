#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

/** The log: every line is "[YYYY:MM:DD:hh:mm:ss.mmm]" (local time), the message and CR LF.

    Messages begin with a blank by convention; the logger adds nothing else, but replaces CR,
    LF and other control characters in a message by "?" so one call is one line. Without a
    file, lines go nowhere except to the optional tap.

    Nothing that logs ever waits on the disk: a line is formatted on the caller's thread and
    queued in memory; the log's own thread ("Log writer") opens the file, writes the queued lines
    once a buffer's worth is waiting and every 500 ms (then syncing the file to disk), and closes
    it. A disk that does not keep up (a pipe nobody reads, a slow or full disk) only holds that
    thread: while it is stuck, at most maxQueuedBytes of lines wait and later ones are dropped
    and counted. A file that cannot be opened or written is reported once (on the standard error
    stream and to the tap) and dropped; logging goes on without it until a file is set again.

    JUCE's current logger is one per loaded module, so with several plug-in instances the
    most recently created session's log receives every line. makeCurrent / releaseCurrent
    implement that rule: a log clears the current logger only while it is itself current.

    Threads: logMessage, setLogFile, closeFile and setTap on any thread but the audio thread (one
    logger lock, the innermost lock, never held while the disk is used). */
class TimestampLogger : public juce::Logger
{
public:
    static constexpr int flushIntervalMs = 500;
    static constexpr size_t maxQueuedBytes = 4 * 1024 * 1024;

    TimestampLogger();

    /** Stops being the current logger if it still is, writes what is queued (as far as the file
        takes it without waiting) and closes the file. */
    ~TimestampLogger() override;

    /** Queues one line. */
    void logMessage (const juce::String& message) override;

    /** Appends to file from now on, in place of any earlier file; lines are written once
        bufferBytes of them wait, and every 500 ms. The file is opened on the log's thread: one
        that cannot be opened is reported once and left closed. */
    void setLogFile (const juce::File& file, int bufferBytes = 16384);

    /** Lines logged from now on go only to the tap; the file is closed once what was queued
        before has been written. */
    void closeFile();

    /** A file is set and has not failed. */
    bool hasFile() const;
    juce::File getLogFile() const;

    /** Waits until every line queued before the call has been written and synced to disk (or
        the file failed). It waits on the disk: for tests and tools, never the message thread. */
    void flush();

    /** Receives every formatted line, CR LF included (tests), and the report of a failed file.
        Called under the logger lock on the logging thread: the tap must not log or take a lock
        that is held while logging. */
    void setTap (std::function<void (const juce::String& line)> tap);

    /** "[YYYY:MM:DD:hh:mm:ss.mmm]" + message (control characters as "?") + CR LF. */
    static juce::String formatLine (const juce::String& message, juce::Time time);

    /** Installs logger as JUCE's current logger. */
    static void makeCurrent (TimestampLogger& logger);

    /** Clears JUCE's current logger when it is logger; returns true when it did. */
    static bool releaseCurrent (TimestampLogger& logger);

private:
    class Writer;
    struct FileState;

    mutable std::mutex logLock;
    std::condition_variable changed;   // lines, a new file, a flush request, a flush done, the end
    size_t queuedBytes = 0;            // lines waiting for the writer
    size_t droppedLines = 0;           // lines that found the queue full
    juce::File logFile;                // the file lines go to; empty: none
    int fileGeneration = 0;            // counts setLogFile / closeFile calls
    bool fileFailed = false;           // the current file failed (and was reported)
    size_t wakeBytes = 16384;
    juce::uint64 flushTicket = 0, flushDone = 0;
    bool stopping = false;
    std::function<void (const juce::String&)> tapFunction;
    std::unique_ptr<Writer> writer;

    // Copies the writer reads without the lock while it waits on a file that does not take lines.
    std::atomic<bool> stopRequested { false };
    std::atomic<int> generationNow { 0 };

    bool isWritingFile() const;
    void reportFailure (int generation, const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimestampLogger)
};
