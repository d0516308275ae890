// The stream through a real MainProcessor and Session, with the server played by an echo in
// this process: it takes the Session's messages from its sink, decodes each server channel,
// applies a gain, encodes the result in the client's format and hands it back through the
// session thread, holding it until GO as the server does.

#include "stream/AudioDecoders.h"
#include "stream/AudioEncoders.h"
#include "stream/tests/CountingAllocator.h"
#include "plugin/MainProcessor.h"
#include "testing/StreamSessionAccess.h"
#include "stream/tests/StreamTestSignals.h"
#include "infra/UserSettings.h"

#include "ClientAudioIntf.pb.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

using Msg = ClientAudio::msg_base;

using Access = SessionStreamTestAccess;

namespace
{
    // Builds a message with its id set; callers fill in the matching body themselves.
    std::shared_ptr<Msg> message (Msg::id_e id)
    {
        auto m = std::make_shared<Msg>();
        m->set_id (id);
        return m;
    }

    /** The server's side of the stream, per §-less plain words: echo every server channel
        into the receive channel of the same number, times a gain.
    */
    class EchoServer : public MessageSink
    {
    public:
        explicit EchoServer (double g) : gain (g) {}

        // The Session exists only after the processor has been built with this sink, so the
        // pointer is set afterwards. It is not owned, and send dereferences it unchecked.
        void attach (Session& s) { session = &s; }

        void take (std::shared_ptr<Msg> m, bool) override
        {
            // Held for the whole call, so echo and send run under it and must not lock the mutex
            // again. The query methods below lock it for themselves.
            std::unique_lock<std::mutex> lock (mutex);
            // Recorded before the audio is blocked, dropped or held, so audioMessages counts what
            // the client sent, not what was echoed.
            received.push_back (m);
            changed.notify_all();

            if (m->id() == Msg::AUDIO && blockAudio)
            {
                // The wait gives up the mutex, so the test can still query the echo and call
                // setBlockAudio (false). The packet that was stalled is then discarded, not
                // echoed.
                changed.wait (lock, [this] { return ! blockAudio; });
                return;
            }

            switch (m->id())
            {
                case Msg::SET_CODEC:
                {
                    // A new codec invalidates the decoders, the encoders and the audio still held
                    // in the old format. Clearing them makes the next packet of a channel build
                    // its codecs from the new format, and sending waits for another GO.
                    format = { m->set_codec().type(), (int) m->set_codec().sample_rate(), m->set_codec().depth(), m->set_codec().bit_rate() };
                    channels.clear();
                    held.clear();
                    going = false;

                    // With answerCodec off the client gets no confirmation, which lets a test
                    // deliver SET_CODEC itself at a chosen step, or leave it out.
                    if (answerCodec)
                    {
                        auto reply = message (Msg::SET_CODEC);
                        *reply->mutable_set_codec() = m->set_codec();
                        send (reply);
                    }
                    break;
                }

                case Msg::AUDIO_CMD:
                    // Command 4 is the GO: what was encoded so far goes out in its original order,
                    // and later packets are sent as soon as they are encoded.
                    if (m->audio_cmd().cmd() == 4)
                    {
                        going = true;
                        for (auto& h : held)
                            send (h);
                        held.clear();
                    }
                    else if (m->audio_cmd().cmd() == 3)
                    {
                        // Command 3 ends the run: held packets are thrown away, and the codecs
                        // too, so that no encoder or decoder state reaches into the next epoch.
                        // The format stays.
                        going = false;
                        held.clear();
                        channels.clear();
                    }
                    break;

                case Msg::AUDIO:
                    if (! dropAudio)
                        echo (m->audio().chan(), m->audio().data());
                    break;

                default:
                    break;
            }
        }

        std::vector<Msg::id_e> ids (std::function<bool (Msg::id_e)> keep = {})
        {
            // AUDIO is left out whatever keep says, since its count depends on timing and would
            // make an exact comparison of the list impossible. An empty keep accepts the other
            // ids.
            std::lock_guard<std::mutex> lock (mutex);
            std::vector<Msg::id_e> out;
            for (auto& m : received)
                if (m->id() != Msg::AUDIO && (! keep || keep (m->id())))
                    out.push_back (m->id());
            return out;
        }

        std::vector<int> audioCommands()
        {
            std::lock_guard<std::mutex> lock (mutex);
            std::vector<int> out;
            for (auto& m : received)
                if (m->id() == Msg::AUDIO_CMD)
                    out.push_back (m->audio_cmd().cmd());
            return out;
        }

        std::vector<std::shared_ptr<Msg>> messagesOf (Msg::id_e id)
        {
            std::lock_guard<std::mutex> lock (mutex);
            std::vector<std::shared_ptr<Msg>> out;
            for (auto& m : received)
                if (m->id() == id)
                    out.push_back (m);
            return out;
        }

        int lastCodecRate()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return format.transmitRate;
        }

        int queueSizeValues()
        {
            std::lock_guard<std::mutex> lock (mutex);
            // Searches from the back for the newest report and returns how many channel values it
            // holds, or -1 if none was recorded.
            for (auto it = received.rbegin(); it != received.rend(); ++it)
                if ((*it)->id() == Msg::QUEUE_SIZE)
                    return (*it)->queue_size().queue_ms_size();
            return -1;
        }

        void clear()
        {
            std::lock_guard<std::mutex> lock (mutex);
            // Forgets the record only. Format, codecs, held audio and the GO state remain, so a
            // test can clear in mid-stream without disturbing the echo.
            received.clear();
        }

        size_t audioMessages()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return (size_t) std::count_if (received.begin(), received.end(), [] (auto& m) { return m->id() == Msg::AUDIO; });
        }

        void setBlockAudio (bool b)
        {
            std::lock_guard<std::mutex> lock (mutex);
            blockAudio = b;
            changed.notify_all();
        }

        // Atomic because tests change or read these without the mutex while another thread may be
        // inside take. blockAudio is a plain bool and therefore goes through setBlockAudio.
        std::atomic<bool> answerCodec { true };
        std::atomic<bool> dropAudio { false };
        std::atomic<int64_t> audioSent { 0 };

    private:
        struct Channel
        {
            std::unique_ptr<ChannelDecoder> decoder;
            std::unique_ptr<ChannelEncoder> encoder;
            std::vector<float> samples = std::vector<float> (65536);
        };

        void echo (int chan, const std::string& data)
        {
            auto& c = channels[chan];
            // Codecs are made at a channel's first packet and kept for the later ones, as both may
            // carry state from packet to packet.
            if (c.decoder == nullptr)
            {
                c.decoder = ChannelDecoder::create (format);
                c.encoder = ChannelEncoder::create (format);
            }

            const auto n = c.decoder->decode (reinterpret_cast<const uint8_t*> (data.data()), data.size(), c.samples.data(), 65536);
            // A negative count means the decoder failed. The assertion returns from echo alone, so
            // the test is marked as failed and this packet gets no answer.
            ASSERT_GE (n, 0);

            // FLAC is processed on integers, so the result is exact: y = lrint (x * gain).
            const double scale = format.codec == 0 ? (double) (1 << (format.depth - 1)) : 1.0;
            // At depth 24 the scale is 2^23 = 8388608. A sample of 0.25 with gain 0.5 becomes
            // lrint (1048576.0) / 8388608 = 0.125, again an exact 24-bit value that FLAC carries
            // without loss. Other codecs get the plain product.
            for (int i = 0; i < n; ++i)
            {
                auto& x = c.samples[(size_t) i];
                x = format.codec == 0 ? (float) (std::lrint (x * scale * gain) / scale) : (float) (x * gain);
            }

            // Each packet the encoder hands over becomes one message. The number of packets need
            // not match the number of messages that came in.
            ChannelEncoder::PacketHandler out = [&] (const uint8_t* d, size_t size)
            {
                auto m = message (Msg::AUDIO);
                m->mutable_audio()->set_chan (chan);
                m->mutable_audio()->set_data (d, size);

                if (going)
                    send (m);
                else
                    held.push_back (m);
            };
            c.encoder->encode (c.samples.data(), n, out);
        }

        void send (std::shared_ptr<Msg> m)
        {
            // Counts audio at the moment it leaves, so held packets are added when GO releases
            // them and not when they are encoded.
            if (m->id() == Msg::AUDIO)
                ++audioSent;
            // Posts the message instead of delivering it in place: take still holds the mutex
            // here, and a Session answering at once would call back into it.
            Access::deliverLater (*session, m);
        }

        const double gain;
        Session* session = nullptr;
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::shared_ptr<Msg>> received;
        // Everything from here down, like received above, is guarded by the mutex.
        StreamFormat format;
        std::map<int, Channel> channels;
        std::vector<std::shared_ptr<Msg>> held;
        bool going = false;
        bool blockAudio = false;
    };

    /** A real processor whose Session talks to an EchoServer, with a simulated clock. */
    struct StreamFixture
    {
        StreamFixture (double rate, int block, int formatId, int numChannels = 2, double gain = 0.5,
                       const juce::String& host = "Test Host",
                       juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
            : echo (std::make_shared<EchoServer> (gain))
        {
            SessionOptions o;
            // Both data folders lie under the temporary path, so a run works with settings of its
            // own and fixtures do not share any.
            o.userDataDir = dir.getFile().getChildFile ("user");
            o.commonDataDir = dir.getFile().getChildFile ("common");
            o.userDataDir.createDirectory();
            o.commonDataDir.createDirectory();
            o.fetchServerListAtStart = false;
            o.sink = echo;
            o.wrapperType = wrapper;
            o.hostDescription = host;

            processor = std::make_unique<MainProcessor> (o);
            // Needed before the first message the echo has to answer; until now the echo had no
            // Session to send to.
            echo->attach (session());
            // Format, bus layout and clock are all put in place before prepareToPlay, so the
            // stream is prepared with the values the test asked for.
            session().getUserSettings().setValue ("format", formatId);

            const auto set = numChannels == 1 ? juce::AudioChannelSet::mono()
                           : numChannels == 2 ? juce::AudioChannelSet::stereo()
                                              : juce::AudioChannelSet::discreteChannels (numChannels);
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            processor->setBusesLayout (layout);

            // The same value clockMs starts with, so the first block moves the clock on by exactly
            // its own length.
            Access::setClock (session(), 1.0);
            processor->prepareToPlay (rate, block);
            buffer.setSize (numChannels, block);
            // The parameters hide the members of the same names, hence the explicit this.
            this->wrapper = wrapper;
            this->block = block;
            this->rate = rate;
        }

        ~StreamFixture()
        {
            // A sending thread may still be parked in take. It is let go first, since tearing down
            // the processor could otherwise wait for it without end.
            echo->setBlockAudio (false);
            processor.reset();
        }

        Session& session() { return processor->getSession(); }

        /** Grants the link as a server would, with one metered unit. */
        void grant (const std::string& serverName = "Echo")
        {
            // The answer is delivered to a Session that is already in state 1. Once it is granted,
            // the tests read connection state 2.
            Access::setConnectionState (session(), 1);
            auto rsp = message (Msg::CONN_RSP);
            rsp->mutable_conn_rsp()->set_granted (true);
            rsp->mutable_conn_rsp()->set_server_name (serverName);
            auto* unit = rsp->mutable_conn_rsp()->add_equip_list();
            unit->set_model ("UA_1176");
            unit->set_short_name ("UA_1176_1");
            unit->set_long_name ("Bus Compressor (#1)");
            // The marker test looks this unit up by id 5 and sets indicator 2, which is within the
            // 4 declared below.
            unit->set_equip_id (5);
            unit->set_channels (1);
            unit->set_num_indicators (4);
            unit->set_enabled (true);
            Access::deliver (session(), rsp);
            Access::runOnSessionThread (session(), [] {}); // the echo's answers, posted meanwhile
        }

        /** One host block; the clock advances by exactly one block duration. */
        void runBlock (const std::vector<std::vector<float>>* input, int64_t offset, bool playing = true, bool offline = false,
                       double clockRatio = 1.0)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                auto* d = buffer.getWritePointer (ch);
                // offset indexes the input directly, so the input must hold offset + block samples
                // per channel. A null input plays silence.
                for (int i = 0; i < block; ++i)
                    d[i] = input != nullptr ? (*input)[(size_t) ch][(size_t) (offset + i)] : 0.0f;
            }

            // 64 samples at 48000 Hz advance the clock by 1.333 ms. With clockRatio 2 it is 0.667
            // ms, which looks to the session like a host running at twice real time.
            clockMs += block * 1000.0 / rate / clockRatio;
            Access::setClock (session(), clockMs);

            PlayState play;
            // A standalone program has no host transport, so the session is told there is no
            // position and has to use its own play flag.
            play.hasPosition = wrapper != juce::AudioProcessor::wrapperType_Standalone;
            play.isPlaying = playing;
            play.timeInSamples = offset;
            play.hostOffline = offline;

            if (countAllocations)
            {
                // Counting covers processBlock alone. Filling the buffer and the tick are outside
                // it, so a count above zero points at the audio path.
                CountingAllocator::setCounting (true);
                session().processBlock (buffer, play);
                CountingAllocator::setCounting (false);
            }
            else
            {
                session().processBlock (buffer, play);
            }

            // Stands in for the periodic timer in stream time: at 48000 Hz and 64 samples, 24
            // blocks make 32 ms and the 25th reaches 33.3 ms and ticks. With autoTick off the
            // counter does not move.
            if (autoTick && ++blocksSinceTick * block * 1000.0 / rate >= 33.0)
            {
                blocksSinceTick = 0;
                Access::tick (session());
            }
        }

        /** Waits (bounded) until the returned audio for the next block has arrived on every
            receive channel.
        */
        bool waitForReturn (int64_t position)
        {
            // The block at position plays what entered one latency earlier. With a latency of
            // 16320, position 16320 needs 64 returned samples, while position 0 needs a negative
            // number and passes at once.
            const auto need = position - session().getLatencySamples() + block;
            auto arrived = [&]
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    if (Access::writePosition (session(), ch) < need)
                        return false;
                return true;
            };

            // Here real time counts, because codecs and echo run on real threads. The limit is
            // 20000 sleeps of 100 microseconds, about two seconds or somewhat more.
            for (int i = 0; i < 20000 && ! arrived(); ++i)
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            return arrived();
        }

        // Members are destroyed in reverse order, so the temporary path outlives the processor
        // that keeps its files there.
        juce::TemporaryFile dir { "ferrolux-stream" };
        std::shared_ptr<EchoServer> echo;
        std::unique_ptr<MainProcessor> processor;
        juce::AudioBuffer<float> buffer;
        int block = 64;
        double rate = 48000;
        double clockMs = 1.0;
        int blocksSinceTick = 0;
        bool countAllocations = false;
        bool autoTick = true;
        juce::AudioProcessor::WrapperType wrapper;
    };

    struct RoundTrip
    {
        std::vector<std::vector<float>> in, out;
        int64_t firstStreamingSample = -1;
        bool reflowed = false;
    };

    /** Streams the input through the session and the echo; records the output once the
        stream is in state 2.
    */
    RoundTrip roundTrip (StreamFixture& f, std::vector<std::vector<float>> in)
    {
        RoundTrip r;
        r.in = std::move (in);
        // Output starts as zeros in the input's length. Blocks before firstStreamingSample are not
        // copied and remain zero.
        r.out.assign (r.in.size(), std::vector<float> (r.in[0].size(), 0.0f));
        f.grant();

        // Whole blocks only: 1000 samples in blocks of 64 give 960, and the rest is not played.
        const auto total = (int64_t) r.in[0].size() / f.block * f.block;
        for (int64_t pos = 0; pos < total; pos += f.block)
        {
            // The simulated clock costs no time, so without this wait the loop would outrun the
            // echo's threads and cause a shortfall that a real host would not see.
            if (f.session().getStreamState() == 2 && ! f.waitForReturn (pos))
            {
                ADD_FAILURE() << "no returned audio for position " << pos << " written " << Access::writePosition (f.session(), 0)
                              << " echoed " << f.echo->audioSent.load() << " audio in " << f.echo->audioMessages() << " cmds " << f.echo->audioCommands().size()
                              << " state " << f.session().getStreamState() << " conn " << f.session().getConnectionState();
                break;
            }

            f.runBlock (&r.in, pos);

            if (f.session().getStreamState() == 2 && r.firstStreamingSample < 0)
                r.firstStreamingSample = pos + f.block; // the block after the one that passed to 2

            // The block that switched to state 2 is skipped, since it may have been produced
            // before the switch; recording starts with the one after it.
            if (r.firstStreamingSample >= 0 && pos >= r.firstStreamingSample)
                for (size_t ch = 0; ch < r.in.size(); ++ch)
                    std::copy_n (f.buffer.getReadPointer ((int) ch), f.block, r.out[ch].begin() + pos);

            // Collected after each block, so a shortfall seen at any point stays in the result
            // even if the session clears its flag later.
            r.reflowed = r.reflowed || f.session().downlinkUnderflow.load();
        }

        return r;
    }

    std::vector<float> delayed (const std::vector<float>& x, int64_t d)
    {
        std::vector<float> y (x.size(), 0.0f);
        // The first d samples stay zero and y[d] equals x[0]. If d is not below the length, the
        // result is all zeros.
        for (size_t i = (size_t) std::max<int64_t> (0, d); i < x.size(); ++i)
            y[i] = x[i - (size_t) d];
        return y;
    }
}

TEST (StreamSession, flacAtEqualRatesReturnsEverySampleExactlyOneLatencyLater)
{
    StreamFixture f (48000, 64, 2);
    f.session().setDelaySize (2); // 340 ms keeps the run short
    const auto latency = f.session().getLatencySamples();
    // 340 ms at 48 samples per ms is 16320, which is also exactly 255 blocks of 64.
    ASSERT_EQ (latency, 16320);
    EXPECT_EQ (f.processor->getLatencySamples(), latency);

    // Filling the buffer takes part of this length, and three latencies leave room for returned
    // audio to be compared after it.
    const int length = latency * 3;
    f.countAllocations = true;
    CountingAllocator::resetCount();
    const auto r = roundTrip (f, { StreamTestSignals::music (length, 48000, 1), StreamTestSignals::music (length, 48000, 2) });
    // Read right after the run, before the comparison below does work of its own.
    const auto allocations = CountingAllocator::getCount();

    ASSERT_GE (r.firstStreamingSample, 0);
    EXPECT_FALSE (r.reflowed);
    EXPECT_EQ (allocations, 0u) << "the audio thread allocated while streaming";

    // Every sample from the first block in state 2 on: the input of one latency before,
    // quantised to 24 bits, times the rack's gain.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        int mismatches = 0;
        int64_t first = -1;
        for (int64_t p = r.firstStreamingSample; p < length / 64 * 64; ++p)
        {
            // Before one latency has passed there is no input to return, so silence is expected.
            const auto x = p - latency < 0 ? 0 : quantiseSample (r.in[ch][(size_t) (p - latency)], 24);
            // The same rounding as in the echo: a 24-bit value of 3 times 0.5 is 1.5 and lrint
            // gives 2 on both sides. That is why the comparison can demand equality without a
            // tolerance.
            const auto want = (float) (std::lrint (x * 0.5) / 8388608.0);
            if (r.out[ch][(size_t) p] != want && mismatches++ == 0)
                first = p;
        }
        EXPECT_EQ (mismatches, 0) << "channel " << ch << ", first at " << first;
    }
}

TEST (StreamSession, resampledAndOpusStreamsKeepTheLatencyExact)
{
    // The limits differ because neither path is bit exact: one resamples 44100 Hz audio around
    // FLAC, the other goes through lossy Opus and may deviate more.
    struct Case { double rate; int formatId; double minSnr; };
    const Case cases[] = { { 44100, 2, 60.0 }, { 48000, 10, 20.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, format " + std::to_string (c.formatId));
        StreamFixture f (c.rate, 64, c.formatId, 1);
        f.session().setDelaySize (2);
        const auto latency = f.session().getLatencySamples();
        const int length = latency * 3;
        const auto r = roundTrip (f, { StreamTestSignals::music (length, c.rate, 3, 0.0) });

        ASSERT_GE (r.firstStreamingSample, 0);
        EXPECT_FALSE (r.reflowed);

        std::vector<float> want = delayed (r.in[0], latency);
        for (auto& v : want)
            v *= 0.5f;

        // The signal starts abruptly at sample 0; its ringing through the filters around
        // the latency is left out.
        const auto from = (size_t) std::max<int64_t> (r.firstStreamingSample, latency) + 4800, to = (size_t) length / 64 * 64;
        // Checked apart from the noise ratio, because a shift by one sample would also lower that
        // figure without showing that timing was the cause.
        EXPECT_EQ (StreamTestSignals::bestLag (want, r.out[0], from, from + 20000, 16), 0);
        EXPECT_GT (StreamTestSignals::snrDb (want, r.out[0], from, to), c.minSnr);
    }
}

TEST (StreamSession, streamingStatesAndTheMessagesTheySend)
{
    // A small script language: each case lists its steps, and the loop below turns them into calls
    // on a new fixture, so no case inherits state from another.
    enum Step { grant, fillBuffer, fillOffline, serverCodec, block, tick, reset1, setFormatOpus, starve };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int state;
        std::vector<Msg::id_e> sent; // CLIENT_INFO, SET_CODEC and AUDIO_CMD after the grant, in order
        std::vector<int> commands;
    };

    using M = Msg;
    // State 0 fills the buffer, 1 has filled it and waits for the server's SET_CODEC, 2 streams.
    // Command 4 is GO, and 3 is sent when a shortfall ends the stream, before the next CLIENT_INFO
    // and SET_CODEC.
    const Case cases[] = {
        { "a grant starts an epoch", { grant }, 0, { M::CLIENT_INFO, M::SET_CODEC }, {} },
        { "buffered but no SET_CODEC: waiting", { grant, fillBuffer, tick }, 1, { M::CLIENT_INFO, M::SET_CODEC }, {} },
        { "SET_CODEC while waiting: GO", { grant, fillBuffer, serverCodec, block, tick }, 2,
          { M::CLIENT_INFO, M::SET_CODEC, M::AUDIO_CMD }, { 4 } },
        { "faster than real time: straight to 2 without GO", { grant, fillOffline, tick }, 2,
          { M::CLIENT_INFO, M::SET_CODEC }, {} },
        { "a shortfall re-flows", { grant, fillBuffer, serverCodec, block, tick, starve, tick }, 0,
          { M::CLIENT_INFO, M::SET_CODEC, M::AUDIO_CMD, M::AUDIO_CMD, M::CLIENT_INFO, M::SET_CODEC }, { 4, 3 } },
        { "reset type 1 from streaming", { grant, fillBuffer, serverCodec, block, tick, reset1 }, 0,
          { M::CLIENT_INFO, M::SET_CODEC, M::AUDIO_CMD, M::CLIENT_INFO, M::SET_CODEC }, { 4 } },
        { "a codec change sends SET_CODEC alone", { grant, fillBuffer, serverCodec, block, tick, setFormatOpus }, 0,
          { M::CLIENT_INFO, M::SET_CODEC, M::AUDIO_CMD, M::SET_CODEC }, { 4 } },
    };

    const auto isStreamCommand = [] (Msg::id_e id) { return id == M::CLIENT_INFO || id == M::SET_CODEC || id == M::AUDIO_CMD; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StreamFixture f (48000, 64, 2, 1);
        f.session().setDelaySize (2);
        // The echo stays silent about the codec and no tick comes by itself, so a confirmation or
        // a tick happens only where a step asks for it.
        f.echo->answerCodec = false;
        f.autoTick = false;
        std::vector<std::vector<float>> silence { std::vector<float> (64, 0.0f) };

        for (auto step : c.steps)
        {
            switch (step)
            {
                case grant:
                    f.grant();
                    f.echo->clear();
                    // The grant's own CLIENT_INFO and SET_CODEC, once more where they can be seen.
                    Access::runOnSessionThread (f.session(), [&] { f.session().reset (0); });
                    break;
                case fillBuffer:
                case fillOffline:
                    // Runs until the state leaves 0. The two fill steps differ only in the offline
                    // flag, which decides between waiting in state 1 and going straight to 2. The
                    // limit keeps a stuck state from hanging the test.
                    for (int i = 0; i < 10000 && f.session().getStreamState() == 0; ++i)
                        f.runBlock (&silence, 0, true, step == fillOffline);
                    break;
                case serverCodec:
                    Access::deliver (f.session(), [] { auto m = message (M::SET_CODEC); m->mutable_set_codec()->set_depth (24); return m; }());
                    break;
                case block:
                    f.runBlock (&silence, 0);
                    break;
                case tick:
                    Access::tick (f.session());
                    break;
                case reset1:
                    f.session().reset (1);
                    break;
                case setFormatOpus:
                    f.session().setFormat (10);
                    break;
                case starve:
                    // Nothing comes back: once the read position passes 0, a block falls short
                    // and raises a re-flow (no underflow is shown: no audio had come in whole).
                    f.echo->dropAudio = true;
                    // The limit ends the loop if no re-flow comes, and the expectation after it
                    // then reports the failure at this step instead of through a wrong message
                    // list.
                    for (int i = 0; i < 10000 && ! Access::reflowRaised (f.session()); ++i)
                        f.runBlock (&silence, 0);
                    EXPECT_TRUE (Access::reflowRaised (f.session()));
                    break;
            }
        }

        EXPECT_EQ (f.session().getStreamState(), c.state);
        // The ids show the order among the message kinds, and the command values are compared
        // separately because ids does not tell GO from the other commands.
        EXPECT_EQ (f.echo->ids (isStreamCommand), c.sent);
        EXPECT_EQ (f.echo->audioCommands(), c.commands);
    }
}

TEST (StreamSession, everyTickReportsTheFillOfEachReceiveChannel)
{
    StreamFixture f (48000, 64, 2, 2);
    f.autoTick = false;
    f.grant();
    f.echo->clear();
    Access::tick (f.session());
    // Two receive channels share one message: a tick sends a single QUEUE_SIZE, and that holds two
    // values.
    EXPECT_EQ (f.echo->ids ([] (Msg::id_e id) { return id == Msg::QUEUE_SIZE; }).size(), 1u);
    EXPECT_EQ (f.echo->queueSizeValues(), 2);
}

// Resets from another thread replace the receive channels while the session thread's tick reads
// their fill and the audio thread streams. Run under ThreadSanitizer this shows any access that
// the audio lock does not cover; in a plain build it must at least survive.
TEST (StreamSession, resetsWhileTheTickAndTheAudioThreadRunAreSafe)
{
    StreamFixture f (48000, 64, 2, 2);
    // The main thread does the ticking here. With autoTick on, runBlock would tick from the audio
    // thread as well.
    f.autoTick = false;
    f.grant();

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        for (int64_t pos = 0; ! stop; pos += f.block)
        {
            f.runBlock (nullptr, pos);
            std::this_thread::sleep_for (std::chrono::microseconds (500));   // about the pace of a real host
        }
    });
    // A reset may take less time than a tick, so the resets go on until the tick has run
    // often beside them.
    std::atomic<int> ticks { 0 };
    std::thread resets ([&]
    {
        // Alternates reset types 0 and 1 until 300 resets and 300 ticks have both happened. The
        // main loop must therefore keep ticking until stop is set, or this thread would not
        // finish.
        for (int i = 0; i < 300 || ticks.load() < 300; ++i)
            f.session().reset (i % 2);
        stop = true;
    });

    while (! stop)
    {
        Access::tick (f.session());
        ++ticks;
    }

    resets.join();
    audio.join();
    // The resets restart the stream, not the connection, which must still be granted.
    EXPECT_EQ (f.session().getConnectionState(), 2);

    // Every report names both receive channels: none caught the channels while they were replaced.
    int reports = 0, incomplete = 0;

    for (auto& m : f.echo->messagesOf (Msg::QUEUE_SIZE))
    {
        ++reports;
        incomplete += m->queue_size().queue_ms_size() != 2 ? 1 : 0;
    }

    // A lower bound on the reports, so that finding no incomplete one says something; with no
    // reports it would be true trivially.
    EXPECT_GT (reports, 10);
    EXPECT_EQ (incomplete, 0);
}

TEST (StreamSession, aBlockDuringAResetPlaysSilenceInsteadOfWaiting)
{
    StreamFixture f (48000, 64, 2, 2);
    f.autoTick = false;
    f.grant();

    const auto input = std::vector<std::vector<float>> (2, std::vector<float> (3 * 64, 0.5f));   // three blocks
    f.runBlock (&input, 0);
    const auto position = Access::streamPosition (f.session());
    // The flag and the thread are declared outside the scope below, so the join comes after the
    // gate has opened. A block that does wait then fails the expectation instead of hanging the
    // test.
    std::atomic<bool> returned { false };
    std::thread audio;

    {
        // What a reset on another thread holds while it rebuilds the stream paths.
        const ScopedAudioGate reset (Access::audioLock (f.session()));
        // Starts while this thread holds the gate, so its block meets a closed gate for certain.
        audio = std::thread ([&] { f.runBlock (&input, 64); returned = true; });

        for (int i = 0; i < 2000 && ! returned; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        EXPECT_TRUE (returned) << "the audio thread waited for the reset";
    }

    audio.join();

    // The block left the stream alone and played silence, not its input.
    EXPECT_EQ (Access::streamPosition (f.session()), position);
    // The buffer held 0.5 when the block began, so a magnitude of 0 shows it was cleared and not
    // just left alone.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (f.buffer.getMagnitude (ch, 0, 64), 0.0f) << ch;

    f.runBlock (&input, 128);
    // One block further, not two: the time of the silent block is not made up for.
    EXPECT_EQ (Access::streamPosition (f.session()), position + 64);
}

TEST (StreamSession, theWatchdogPausesAndTheNextBlockResumes)
{
    struct Case { const char* host; bool confirm; double sinceResetMs; bool pauses; };
    const Case cases[] = {
        { "Test Host", true, 1500, true },
        { "Test Host", true, 500, false },    // within the guard after a reset
        { "Test Host", false, 1500, false },  // the server has not confirmed the stream
        { "Logic Pro", false, 0, true },      // Logic: always armed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.host) + (c.confirm ? ", confirmed" : "") + ", " + std::to_string (c.sinceResetMs));
        // Declared before the session: its threads log through the tap until it is gone.
        std::vector<juce::String> lines;
        std::mutex linesLock;
        // 512 samples at 48000 Hz last 10.67 ms, so three block durations are 32 ms.
        StreamFixture f (48000, 512, 2, 1, 0.5, c.host);
        f.session().getLogger().setTap ([&] (const juce::String& l) { std::lock_guard<std::mutex> g (linesLock); lines.push_back (l); });

        f.echo->answerCodec = c.confirm;
        f.grant();
        std::vector<std::vector<float>> silence { std::vector<float> (512, 0.0f) };
        f.runBlock (&silence, 0);
        f.echo->clear();

        // No block for longer than three block durations (32 ms).
        const auto reset = f.clockMs;
        // At least 40 ms, to be past the 32 ms limit in every case. For the last case, with 0,
        // that means 40 ms after the reset, which would be too early for the other host.
        Access::checkWatchdog (f.session(), reset + juce::jmax (40.0, c.sinceResetMs));
        // An empty task queued behind the earlier ones: when it has run, a pause posted by the
        // watchdog has been carried out and its command has reached the echo.
        Access::runOnSessionThread (f.session(), [] {});
        // Compared with the expected flag, so the cases without a pause also fail if a pause
        // command is sent.
        EXPECT_EQ (f.echo->audioCommands() == std::vector<int> { 1 }, c.pauses);

        // Brings the fixture's clock up to the time given to the watchdog; otherwise the next
        // block would set the session's clock back.
        f.clockMs = reset + juce::jmax (40.0, c.sinceResetMs);
        f.runBlock (&silence, 0);
        Access::tick (f.session());
        EXPECT_EQ (f.echo->audioCommands() == (std::vector<int> { 1, 2 }), c.pauses);

        // The session's threads are still running and may log, so the lines are read under the
        // lock.
        std::lock_guard<std::mutex> g (linesLock);
        const auto has = [&] (const char* text) { return std::any_of (lines.begin(), lines.end(), [&] (auto& l) { return l.contains (text); }); };
        EXPECT_EQ (has ("] audio pause"), c.pauses);
        EXPECT_EQ (has ("] audio resume"), c.pauses);
    }
}

TEST (StreamSession, aFullOutboundRingDisconnectsWithTheLogText)
{
    // Declared before the session: its threads log through the tap until it is gone.
    std::vector<juce::String> lines;
    std::mutex linesLock;
    StreamFixture f (48000, 512, 2, 1);
    f.session().getLogger().setTap ([&] (const juce::String& l) { std::lock_guard<std::mutex> g (linesLock); lines.push_back (l); });
    f.autoTick = false;
    f.grant();

    // "CTS" stalls in its first send, so nothing drains the ring: two seconds and more of
    // blocks overflow it.
    f.echo->setBlockAudio (true);
    std::vector<std::vector<float>> tone { std::vector<float> (512, 0.25f) };
    // 400 blocks of 512 are 204800 samples, about 4.3 seconds at 48000 Hz, queued while the sender
    // stands still.
    for (int i = 0; i < 400; ++i)
        f.runBlock (&tone, 0);
    f.echo->setBlockAudio (false);

    // Still connected after the overflow: the audio thread does not disconnect by itself, and the
    // change comes with the tick that follows.
    EXPECT_EQ (f.session().getConnectionState(), 2);
    Access::tick (f.session());
    EXPECT_EQ (f.session().getConnectionState(), 0);

    std::lock_guard<std::mutex> g (linesLock);
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [] (auto& l) { return l.endsWith ("] error, send queue full\r\n"); }));
}

TEST (StreamSession, notConnectedTheLocalDelayKeepsTheReportedLatency)
{
    // No grant here, so the session stays unconnected. A latency of 52920 is not a multiple of the
    // block size 100, so the delay has to be exact within a block and not just in whole blocks.
    StreamFixture f (44100, 100, 2, 2);
    const auto latency = f.session().getLatencySamples();
    EXPECT_EQ (latency, 52920); // 1200 ms
    EXPECT_EQ (f.processor->getLatencySamples(), latency);

    const int length = latency + 3000;
    std::vector<std::vector<float>> in { StreamTestSignals::music (length, 44100, 4), StreamTestSignals::music (length, 44100, 5) };
    std::vector<float> out;
    for (int pos = 0; pos + 100 <= length; pos += 100)
    {
        // Played with the transport stopped, as the local delay must not depend on a running host.
        f.runBlock (&in, pos, false);
        out.insert (out.end(), f.buffer.getReadPointer (1), f.buffer.getReadPointer (1) + 100);
    }

    // 559 blocks give 55900 samples: 52920 zeros and then the first 2980 input samples, unchanged.
    // The input is cut to the same length because the last 20 samples were not played.
    EXPECT_EQ (out, delayed (std::vector<float> (in[1].begin(), in[1].begin() + (long) out.size()), latency));
}

TEST (StreamSession, inBandMarkersApplyAtTheirSample)
{
    StreamFixture f (48000, 64, 2, 1);
    f.session().setDelaySize (2);
    const auto latency = f.session().getLatencySamples();
    f.grant();

    const int length = latency * 2;
    std::vector<std::vector<float>> in { StreamTestSignals::music (length + 64, 48000) };
    int64_t pos = 0;
    int64_t markerAt = -1, seenAt = -1;
    auto unit = f.session().getEquip (5);
    ASSERT_NE (unit, nullptr);

    for (; pos < length; pos += 64)
    {
        // Leaving early keeps markerAt or seenAt at -1 unless both were already found, and the
        // assertions after the loop report that.
        if (f.session().getStreamState() == 2 && ! f.waitForReturn (pos))
            break;

        // Placed once, after streaming has begun and more than half a latency of input has gone
        // in.
        if (f.session().getStreamState() == 2 && markerAt < 0 && pos > latency / 2)
        {
            // The reading belongs to the audio that has come back so far.
            auto m = message (Msg::INDICATOR);
            m->mutable_indicator()->set_equip_id (5);
            m->mutable_indicator()->set_index (2);
            m->mutable_indicator()->set_value (0.75);
            // Both steps run in one task on the session thread, which also takes in the returned
            // audio. No packet can move the write position between reading it and queueing the
            // marker.
            Access::runOnSessionThread (f.session(), [&]
            {
                markerAt = Access::writePosition (f.session(), 0);
                f.session().handleIndicator (5, 2, 0.75, {});
            });
            EXPECT_EQ (unit->meterValues[2], 0.0) << "applied before its audio was played";
        }

        f.runBlock (&in, pos);

        // The stream position minus the latency is the read position after the block, so seenAt is
        // the exclusive end of the range just played.
        if (seenAt < 0 && unit->meterValues[2] == 0.75)
            seenAt = Access::streamPosition (f.session()) - latency; // end of the block just read
    }

    ASSERT_GE (markerAt, 0);
    ASSERT_GE (seenAt, 0);
    // Applied in the block whose read range holds the marker's position.
    EXPECT_GT (seenAt, markerAt);
    // Together the two checks say seenAt - 64 <= markerAt < seenAt. A marker at 1000 belongs to
    // the block reading 960 to 1023, so seenAt would be 1024.
    EXPECT_LE (seenAt - 64, markerAt);
}

TEST (StreamSession, partnerServersFollowTheDawRateWithACodecChange)
{
    // clientInfo tells the two starts apart: a plain reset sends CLIENT_INFO and SET_CODEC, a
    // change of format SET_CODEC alone.
    struct Case { const char* server; double rate; int formatAfter; bool clientInfo; };
    const Case cases[] = {
        { "Zerovovevi Veduvevir", 44100, 1, false },
        { "Riraz Idodar", 96000, 4, false },
        { "Riraz Idodar", 48000, 2, true },          // already the DAW's rate: a plain reset
        { "Zerovovevi Veduvevir", 192000, 2, true }, // above 96000 the setting stays
        { "Echo", 44100, 2, true },                  // other servers keep the setting
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.server) + ", " + std::to_string (c.rate));
        StreamFixture f (c.rate, 512, 2, 1);
        // The record is not cleared afterwards, so the list compared below is everything sent
        // since the fixture was built. A second start would show up as extra entries.
        f.grant (c.server);

        EXPECT_EQ (f.session().getUserSettings().getIntValue ("format"), c.formatAfter);
        const auto ids = f.echo->ids ([] (Msg::id_e id) { return id == Msg::CLIENT_INFO || id == Msg::SET_CODEC; });
        const std::vector<Msg::id_e> withInfo { Msg::CLIENT_INFO, Msg::SET_CODEC }, codecOnly { Msg::SET_CODEC };
        EXPECT_EQ (ids, c.clientInfo ? withInfo : codecOnly);

        // The stream runs in the new format: the server gets packets it can decode at that rate.
        std::vector<std::vector<float>> in { StreamTestSignals::music (48000, c.rate) };
        // 93 whole blocks, 47616 samples. The loop takes almost no real time, which is why the
        // sender gets a bounded wait of about five seconds after it.
        for (int pos = 0; pos + 512 <= 48000; pos += 512)
            f.runBlock (&in, pos);
        for (int i = 0; i < 500 && f.echo->audioMessages() == 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10)); // "CTS" runs on its own
        EXPECT_GT (f.echo->audioMessages(), 0u);
        // Compares what the server was last told with the rate of the expected format, so a
        // setting that changed without a matching SET_CODEC is caught.
        EXPECT_EQ (f.echo->lastCodecRate(), UserSettings::formatForId (c.formatAfter).transmitRate);
    }
}

TEST (StreamSession, fasterThanRealTimeSilencesTheOutputAndResetsAfterwards)
{
    // 480 samples at 48000 Hz make one block exactly 10 ms, so the block counts below read
    // directly as time: 220 blocks are 2.2 seconds.
    StreamFixture f (48000, 480, 2, 1);
    f.grant();
    std::vector<std::vector<float>> tone { std::vector<float> (480, 0.5f) };

    // Two seconds of real time: the rate check is not run yet, and nothing is flagged.
    for (int i = 0; i < 220; ++i)
        f.runBlock (&tone, 0);
    EXPECT_FALSE (f.session().ftrtFlag.load());

    // Blocks twice as fast as real time for over a second: faster than real time.
    for (int i = 0; i < 240 && ! f.session().ftrtFlag.load(); ++i)
        f.runBlock (&tone, 0, true, false, 2.0);
    // Takes the flag down while reading it, as the check three statements further on needs to see
    // whether it would be raised a second time.
    ASSERT_TRUE (f.session().ftrtFlag.exchange (false));
    EXPECT_FALSE (f.session().ftrtCauseHostOffline.load());
    EXPECT_TRUE (f.session().isServerJobActive());

    f.runBlock (&tone, 0, true, false, 2.0);
    // The input is a constant 0.5, so silence here is the session's doing.
    EXPECT_EQ (f.buffer.getMagnitude (0, 480), 0.0f);
    EXPECT_FALSE (f.session().ftrtFlag.load()) << "flagged again without a new rising edge";

    // Back to real time: after a window at normal speed the render is over and the stream
    // restarts with a reset.
    std::atomic<int> resets { 0 };
    f.session().getLogger().setTap ([&] (const juce::String& l) { if (l.endsWith ("] reset, type: 0\r\n")) ++resets; });
    f.echo->clear();
    // Up to 2.4 seconds at normal speed, leaving the rate check enough time to see a whole window
    // of it.
    for (int i = 0; i < 240 && f.session().isServerJobActive(); ++i)
        f.runBlock (&tone, 0);
    EXPECT_FALSE (f.session().isServerJobActive());
    Access::tick (f.session());
    // The tap refers to the local counter, which is destroyed before the fixture. It is removed so
    // that logging during shutdown does not touch a dead variable.
    f.session().getLogger().setTap (nullptr);
    EXPECT_EQ (resets.load(), 1);
    const auto ids = f.echo->ids ([] (Msg::id_e id) { return id == Msg::CLIENT_INFO || id == Msg::SET_CODEC; });
    ASSERT_GE (ids.size(), 2u);
    EXPECT_EQ (ids.back(), Msg::SET_CODEC);

    // The host's own offline flag counts at once, with its cause.
    f.runBlock (&tone, 0, true, true);
    // One offline block is enough here, while the measured rate above took many.
    EXPECT_TRUE (f.session().ftrtFlag.load());
    EXPECT_TRUE (f.session().ftrtCauseHostOffline.load());
}

TEST (StreamSession, theStandalonePlayButtonStandsInForTheHostTransport)
{
    StreamFixture f (44100, 512, 2, 2, 0.5, "Test Host", juce::AudioProcessor::wrapperType_Standalone);
    f.grant();
    f.session().playOffsetMs = 2500.0;
    std::vector<std::vector<float>> silence (2, std::vector<float> (512, 0.0f));
    f.echo->clear();

    f.session().standalonePlaying = true;
    // The fixture passes playing as false, so the session's own standalonePlaying must be what
    // starts the transport.
    for (int i = 0; i < 4; ++i)
        f.runBlock (&silence, 0, false);
    Access::tick (f.session());

    // The value is the start of the latest block: four blocks begin at 0, 512, 1024 and 1536.
    EXPECT_EQ (f.session().dawPlayheadSample.load(), 3 * 512); // samples since the start
    auto starts = f.echo->messagesOf (Msg::START_PLAYBACK);
    // One start for four playing blocks: the message follows the change of the flag, not its
    // level.
    ASSERT_EQ (starts.size(), 1u);
    // The start time comes from playOffsetMs, as a standalone program has no host position to
    // send.
    EXPECT_EQ (starts[0]->start_playback().start_ms(), 2500.0);

    f.session().standalonePlaying = false;
    f.runBlock (&silence, 0, false);
    Access::tick (f.session());
    EXPECT_EQ (f.echo->messagesOf (Msg::STOP_PLAYBACK).size(), 1u);
    const auto statuses = f.echo->messagesOf (Msg::PLAYBACK_STATUS);
    ASSERT_GE (statuses.size(), 2u);
    // The last two reports must show the change from playing to stopped. Earlier ones may exist
    // and are not checked.
    EXPECT_TRUE (statuses[statuses.size() - 2]->playback_status().playing());
    EXPECT_FALSE (statuses.back()->playback_status().playing());
}

TEST (StreamSession, anAudioPauseStopsTheStandaloneTransportAndOnlyPlayStartsItAgain)
{
    StreamFixture f (44100, 512, 2, 2, 0.5, "Test Host", juce::AudioProcessor::wrapperType_Standalone);
    f.grant();
    f.session().playOffsetMs = 1200.0;
    std::vector<std::vector<float>> silence (2, std::vector<float> (512, 0.0f));
    auto& s = f.session();
    const auto count = [&f] (Msg::id_e id) { return f.echo->messagesOf (id).size(); };

    // Runs three blocks and one tick, enough for a change of the play flag to reach the server.
    // The flag itself is left as the test set it.
    const auto play = [&]
    {
        for (int i = 0; i < 3; ++i)
            f.runBlock (&silence, 0, false);
        Access::tick (s);
    };

    // No block for longer than three block durations, past the guard after the last reset.
    const auto pause = [&]
    {
        // Three blocks of 512 at 44100 Hz last about 35 ms. A jump of 1500 ms is far beyond that
        // and moves the fixture's clock too, so the next block carries on from there.
        f.clockMs += 1500.0;
        Access::checkWatchdog (s, f.clockMs);
        Access::runOnSessionThread (s, [] {});
    };

    s.standalonePlaying = true;
    play();
    ASSERT_EQ (count (Msg::START_PLAYBACK), 1u);
    // Clears the first start away, so the counts below belong to the pause and what follows it.
    f.echo->clear();

    pause();
    EXPECT_EQ (count (Msg::STOP_PLAYBACK), 1u);
    EXPECT_FALSE (s.standalonePlaying.load()) << "the play button and the playhead follow this flag";

    // The audio returns: the transport stays stopped and the server hears no second stop.
    play();
    // Pause (1) and resume (2) went out for the audio. Resuming the audio does not restart the
    // transport, which the two counts below confirm.
    EXPECT_EQ (f.echo->audioCommands(), (std::vector<int> { 1, 2 }));
    EXPECT_EQ (count (Msg::STOP_PLAYBACK), 1u);
    EXPECT_EQ (count (Msg::START_PLAYBACK), 0u);

    // Play pressed while the audio is away: the server starts again when the audio returns.
    s.standalonePlaying = true;
    play();
    // After this the expected single STOP_PLAYBACK can come only from the second pause, and the
    // single start only from the press of play during it.
    f.echo->clear();
    pause();
    ASSERT_FALSE (s.standalonePlaying.load());
    s.standalonePlaying = true;
    play();
    const auto starts = f.echo->messagesOf (Msg::START_PLAYBACK);
    ASSERT_EQ (starts.size(), 1u);
    // Playback starts again from playOffsetMs and not from where the pause cut it off.
    EXPECT_EQ (starts[0]->start_playback().start_ms(), 1200.0);
    EXPECT_EQ (count (Msg::STOP_PLAYBACK), 1u);
}
