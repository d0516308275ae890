#include "infra/TimestampLogger.h"

#include <chrono>
#include <cstring>
#include <deque>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
    // Guards the check-and-clear of JUCE's current logger between instances.
    std::mutex& currentLoggerMutex()
    {
        static std::mutex m;
        return m;
    }

    bool isControl (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0);
    }

    using Clock = std::chrono::steady_clock;
}

//==============================================================================
/** Lines of one file, in the order they were logged. */
struct TimestampLogger::FileState
{
    int generation = 0;
    juce::File file;
    std::string text;
};

/** The log's own thread: the only one that touches the file. */
class TimestampLogger::Writer : public juce::Thread
{
public:
    explicit Writer (TimestampLogger& l) : juce::Thread ("Log writer"), log (l) {}

    std::deque<FileState> segments;   // logLock: lines waiting, one entry per file in turn

    void run() override
    {
        // A pipe whose reader has gone answers a write with SIGPIPE, which would end the whole
        // program; blocked here, the write fails with EPIPE instead.
        sigset_t pipeSignal;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);

        auto nextSync = Clock::now() + std::chrono::milliseconds (flushIntervalMs);
        std::unique_lock<std::mutex> lk (log.logLock);

        for (;;)
        {
            log.changed.wait_until (lk, nextSync, [this]
            {
                return log.stopping || log.flushTicket > log.flushDone || log.queuedBytes >= log.wakeBytes
                       || log.fileGeneration != openGeneration;
            });

            const bool stop = log.stopping;
            const bool periodOver = Clock::now() >= nextSync;
            const auto ticket = log.flushTicket;
            const auto currentGeneration = log.fileGeneration;
            const auto currentFile = log.logFile;
            const auto dropped = std::exchange (log.droppedLines, (size_t) 0);
            std::deque<FileState> work;
            work.swap (segments);
            log.queuedBytes = 0;
            lk.unlock();

            for (auto& s : work)
            {
                useFile (s.generation, s.file);
                writeAll (s.text);
            }

            if (dropped > 0 && openGeneration == currentGeneration)
                writeAll (formatLine (" log, " + juce::String ((juce::int64) dropped)
                                      + " lines dropped, the log file did not keep up", juce::Time::getCurrentTime()).toStdString());

            useFile (currentGeneration, currentFile);   // a new file opens now, a closed one closes

            if ((periodOver || ticket > log.flushDone) && ! stop)
                sync();

            lk.lock();
            log.flushDone = ticket;
            log.changed.notify_all();

            if (stop)
                break;

            if (periodOver)
                nextSync = Clock::now() + std::chrono::milliseconds (flushIntervalMs);
        }

        lk.unlock();
        closeFd();
    }

private:
    TimestampLogger& log;
    int fd = -1;
    int openGeneration = 0;   // generation 0 is "no file"
    juce::File openFile;
    bool unsynced = false;

    bool shouldGiveUp() const
    {
        // Read without the lock: a stuck write looks every 50 ms whether it may give up.
        return log.stopRequested.load() || log.generationNow.load() != openGeneration;
    }

    void useFile (int generation, const juce::File& file)
    {
        if (generation == openGeneration)
            return;

        closeFd();
        openGeneration = generation;
        openFile = file;

        if (file == juce::File())
            return;

        // Non-blocking, so that a pipe nobody reads can never hold this thread for good.
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);

        if (fd < 0)
            failed ("could not open the log file " + file.getFullPathName());
    }

    void writeAll (const std::string& text)
    {
        size_t done = 0;

        while (fd >= 0 && done < text.size())
        {
            const auto n = ::write (fd, text.data() + done, text.size() - done);

            if (n > 0)
            {
                done += (size_t) n;
                unsynced = true;
                continue;
            }

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                // A pipe that is full: wait until it takes more, or this file is no longer wanted.
                if (shouldGiveUp())
                    return;

                pollfd p { fd, POLLOUT, 0 };
                ::poll (&p, 1, 50);
                continue;
            }

            failed ("could not write to the log file " + openFile.getFullPathName());
        }
    }

    void sync()
    {
        if (fd >= 0 && unsynced)
            ::fdatasync (fd);   // pipes and devices refuse; nothing to do about it

        unsynced = false;
    }

    void failed (const juce::String& what)
    {
        const auto reason = juce::String (std::strerror (errno));
        closeFd();
        log.reportFailure (openGeneration, " log, " + what + " (" + reason + "), logging to it has stopped");
    }

    void closeFd()
    {
        if (fd >= 0)
            ::close (fd);

        fd = -1;
        unsynced = false;
    }
};

//==============================================================================
TimestampLogger::TimestampLogger() = default;

TimestampLogger::~TimestampLogger()
{
    releaseCurrent (*this);

    {
        const std::lock_guard<std::mutex> sl (logLock);
        stopping = true;
        stopRequested = true;
    }

    changed.notify_all();

    if (writer != nullptr)
        writer->waitForThreadToExit (-1);   // the writer gives up on a file that does not take its lines
}

juce::String TimestampLogger::formatLine (const juce::String& message, juce::Time t)
{
    juce::String line;
    line.preallocateBytes (message.getNumBytesAsUTF8() + 32);

    line << juce::String::formatted ("[%04d:%02d:%02d:%02d:%02d:%02d.%03d]",
                                     t.getYear(), t.getMonth() + 1, t.getDayOfMonth(),
                                     t.getHours(), t.getMinutes(), t.getSeconds(), t.getMilliseconds());

    for (auto p = message.getCharPointer(); ! p.isEmpty(); ++p)
        line += isControl (*p) ? juce::juce_wchar ('?') : *p;

    line << "\r\n";
    return line;
}

void TimestampLogger::logMessage (const juce::String& message)
{
    {
        // Without a file or a tap the line goes nowhere: not formatting it keeps a chatty
        // link cheap when logging is off.
        const std::lock_guard<std::mutex> sl (logLock);

        if (! isWritingFile() && ! tapFunction)
            return;
    }

    const auto line = formatLine (message, juce::Time::getCurrentTime());
    const auto bytes = line.toStdString();
    bool wake = false;

    {
        const std::lock_guard<std::mutex> sl (logLock);

        if (tapFunction)
            tapFunction (line);

        if (! isWritingFile() || writer == nullptr)
            return;

        if (queuedBytes + bytes.size() > maxQueuedBytes)
        {
            ++droppedLines;
            return;
        }

        auto& segments = writer->segments;

        if (segments.empty() || segments.back().generation != fileGeneration)
            segments.push_back ({ fileGeneration, logFile, {} });

        segments.back().text += bytes;
        queuedBytes += bytes.size();
        wake = queuedBytes >= wakeBytes;
    }

    if (wake)
        changed.notify_all();
}

bool TimestampLogger::isWritingFile() const
{
    return logFile != juce::File() && ! fileFailed;
}

void TimestampLogger::setLogFile (const juce::File& file, int bufferBytes)
{
    {
        const std::lock_guard<std::mutex> sl (logLock);

        if (stopping)
            return;

        logFile = file;
        fileFailed = false;
        wakeBytes = (size_t) juce::jmax (256, bufferBytes);
        generationNow = ++fileGeneration;

        if (writer == nullptr)
        {
            writer = std::make_unique<Writer> (*this);
            writer->startThread();
        }
    }

    changed.notify_all();
}

void TimestampLogger::closeFile()
{
    {
        const std::lock_guard<std::mutex> sl (logLock);

        if (logFile == juce::File() || writer == nullptr)
            return;

        logFile = juce::File();
        fileFailed = false;
        generationNow = ++fileGeneration;
    }

    changed.notify_all();
}

bool TimestampLogger::hasFile() const
{
    const std::lock_guard<std::mutex> sl (logLock);
    return isWritingFile();
}

juce::File TimestampLogger::getLogFile() const
{
    const std::lock_guard<std::mutex> sl (logLock);
    return logFile;
}

void TimestampLogger::flush()
{
    std::unique_lock<std::mutex> sl (logLock);

    if (writer == nullptr || stopping)
        return;

    const auto ticket = ++flushTicket;
    changed.notify_all();
    changed.wait (sl, [this, ticket] { return flushDone >= ticket || stopping; });
}

void TimestampLogger::setTap (std::function<void (const juce::String&)> tap)
{
    const std::lock_guard<std::mutex> sl (logLock);
    tapFunction = std::move (tap);
}

void TimestampLogger::reportFailure (int generation, const juce::String& text)
{
    const auto line = formatLine (text, juce::Time::getCurrentTime());

    {
        const std::lock_guard<std::mutex> sl (logLock);

        // Once per file: a later failure of the same file, or one of a file already replaced,
        // says nothing new.
        if (generation != fileGeneration || fileFailed)
            return;

        fileFailed = true;

        if (tapFunction)
            tapFunction (line);
    }

    juce::Logger::outputDebugString (line.trimEnd());
}

void TimestampLogger::makeCurrent (TimestampLogger& logger)
{
    const std::lock_guard<std::mutex> g (currentLoggerMutex());
    juce::Logger::setCurrentLogger (&logger);
}

bool TimestampLogger::releaseCurrent (TimestampLogger& logger)
{
    const std::lock_guard<std::mutex> g (currentLoggerMutex());

    if (juce::Logger::getCurrentLogger() != &logger)
        return false;

    juce::Logger::setCurrentLogger (nullptr);
    return true;
}
