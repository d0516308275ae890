// Our per-channel codecs and rate conversion against libFLAC, libopus and zita-resampler
// called directly on the same data, and the audio thread's cost on the streaming paths.
// After the run, the ratios "ours / direct" are printed side by side.

#include "stream/AudioDecoders.h"
#include "stream/AudioEncoders.h"
#include "stream/InboundPath.h"
#include "plugin/MainProcessor.h"
#include "stream/OutboundPath.h"
#include "stream/RateConverter.h"
#include "infra/UserSettings.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <dirent.h>
#include <sched.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <map>
#include <opus/opus.h>
#include <random>
#include <zita-resampler/resampler.h>

#include "ClientAudioIntf.pb.h"

#include <mutex>
#include <thread>

/** The benchmark's way into the Session: deliver server messages on the session thread, run
    the tick, and drive the stream clock.
*/
class SessionStreamTestAccess
{
public:
    // Makes a posted job synchronous: the caller sleeps until work() has returned on the session
    // thread, or until 10 s have passed. What work() itself posts may still be queued when this
    // returns.
    static void run (Session& s, std::function<void()> work)
    {
        juce::WaitableEvent done;
        s.post ([&] { work(); done.signal(); });
        done.wait (10000);
    }

    // The lambda holds its own shared_ptr, so the message stays alive until it is handled. Posting
    // also keeps LoopbackSink::take from running the handler under its own mutex, where a handler
    // that sends would try to lock it a second time.
    static void deliverLater (Session& s, std::shared_ptr<ClientAudio::msg_base> m) { s.post ([&s, m] { s.handleMessage (m); }); }
    static void tick (Session& s) { run (s, [&] { s.tick(); }); }
    static void setClock (Session& s, double ms) { s.clockOverrideMs = ms; }
    static void setConnectionState (Session& s, int state) { s.connectionState = state; }
    static int64_t writePosition (Session& s, int ch) { return s.inbound.getWritePosition (ch); }
    // The stream's read position with the session's latency added. processBlockStreaming takes the
    // latency off again to find the first sample the next block reads.
    static int64_t streamPosition (Session& s) { return s.streamReadPosition.load() + s.getLatencySamples(); }
};

namespace
{
    constexpr int chunk = 480; // what "CTS" typically takes per wake: 10 ms at 48 kHz

    // The fixed seed gives the same samples on every call, so both sides of a ratio work on equal
    // data. The amplitudes add up to at most 0.3 + 0.2 + 0.1 + 0.002 = 0.602, well below clipping,
    // and the noise leaves FLAC a residual that no predictor can remove.
    std::vector<float> testSignal (int n, double rate)
    {
        std::mt19937 rng (1);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        std::vector<float> x ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const auto t = i / rate;
            x[(size_t) i] = (float) (0.3 * std::sin (2 * M_PI * 220 * t) + 0.2 * std::sin (2 * M_PI * 1330 * t)
                                     + 0.1 * std::sin (2 * M_PI * 5020 * t) * std::sin (2 * M_PI * 0.7 * t)
                                     + 0.002 * noise (rng));
        }
        return x;
    }

    const std::vector<float>& signal48k()
    {
        // Built on first use and shared from then on. The benchmarks fetch it before their timing
        // loop, so generating the signal is not measured.
        static const auto s = testSignal (24000, 48000); // half a second
        return s;
    }

    using Packets = std::vector<std::vector<uint8_t>>;

    // Produces the input of the decode benchmarks. Both sides of a decode ratio get packets from
    // here, so they decode the same bytes, and the packet boundaries are kept because the decoders
    // are fed packet by packet. No flush is requested at the end: whatever the encoder still holds
    // after the last chunk is absent.
    Packets encodeWithOurs (const StreamFormat& format)
    {
        Packets packets;
        auto encoder = ChannelEncoder::create (format);
        // The handler gets a bare pointer and a length, so the bytes are copied for use after the
        // call.
        ChannelEncoder::PacketHandler collect = [&] (const uint8_t* d, size_t n) { packets.emplace_back (d, d + n); };
        const auto& x = signal48k();
        for (size_t pos = 0; pos + chunk <= x.size(); pos += chunk)
            encoder->encode (x.data() + pos, chunk, collect);
        return packets;
    }

    //==============================================================================
    /** Our channel encoder over the whole test signal, in the pushes the outbound path makes. */
    template <typename Encoder>
    void encodeOurs (benchmark::State& state, int formatId)
    {
        // The id has to name the same rate, bit depth or bit rate as the values set by hand in the
        // matching direct benchmark; otherwise the ratio compares different work.
        const auto format = UserSettings::formatForId (formatId);
        Encoder encoder;
        size_t bytes = 0;
        ChannelEncoder::PacketHandler count = [&] (const uint8_t*, size_t n) { bytes += n; };
        const auto& x = signal48k();

        for (auto _ : state)
        {
            // Starting inside the loop makes each iteration a fresh stream. The direct versions
            // also set up or reset their codec per iteration, so this cost falls on both sides.
            encoder.start (format);
            for (size_t pos = 0; pos + chunk <= x.size(); pos += chunk)
                encoder.encode (x.data() + pos, chunk, count);
        }

        benchmark::DoNotOptimize (bytes);
    }

    void flacEncodeOurs (benchmark::State& state) { encodeOurs<FlacChannelEncoder> (state, 2); }

    // Receives libFLAC's output: pending holds what was written since the last chunk, bytes the
    // running total over the iterations.
    struct DirectFlacSink
    {
        std::vector<uint8_t> pending;
        size_t bytes = 0;
    };

    // Appends, because libFLAC may write several times during one process call. The last argument
    // is the client pointer given to init_stream, here the DirectFlacSink.
    FLAC__StreamEncoderWriteStatus directWrite (const FLAC__StreamEncoder*, const FLAC__byte b[], size_t n, uint32_t, uint32_t, void* c)
    {
        auto& sink = *static_cast<DirectFlacSink*> (c);
        sink.pending.insert (sink.pending.end(), b, b + n);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    void flacEncodeDirect (benchmark::State& state)
    {
        auto* enc = FLAC__stream_encoder_new();
        DirectFlacSink sink;
        std::vector<FLAC__int32> ints (chunk);
        const auto& x = signal48k();

        for (auto _ : state)
        {
            // libFLAC accepts settings only before init, and finish puts them back to their
            // defaults, so the full set is repeated in every iteration.
            FLAC__stream_encoder_set_verify (enc, false);
            FLAC__stream_encoder_set_channels (enc, 1);
            FLAC__stream_encoder_set_bits_per_sample (enc, 24);
            FLAC__stream_encoder_set_sample_rate (enc, 48000);
            FLAC__stream_encoder_set_compression_level (enc, 5);
            // Blocks and pushes do not line up: after the first 480 samples no frame is complete,
            // after 960 one frame of 512 is out and 448 samples wait inside the encoder.
            FLAC__stream_encoder_set_blocksize (enc, 512);
            FLAC__stream_encoder_init_stream (enc, directWrite, nullptr, nullptr, nullptr, &sink);

            for (size_t pos = 0; pos + chunk <= x.size(); pos += chunk)
            {
                // Scales to 24-bit integers, so 0.5 becomes 4194304. The upper clamp is one step
                // below 1.0, because 1.0 itself would give 8388608, one more than the largest
                // 24-bit value; -1.0 fits exactly.
                for (int i = 0; i < chunk; ++i)
                    ints[(size_t) i] = (FLAC__int32) std::lrint (std::clamp ((double) x[pos + (size_t) i], -1.0, 1.0 - 1.0 / 8388608.0) * 8388608.0);
                // libFLAC takes an array with a pointer per channel; this stream is mono, so it
                // has one entry.
                const FLAC__int32* chans[] = { ints.data() };
                FLAC__stream_encoder_process (enc, chans, chunk);
                sink.bytes += sink.pending.size();
                // clear() keeps the vector's capacity, so later chunks seldom need to allocate.
                sink.pending.clear();
            }

            // Encodes the samples still waiting: 24000 samples are 46 blocks of 512 and a rest of
            // 448. That last short frame belongs to the timed work, though its bytes are cleared
            // without being counted.
            FLAC__stream_encoder_finish (enc);
            sink.pending.clear();
        }

        FLAC__stream_encoder_delete (enc);
        benchmark::DoNotOptimize (sink.bytes);
    }

    //==============================================================================
    void flacDecodeOurs (benchmark::State& state)
    {
        const auto format = UserSettings::formatForId (2);
        // Encoded ahead of the loop, so the time measured is decoding alone.
        const auto packets = encodeWithOurs (format);
        FlacChannelDecoder decoder;
        // Overwritten by each packet; only the number of decoded samples is carried on.
        std::vector<float> out (65536);
        int64_t samples = 0;

        for (auto _ : state)
        {
            decoder.start (format);
            for (auto& p : packets)
                samples += decoder.decode (p.data(), p.size(), out.data(), (int) out.size());
        }

        benchmark::DoNotOptimize (samples);
    }

    // The state shared by the libFLAC callbacks. input and left describe the part of the current
    // packet not yet handed over, while fed counts the bytes handed over since the stream began,
    // across packets.
    struct DirectFlacSource
    {
        const uint8_t* input = nullptr;
        size_t left = 0;
        uint64_t fed = 0;
        std::vector<float> out;
        int64_t samples = 0;
    };

    void flacDecodeDirect (benchmark::State& state)
    {
        // libFLAC called directly on the same packets, one at a time as they arrive: each is
        // decoded frame by frame until the decoder has used all its bytes.
        const auto packets = encodeWithOurs (UserSettings::formatForId (2));

        DirectFlacSource src;
        // The write callback fills this from index 0 for each frame without checking the size. A
        // FLAC block has at most 65535 samples, so one frame fits.
        src.out.resize (65536);
        auto* dec = FLAC__stream_decoder_new();

        // On entry *n is the room in libFLAC's buffer, on return the number of bytes delivered. An
        // empty source aborts the decoder, so with packets of whole frames the loop below stops as
        // soon as a packet is used up, before another read is asked for.
        auto read = [] (const FLAC__StreamDecoder*, FLAC__byte b[], size_t* n, void* c)
        {
            auto& s = *static_cast<DirectFlacSource*> (c);
            if (s.left == 0)
            {
                *n = 0;
                return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
            }
            *n = std::min (*n, s.left);
            std::memcpy (b, s.input, *n);
            s.input += *n;
            s.left -= *n;
            s.fed += *n;
            return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        };
        // Reports the bytes handed over, not those decoded. libFLAC subtracts what still lies
        // unread in its own buffer to work out the decode position, and the end-of-packet test
        // depends on that.
        auto tell = [] (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* c)
        {
            *offset = static_cast<DirectFlacSource*> (c)->fed;
            return FLAC__STREAM_DECODER_TELL_STATUS_OK;
        };
        auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* f, const FLAC__int32* const b[], void* c)
        {
            auto& s = *static_cast<DirectFlacSource*> (c);
            // Full scale for the frame's bit depth: at 24 bits the factor is 1 / 8388608, so
            // 4194304 becomes 0.5.
            const auto scale = 1.0f / (float) (1u << (f->header.bits_per_sample - 1));
            for (uint32_t i = 0; i < f->header.blocksize; ++i)
                s.out[i] = (float) b[0][i] * scale;
            s.samples += f->header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        };
        // Does nothing, but has to be there: libFLAC refuses to initialise a decoder without an
        // error callback.
        auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

        for (auto _ : state)
        {
            // finish ends the stream and the next init starts at offset 0, so the byte count has
            // to start again with it.
            src.fed = 0;
            FLAC__stream_decoder_set_md5_checking (dec, false);
            FLAC__stream_decoder_init_stream (dec, read, nullptr, tell, nullptr, nullptr, write, nullptr, error, &src);

            for (auto& p : packets)
            {
                // The previous packet has been handed over completely by now, so replacing the
                // pointer loses no bytes.
                src.input = p.data();
                src.left = p.size();

                while (FLAC__stream_decoder_process_single (dec))
                {
                    FLAC__uint64 position = 0;
                    // An empty source is not enough to stop, since libFLAC may have buffered
                    // several frames. With a 1000-byte packet of two 500-byte frames read in one
                    // go, left is 0 after the first frame but the position is 500, so the loop
                    // continues; after the second, 1000 equals fed and it ends.
                    if (src.left == 0 && FLAC__stream_decoder_get_decode_position (dec, &position) && position == src.fed)
                        break;
                }
            }

            FLAC__stream_decoder_finish (dec);
        }

        FLAC__stream_decoder_delete (dec);
        benchmark::DoNotOptimize (src.samples);
    }

    //==============================================================================
    void opusEncodeOurs (benchmark::State& state) { encodeOurs<OpusChannelEncoder> (state, 10); }

    // Encodes 25 frames of 960 samples, 20 ms each at 48 kHz. At 256 kbit/s a packet averages 640
    // bytes, so the 4000-byte buffer leaves ample room.
    void opusEncodeDirect (benchmark::State& state)
    {
        int err = 0;
        auto* enc = opus_encoder_create (48000, 1, OPUS_APPLICATION_AUDIO, &err);
        std::vector<unsigned char> packet (4000);
        size_t bytes = 0;
        const auto& x = signal48k();

        for (auto _ : state)
        {
            // Clears the signal history without creating a new encoder, the counterpart of start()
            // in encodeOurs.
            opus_encoder_ctl (enc, OPUS_RESET_STATE);
            opus_encoder_ctl (enc, OPUS_SET_BITRATE (256000));
            for (size_t pos = 0; pos + 960 <= x.size(); pos += 960)
                bytes += (size_t) opus_encode_float (enc, x.data() + pos, 960, packet.data(), 4000);
        }

        opus_encoder_destroy (enc);
        benchmark::DoNotOptimize (bytes);
    }

    void opusDecodeOurs (benchmark::State& state)
    {
        const auto format = UserSettings::formatForId (10);
        const auto packets = encodeWithOurs (format);
        OpusChannelDecoder decoder;
        std::vector<float> out (8192);
        int64_t samples = 0;

        for (auto _ : state)
        {
            decoder.start (format);
            for (auto& p : packets)
                samples += decoder.decode (p.data(), p.size(), out.data(), (int) out.size());
        }

        benchmark::DoNotOptimize (samples);
    }

    void opusDecodeDirect (benchmark::State& state)
    {
        // The packets go to libopus as they are, so this relies on our encoder emitting bare Opus
        // packets with nothing around them.
        const auto packets = encodeWithOurs (UserSettings::formatForId (10));
        int err = 0;
        auto* dec = opus_decoder_create (48000, 1, &err);
        // 5760 samples are 120 ms at 48 kHz, the longest an Opus packet can be. With less room a
        // long packet would be refused instead of decoded.
        std::vector<float> out (5760);
        int64_t samples = 0;

        for (auto _ : state)
        {
            opus_decoder_ctl (dec, OPUS_RESET_STATE);
            for (auto& p : packets)
                samples += opus_decode_float (dec, p.data(), (opus_int32) p.size(), out.data(), 5760, 0);
        }

        opus_decoder_destroy (dec);
        benchmark::DoNotOptimize (samples);
    }

    //==============================================================================
    const std::vector<float>& signal44k()
    {
        // Half a second gives 45 whole chunks of 480; the last 450 samples are left out by both
        // resampling benchmarks alike.
        static const auto s = testSignal (22050, 44100);
        return s;
    }

    void resampleOurs (benchmark::State& state)
    {
        RateConverter rc;
        // Prepared once, outside the loop, so the setup is not timed. The converter's history runs
        // on from one pass over the signal to the next, as it does in resampleDirect.
        rc.prepare (44100, 48000);
        std::vector<float> out ((size_t) rc.getMaxOutput (chunk));
        const auto& x = signal44k();
        int64_t produced = 0;

        for (auto _ : state)
            for (size_t pos = 0; pos + chunk <= x.size(); pos += chunk)
                produced += rc.process (x.data() + pos, chunk, out.data(), (int) out.size());

        benchmark::DoNotOptimize (produced);
    }

    void resampleDirect (benchmark::State& state)
    {
        Resampler r;
        // One channel with a filter half-length of 32. The filter length sets the work per output
        // sample, so it has to agree with what RateConverter uses for the ratio to mean anything.
        r.setup (44100, 48000, 1, 32);
        // A chunk of 480 yields about 480 * 48000 / 44100 = 522 samples, so with room for 960 a
        // call ends because its input is used up, not because the output is full.
        std::vector<float> out (chunk * 2);
        const auto& x = signal44k();
        int64_t produced = 0;

        for (auto _ : state)
        {
            for (size_t pos = 0; pos + chunk <= x.size(); pos += chunk)
            {
                // process() advances the pointers and counts down both counters, so all four
                // fields are set again for each chunk. The const_cast serves the field's type; the
                // input is only read.
                r.inp_count = chunk;
                r.inp_data = const_cast<float*> (x.data() + pos);
                r.out_count = (unsigned int) out.size();
                r.out_data = out.data();
                r.process();
                // out_count now holds the unused room: 960 with 438 left means 522 samples were
                // produced.
                produced += (int64_t) out.size() - r.out_count;
            }
        }

        benchmark::DoNotOptimize (produced);
    }

    //==============================================================================
    // What the audio thread does on the streaming paths per 64-sample host block with 16
    // channels at 96 kHz, 24-bit FLAC: push every channel to "CTS" (which encodes on its own
    // thread and period) and read every receive channel. The share of the block's real-time duration
    // is reported as the counter "rt_share_%".
    void audioThreadPaths (benchmark::State& state)
    {
        // main() repeats the 64 samples and 96 kHz when it turns the time into a share of the
        // block, so a change here has to be made there too.
        constexpr int channels = 16, block = 64;
        constexpr double rate = 96000;
        const auto format = UserSettings::formatForId (4);

        std::vector<int> serverChannels;
        for (int i = 0; i < channels; ++i)
            serverChannels.push_back (i);

        InboundPath inbound;
        inbound.configure (channels, rate, format, 115200);
        // Encoded packets are dropped, which leaves the cost of pushing without that of sending.
        OutboundPath outbound ([] (int, const uint8_t*, size_t) {});
        outbound.configure (serverChannels, rate, format, block);

        const auto x = testSignal (block * 64, rate);
        std::vector<float> out (block);
        int64_t position = 0, missing = 0;

        for (auto _ : state)
        {
            // Cycles through the 64 blocks of the signal while position keeps growing: at position
            // 4096 the block number is 64, which wraps to offset 0.
            const auto* src = x.data() + (position / block % 64) * block;
            for (int ch = 0; ch < channels; ++ch)
                outbound.push (ch, src, block);

            // Reads 115200 samples behind the push position, 1.2 s at 96 kHz, so the first
            // positions are negative. missing adds up the samples that read() did not supply.
            for (int ch = 0; ch < channels; ++ch)
                missing += block - inbound.read (ch, position - 115200, out.data(), block);
            // Comes after the channel loop and reaches to the end of the block just read, so no
            // channel is read after the markers of its own block were applied.
            inbound.applyMarkers (position - 115200 + block, [] (const StreamMarker&) {});
            position += block;
        }

        benchmark::DoNotOptimize (missing);
    }

    //==============================================================================
    /** Plays the server for the processBlock benchmark: answers SET_CODEC and returns each
        AUDIO packet unchanged on the same channel, holding them until GO.
    */
    class LoopbackSink : public MessageSink
    {
    public:
        // Set after the processor is built, because the processor's options already need the sink.
        // take() uses it without a check, so no codec request or audio to return may arrive before
        // that.
        Session* session = nullptr;

        void take (std::shared_ptr<ClientAudio::msg_base> m, bool) override
        {
            using Msg = ClientAudio::msg_base;
            // Held through the whole call, so packets held back and packets passed straight on are
            // posted in the order they came in.
            std::lock_guard<std::mutex> lock (mutex);

            if (m->id() == Msg::SET_CODEC)
            {
                // A new codec request starts over: packets encoded for the previous one are
                // dropped, and audio is held again until the next GO.
                going = false;
                held.clear();
                // Answering with a copy of the request accepts the settings exactly as asked.
                auto reply = std::make_shared<Msg> (*m);
                SessionStreamTestAccess::deliverLater (*session, reply);
            }
            else if (m->id() == Msg::AUDIO_CMD && m->audio_cmd().cmd() == 4)
            {
                // The held packets go out first; later ones are posted directly from the AUDIO
                // branch.
                going = true;
                for (auto& h : held)
                    SessionStreamTestAccess::deliverLater (*session, h);
                held.clear();
            }
            else if (m->id() == Msg::AUDIO)
            {
                if (going)
                    SessionStreamTestAccess::deliverLater (*session, m);
                else
                    held.push_back (m);
            }
        }

    private:
        std::mutex mutex;
        std::vector<std::shared_ptr<ClientAudio::msg_base>> held;
        bool going = false;
    };

    /** As a host gives its audio thread a core of its own: this thread on the last CPU the
        process may use, every other thread of the process on the rest (with one CPU, all on
        it). The samples the session thread decodes then reach the audio thread from another
        core, as they do in a host, wherever the scheduler would have put the threads. */
    void giveThisThreadACoreOfItsOwn()
    {
        cpu_set_t allowed;
        CPU_ZERO (&allowed);

        if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0 || CPU_COUNT (&allowed) < 2)
            return;

        // The scan runs upwards, so the highest permitted CPU remains. With CPUs 0, 2 and 5
        // allowed, own becomes {5} and rest {0, 2}.
        int last = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET (cpu, &allowed))
                last = cpu;

        cpu_set_t own, rest = allowed;
        CPU_ZERO (&own);
        CPU_SET (last, &own);
        CPU_CLR (last, &rest);
        sched_setaffinity (0, sizeof (own), &own);

        // Linux lists a directory per thread here, named by its thread id. The entries "." and
        // ".." convert to 0 and are skipped by the tid > 0 test.
        if (auto* tasks = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (tasks))
                if (const auto tid = std::atoi (entry->d_name); tid > 0 && tid != (int) gettid())
                    sched_setaffinity (tid, sizeof (rest), &rest);

            closedir (tasks);
        }
    }

    // The audio thread's whole cost of Session::processBlock for 16 channels of 64 samples at
    // 96 kHz while streaming FLAC 24 bit in state 2 (only the call is timed, not the wait for
    // the returned audio nor the 33 ms tick between blocks).
    void processBlockStreaming (benchmark::State& state)
    {
        using Access = SessionStreamTestAccess;
        constexpr int channels = 16, block = 64;
        constexpr double rate = 96000;

        juce::TemporaryFile folder;
        folder.getFile().createDirectory();
        auto sink = std::make_shared<LoopbackSink>();
        SessionOptions o;
        o.userDataDir = folder.getFile().getChildFile ("user");
        o.commonDataDir = folder.getFile().getChildFile ("common");
        o.userDataDir.createDirectory();
        o.commonDataDir.createDirectory();
        o.fetchServerListAtStart = false;
        o.sink = sink;
        o.hostDescription = "Bench Host";

        auto processor = std::make_unique<MainProcessor> (o);
        auto& session = processor->getSession();
        // Closes the circle between sink and session, and has to come before the connection is
        // granted and codec messages start to flow.
        sink->session = &session;
        session.getUserSettings().setValue ("format", 4);
        Access::setClock (session, 1.0);
        session.prepare (rate, block, channels, channels);

        Access::setConnectionState (session, 1);
        auto rsp = std::make_shared<ClientAudio::msg_base>();
        rsp->set_id (ClientAudio::msg_base::CONN_RSP);
        rsp->mutable_conn_rsp()->set_granted (true);
        // The response is posted from inside the job, so it may still be waiting when run()
        // returns. The empty run after it queues behind the response and returns once that was
        // handled, provided posted work runs in order.
        Access::run (session, [&] { SessionStreamTestAccess::deliverLater (session, rsp); });
        Access::run (session, [] {});

        juce::AudioBuffer<float> buffer (channels, block);
        const auto x = testSignal (block * 64, rate);
        double clock = 1.0, sinceTick = 0.0;
        int64_t position = 0;
        const auto latency = session.getLatencySamples();

        // The host's part: the input it hands over in the buffer.
        auto fill = [&]
        {
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, x.data() + (position / block % 64) * block, block);
        };

        auto oneBlock = [&]
        {
            // The time moves on by exactly one block per call, so the session sees a transport
            // that plays without a jump.
            PlayState play;
            play.hasPosition = true;
            play.isPlaying = true;
            play.timeInSamples = position;
            session.processBlock (buffer, play);
            position += block;
        };

        auto between = [&]
        {
            // Stream time follows the blocks and not the wall clock: each one adds 64 * 1000 /
            // 96000 = 0.667 ms, however long it really took.
            clock += block * 1000.0 / rate;
            Access::setClock (session, clock);
            sinceTick += block * 1000.0 / rate;

            if (sinceTick >= 33.0)
            {
                // Subtracting keeps the excess instead of dropping it: the first tick comes after
                // 50 blocks, at 33.33 ms, and 0.33 ms count towards the next.
                sinceTick -= 33.0;
                Access::tick (session);
            }

            // Wait (bounded) for the returned audio the next block reads, on every channel.
            const auto need = Access::streamPosition (session) - latency + block;
            // The wait applies only in state 2 and while no underflow is flagged. Its limit is
            // 2000 sleeps of at least 50 us, so 100 ms or somewhat more per channel; after that
            // the block runs with whatever has arrived.
            for (int ch = 0; ch < channels && session.getStreamState() == 2 && ! session.downlinkUnderflow.load(); ++ch)
                for (int i = 0; i < 2000 && Access::writePosition (session, ch) < need; ++i)
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
        };

        giveThisThreadACoreOfItsOwn();

        // Runs untimed blocks until the session reaches state 2. The limit of 100000 blocks, about
        // 67 s of stream time, lets a run that does not get there end; the "streaming" counter
        // then shows 0.
        for (int i = 0; i < 100000 && session.getStreamState() != 2; ++i)
        {
            between();
            fill();
            oneBlock();
        }

        // Timed by hand around the call alone: pausing and resuming the benchmark's timers
        // reads the thread's CPU clock (a system call) inside the timed span.
        for (auto _ : state)
        {
            // Waiting and filling come before t0, so the span holds the processBlock call and the
            // few assignments around it.
            between();
            fill();
            const auto t0 = std::chrono::steady_clock::now();
            oneBlock();
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
        }

        // Both counters qualify the measured time: it stands for steady streaming when this one is
        // 0 and "streaming" is 1. They read the session, so they have to be set before the
        // processor is destroyed.
        state.counters["underflow"] = session.downlinkUnderflow.load() ? 1.0 : 0.0;

        state.counters["streaming"] = session.getStreamState() == 2 ? 1.0 : 0.0;
        processor.reset();
    }

    // The function names double as the keys main() looks up. After a rename that misses the table
    // there, the ratio line simply disappears, without an error.
    BENCHMARK (flacEncodeOurs);
    BENCHMARK (flacEncodeDirect);
    BENCHMARK (flacDecodeOurs);
    BENCHMARK (flacDecodeDirect);
    BENCHMARK (opusEncodeOurs);
    BENCHMARK (opusEncodeDirect);
    BENCHMARK (opusDecodeOurs);
    BENCHMARK (opusDecodeDirect);
    BENCHMARK (resampleOurs);
    BENCHMARK (resampleDirect);
    BENCHMARK (audioThreadPaths);
    // UseManualTime makes the value from SetIterationTime the reported real time. The unit matters
    // too: main() multiplies this result by 1000 to get from microseconds to nanoseconds.
    BENCHMARK (processBlockStreaming)->UseManualTime()->Unit (benchmark::kMicrosecond);

    /** Prints as usual and keeps each benchmark's times for the summary at the end: the codec
        ratios by CPU time (a busy machine stretches wall time unevenly), the audio thread's
        share of the block by real time. With repetitions (best interleaved at random, so that
        a slow spell of the machine falls on both sides of a ratio) each benchmark keeps its
        lowest: what a busy machine adds only ever lengthens a run.
    */
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            // With repetitions the library also passes in aggregates such as mean and median; the
            // run type test keeps them out of the minimum, and failed runs are left out as well.
            for (auto& r : runs)
                if (r.run_type == Run::RT_Iteration && ! r.error_occurred)
                {
                    // Without the "/manual_time" a hand-timed benchmark's name carries.
                    const auto name = r.benchmark_name().substr (0, r.benchmark_name().find ('/'));
                    // Times are per iteration, in the unit the benchmark was registered with:
                    // nanoseconds by default, microseconds for processBlockStreaming.
                    keepLowest (times, name, r.GetAdjustedRealTime());
                    keepLowest (cpuTimes, name, r.GetAdjustedCPUTime());
                }
        }

        std::map<std::string, double> times, cpuTimes;

    private:
        static void keepLowest (std::map<std::string, double>& m, const std::string& name, double t)
        {
            // emplace leaves an existing entry alone and returns it, so the first time is stored
            // and later ones can only lower it: 120, 100, 110 ends as 100.
            const auto [it, added] = m.emplace (name, t);
            if (! added)
                it->second = std::min (it->second, t);
        }
    };
}

int main (int argc, char** argv)
{
    // Removes the flags the library knows from argv; whatever is left is unknown, and the program
    // stops with 1 before measuring.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::ScopedJuceInitialiser_GUI juceInit; // the processor's parameter tree needs it
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\n%-24s %12s %12s %8s %8s\n", "ours / direct (CPU ns)", "ours", "direct", "ratio", "target");
    // The target is printed next to the ratio for the reader and does not affect the exit code.
    // 1.05 means 5 % more CPU time than the direct call.
    const struct { const char* name; const char* ours; const char* direct; double target; } pairs[] = {
        { "FLAC encode", "flacEncodeOurs", "flacEncodeDirect", 1.05 },
        { "FLAC decode", "flacDecodeOurs", "flacDecodeDirect", 1.05 },
        { "Opus encode", "opusEncodeOurs", "opusEncodeDirect", 1.05 },
        { "Opus decode", "opusDecodeOurs", "opusDecodeDirect", 1.05 },
        { "resample 44.1 -> 48 k", "resampleOurs", "resampleDirect", 1.05 },
    };

    for (auto& p : pairs)
    {
        // A benchmark excluded by a filter has no entry, so a pair is printed only when both sides
        // ran; the check on b also avoids a division by zero.
        const auto a = reporter.cpuTimes.find (p.ours), b = reporter.cpuTimes.find (p.direct);
        if (a != reporter.cpuTimes.end() && b != reporter.cpuTimes.end() && b->second > 0.0)
            std::printf ("%-24s %12.1f %12.1f %8.3f %8.2f\n", p.name, a->second, b->second, a->second / b->second, p.target);
    }

    // How long one block lasts, about 666667 ns. Against it, 6667 ns per block would be 1 %, and
    // the 0.25 % target for processBlock comes to about 1.67 us.
    const double blockNs = 64.0 / 96000.0 * 1.0e9;

    if (auto t = reporter.times.find ("audioThreadPaths"); t != reporter.times.end())
        std::printf ("\nstream paths only, 16 channels x 64 samples at 96 kHz: %.1f ns per block, %.3f %% of the block's real time\n",
                     t->second, 100.0 * t->second / blockNs);

    if (auto t = reporter.times.find ("processBlockStreaming"); t != reporter.times.end())
        std::printf ("Session::processBlock streaming, 16 channels x 64 samples at 96 kHz: %.2f us per block, %.3f %% of the block's real time (target 0.25 %%)\n",
                     t->second, 100.0 * t->second * 1000.0 / blockNs);

    benchmark::Shutdown();
    return 0;
}
