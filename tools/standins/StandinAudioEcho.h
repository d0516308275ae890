#pragma once

#include "stream/AudioDecoders.h"
#include "stream/AudioEncoders.h"
#include "StandinServer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

/** The stand-in server's audio: installed on a StandinServer, it takes over SET_CODEC, AUDIO,
    AUDIO_CMD and CONFIGURE.

    Each client SET_CODEC starts an epoch and is answered with a SET_CODEC of the same type,
    depth and bit rate. Each AUDIO of server channel j (j below CONN_REQ's num_output) is
    decoded in the client's format, multiplied by G, the product of the gains of every unit
    named in the last CONFIGURE's rows (each unit once; an empty rack, and the time before the
    first CONFIGURE, give the empty-rack gain, 1 unless set), encoded again in that
    format and held until AUDIO_CMD 4; then the held packets and all later ones go back as
    AUDIO on receive channel j. AUDIO_CMD 3 ends the epoch. With FLAC the gain is applied to
    the integers, y = lrint (x * G) clamped to the depth's range, so results are exact.

    Another source of server audio (the file player) reads the stream's epoch and format with
    getStream(), sends with sendInEpoch() and takes the receive channels it feeds away from the
    echo with setChannelsFedElsewhere().

    Thread: the server's reader thread runs the handlers; the public members are safe from
    any thread.
*/
class StandinAudioEcho
{
public:
    /** The rack's gain as the server applies it: on FLAC in integers at the stream's depth
        (rounded, held to its range), on Opus in floating point. */
    static void applyGain (float* samples, int n, const StreamFormat& format, double gain)
    {
        if (format.codec == StreamCodec::flac)
        {
            const double scale = (double) (1 << (format.depth - 1));

            for (int i = 0; i < n; ++i)
            {
                const auto y = std::clamp (std::lrint (samples[i] * scale * gain), -(long) scale, (long) scale - 1);
                samples[i] = (float) (y / scale);
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
                samples[i] = (float) (samples[i] * gain);
        }
    }

    /** emptyRackGain: G when the rack names no unit. Anything but 1 lets a test tell audio that
        went through the server from audio the client passed on locally. */
    explicit StandinAudioEcho (StandinServer& s, double emptyRackGain = 1.0)
        : server (s), emptyGain (emptyRackGain), rackGain (emptyRackGain)
    {
        server.setHandler (ClientAudio::msg_base::SET_CODEC, [this] (StandinServer&, const Msg& m) { onSetCodec (m); });
        server.setHandler (ClientAudio::msg_base::AUDIO_CMD, [this] (StandinServer&, const Msg& m) { onAudioCmd (m); });
        server.setHandler (ClientAudio::msg_base::CONFIGURE, [this] (StandinServer&, const Msg& m) { onConfigure (m); });
        server.setHandler (ClientAudio::msg_base::AUDIO, [this] (StandinServer&, const Msg& m) { onAudio (m); });
    }

    ~StandinAudioEcho()
    {
        for (auto id : { ClientAudio::msg_base::SET_CODEC, ClientAudio::msg_base::AUDIO_CMD,
                         ClientAudio::msg_base::CONFIGURE, ClientAudio::msg_base::AUDIO })
            server.setHandler (id, nullptr);
    }

    /** The per-unit gains of the default fixture (powers of two, so results stay exact). */
    static std::map<int, double> defaultGains()
    {
        return { { 5, 0.5 }, { 6, 0.5 }, { 7, 0.25 }, { 8, 0.5 }, { 9, 0.5 },
                 { 10, 1.0 }, { 11, 0.5 }, { 12, 1.0 }, { 13, 1.0 }, { 14, 1.0 } };
    }

    void setGain (int equipId, double gain)
    {
        std::lock_guard<std::mutex> sl (lock);
        gains[equipId] = gain;
    }

    /** G of the last CONFIGURE. */
    double getRackGain() const
    {
        std::lock_guard<std::mutex> sl (lock);
        return rackGain;
    }

    /** Samples decoded per server channel and packets returned, since construction. */
    int64_t getSamplesReceived (int chan) const
    {
        std::lock_guard<std::mutex> sl (lock);
        const auto it = samplesIn.find (chan);
        return it != samplesIn.end() ? it->second : 0;
    }

    int64_t getPacketsReturned() const
    {
        std::lock_guard<std::mutex> sl (lock);
        return packetsOut;
    }

    /** Packets that did not decode (none in a healthy stream). */
    int64_t getBadPackets() const
    {
        std::lock_guard<std::mutex> sl (lock);
        return badPackets;
    }

    /** What another source of server audio needs to know of the running stream. */
    struct Stream
    {
        uint64_t epoch = 0;                                  // one more at each SET_CODEC and AUDIO_CMD 3
        std::chrono::steady_clock::time_point start;         // when this epoch's SET_CODEC arrived
        StreamFormat format { -1, 48000, 24, 512001 };       // codec -1: no SET_CODEC yet
        int outputs = 0;                                     // receive channels, at most 64
        bool going = false;                                  // AUDIO_CMD 4 came in this epoch
        double gain = 1.0;                                   // G
    };

    Stream getStream() const
    {
        std::lock_guard<std::mutex> sl (lock);
        return { epoch, epochStart, format, std::clamp (outputs, 0, 64), going, rackGain };
    }

    /** Receive channels (bit j) that another source feeds: their echo is not returned. */
    void setChannelsFedElsewhere (uint64_t mask) { fedElsewhere = mask; }

    /** Sends msg only while the stream is still in this epoch, so that nothing of an ended
        epoch reaches the client after the SET_CODEC answer that begins the next one. */
    bool sendInEpoch (uint64_t streamEpoch, const ClientAudio::msg_base& msg)
    {
        std::lock_guard<std::mutex> sl (lock);
        return streamEpoch == epoch && going && server.send (msg);
    }

private:
    using Msg = ClientAudio::msg_base;

    struct Channel
    {
        std::unique_ptr<ChannelDecoder> decoder;
        std::unique_ptr<ChannelEncoder> encoder;
    };

    void onSetCodec (const Msg& m)
    {
        // The client's output count, from its last CONN_REQ.
        const int lastOutputs = server.getRequestedOutputs();

        {
            std::lock_guard<std::mutex> sl (lock);

            if (lastOutputs >= 0)
                outputs = lastOutputs;

            const auto& c = m.set_codec();
            format = { c.type(), c.type() == 1 ? 48000 : (int) c.sample_rate(), c.depth(), c.bit_rate() };
            channels.clear();
            held.clear();
            going = false;
            ++epoch;
            epochStart = std::chrono::steady_clock::now();
        }

        Msg rsp;
        rsp.set_id (Msg::SET_CODEC);
        rsp.mutable_set_codec()->set_type (m.set_codec().type());
        rsp.mutable_set_codec()->set_depth (m.set_codec().depth());
        rsp.mutable_set_codec()->set_bit_rate (m.set_codec().bit_rate());
        server.send (rsp);
    }

    void onAudioCmd (const Msg& m)
    {
        std::vector<Msg> release;

        {
            std::lock_guard<std::mutex> sl (lock);

            if (m.audio_cmd().cmd() == 4)
            {
                going = true;
                release.swap (held);
            }
            else if (m.audio_cmd().cmd() == 3)
            {
                ++epoch;
                going = false;
                held.clear();
                channels.clear();
            }
        }

        for (const auto& r : release)
            server.send (r);
    }

    void onConfigure (const Msg& m)
    {
        std::lock_guard<std::mutex> sl (lock);
        std::set<int> named;

        for (const auto& row : m.configure().rows())
            for (auto id : { row.left(), row.right() })
                if (gains.count (id) != 0)
                    named.insert (id);

        rackGain = named.empty() ? emptyGain : 1.0;
        for (auto id : named)
            rackGain *= gains[id];
    }

    void onAudio (const Msg& m)
    {
        const auto chan = m.audio().chan();

        std::vector<Msg> out;

        {
            std::lock_guard<std::mutex> sl (lock);

            if (chan < 0 || chan >= outputs || format.codec < 0)
                return;

            auto& c = channels[chan];

            if (c.decoder == nullptr)
            {
                c.decoder = ChannelDecoder::create (format);
                c.encoder = ChannelEncoder::create (format);
            }

            const auto& data = m.audio().data();
            samples.resize (65536);
            const auto n = c.decoder->decode (reinterpret_cast<const uint8_t*> (data.data()), data.size(), samples.data(), 65536);

            if (n < 0)
            {
                ++badPackets;
                return;
            }

            samplesIn[chan] += n;

            if (chan < 64 && (fedElsewhere.load() >> chan & 1u) != 0)
                return;

            applyGain (samples.data(), n, format, rackGain);

            ChannelEncoder::PacketHandler collect = [&] (const uint8_t* d, size_t size)
            {
                Msg a;
                a.set_id (Msg::AUDIO);
                a.mutable_audio()->set_chan (chan);
                a.mutable_audio()->set_data (d, size);
                ++packetsOut;

                if (going)
                    out.push_back (std::move (a));
                else
                    held.push_back (std::move (a));
            };

            c.encoder->encode (samples.data(), n, collect);
        }

        for (const auto& a : out)
            server.send (a);
    }

    StandinServer& server;
    mutable std::mutex lock;
    std::map<int, double> gains = defaultGains();
    const double emptyGain;
    double rackGain;
    StreamFormat format { -1, 48000, 24, 512001 };
    std::map<int, Channel> channels;
    std::vector<Msg> held;
    bool going = false;
    int outputs = 0;
    uint64_t epoch = 0;
    std::chrono::steady_clock::time_point epochStart = std::chrono::steady_clock::now();
    std::atomic<uint64_t> fedElsewhere { 0 };
    std::vector<float> samples;
    std::map<int, int64_t> samplesIn;
    int64_t packetsOut = 0, badPackets = 0;
};
