#pragma once

/** The format of the audio stream to and from the server, as SET_CODEC carries it. */
struct StreamFormat
{
    int codec = 0;            // 0 FLAC, 1 Opus
    int transmitRate = 48000; // Hz
    int depth = 24;           // bits per sample of the encoder
    int bitRate = 512001;     // bits per second; 512001 marks FLAC

    bool operator== (const StreamFormat&) const = default;
};

namespace StreamCodec
{
    inline constexpr int flac = 0;
    inline constexpr int opus = 1;
}

/** The stream format of a "format" setting id; unknown ids give FLAC 24 bit at 48000 Hz. */
inline StreamFormat streamFormatForId (int id) noexcept
{
    constexpr int flacRates[] = { 44100, 48000, 88200, 96000 };
    constexpr int opusRates[] = { 512000, 256000, 128000 };

    if (id >= 1 && id <= 4)
        return { StreamCodec::flac, flacRates[id - 1], 24, 512001 };

    if (id >= 5 && id <= 8)
        return { StreamCodec::flac, flacRates[id - 5], 16, 512001 };

    if (id >= 9 && id <= 11)
        return { StreamCodec::opus, 48000, 16, opusRates[id - 9] };

    return { StreamCodec::flac, 48000, 24, 512001 };
}
