/*
 * Counts heap allocations on threads that have switched counting on, by replacing the global
 * operator new and delete or, under a sanitiser, by hooking its allocator. Either way an
 * allocation reaches noteAllocation(), which checks the thread's own flag and adds to one total
 * shared by all threads. A reset clears that total for every thread, so measurements on two
 * threads at once would mix.
 */
#include "stream/tests/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

// A sanitiser's runtime brings its own global operator new and delete, so a replacement here
// would clash with it at link time. Under a sanitiser the count comes from the runtime's
// allocation hook instead, which sees every allocation (operator new and malloc alike).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define FERROLUX_COUNT_THROUGH_SANITISER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define FERROLUX_COUNT_THROUGH_SANITISER 1
 #endif
#endif

#if FERROLUX_COUNT_THROUGH_SANITISER
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
    thread_local bool counting = false;
    std::atomic<size_t> count { 0 };

    // Runs inside the allocation itself, so it must not allocate, or it would call itself without
    // end.
    void noteAllocation() noexcept
    {
        if (counting)
            count.fetch_add (1, std::memory_order_relaxed);
    }

   #if FERROLUX_COUNT_THROUGH_SANITISER
    void onMalloc (const volatile void*, size_t) { noteAllocation(); }
    void onFree (const volatile void*) {}

    // Initialising this constant is what installs the hooks; nothing reads it afterwards.
    [[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
   #else
    void* allocate (size_t size)
    {
        noteAllocation();

        // malloc (0) may return null, which would pass for a failure here, so an empty request
        // asks for one byte.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (size_t size, std::align_val_t alignment)
    {
        noteAllocation();

        const auto a = (size_t) alignment;
        // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20
        // bytes at alignment 16 become 35 / 16 * 16 = 32.
        if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;

        throw std::bad_alloc();
    }
   #endif
}

void CountingAllocator::setCounting (bool on) noexcept { counting = on; }
size_t CountingAllocator::getCount() noexcept { return count.load(); }
void CountingAllocator::resetCount() noexcept { count = 0; }

#if ! FERROLUX_COUNT_THROUGH_SANITISER
void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (size_t size, std::align_val_t a) { return allocateAligned (size, a); }

// Memory from malloc and from aligned_alloc both goes back through free, so every form of delete
// can share it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { std::free (p); }
#endif
