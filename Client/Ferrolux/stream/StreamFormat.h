/*
 * Names the two codec ids and compares two formats by codec, transmit rate, depth and bit rate.
 */
#pragma once

#include "base/SessionTypes.h"

/** Codec ids as SET_CODEC carries them. */
namespace StreamCodec
{
    inline constexpr int flac = 0;
    inline constexpr int opus = 1;
}

inline bool operator== (const StreamFormat& a, const StreamFormat& b) noexcept
{
    return a.codec == b.codec && a.transmitRate == b.transmitRate && a.depth == b.depth && a.bitRate == b.bitRate;
}
