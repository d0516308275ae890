#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** The log: every line is "[YYYY:MM:DD:hh:mm:ss.mmm]" (local time), the message and CR LF.

    Messages begin with a blank by convention; the logger adds nothing else, but replaces CR,
    LF and other control characters in a message by "?" so one call is one line. Without a
    file, lines go nowhere except to the optional tap. The file is written through a buffer
    and flushed every 500 ms by the log's own timer (message thread) and at destruction.

    JUCE's current logger is one per loaded module, so with several plug-in instances the
    most recently created session's log receives every line. makeCurrent / releaseCurrent
    implement that rule: a log clears the current logger only while it is itself current.

    Threads: logMessage, setLogFile, closeFile, flush and setTap on any thread but the audio
    thread (one logger lock, the innermost lock); the flush timer runs on the message thread. */
class TimestampLogger : public juce::Logger, private juce::Timer
{
public:
    static constexpr int flushIntervalMs = 500;

    TimestampLogger();

    /** Stops the timer, flushes and closes the file, and stops being the current logger
        if it still is. */
    ~TimestampLogger() override;

    /** Writes one line. */
    void logMessage (const juce::String& message) override;

    /** Appends to file through a buffer of bufferBytes, in place of any open file.
        A file that cannot be opened is silently left closed (returns false). */
    bool setLogFile (const juce::File& file, int bufferBytes = 16384);

    /** Flushes and closes the file; later lines go only to the tap. */
    void closeFile();

    bool hasFile() const;
    juce::File getLogFile() const;

    /** Writes the buffered lines to the file. This is all the flush timer does, so tests
        call it directly instead of waiting. */
    void flush();

    /** Starts / stops the 500 ms flush timer (callable from any thread). */
    void startFlushTimer();
    void stopFlushTimer();
    bool isFlushTimerRunning() const;

    /** Receives every formatted line, CR LF included (tests). Called under the logger lock:
        the tap must not log or take a lock that is held while logging. */
    void setTap (std::function<void (const juce::String& line)> tap);

    /** "[YYYY:MM:DD:hh:mm:ss.mmm]" + message (control characters as "?") + CR LF. */
    static juce::String formatLine (const juce::String& message, juce::Time time);

    /** Installs logger as JUCE's current logger. */
    static void makeCurrent (TimestampLogger& logger);

    /** Clears JUCE's current logger when it is logger; returns true when it did. */
    static bool releaseCurrent (TimestampLogger& logger);

private:
    void timerCallback() override;

    mutable juce::CriticalSection logLock;
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::File logFile;
    std::function<void (const juce::String&)> tapFunction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimestampLogger)
};
