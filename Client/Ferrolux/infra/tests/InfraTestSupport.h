#pragma once

#include "infra/TimestampLogger.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

namespace juce
{
    // JUCE's own dispatch step (juce_events), used to deliver posted messages in tests
    // without modal loops.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace infra_test
{
    /** Delivers queued messages on this (the message) thread until done() or timeoutMs. */
    inline bool pumpMessagesUntil (std::function<bool()> done, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    /** A fresh folder per test, removed afterwards. The name is unique across processes: ctest
        runs tests in parallel, and a counted "first free name" is taken by two of them at once. */
    struct TempFolder
    {
        TempFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("ferrolux-infra-" + juce::Uuid().toString()))
        {
            folder.createDirectory();
        }

        ~TempFolder() { folder.deleteRecursively(); }

        juce::File operator()() const { return folder; }
        juce::File child (const juce::String& path) const { return folder.getChildFile (path); }

        juce::File folder;
    };

    /** A TimestampLogger installed as JUCE's current logger for the test, keeping its lines. */
    struct LogCapture
    {
        LogCapture()
        {
            log.setTap ([this] (const juce::String& line)
                        {
                            const std::lock_guard<std::mutex> g (mutex);
                            text << line;
                        });
            TimestampLogger::makeCurrent (log);
        }

        ~LogCapture() { TimestampLogger::releaseCurrent (log); }

        juce::String all() const
        {
            const std::lock_guard<std::mutex> g (mutex);
            return text;
        }

        bool contains (const juce::String& s) const { return all().contains (s); }

        TimestampLogger log;
        mutable std::mutex mutex;
        juce::String text;
    };

    /** Sets an environment variable for one scope and restores it. */
    struct ScopedEnv
    {
        ScopedEnv (const char* n, const juce::String& value) : name (n)
        {
            if (const char* old = ::getenv (n))
                previous = juce::String (old), hadPrevious = true;

            if (value.isEmpty())
                ::unsetenv (n);
            else
                ::setenv (n, value.toRawUTF8(), 1);
        }

        ~ScopedEnv()
        {
            if (hadPrevious)
                ::setenv (name, previous.toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }

        const char* name;
        juce::String previous;
        bool hadPrevious = false;
    };
}
