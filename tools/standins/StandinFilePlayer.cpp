/*
 * Feeds receive channels with stored audio or silence at real-time pace. The handlers replace the
 * channel table and the playback state under one lock; a thread wakes about every 5 ms, reads the
 * echo's current stream and has produce() bring the channels up to a sample count derived from the
 * clock. Samples pass through the rack gain, a per-channel encoder and the echo's epoch check
 * before they leave. Encoders and the output count belong to one epoch, while the playback
 * position carries on across epochs. The player's lock is taken first and the echo's inside it, so
 * that order must hold in new code.
 */
#include "StandinFilePlayer.h"

#include <cstring>

namespace
{
    constexpr int chunkSamples = 1024;
    // 24 hours in milliseconds. At 192000 Hz this is 16,588,800,000 samples, which needs the
    // 64-bit position used in produce().
    constexpr double maxStartMs = 24.0 * 3600.0 * 1000.0;

    /** The client's format, when this player can encode it. */
    bool usable (const StreamFormat& f)
    {
        if (f.codec == StreamCodec::opus)
            return true;

        // The depth bound also keeps the shift by depth - 1 in applyGain() within an int.
        return f.codec == StreamCodec::flac && f.depth >= 8 && f.depth <= 24
            && f.transmitRate >= 8000 && f.transmitRate <= 192000;
    }
}

StandinFilePlayer::StandinFilePlayer (StandinServer& s, StandinAudioEcho& e, const StandinFileStore& st)
    : server (s), echo (e), store (st)
{
    server.setHandler (Msg::CHANNEL_CONFIG, [this] (StandinServer&, const Msg& m) { onChannelConfig (m); });
    server.setHandler (Msg::START_PLAYBACK, [this] (StandinServer&, const Msg& m) { onStartPlayback (m); });
    server.setHandler (Msg::STOP_PLAYBACK, [this] (StandinServer&, const Msg&) { onStopPlayback(); });
    block.resize (chunkSamples);
    // Started last, because produce() writes into block without checking its size.
    thread = std::thread ([this] { run(); });
}

StandinFilePlayer::~StandinFilePlayer()
{
    for (auto id : { Msg::CHANNEL_CONFIG, Msg::START_PLAYBACK, Msg::STOP_PLAYBACK })
        server.setHandler (id, nullptr);

    {
        // The flag is set under the lock the thread waits with, and the lock is released before
        // join(), since run() needs it to get out of its wait.
        std::lock_guard<std::mutex> sl (lock);
        stopping = true;
    }

    wake.notify_all();
    thread.join();
    echo.setChannelsFedElsewhere (0);
}

int64_t StandinFilePlayer::getPacketsSent() const
{
    std::lock_guard<std::mutex> sl (lock);
    return packetsSent;
}

bool StandinFilePlayer::isPlaying() const
{
    std::lock_guard<std::mutex> sl (lock);
    return playing;
}

uint64_t StandinFilePlayer::getChannelsWithAudio() const
{
    std::lock_guard<std::mutex> sl (lock);
    uint64_t mask = 0;

    for (int j = 0; j < numChannels; ++j)
        if (sources[(size_t) j].audio != nullptr)
            mask |= uint64_t (1) << j;

    return mask;
}

//==============================================================================
void StandinFilePlayer::onChannelConfig (const Msg& m)
{
    using Type = ClientAudio::msg_channel_source;
    std::array<Source, numChannels> next;
    // Holds misses as null too, so a name shared by several channels is looked up once and its
    // audio is shared.
    std::map<std::string, std::shared_ptr<const Audio>> found;
    const auto& list = m.channel_config().channel_sources();
    const int count = std::min (list.size(), numChannels);

    // Read the store before taking the lock: the store answers the client under its own.
    for (int j = 0; j < count; ++j)
    {
        const auto& entry = list.Get (j);
        auto& source = next[(size_t) j];

        if (entry.source_type() == Type::DAW)
        {
            source.daw = true;
            continue;
        }

        const auto& name = entry.file_name();

        if (entry.source_type() != Type::FILE || name.empty() || name.size() > maxFileNameBytes)
            continue;

        // The channels of one file lie side by side: the n-th in a row carries its n-th channel.
        for (int k = j - 1; k >= 0 && list.Get (k).source_type() == Type::FILE && list.Get (k).file_name() == name; --k)
            ++source.fileChannel;

        auto it = found.find (name);

        if (it == found.end())
        {
            auto audio = store.findAudio (juce::String::fromUTF8 (name.data(), (int) name.size()));
            it = found.emplace (name, audio.has_value() ? std::make_shared<const Audio> (std::move (*audio)) : nullptr).first;
        }

        // A mono file named by two neighbours plays on the first; the second has fileChannel 1,
        // which is not below 1, and stays silent.
        if (it->second != nullptr && source.fileChannel < it->second->format.numChannels)
            source.audio = it->second;
    }

    uint64_t fed = 0;

    for (int j = 0; j < numChannels; ++j)
        if (! next[(size_t) j].daw)
            fed |= uint64_t (1) << j;

    std::lock_guard<std::mutex> sl (lock);
    sources = std::move (next);
    configured = true;
    echo.setChannelsFedElsewhere (fed);
}

void StandinFilePlayer::onStartPlayback (const Msg& m)
{
    const auto ms = m.start_playback().start_ms();
    std::lock_guard<std::mutex> sl (lock);
    playing = true;
    // NaN and infinity start at 0, and the clamp keeps the later conversion to samples within
    // int64_t.
    startMs = std::isfinite (ms) ? std::clamp (ms, 0.0, maxStartMs) : 0.0;
    playedSamples = 0;
}

// The feed goes on with silence; the position is set afresh by the next START_PLAYBACK.
void StandinFilePlayer::onStopPlayback()
{
    std::lock_guard<std::mutex> sl (lock);
    playing = false;
}

//==============================================================================
void StandinFilePlayer::run()
{
    std::unique_lock<std::mutex> sl (lock);

    while (! stopping)
    {
        // The wait is the one place where the thread gives up the lock, so the handlers take
        // effect between two calls of produce(). An early wake-up does no harm, as the amount due
        // comes from the clock.
        wake.wait_for (sl, std::chrono::milliseconds (5));

        if (stopping)
            break;

        const auto stream = echo.getStream();

        // The new epoch may have another format and its clock starts again, so the old encoders
        // and count cannot be carried over.
        if (stream.epoch != epoch)
        {
            epoch = stream.epoch;
            produced = 0;

            for (auto& e : encoders)
                e.reset();
        }

        if (! configured || ! stream.going || ! usable (stream.format))
            continue;

        // The schedule runs from the epoch's start, as a server's output clock would.
        const auto elapsedMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - stream.start).count();
        // 100 ms into the epoch at 48000 Hz this is (100 + 20) * 48 = 5760 samples. If nothing was
        // produced before, they go out in one pass as five chunks of 1024 and one of 640.
        const auto upTo = (int64_t) ((elapsedMs + leadMs) * stream.format.transmitRate / 1000.0);

        try
        {
            produce (stream, upTo);
        }
        catch (const std::exception&)
        {
            produced = upTo;   // a format the codecs refuse: this epoch stays silent
        }
    }
}

void StandinFilePlayer::produce (const StandinAudioEcho::Stream& stream, int64_t upTo)
{
    // Caller holds the lock.
    const auto rate = stream.format.transmitRate;
    const int outputs = std::min (stream.outputs, numChannels);

    while (produced < upTo)
    {
        const auto n = (int) std::min<int64_t> (chunkSamples, upTo - produced);
        // A start of 1500 ms at 44100 Hz gives 66150, plus what has been played since.
        const auto position = (int64_t) std::llround (startMs * rate / 1000.0) + playedSamples;

        for (int j = 0; j < outputs; ++j)
        {
            const auto& source = sources[(size_t) j];

            if (source.daw)
                continue;

            auto& encoder = encoders[(size_t) j];

            if (encoder == nullptr)
                encoder = ChannelEncoder::create (stream.format);

            for (int i = 0; i < n; ++i)
                block[(size_t) i] = playing ? sampleOf (source, position + i, rate) : 0.0f;

            StandinAudioEcho::applyGain (block.data(), n, stream.format, stream.gain);

            encoder->encode (block.data(), n, [&] (const uint8_t* data, size_t size)
            {
                Msg a;
                a.set_id (Msg::AUDIO);
                a.mutable_audio()->set_chan (j);
                a.mutable_audio()->set_data (data, size);

                // The epoch may have ended since getStream(); such a packet is dropped and not
                // counted.
                if (echo.sendInEpoch (stream.epoch, a))
                    ++packetsSent;
            });
        }

        produced += n;

        // Moved on after the channel loop, so the channels of one chunk read the same position.
        if (playing)
            playedSamples += n;
    }
}

float StandinFilePlayer::sampleOf (const Source& source, int64_t streamSample, int transmitRate) const
{
    if (source.audio == nullptr)
        return 0.0f;

    const auto& audio = *source.audio;
    const auto& f = audio.format;
    // For a 44100 Hz file in a 48000 Hz stream, stream sample 100 maps to 91.875 and reads frame
    // 91.
    const auto frame = f.sampleRate == transmitRate ? streamSample
                                                     : (int64_t) ((double) streamSample * f.sampleRate / transmitRate);

    if (frame < 0 || frame >= audio.numFrames())
        return 0.0f;

    const auto v = audio.samples[(size_t) (frame * f.numChannels + source.fileChannel)];

    // Float files keep the bit pattern of the float in the integer element, so it is copied, not
    // converted.
    if (f.isFloat)
    {
        float x;
        std::memcpy (&x, &v, sizeof (x));
        return std::isfinite (x) ? x : 0.0f;
    }

    const auto bits = std::clamp (f.bitsPerSample, 8, 32);
    return (float) ((double) v / (double) (int64_t (1) << (bits - 1)));
}
