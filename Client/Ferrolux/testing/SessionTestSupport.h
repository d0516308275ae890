#pragma once

#include "plugin/MainProcessor.h"
#include "session/SessionOptions.h"
#include "testing/RecordingSink.h"

#include "ClientAudioIntf.pb.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace juce
{
    // JUCE's own message dispatch; the test main owns the message thread but runs no loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sessiontest
{
    /** Runs the message loop of this (the message) thread for about ms milliseconds, or until
        done() turns true. */
    inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        for (;;)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}

            if (done != nullptr && done())
                return true;

            if (juce::Time::getMillisecondCounter() >= end)
                return done == nullptr;

            juce::Thread::sleep (2);
        }
    }

    inline void pump (int ms) { pumpUntil (nullptr, ms); }

    using RecordingSink = ::RecordingSink;

    /** Action messages as a listener on the message thread receives them. */
    class ActionRecorder : public juce::ActionListener
    {
    public:
        void actionListenerCallback (const juce::String& message) override { texts.add (message); }
        juce::StringArray texts;
    };

    /** Collects log lines through the session's log tap. */
    class LogCapture
    {
    public:
        explicit LogCapture (TimestampLogger& logger) : log (logger)
        {
            log.setTap ([this] (const juce::String& line)
            {
                std::lock_guard<std::mutex> sl (lock);
                lines.add (line);
            });
        }

        ~LogCapture() { log.setTap (nullptr); }

        juce::StringArray get() const
        {
            std::lock_guard<std::mutex> sl (lock);
            return lines;
        }

        void clear()
        {
            std::lock_guard<std::mutex> sl (lock);
            lines.clear();
        }

        bool contains (const juce::String& text) const
        {
            for (const auto& l : get())
                if (l.contains (text))
                    return true;

            return false;
        }

    private:
        TimestampLogger& log;
        mutable std::mutex lock;
        juce::StringArray lines;
    };

    /** Options for a session confined to a fresh temporary folder, without network jobs. */
    inline SessionOptions optionsIn (const juce::File& folder)
    {
        SessionOptions o;
        o.userDataDir = folder.getChildFile ("user");
        o.commonDataDir = folder.getChildFile ("common");
        o.userDataDir.createDirectory();
        o.commonDataDir.createDirectory();
        o.fetchServerListAtStart = false;
        o.treeExecutor = [] (std::function<void()> f) { f(); };
        o.hostDescription = "Test Host";
        return o;
    }

    inline std::shared_ptr<ClientAudio::msg_base> message (ClientAudio::msg_base::id_e id)
    {
        auto m = std::make_shared<ClientAudio::msg_base>();
        m->set_id (id);
        return m;
    }

    /** A granting CONN_RSP with the stand-in server's fixture. */
    std::shared_ptr<ClientAudio::msg_base> fixtureGrant (const std::string& serverName = "Halvorin");
}

/** True with a display and a window manager that answers: a JUCE window on a display without
    one ends the process with an X error, so a test that needs a real window skips without. */
bool haveWindowManager();
