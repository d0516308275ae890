#pragma once

#include "stream/SpscRing.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

class Session;
class SourcePipeline;

/** One capture of a live source ("DAW" or a track source) into a new file of the server's
    store. The audio thread (DAW) or the source's reader thread (track source) feeds it from the
    transport start to the transport stop; its own thread sends START_TRANSFER, the WavPack
    blocks (32-bit float) and END_TRANSFER, then tells the session that it has finished.
    Releasing the last reference stops it without END_TRANSFER. */
class AudioStreamSend : private juce::Thread
{
public:
    static constexpr int ringSeconds = 60;

    /** The transfer id is drawn at random (0..2147483646) and drawn again while the file
        store has a transfer of that id running. Call begin() to start sending. M. */
    AudioStreamSend (Session& session, const juce::String& sourceName, int numChannels, int sampleRate,
                     const juce::String& path);
    ~AudioStreamSend() override;

    /** Starts the sending thread; a track source's samples are taken from its pipeline. M. */
    void begin (std::shared_ptr<SourcePipeline> trackSource = nullptr);

    const juce::String path;
    const juce::String sourceName;

    /** DAW position of the first recorded sample; -1 until the transport starts. Set by A. */
    std::atomic<juce::int64> startPosition { -1 };

    /** DAW position after the last recorded block; set by A just before finished. */
    std::atomic<juce::int64> stopPosition { -1 };

    /** DAW samples played since the start; A adds each playing block. A track source's file
        takes as many of its samples, however early or late they arrive. */
    std::atomic<juce::int64> playedSamples { 0 };

    /** Set by A at the transport stop; the capture then sends what remains and ends. A track
        source's take runs from the start position to the stop position: samples missing in
        between (a source that dropped blocks) are zeros at their places, samples stamped from
        the stop on are left out, and those stamped before it that arrive late are still taken
        (up to a second; what is still missing then is silence). */
    std::atomic<bool> finished { false };

    int getTransferId() const noexcept { return transferId; }
    int getNumChannels() const noexcept { return (int) rings.size(); }
    bool isDaw() const noexcept { return trackSource == nullptr; }

    /** A: one block of DAW input channels (recorded only between start and stop). */
    void pushDawBlock (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** True while samples were lost because the ring was full. Any thread. */
    bool hasOverrun() const noexcept { return overrun.load(); }

private:
    /** A track source's channel as its reader thread sees it. Until the recording starts, the
        newest run of samples is held back, so samples that arrive before the transport's start
        block are not lost. */
    struct SourceFeed
    {
        std::vector<float> held;
        int64_t heldStart = -1;
        bool recording = false;
        int64_t next = -1;                         // stamp after the last recorded sample

        // The ring position minus the stamp of the samples recorded last (the sending thread
        // reads it to find where the stop position lies in the ring); noBase until recording.
        std::atomic<int64_t> base { noBase };
    };

    static constexpr int64_t noBase = std::numeric_limits<int64_t>::min();

    static constexpr int lateGraceMs = 1000;

    Session& session;
    const int sampleRate;
    int transferId = 0;
    std::vector<std::unique_ptr<SpscRing<float>>> rings;
    std::vector<std::unique_ptr<SourceFeed>> feeds;   // track source, per channel (its reader thread)
    std::shared_ptr<SourcePipeline> trackSource;
    std::atomic<bool> overrun { false };

    void run() override;
    void takeSourceSamples (int chan, int64_t stamp, const float* samples, int n);
    void hold (SourceFeed& feed, int64_t stamp, const float* samples, int n);
    void record (int chan, int64_t stamp, const float* samples, int n);
    int64_t sourceTakeLength (bool stopped) const noexcept;
    void sendCmd (int cmd, juce::int64 start);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioStreamSend)
};
