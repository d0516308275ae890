#pragma once

#include "stream/StreamFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <FLAC/stream_decoder.h>
struct OpusDecoder;

/** One mono decoder of one receive channel. Runs on the "Session" thread.

    Packets come from the network, so nothing in them is trusted: a packet larger than
    maxPacketBytes, or one that would decode to more samples than the caller has room for,
    is refused as a whole.
*/
class ChannelDecoder
{
public:
    virtual ~ChannelDecoder() = default;

    /** Starts a new stream (a new epoch) in the given format. */
    virtual void start (const StreamFormat& format) = 0;

    /** Decodes one packet into out (room for maxSamples). Returns the number of samples
        written, or -1 when the packet was refused or broken (then out holds nothing useful
        and the decoder is ready for the next packet).
    */
    virtual int decode (const uint8_t* data, size_t size, float* out, int maxSamples) = 0;

    /** A new decoder for the format's codec; throws std::runtime_error "unknown codec". */
    static std::unique_ptr<ChannelDecoder> create (const StreamFormat& format);

    static constexpr size_t maxPacketBytes = 1 << 20;
};

//==============================================================================
/** Decodes a native FLAC stream of one channel, fed one packet at a time. Every packet
    holds whole frames, so each is decoded from its own bytes only; the stream header in
    the first packet of an epoch is read and passed over. When a frame's sample number
    skips ahead, libFLAC puts silence in place of the missing frames, so positions in the
    stream stay where the sender put them; a packet cut inside a frame loses that frame.
*/
class FlacChannelDecoder final : public ChannelDecoder
{
public:
    FlacChannelDecoder();
    ~FlacChannelDecoder() override;

    void start (const StreamFormat& format) override;
    int decode (const uint8_t* data, size_t size, float* out, int maxSamples) override;

private:
    friend struct FlacDecoderCallbacks;

    FLAC__StreamDecoder* decoder = nullptr;
    bool running = false;

    const uint8_t* input = nullptr;
    size_t inputLeft = 0;
    uint64_t bytesFed = 0;
    float* output = nullptr;
    int outputRoom = 0;
    int outputCount = 0;
    bool overflow = false;
};

//==============================================================================
/** Decodes the Opus packets of one channel at 48 kHz. The encoder's look-ahead is dropped
    at the start of each epoch, so decoded sample k lines up with encoded sample k.
*/
class OpusChannelDecoder final : public ChannelDecoder
{
public:
    OpusChannelDecoder();
    ~OpusChannelDecoder() override;

    void start (const StreamFormat& format) override;
    int decode (const uint8_t* data, size_t size, float* out, int maxSamples) override;

    /** The most samples one Opus packet can hold at 48 kHz (120 ms). */
    static constexpr int maxFrameSamples = 5760;

private:
    OpusDecoder* decoder = nullptr;
    int skip = 0;
};
