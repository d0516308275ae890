#include "tests/QuellisTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Every allocation of this test program goes through these, so a test can count the ones made
// on its own thread while it watches. A sanitiser's runtime brings its own global operator new,
// which a replacement here would clash with: there the count comes from its allocation hook.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUELLIS_COUNT_THROUGH_SANITISER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define QUELLIS_COUNT_THROUGH_SANITISER 1
 #endif
#endif

#if QUELLIS_COUNT_THROUGH_SANITISER
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}

#if QUELLIS_COUNT_THROUGH_SANITISER
void onMalloc (const volatile void*, std::size_t) { noteAllocation(); }
void onFree (const volatile void*) {}
[[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
} // namespace
#else
void* allocate (std::size_t size)
{
    noteAllocation();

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
#endif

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
