#pragma once

#include "stream/StreamFormat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <FLAC/stream_encoder.h>
struct OpusEncoder;

/** One mono encoder of one server channel. Runs on the "CTS" thread (or wherever its owner
    encodes); never used by the audio thread.
*/
class ChannelEncoder
{
public:
    /** Receives each packet the encoder completes: the payload of one AUDIO message. */
    using PacketHandler = std::function<void (const uint8_t* data, size_t size)>;

    virtual ~ChannelEncoder() = default;

    /** Starts a new stream in the given format; anything not yet emitted is dropped. */
    virtual void start (const StreamFormat& format) = 0;

    /** Encodes n samples (nominally -1..1) and hands every completed packet to the handler. */
    virtual void encode (const float* samples, int n, const PacketHandler& handler) = 0;

    /** A new encoder for the format's codec; throws std::runtime_error "unknown codec". */
    static std::unique_ptr<ChannelEncoder> create (const StreamFormat& format);
};

/** Turns samples (nominally -1..1) into the integers FLAC carries at one depth. The scale and
    the limits are worked out once, not for every sample.
*/
struct SampleQuantiser
{
    explicit SampleQuantiser (int depth) noexcept
        : scale ((double) (1 << (depth - 1))), top (1.0 - 1.0 / scale) {}

    int32_t operator() (float x) const noexcept
    {
        double v = x == x ? (double) x : 0.0; // NaN becomes silence
        v = v < -1.0 ? -1.0 : (v > top ? top : v);
        return (int32_t) std::lrint (v * scale);
    }

    /** Quantises n samples into dest. */
    void run (const float* src, int32_t* dest, int n) const noexcept
    {
        for (int i = 0; i < n; ++i)
            dest[i] = (*this) (src[i]);
    }

    double scale, top;
};

/** The integer value that FLAC carries for one sample at the given depth. */
inline int32_t quantiseSample (float x, int depth) noexcept
{
    return SampleQuantiser (depth) (x);
}

//==============================================================================
/** A native FLAC stream of one channel: 512-sample frames, no padding, no seek table.
    Each packet holds whole frames; the first packet after start() also carries the
    stream header ("fLaC" and STREAMINFO).
*/
class FlacChannelEncoder final : public ChannelEncoder
{
public:
    FlacChannelEncoder();
    ~FlacChannelEncoder() override;

    void start (const StreamFormat& format) override;
    void encode (const float* samples, int n, const PacketHandler& handler) override;

    static constexpr int frameSize = 512;

private:
    friend struct FlacEncoderCallbacks;

    FLAC__StreamEncoder* encoder = nullptr;
    bool running = false;
    bool discarding = false;
    bool fed = false;   // samples were given since start()
    int depth = 24;
    int sampleRate = 0;
    int framesPending = 0;
    std::vector<uint8_t> pending;
    std::vector<int32_t> integers;
};

//==============================================================================
/** One Opus encoder of one channel: 48 kHz, 960-sample frames, one packet per frame. */
class OpusChannelEncoder final : public ChannelEncoder
{
public:
    OpusChannelEncoder();
    ~OpusChannelEncoder() override;

    void start (const StreamFormat& format) override;
    void encode (const float* samples, int n, const PacketHandler& handler) override;

    static constexpr int frameSize = 960;
    static constexpr int sampleRate = 48000;
    static constexpr int maxPacketBytes = 4000;

    /** Samples the encoder delays its input by; decoders drop these at a stream's start. */
    static int getLookahead();

private:
    OpusEncoder* encoder = nullptr;
    int filled = 0;
    float frame[frameSize] {};
    uint8_t packet[maxPacketBytes] {};
};
