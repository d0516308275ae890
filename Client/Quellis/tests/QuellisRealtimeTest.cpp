#include "tests/QuellisTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Every allocation of this test program goes through these, so a test can count the ones made
// on its own thread while it watches.
namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace QuellisTest;

// The audio thread never allocates: not while queuing, not while dropping a block that does not
// fit, not in mono, and not while the link is down.
TEST (QuellisRealtime, processBlockAllocatesNothing)
{
    ConnectedProcessor fixture (2, 48000.0, 512);
    auto& processor = *fixture.processor;
    auto block = makeNoise (2, 512, 3);
    juce::MidiBuffer midi;

    auto countedBlocks = [&] (int numBlocks)
    {
        allocations = 0;
        counting = true;

        for (int i = 0; i < numBlocks; ++i)
        {
            fixture.playHead.timeInSamples = (juce::int64) i * 512;
            processor.processBlock (block, midi);
        }

        counting = false;
        return allocations;
    };

    // The hook itself sees allocations on this thread.
    counting = true;
    auto probe = std::make_unique<juce::String> ("probe");
    counting = false;
    ASSERT_GT (allocations, 0);

    EXPECT_EQ (countedBlocks (8), 0);

    // Far more than the rings hold, so most blocks are dropped.
    EXPECT_EQ (countedBlocks (200), 0);

    processor.setMono (true);
    EXPECT_EQ (countedBlocks (8), 0);

    fixture.listener.stop();
    ASSERT_TRUE (pumpUntil ([&]
                            { return !processor.connected.load(); }));
    EXPECT_EQ (countedBlocks (8), 0);
}
