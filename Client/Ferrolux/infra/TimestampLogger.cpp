#include "infra/TimestampLogger.h"
#include <mutex>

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
}

TimestampLogger::TimestampLogger() = default;

TimestampLogger::~TimestampLogger()
{
    stopTimer();
    releaseCurrent (*this);
    closeFile();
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
        const juce::ScopedLock sl (logLock);

        if (stream == nullptr && ! tapFunction)
            return;
    }

    const auto line = formatLine (message, juce::Time::getCurrentTime());

    const juce::ScopedLock sl (logLock);

    if (stream != nullptr)
        stream->writeText (line, false, false, nullptr);

    if (tapFunction)
        tapFunction (line);
}

bool TimestampLogger::setLogFile (const juce::File& file, int bufferBytes)
{
    auto newStream = std::make_unique<juce::FileOutputStream> (file, (size_t) juce::jmax (256, bufferBytes));

    const juce::ScopedLock sl (logLock);

    if (stream != nullptr)
        stream->flush();

    stream.reset();
    logFile = juce::File();

    if (newStream->failedToOpen())
        return false;

    stream = std::move (newStream);
    logFile = file;
    return true;
}

void TimestampLogger::closeFile()
{
    const juce::ScopedLock sl (logLock);

    if (stream != nullptr)
        stream->flush();

    stream.reset();
    logFile = juce::File();
}

bool TimestampLogger::hasFile() const
{
    const juce::ScopedLock sl (logLock);
    return stream != nullptr;
}

juce::File TimestampLogger::getLogFile() const
{
    const juce::ScopedLock sl (logLock);
    return logFile;
}

void TimestampLogger::flush()
{
    const juce::ScopedLock sl (logLock);

    if (stream != nullptr)
        stream->flush();
}

void TimestampLogger::startFlushTimer()
{
    startTimer (flushIntervalMs);
}

void TimestampLogger::stopFlushTimer()
{
    stopTimer();
}

bool TimestampLogger::isFlushTimerRunning() const
{
    return isTimerRunning();
}

void TimestampLogger::setTap (std::function<void (const juce::String&)> tap)
{
    const juce::ScopedLock sl (logLock);
    tapFunction = std::move (tap);
}

void TimestampLogger::timerCallback()
{
    flush();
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
