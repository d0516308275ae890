#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

/** A lock-free ring for exactly one producer thread and one consumer thread.

    The storage is allocated once, by the constructor or by allocate(); after that no
    operation allocates, locks or waits, so the audio thread may be either end.

    Positions are absolute: the write position counts every element ever pushed since the
    last clear(), the read position every element consumed. A consumer can therefore ask for
    the elements at given positions (peekAt, discardUpTo) rather than only for "the next n".
*/
template <typename T>
class SpscRing
{
    static_assert (std::is_trivially_copyable_v<T>, "ring elements are copied as raw memory");

public:
    SpscRing() = default;

    /** Any thread, before the ring is shared. */
    explicit SpscRing (int minCapacity) { allocate (minCapacity); }

    /** Reallocates the storage (rounded up to a power of two) and empties the ring.
        Any thread but the audio thread, while neither end is in use.
    */
    void allocate (int minCapacity)
    {
        const auto cap = roundedCapacity (minCapacity);

        // Value-initialised, so every page is touched here and not, with a page fault, on
        // the audio thread's first pass through the ring.
        storage.reset (new T[cap]());
        mask = cap - 1;
        clear();
    }

    /** As allocate(), but keeps the storage when it already has the capacity that allocate()
        would give it, and then only empties the ring. The old elements stay in memory but can
        never be read: both positions restart at 0 and no read goes past the write position.
        Any thread but the audio thread, while neither end is in use.
    */
    void setCapacity (int minCapacity)
    {
        if (storage != nullptr && (size_t) getCapacity() == roundedCapacity (minCapacity))
            clear();
        else
            allocate (minCapacity);
    }

    /** Empties the ring and sets both positions to 0. Only while neither end is in use. */
    void clear() noexcept
    {
        writePos.store (0, std::memory_order_relaxed);
        readPos.store (0, std::memory_order_relaxed);
        readSeen = 0;
        writeSeen = 0;
    }

    int getCapacity() const noexcept { return storage != nullptr ? (int) (mask + 1) : 0; }

    /** Either end. Elements that can be read now. */
    int getNumReady() const noexcept
    {
        return (int) (writePos.load (std::memory_order_acquire) - readPos.load (std::memory_order_acquire));
    }

    /** Producer. Room left for push(). */
    int getFreeSpace() const noexcept
    {
        return getCapacity() - (int) (writePos.load (std::memory_order_relaxed) - readPos.load (std::memory_order_acquire));
    }

    /** Either end. Absolute position of the next element pushed. */
    int64_t getWritePosition() const noexcept { return (int64_t) writePos.load (std::memory_order_acquire); }

    /** Either end. Absolute position of the next element read. */
    int64_t getReadPosition() const noexcept { return (int64_t) readPos.load (std::memory_order_acquire); }

    /** Producer. Pushes all n elements, or nothing when they do not fit. */
    bool push (const T* data, int n) noexcept
    {
        if (n <= 0)
            return true;

        const auto w = writePos.load (std::memory_order_relaxed);

        if (! hasRoom (w, n))
            return false;

        copyIn (w, data, (size_t) n);
        writePos.store (w + (uint64_t) n, std::memory_order_release);
        return true;
    }

    /** Producer. Pushes one element; false (nothing pushed) when the ring is full. */
    bool push (const T& item) noexcept { return push (&item, 1); }

    /** Producer. Pushes n copies of a value (for example silence); all or nothing. */
    bool pushRepeated (const T& value, int n) noexcept
    {
        if (n <= 0)
            return true;

        const auto w = writePos.load (std::memory_order_relaxed);

        if (! hasRoom (w, n))
            return false;

        for (int i = 0; i < n; ++i)
            storage[(w + (uint64_t) i) & mask] = value;

        writePos.store (w + (uint64_t) n, std::memory_order_release);
        return true;
    }

    /** Consumer. Takes up to n elements; returns how many were taken. */
    int pop (T* dest, int n) noexcept
    {
        const auto r = readPos.load (std::memory_order_relaxed);
        const auto count = (int) std::min<uint64_t> ((uint64_t) std::max (0, n),
                                                     writePos.load (std::memory_order_acquire) - r);
        copyOut (r, dest, (size_t) count);
        readPos.store (r + (uint64_t) count, std::memory_order_release);
        return count;
    }

    /** Consumer. Copies the oldest element without taking it; false when empty. */
    bool peek (T& item) const noexcept
    {
        const auto r = readPos.load (std::memory_order_relaxed);
        if (writePos.load (std::memory_order_acquire) == r)
            return false;

        item = storage[r & mask];
        return true;
    }

    /** Consumer. Drops up to n of the oldest elements; returns how many were dropped. */
    int discard (int n) noexcept
    {
        const auto r = readPos.load (std::memory_order_relaxed);
        const auto count = std::min<uint64_t> ((uint64_t) std::max (0, n), writePos.load (std::memory_order_acquire) - r);
        readPos.store (r + count, std::memory_order_release);
        return (int) count;
    }

    /** Consumer. Reads the elements at absolute positions [position, position + n) that
        are in the ring, dropping everything before them. Returns how many were copied
        from the start of dest; the rest are not written yet (a shortfall). Positions
        already consumed cannot be read again: asking for them returns 0.
    */
    int readAt (int64_t position, T* dest, int n) noexcept
    {
        if (n <= 0)
            return 0;

        auto r = readPos.load (std::memory_order_relaxed);

        // The write position last seen serves while it covers the whole request: it was read
        // with acquire, so everything below it is visible, and a newer one would give the same
        // result. Only a request beyond it looks at the producer's position again.
        auto w = writeSeen;
        if ((int64_t) w < position + n || w < r)
            w = writeSeen = writePos.load (std::memory_order_acquire);

        if (position > (int64_t) r)
            r = std::min<uint64_t> ((uint64_t) position, w);

        if ((int64_t) r != position)
        {
            readPos.store (r, std::memory_order_release);
            return 0;
        }

        const auto count = (int) std::min<uint64_t> ((uint64_t) n, w - r);
        copyOut (r, dest, (size_t) count);
        readPos.store (r + (uint64_t) count, std::memory_order_release);
        return count;
    }

private:
    /** Producer. Whether n elements fit after write position w. The consumer's position is
        read again only when the one last seen leaves too little room: it only ever grows, so
        an old one never overstates the room.
    */
    bool hasRoom (uint64_t w, int n) noexcept
    {
        const auto capacity = (uint64_t) getCapacity();

        if (w - readSeen <= capacity && capacity - (w - readSeen) >= (uint64_t) n)
            return true;

        readSeen = readPos.load (std::memory_order_acquire);
        return capacity - (w - readSeen) >= (uint64_t) n;
    }

    static size_t roundedCapacity (int minCapacity) noexcept
    {
        size_t cap = 1;
        while (cap < (size_t) std::max (1, minCapacity))
            cap <<= 1;

        return cap;
    }

    void copyIn (uint64_t pos, const T* src, size_t n) noexcept
    {
        const auto start = (size_t) (pos & mask);
        const auto first = std::min (n, (size_t) (mask + 1) - start);
        std::memcpy (storage.get() + start, src, first * sizeof (T));
        std::memcpy (storage.get(), src + first, (n - first) * sizeof (T));
    }

    void copyOut (uint64_t pos, T* dest, size_t n) const noexcept
    {
        const auto start = (size_t) (pos & mask);
        const auto first = std::min (n, (size_t) (mask + 1) - start);
        std::memcpy (dest, storage.get() + start, first * sizeof (T));
        std::memcpy (dest + first, storage.get(), (n - first) * sizeof (T));
    }

    std::unique_ptr<T[]> storage;
    uint64_t mask = 0;
    alignas (64) std::atomic<uint64_t> writePos { 0 };
    uint64_t readSeen = 0;    // producer: the consumer's position when last read
    alignas (64) std::atomic<uint64_t> readPos { 0 };
    uint64_t writeSeen = 0;   // consumer (readAt): the producer's position when last read
};

//==============================================================================
/** What the audio thread tells the session thread. Plain data, so it travels through a
    preallocated ring without allocation.
*/
struct AudioEvent
{
    enum class Type : int32_t
    {
        go,               // waiting -> streaming: the server may start returning audio
        reflow,           // the inbound stream ran short
        resume,           // the first block after a pause
        playbackStart,    // value = host position of the block
        playbackStop,
        ftrtStart,        // value = 1 when the host said it renders offline
        ftrtStop,
        outboundRingFull  // value = the server channel whose ring overflowed
    };

    Type type = Type::go;
    uint32_t epoch = 0;   // the stream epoch it was raised in (go and reflow belong to it)
    int64_t value = 0;
};

/** The audio thread's events for the session thread: single producer (the audio thread),
    single consumer (the session thread). A full queue drops the newest event.
*/
class AudioEventQueue
{
public:
    explicit AudioEventQueue (int capacity = 256) : ring (capacity) {}

    /** Audio thread. False when the queue was full and the event was dropped. */
    bool post (AudioEvent::Type type, int64_t value = 0, uint32_t epoch = 0) noexcept
    {
        return ring.push (AudioEvent { type, epoch, value });
    }

    /** Session thread. Takes the oldest event; false when there is none. */
    bool next (AudioEvent& event) noexcept { return ring.pop (&event, 1) == 1; }

    /** Only while neither end is in use. */
    void clear() noexcept { ring.clear(); }

private:
    SpscRing<AudioEvent> ring;
};
