#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

/** Keeps the audio thread out of state that other threads rebuild, without the audio thread
    ever waiting or entering the kernel.

    The audio thread brackets each block with beginBlock() and endBlock(). While the gate is
    closed, beginBlock() returns false and the block leaves the guarded state alone (it plays
    silence). Other threads close the gate with enter() (recursive, so it can be held as a
    juce::ScopedLock), which returns once no block that could have seen the gate open is still
    running; exit() opens it again. waitForAudio() is the same wait without closing the gate:
    after it, no block that started before the call is still running.

    Between the audio thread's "I am in" and the closer's "closed", each side writes its own flag
    and then reads the other's (sequentially consistent), so at least one of them sees the
    other: the block skips, or the closer waits for the block to end.
*/
class AudioGate
{
public:
    //==============================================================================
    /** Audio thread, at the start of a block. False when the gate is closed: the block must
        not touch the guarded state. Either way, endBlock() follows.
    */
    bool beginBlock() noexcept
    {
        blocks.fetch_add (1, std::memory_order_seq_cst);   // odd: a block is running
        return closers.load (std::memory_order_seq_cst) == 0;
    }

    /** Audio thread, at the end of every block that beginBlock() started. */
    void endBlock() noexcept { blocks.fetch_add (1, std::memory_order_release); }

    /** Audio thread: one block, from beginBlock() to endBlock(). */
    class Block
    {
    public:
        explicit Block (AudioGate& g) noexcept : gate (g), open (g.beginBlock()) {}
        ~Block() { gate.endBlock(); }

        /** False while the gate is closed: leave the guarded state alone. */
        bool isOpen() const noexcept { return open; }

    private:
        AudioGate& gate;
        const bool open;

        JUCE_DECLARE_NON_COPYABLE (Block)
    };

    //==============================================================================
    /** Any thread but the audio thread. Closes the gate and waits for a running block to end. */
    void enter() const noexcept
    {
        writers.enter();

        if (depth++ == 0)
        {
            closers.store (1, std::memory_order_seq_cst);
            waitForAudio();
        }
    }

    /** Any thread but the audio thread, after enter(). */
    void exit() const noexcept
    {
        if (--depth == 0)
            closers.store (0, std::memory_order_release);

        writers.exit();
    }

    /** Any thread but the audio thread. Returns once no block that began before the call is
        still running. Takes only as long as the rest of that block.
    */
    void waitForAudio() const noexcept
    {
        const auto seen = blocks.load (std::memory_order_seq_cst);

        if ((seen & 1) == 0)
            return;

        for (int spins = 0; blocks.load (std::memory_order_acquire) == seen; ++spins)
        {
            if (spins < 64)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }

    /** The lock that other threads hold while they change what the gate guards. Taking it
        alone (without enter()) orders those threads among themselves and leaves the audio
        thread running.
    */
    juce::CriticalSection& getWriterLock() const noexcept { return writers; }

private:
    std::atomic<uint64_t> blocks { 0 };
    mutable std::atomic<int> closers { 0 };
    mutable juce::CriticalSection writers;
    mutable int depth = 0;   // enter() nesting, under writers
};

/** Holds an AudioGate closed for a scope. */
using ScopedAudioGate = juce::GenericScopedLock<AudioGate>;
