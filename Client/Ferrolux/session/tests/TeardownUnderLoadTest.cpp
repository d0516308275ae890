// Taking a processor down while every one of its threads is busy, on a machine whose cores are
// all loaded: a pool job waiting for a slow website reply, the Sender blocked in a write to a
// server that has stopped reading, "CTS" with a full encoder queue and a running upload. No
// thread may be ended by force (that leaves locks held and state torn, and under load it crashed
// the host), nothing may crash, and the teardown must end.

#include "filestore/tests/FilesTestSupport.h"
#include "testing/SessionTestAccess.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"
#include "testing/StreamSessionAccess.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    using namespace sessiontest;

    /** Every core kept busy for the life of this object. */
    class CoreLoad
    {
    public:
        explicit CoreLoad (int threadsPerCore)
        {
            const auto n = (int) juce::jmax (1u, std::thread::hardware_concurrency()) * threadsPerCore;

            for (int i = 0; i < n; ++i)
                threads.emplace_back ([this]
                {
                    volatile juce::uint64 x = 0;

                    while (! stop.load (std::memory_order_relaxed))
                        x = x * 6364136223846793005ull + 1442695040888963407ull;
                });
        }

        ~CoreLoad()
        {
            stop = true;

            for (auto& t : threads)
                t.join();
        }

    private:
        std::atomic<bool> stop { false };
        std::vector<std::thread> threads;
    };

    /** JUCE reports a thread it ends by force through the current logger. */
    struct KillWatch : juce::Logger
    {
        std::atomic<int> kills { 0 };

        void logMessage (const juce::String& message) override
        {
            if (message.contains ("killing thread by force"))
                ++kills;
        }
    };

    constexpr double rate = 48000.0;
    constexpr int block = 512;

    struct Cycle
    {
        bool websiteBusy = false, uploadBusy = false, sendBlocked = false, encoderBusy = false;
        double teardownMs = 0.0;
    };

    /** One processor brought up, made busy everywhere and destroyed. */
    Cycle runCycle (const juce::File& folder, const juce::File& take, KillWatch& watch)
    {
        Cycle result;
        StandinServices services;
        auto& [website, server, store] = services;
        auto processor = makeStandinProcessor (folder, website, server);
        auto& session = processor->getSession();
        SessionTestAccess access (session);
        processor->prepareToPlay (rate, block);
        juce::Logger::setCurrentLogger (&watch);   // the session's own log no longer takes JUCE's lines

        auto* s = &session;
        session.getThreadPool().addJob ([s] { s->connectToServer(); });
        EXPECT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 2; }, 30000));

        // A pool job waits for a website that takes a minute to answer.
        website.setDelay (StandinWebsite::Endpoint::servers, std::chrono::minutes (1));
        session.getThreadPool().addJob ([s] { s->fetchServerList(); });

        // An upload runs.
        session.getCFSMgr().queueUpload (take.getFullPathName(), "Takes/long take.wav");
        result.uploadBusy = pumpUntil ([&] { return store.incomingSamples ("Takes/long take.wav") > 0; }, 30000);

        // The server stops reading: the Sender's writes stall once the socket's buffers are full.
        server.setStopReading (true);
        result.sendBlocked = pumpUntil ([&]
        {
            const auto start = access.getSender().getWriteStartMs();
            return start != 0 && juce::Time::getMillisecondCounter() - start > 100;
        }, 30000);

        result.websiteBusy = website.getRequests ("wp-json/xqj/v1/servers").size() == 1
                             && session.getThreadPool().getNumJobs() > 0;

        // A second and a half of audio in one go: "CTS" has a long queue to encode.
        juce::AudioBuffer<float> buffer (2, block);

        for (int i = 0; i < (int) (1.5 * rate) / block; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < block; ++k)
                    buffer.setSample (ch, k, (float) std::sin (0.01 * (i * block + k)));

            session.processBlock (buffer, { true, true, (int64_t) i * block, false });
        }

        result.encoderBusy = SessionStreamTestAccess::queuedOutbound (session) > 0;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.reset();
        result.teardownMs = juce::Time::getMillisecondCounterHiRes() - start;
        juce::Logger::setCurrentLogger (nullptr);
        return result;
    }
}

TEST (TeardownUnderLoad, aProcessorWhoseThreadsAreAllBusyIsTakenDownWithoutEndingAnyByForce)
{
    TempFolder temp;
    const auto take = temp.dir.getChildFile ("long take.wav");
    ASSERT_TRUE (writeAudioFile (take, StandinFileStore::makeTone (2, (int) rate, 24, (int) rate * 60), false));

    const CoreLoad load (2);
    KillWatch watch;
    double worstMs = 0.0;
    int allBusy = 0;
    constexpr int cycles = 50;

    for (int i = 0; i < cycles; ++i)
    {
        SCOPED_TRACE ("cycle " + std::to_string (i));
        const auto folder = temp.dir.getChildFile ("cycle " + juce::String (i));
        const auto c = runCycle (folder, take, watch);

        EXPECT_TRUE (c.uploadBusy);
        EXPECT_TRUE (c.sendBlocked);
        EXPECT_TRUE (c.websiteBusy);
        allBusy += c.uploadBusy && c.sendBlocked && c.websiteBusy && c.encoderBusy ? 1 : 0;
        worstMs = juce::jmax (worstMs, c.teardownMs);
        folder.deleteRecursively();

        if (::testing::Test::HasFatalFailure())
            break;
    }

    EXPECT_EQ (watch.kills.load(), 0);
    EXPECT_LT (worstMs, 60000.0) << "a teardown waited for the website's reply";
    std::cout << "teardowns: " << cycles << ", with every thread busy: " << allBusy
              << ", worst: " << juce::String (worstMs, 1) << " ms" << std::endl;
}
