/*
 * Turns the packets of one mono channel back into float samples, through libFLAC or libopus. The
 * factory picks the codec and hands back a started decoder; start() then marks each new epoch, and
 * decode() takes one packet at a time. libFLAC pulls its input and pushes its output through
 * callbacks, so the FLAC decoder parks the packet and the output buffer in members, where the
 * callbacks find them during decode(). The Opus decoder needs no callbacks, but carries from call
 * to call how much look-ahead is still to be dropped.
 */
#include "stream/AudioDecoders.h"
#include "stream/AudioEncoders.h"

#include <FLAC/stream_decoder.h>
#include <algorithm>
#include <cstring>
#include <opus/opus.h>
#include <stdexcept>

std::unique_ptr<ChannelDecoder> ChannelDecoder::create (const StreamFormat& format)
{
    std::unique_ptr<ChannelDecoder> decoder;

    if (format.codec == StreamCodec::flac)
        decoder = std::make_unique<FlacChannelDecoder>();
    else if (format.codec == StreamCodec::opus)
        decoder = std::make_unique<OpusChannelDecoder>();
    else
        throw std::runtime_error ("unknown codec");

    decoder->start (format);
    return decoder;
}

//==============================================================================
FlacChannelDecoder::FlacChannelDecoder()
    : decoder (FLAC__stream_decoder_new())
{
    if (decoder == nullptr)
        throw std::runtime_error ("flac decoder, out of memory");
}

FlacChannelDecoder::~FlacChannelDecoder()
{
    if (running)
        FLAC__stream_decoder_finish (decoder);

    FLAC__stream_decoder_delete (decoder);
}

/** libFLAC's callbacks, with access to the coder's state. */
struct FlacDecoderCallbacks
{
    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData)
    {
        auto& self = *static_cast<FlacChannelDecoder*> (clientData);

        // Asked for more than the packet holds: its frames are done (or it ends inside one,
        // which is dropped). Aborting ends this packet; decode() then flushes the decoder.
        if (self.inputLeft == 0 || self.overflow)
        {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }

        // libFLAC asks for what its own buffer can take, so a large packet is handed over in
        // several reads.
        const auto count = std::min (*bytes, self.inputLeft);
        std::memcpy (buffer, self.input, count);
        self.input += count;
        self.inputLeft -= count;
        // Counts over the whole stream, not per packet, because decode() compares it with
        // libFLAC's position, which tell() derives from this same counter.
        self.bytesFed += count;
        *bytes = count;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* clientData)
    {
        auto& self = *static_cast<FlacChannelDecoder*> (clientData);
        const auto n = (int) frame->header.blocksize;
        const auto bits = (int) frame->header.bits_per_sample;

        // One frame too many refuses the whole packet, even if earlier frames fitted. The depth
        // limits also keep the shift below in range.
        if (n > self.outputRoom - self.outputCount || bits < 4 || bits > 32)
        {
            self.overflow = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // Full scale maps to -1: at 16 bits the divisor is 32768, so -32768 gives -1.0 and 16384
        // gives 0.5. The shift is unsigned because 32 bits needs 1u << 31.
        const auto scale = 1.0f / (float) (1u << (bits - 1));
        auto* dest = self.output + self.outputCount;
        const auto* src = buffer[0];

        for (int i = 0; i < n; ++i)
            dest[i] = (float) src[i] * scale;

        self.outputCount += n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* clientData)
    {
        *offset = static_cast<FlacChannelDecoder*> (clientData)->bytesFed;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
    {
        // Lost sync and bad frames are simply skipped; a shortfall later shows the loss.
    }
};

void FlacChannelDecoder::start (const StreamFormat&)
{
    // Nothing read since the last start: the decoder is as a new one would be.
    if (running && bytesFed == 0)
        return;

    // libFLAC accepts settings and a new init only on an uninitialised decoder, so finish comes
    // first.
    if (running)
        FLAC__stream_decoder_finish (decoder);

    // Cleared before the init, so that if it throws, decode() refuses packets and the destructor
    // does not finish a stream that never began.
    running = false;
    bytesFed = 0;
    FLAC__stream_decoder_set_md5_checking (decoder, false);

    // Without the tell callback libFLAC could not report its decode position, and every packet
    // would have to end by abort and flush.
    const auto status = FLAC__stream_decoder_init_stream (
        decoder,
        FlacDecoderCallbacks::read,
        nullptr, FlacDecoderCallbacks::tell, nullptr, nullptr,
        FlacDecoderCallbacks::write,
        nullptr,
        FlacDecoderCallbacks::error,
        this);

    if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw std::runtime_error ("flac decoder, init failed");

    running = true;
}


int FlacChannelDecoder::decode (const uint8_t* data, size_t size, float* out, int maxSamples)
{
    // Refused before the codec sees a byte, so the stream state is as it was.
    if (! running || data == nullptr || size == 0 || size > maxPacketBytes || maxSamples <= 0)
        return -1;

    input = data;
    inputLeft = size;
    output = out;
    outputRoom = maxSamples;
    outputCount = 0;
    overflow = false;

    // Every successful step consumes bytes. Once the decoder has used every byte given to
    // it, the packet is done and the decoder waits cleanly for the next one; a packet that
    // ends inside a frame (or holds garbage) ends in an abort, and a flush then drops it.
    for (;;)
    {
        if (! FLAC__stream_decoder_process_single (decoder))
        {
            FLAC__stream_decoder_flush (decoder);
            break;
        }

        // A read that was aborted does not always make process_single() return false, so the state
        // has to be checked as well.
        const auto state = FLAC__stream_decoder_get_state (decoder);
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
        {
            FLAC__stream_decoder_flush (decoder);
            break;
        }

        // An empty input only means libFLAC has copied everything; frames may still wait in its
        // buffer. If a 700-byte packet with frames of 400 and 300 bytes starts at byte 1000,
        // bytesFed is 1700 after one read, but the position is 1400 after the first frame and
        // reaches 1700 after the second.
        FLAC__uint64 position = 0;
        if (inputLeft == 0 && FLAC__stream_decoder_get_decode_position (decoder, &position) && position == bytesFed)
            break;
    }

    input = nullptr;
    inputLeft = 0;

    // Frames completed before a cut still count, so a packet broken in its last frame returns the
    // samples of the others.
    return overflow ? -1 : outputCount;
}

//==============================================================================
OpusChannelDecoder::OpusChannelDecoder()
{
    int error = 0;
    decoder = opus_decoder_create (OpusChannelEncoder::sampleRate, 1, &error);

    if (decoder == nullptr || error != OPUS_OK)
        throw std::runtime_error ("opus decoder, create failed");
}

OpusChannelDecoder::~OpusChannelDecoder()
{
    opus_decoder_destroy (decoder);
}

void OpusChannelDecoder::start (const StreamFormat&)
{
    // Clears the signal history, so the old epoch does not bleed into the new one.
    opus_decoder_ctl (decoder, OPUS_RESET_STATE);
    skip = OpusChannelEncoder::getLookahead();
}

int OpusChannelDecoder::decode (const uint8_t* data, size_t size, float* out, int maxSamples)
{
    if (data == nullptr || size == 0 || size > maxPacketBytes || maxSamples <= 0)
        return -1;

    // Reads only the packet's own header, so an oversized packet is refused before it can change
    // the decoder's state.
    const auto samples = opus_packet_get_nb_samples (data, (opus_int32) size, OpusChannelEncoder::sampleRate);
    if (samples <= 0 || samples > maxSamples || samples > maxFrameSamples)
        return -1;

    auto n = opus_decode_float (decoder, data, (opus_int32) size, out, samples, 0);
    if (n < 0)
        return -1;

    // The look-ahead may span packets: with 312 to skip and packets of 120 samples, the first two
    // return 0, and the third drops 72 and returns 48. Thus 0 is a valid result, not an error. The
    // move overlaps itself, hence memmove.
    if (skip > 0)
    {
        const auto dropped = std::min (skip, n);
        std::memmove (out, out + dropped, (size_t) (n - dropped) * sizeof (float));
        skip -= dropped;
        n -= dropped;
    }

    return n;
}
