/*
 * Turns the float samples of one mono channel into FLAC or Opus packets, passed to the caller's
 * handler from inside encode(). libFLAC delivers bytes through a callback, which gathers them
 * until encode() sends them on as one packet, once at least one frame is complete. The Opus
 * encoder gathers input instead, and each full frame becomes a packet. Both hold a partial frame
 * between calls, so callers may pass blocks of any length; start() drops what is held.
 */
#include "stream/AudioEncoders.h"

#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <opus/opus.h>
#include <stdexcept>

std::unique_ptr<ChannelEncoder> ChannelEncoder::create (const StreamFormat& format)
{
    std::unique_ptr<ChannelEncoder> encoder;

    if (format.codec == StreamCodec::flac)
        encoder = std::make_unique<FlacChannelEncoder>();
    else if (format.codec == StreamCodec::opus)
        encoder = std::make_unique<OpusChannelEncoder>();
    else
        throw std::runtime_error ("unknown codec");

    encoder->start (format);
    return encoder;
}

//==============================================================================
/** libFLAC's callbacks, with access to the coder's state. */
struct FlacEncoderCallbacks
{
    static FLAC__StreamEncoderWriteStatus write (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                 uint32_t samples, uint32_t, void* clientData)
    {
        auto& self = *static_cast<FlacChannelEncoder*> (clientData);

        // Finishing a stream makes libFLAC write out its last partial frame; with this flag set,
        // those bytes go nowhere.
        if (! self.discarding)
        {
            self.pending.insert (self.pending.end(), buffer, buffer + bytes);
            // libFLAC reports 0 samples for header bytes. They stay in pending without counting as
            // a frame, and so leave together with the first frame.
            if (samples > 0)
                ++self.framesPending;
        }

        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
};

FlacChannelEncoder::FlacChannelEncoder()
    : encoder (FLAC__stream_encoder_new())
{
    if (encoder == nullptr)
        throw std::runtime_error ("flac encoder, out of memory");

    pending.reserve (16384);
}

FlacChannelEncoder::~FlacChannelEncoder()
{
    if (running)
    {
        discarding = true;
        FLAC__stream_encoder_finish (encoder);
    }

    FLAC__stream_encoder_delete (encoder);
}

void FlacChannelEncoder::start (const StreamFormat& format)
{
    // Checked before anything changes, so an unsupported depth leaves a running stream as it was.
    if (format.depth != 16 && format.depth != 24)
        throw std::runtime_error ("flac encoder, unsupported depth");

    // A stream that has taken no samples yet is already the one asked for: starting it again
    // would only produce the same header (and libFLAC's set-up is not cheap).
    if (running && ! fed && depth == format.depth && sampleRate == format.transmitRate)
        return;

    if (running)
    {
        // The last partial frame of the old stream belongs to an epoch that has ended.
        discarding = true;
        FLAC__stream_encoder_finish (encoder);
        running = false;
    }

    discarding = false;
    pending.clear();
    framesPending = 0;
    fed = false;
    depth = format.depth;
    sampleRate = format.transmitRate;

    // Finishing a stream puts libFLAC's settings back to their defaults, so all of them are made
    // again for each stream.
    FLAC__stream_encoder_set_verify (encoder, false);
    FLAC__stream_encoder_set_channels (encoder, 1);
    FLAC__stream_encoder_set_bits_per_sample (encoder, (uint32_t) depth);
    FLAC__stream_encoder_set_sample_rate (encoder, (uint32_t) format.transmitRate);
    FLAC__stream_encoder_set_compression_level (encoder, 5);
    FLAC__stream_encoder_set_blocksize (encoder, frameSize); // after the level, which sets its own

    // The init already writes the stream header through the callback, so pending and discarding
    // must be reset before this call; clearing them later would lose the header.
    if (FLAC__stream_encoder_init_stream (encoder, FlacEncoderCallbacks::write, nullptr, nullptr, nullptr, this)
        != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        throw std::runtime_error ("flac encoder, init failed");

    running = true;
}

void FlacChannelEncoder::encode (const float* samples, int n, const PacketHandler& handler)
{
    if (! running || n <= 0)
        return;

    // Set before the encoding, so that after a failure the next start() sets up a fresh stream
    // instead of keeping this one.
    fed = true;

    // Grows to the largest block seen and is then reused without allocating.
    if ((int) integers.size() < n)
        integers.resize ((size_t) n);

    // Through a local pointer: a store through int32_t* could alias the members, which would
    // make the compiler reload them for every sample.
    SampleQuantiser (depth).run (samples, integers.data(), n);

    const FLAC__int32* channels[] = { integers.data() };
    if (! FLAC__stream_encoder_process (encoder, channels, (uint32_t) n))
        throw std::runtime_error ("flac encoder, encoding failed");

    // A call may complete no frame or several. With blocks of 480 samples, the first yields
    // nothing and the second, at 960 in total, completes one frame of 512. All frames from one
    // call share a packet, and the handler's pointer is good only until pending is cleared.
    if (framesPending > 0)
    {
        handler (pending.data(), pending.size());
        pending.clear();
        framesPending = 0;
    }
}

//==============================================================================
OpusChannelEncoder::OpusChannelEncoder()
{
    int error = 0;
    encoder = opus_encoder_create (sampleRate, 1, OPUS_APPLICATION_AUDIO, &error);

    if (encoder == nullptr || error != OPUS_OK)
        throw std::runtime_error ("opus encoder, create failed");
}

OpusChannelEncoder::~OpusChannelEncoder()
{
    opus_encoder_destroy (encoder);
}

int OpusChannelEncoder::getLookahead()
{
    // Asked once from a temporary encoder with the same rate and application as the real ones,
    // since the delay depends on both. Initialising a local static is thread-safe; if the creation
    // fails, the value stays 0.
    static const int lookahead = []
    {
        int error = 0;
        auto* e = opus_encoder_create (sampleRate, 1, OPUS_APPLICATION_AUDIO, &error);
        opus_int32 samples = 0;
        if (e != nullptr)
        {
            opus_encoder_ctl (e, OPUS_GET_LOOKAHEAD (&samples));
            opus_encoder_destroy (e);
        }
        return (int) samples;
    }();

    return lookahead;
}

void OpusChannelEncoder::start (const StreamFormat& format)
{
    if (format.transmitRate != sampleRate)
        throw std::runtime_error ("opus encoder, unsupported sample rate");

    opus_encoder_ctl (encoder, OPUS_RESET_STATE);

    if (opus_encoder_ctl (encoder, OPUS_SET_BITRATE (format.bitRate)) != OPUS_OK)
        throw std::runtime_error ("opus encoder, unsupported bit rate");

    // Forgets the partial frame of the old stream, which would otherwise open the new one.
    filled = 0;
}

void OpusChannelEncoder::encode (const float* samples, int n, const PacketHandler& handler)
{
    for (int i = 0; i < n;)
    {
        // Takes what the frame still lacks: with 700 samples held and 512 given, 260 complete the
        // frame and the other 252 start the next.
        const auto count = std::min (n - i, frameSize - filled);

        for (int k = 0; k < count; ++k)
        {
            const auto x = samples[i + k];
            // Only NaN differs from itself; it becomes silence here.
            frame[filled + k] = x == x ? x : 0.0f;
        }

        filled += count;
        i += count;

        if (filled == frameSize)
        {
            // Reset before the encoding, so a throw leaves an empty frame rather than a full one.
            filled = 0;
            const auto bytes = opus_encode_float (encoder, frame, frameSize, packet, maxPacketBytes);

            if (bytes < 0)
                throw std::runtime_error ("opus encoder, encoding failed");

            // The packet buffer is overwritten by the next frame, so the handler must use or copy
            // the bytes before it returns.
            handler (packet, (size_t) bytes);
        }
    }
}
