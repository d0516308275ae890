#include "stream/tests/CountingAllocator.h"
#include "stream/InboundPath.h"
#include "stream/LocalDelay.h"
#include "stream/OutboundPath.h"
#include "stream/SpscRing.h"
#include "stream/tests/StreamTestSignals.h"
#include "infra/UserSettings.h"
#include "plugin/MainProcessor.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

// Everything the audio thread calls on the streaming paths, for thousands of blocks while
// "CTS" encodes and a session thread decodes: not one allocation on the audio thread.
TEST (StreamAllocation, audioThreadCallsNeverAllocate)
{
    constexpr int numChannels = 4, block = 64, blocks = 6000;
    const auto format = UserSettings::formatForId (2);

    InboundPath inbound;
    inbound.configure (numChannels, 44100, format, 4096);
    using Packet = std::pair<int, std::vector<uint8_t>>;
    SpscRing<Packet*> handOver (8192);
    std::atomic<int> lost { 0 };

    // What the encoder hands over after the session thread has stopped is freed once the
    // encoder's thread is gone (declared before it, so destroyed after it).
    struct Drain
    {
        SpscRing<Packet*>& ring;
        ~Drain()
        {
            Packet* p = nullptr;
            while (ring.pop (&p, 1) == 1)
                delete p;
        }
    } drain { handOver };

    OutboundPath outbound ([&] (int chan, const uint8_t* d, size_t n)
    {
        auto* packet = new Packet (chan, std::vector<uint8_t> (d, d + n));
        if (! handOver.push (packet))
        {
            delete packet;
            ++lost;
        }
    });
    outbound.configure ({ 0, 1, 2, 3 }, 44100, format, block);

    std::atomic<bool> stop { false };
    std::thread session ([&]
    {
        while (! stop)
        {
            Packet* p = nullptr;
            if (handOver.pop (&p, 1) == 1)
            {
                inbound.receive (p->first, p->second.data(), p->second.size());
                StreamMarker m;
                inbound.addMarker (m);
                delete p;
            }
            else
            {
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }
    });

    LocalDelay delay;
    delay.prepare (2, 52920);
    AudioEventQueue events;
    const auto signal = StreamTestSignals::music (block * 100, 44100);
    std::vector<float> buffers[numChannels];
    for (auto& b : buffers)
        b.resize (block);

    size_t allocations = 0, shortfalls = 0, markers = 0;
    bool counterWorks = false;

    std::thread audio ([&]
    {
        {
            // The pointer passes through a volatile so that no optimiser can pair the calls up
            // and drop them (a new-expression followed by delete may be elided).
            CountingAllocator::Scope scope;
            void* volatile probe = ::operator new (sizeof (int));
            ::operator delete (probe);
            counterWorks = CountingAllocator::getCount() == 1;
        }

        CountingAllocator::Scope scope;
        int64_t position = 0;

        for (int b = 0; b < blocks; ++b)
        {
            const auto* src = signal.data() + (b % 100) * block;
            for (int ch = 0; ch < numChannels; ++ch)
                if (! outbound.push (ch, src, block))
                    events.post (AudioEvent::Type::outboundRingFull, ch);
            outbound.notify();

            const auto readPos = position - 4096;
            for (int ch = 0; ch < numChannels; ++ch)
                if (inbound.read (ch, readPos, buffers[ch].data(), block) < block)
                    ++shortfalls;
            markers += (size_t) inbound.applyMarkers (readPos + block, [] (const StreamMarker&) {});

            float* chans[] = { buffers[0].data(), buffers[1].data() };
            delay.process (chans, 2, 2, block);
            position += block;

            if (b % 64 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (100));
        }

        allocations = CountingAllocator::getCount();
    });

    audio.join();
    stop = true;
    session.join();

    EXPECT_TRUE (counterWorks);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (lost.load(), 0);
    EXPECT_GT (markers, 0u); // the run really went through the marker path
}

// A host may call reset() on a thread of its own: its processing thread (switching processing
// off), another worker, or one that has never run a block yet. There it must neither allocate
// nor log: the stream reset runs on the message thread instead. From the message thread it runs
// at once, as before.
TEST (StreamAllocation, aHostResetOffTheMessageThreadIsLeftToTheMessageThread)
{
    enum class Caller { audioThread, otherWorker, beforeTheFirstBlock };
    const std::pair<Caller, const char*> cases[] = { { Caller::audioThread, "the thread of the last block" },
                                                     { Caller::otherWorker, "another worker thread" },
                                                     { Caller::beforeTheFirstBlock, "before the first block" } };

    for (const auto& c : cases)
    {
        const auto caller = c.first;   // a plain copy: lambdas below capture it
        SCOPED_TRACE (c.second);
        juce::TemporaryFile folder;
        folder.getFile().createDirectory();
        auto processor = std::make_unique<MainProcessor> (sessiontest::optionsIn (folder.getFile()));
        processor->prepareToPlay (48000.0, 256);
        auto& log = processor->getSession().getLogger();

        std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
        log.setTap ([&] (const juce::String& line)
        {
            if (line.contains (" reset, type: 1"))
                ++(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere);
        });

        const auto playBlock = [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            buffer.clear();
            processor->processBlock (buffer, midi);
        };

        if (caller == Caller::otherWorker)
            std::thread (playBlock).join();

        size_t allocations = 0;
        std::thread host ([&]
        {
            if (caller == Caller::audioThread)
                playBlock();

            CountingAllocator::Scope scope;
            processor->reset();
            allocations = CountingAllocator::getCount();
        });
        host.join();

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (elsewhere.load(), 0);
        EXPECT_TRUE (sessiontest::pumpUntil ([&] { return onMessageThread.load() == 1; }, 2000));

        processor->reset();
        EXPECT_EQ (onMessageThread.load(), 2);
        sessiontest::pump (120);
        EXPECT_EQ (onMessageThread.load(), 2);   // the request ran once
        EXPECT_EQ (elsewhere.load(), 0);

        log.setTap (nullptr);
        processor.reset();
        folder.getFile().deleteRecursively();
    }
}
