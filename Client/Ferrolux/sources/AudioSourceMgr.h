#pragma once

#include "link/FramedConnection.h"
#include "stream/RateConverter.h"
#include "base/SessionTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

/** The samples of one registered track source, per channel on the DAW timeline: each channel is
    a ring addressed by sample stamp. A source whose rate differs from the DAW rate is converted
    on arrival and its stamps scaled. One writer (the source's reader thread), one reader (the
    audio thread). */
class SourcePipeline
{
public:
    /** sourceRate 0 stands for the DAW rate. Each channel's ring holds what a link can have in
        flight at the DAW's rate and block size (a block of at least 1024 samples is assumed).
        Throws std::runtime_error when the rates cannot be converted. Any thread but A. */
    SourcePipeline (int numChannels, double sourceRate, double dawRate, int dawBlockSize = 0);
    ~SourcePipeline();

    int getNumChannels() const noexcept { return (int) channels.size(); }
    double getSourceRate() const noexcept { return sourceRate; }

    /** The largest stamp a source may send: past it (centuries of audio) a stamp is taken as a
        fault and dropped, so that no stamp arithmetic, rate scaling included, can overflow. */
    static constexpr int64_t maxStamp = (int64_t) 1 << 53;

    /** Places n received samples of one channel at their stamp (source samples); runs with a
        stamp below 0 or above maxStamp are dropped. The channel's ring is allocated by its first
        run (and, when converting, its rate converter), so a registration costs little and a
        channel never sent costs no memory. L. */
    void push (int chan, int64_t stamp, const float* samples, int n);

    /** The samples stamped from .. from + n - 1 (DAW samples); missing ones are zeros. A. */
    void read (int chan, int64_t from, float* dest, int n) const noexcept;

    /** The next n samples in stamp order, for a host without play head. A. */
    void readNext (int chan, float* dest, int n) noexcept;

    /** The stamp after the newest sample of the channel that lags most (0 before any). Any thread. */
    int64_t getEnd() const noexcept;

    using CaptureTap = std::function<void (int chan, int64_t stamp, const float* samples, int n)>;

    /** Hands every run of samples, as it arrives and before any rate conversion, to the tap of
        each capture of this source (called on L). A capture adds its own tap and removes only
        that one, so a newer capture of the same source keeps recording when an older one ends.
        removeCaptureTap waits for a running call. Any thread. */
    void addCaptureTap (const void* owner, CaptureTap tap);
    void removeCaptureTap (const void* owner);

    /** Makes this pipeline, which replaces previous for the same source (it registered again),
        feed the captures of previous: they follow the source, and removing a tap through
        either pipeline removes it from both. Before this pipeline takes any samples. */
    void takeOverCaptureTaps (SourcePipeline& previous);

private:
    struct Ring
    {
        // Allocated (zeroed) by the first run of samples for the channel, on L; until then the
        // channel reads as silence. Each sample is accessed atomically.
        std::atomic<float*> data { nullptr };
        ~Ring() { std::free (data.load()); }

        std::atomic<int64_t> start { 0 }, end { 0 };
        int64_t nextIn = -1;        // L: the source stamp that continues the run
        int64_t nextOut = 0;        // L: the DAW stamp of the next converted sample
        int64_t readCursor = -1;    // A: readNext
        RateConverter converter;
        std::vector<float> converted;
    };

    const double sourceRate, dawRate;
    const bool converting;
    int64_t capacity = 0, mask = 0;
    std::vector<std::unique_ptr<Ring>> channels;
    struct CaptureTaps
    {
        std::mutex lock;
        std::vector<std::pair<const void*, CaptureTap>> taps;
    };

    std::shared_ptr<CaptureTaps> captureTaps = std::make_shared<CaptureTaps>();

    void write (Ring& ring, int64_t stamp, const float* samples, int n);

    JUCE_DECLARE_NON_COPYABLE (SourcePipeline)
};

/** The local track-source server: accepts Quellis connections on 127.0.0.1 only, registers each
    source under a unique name, keeps its samples on the DAW timeline and routes them to the 16
    server channels. REG_RSP is the only message it ever sends. */
class AudioSourceMgr : private juce::Timer
{
public:
    /** One server channel's feed: 0 none, 1 DAW input dawIdx, 2 channel qlChanIdx of the track
        source named qlName. */
    struct Route
    {
        enum Type { none = 0, dawInput = 1, qlSource = 2 };

        int type = none;
        int dawIdx = -1;
        juce::String qlName;
        int qlChanIdx = -1;

        bool operator== (const Route& o) const
        {
            return type == o.type && dawIdx == o.dawIdx && qlName == o.qlName && qlChanIdx == o.qlChanIdx;
        }
    };

    class AudioSourceConnection;

    static constexpr int defaultPort = 47400;
    static constexpr int maxSources = 16;
    static constexpr int maxNameLength = 64;
    static constexpr int retryMs = 200;

    /** port: the port to request (47400, or a test's own). The rate and block size are the
        session's figures, read when sources register and when the shift is measured. */
    AudioSourceMgr (int port, const std::atomic<double>& dawSampleRate, const std::atomic<int>& dawBlockSize);
    ~AudioSourceMgr() override;

    //==============================================================================
    // Listening (M)

    /** Binds 127.0.0.1:port; on failure logs once per streak and retries every 200 ms. */
    void startListening();
    void stopListening();

    /** One listening attempt now (the retry timer's work; tests drive it). M. */
    void retryListening();

    int getRequestedPort() const noexcept { return requestedPort.load(); }
    int getListeningPort() const noexcept { return listeningPort.load(); }
    /** Millisecond counter of the first failed attempt of the current streak; 0 when none. */
    juce::uint32 getFailedAttemptMs() const noexcept { return failedAttemptMs.load(); }
    bool isListening() const noexcept { return listeningPort.load() > 0; }
    bool isWaitingToRetry() const noexcept { return isTimerRunning(); }

    //==============================================================================
    // Routes (M; copies under the lock)

    Route getRoute (int ch) const;
    std::array<Route, SessionConst::maxChannels> getRoutes() const;
    void setRoute (int ch, const Route& route);
    void resetRoutes (int numDawInputs);

    /** The n of the last resetRoutes while no route has been set or restored since; -1 once
        the routes were chosen. Any thread. */
    int getDefaultRouteCount() const noexcept { return defaultRouteCount.load(); }

    juce::ValueTree saveRouting() const;
    void restoreRouting (const juce::ValueTree& state);

    //==============================================================================
    // Sources (any thread)

    struct ConnectedSource
    {
        int id = 0;
        juce::String name;
        int numChannels = 0;
        double sampleRate = 0.0;
        std::shared_ptr<SourcePipeline> pipeline;
    };

    /** Connected and registered sources, in accept order. */
    std::vector<ConnectedSource> getConnectedSources() const;

    /** The registration rule for names: trimmed, control characters and "/", "\\", ":" removed,
        at most 64 characters, "Source" when nothing is left. */
    static juce::String cleanSourceName (const juce::String& requested);

    //==============================================================================
    // Audio (A) and its alignment (S)

    /** Fills dest with server channel ch's track-source samples for the n samples at offset
        within this block: with a play head the samples stamped P + offset - shift ... (P is the
        block's position on the sources' timeline), else the next n in stamp order; zeros where
        nothing arrived or no source is routed. While the transport stands still (a position that
        does not move on), the samples already due at the stop still follow once, then silence:
        a standing play head never reads the same stamps twice. Lock-free. */
    void pullAligned (int ch, const Route& route, float* dest, int n, const PlayState& play, int offset = 0) noexcept;

    /** Measures how late the sources run (largest in the last second) and, while the transport
        is stopped, adopts the shift: the smallest multiple of the block size not below it. S. */
    void remeasureShift();

    /** Adopts the measured shift now (a stream reset). Any thread but A. */
    void applyShiftNow();

    /** Samples by which routed track sources (and the DAW inputs beside them) are delayed. */
    int64_t getShift() const noexcept { return shift.load(); }

    /** True while any route takes a track source. Any thread. */
    bool hasTrackSourceRoute() const noexcept { return trackRouted.load(); }

    juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    // Seams for tests and the fuzz target: a source connection without a socket, as the listener
    // would accept it; a frame handed to it as its reader would; its loss, as the reader reports
    // it, followed by the clean-up the next accept does. Not for the audio thread.

    FramedConnection* acceptUnconnected() { return acceptConnection(); }
    void deliverFrame (FramedConnection& connection, const juce::MemoryBlock& frame);
    void loseConnection (FramedConnection& connection);

private:
    friend class AudioSourceConnection;

    struct Tap
    {
        std::atomic<SourcePipeline*> pipeline { nullptr };
        std::atomic<int> chan { 0 };

        // A: the last block's position, whether this block stands still, the stamp after the
        // last sample handed out and the end of what was due when the transport stopped.
        int64_t blockPosition = std::numeric_limits<int64_t>::min();
        bool standing = false;
        int64_t nextStamp = 0, dueEnd = 0;
    };

    const std::atomic<double>& dawSampleRate;
    const std::atomic<int>& dawBlockSize;

    mutable juce::CriticalSection lock;
    std::array<Route, SessionConst::maxChannels> routes {};
    std::vector<std::unique_ptr<AudioSourceConnection>> connections;   // accept order
    std::vector<std::unique_ptr<AudioSourceConnection>> closed;        // awaiting deletion off their reader
    std::vector<std::shared_ptr<SourcePipeline>> retired;              // unpublished, maybe still read by A
    int nextSourceId = 1;
    bool failureLogged = false;

    std::unique_ptr<FramedListener> listener;
    std::atomic<int> requestedPort { 0 }, listeningPort { 0 };
    const int port;
    std::atomic<juce::uint32> failedAttemptMs { 0 };

    std::array<Tap, SessionConst::maxChannels> taps;
    std::atomic<int> activeReaders { 0 };
    std::atomic<bool> trackRouted { false };
    std::atomic<int> defaultRouteCount { -1 };
    std::atomic<bool> transportRunning { false };
    std::atomic<int64_t> shift { 0 }, pendingShift { 0 };
    std::atomic<int64_t> latenessSinceMeasure { std::numeric_limits<int64_t>::min() };
    std::vector<std::pair<juce::uint32, int64_t>> latenessHistory;   // S

    void timerCallback() override;
    FramedConnection* acceptConnection();
    bool registerSource (AudioSourceConnection& connection, const juce::String& requested, int numChannels, double rate);
    void sourceLost (AudioSourceConnection& connection);
    void publishTaps();
    void publishTap (int ch);
    void publishTrackRouted();
    void reclaim();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSourceMgr)
};

using ConnectedSource = AudioSourceMgr::ConnectedSource;
