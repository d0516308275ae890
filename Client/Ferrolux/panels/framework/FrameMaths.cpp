/*
 * Converts meter and parameter values into the frame numbers, masks, colours and offsets that
 * widgets draw with. Doubles are saturated or clamped before they become integers, since C++
 * leaves the cast of NaN or of an out-of-range value undefined. Segment meters go from value to
 * mask in maskForMeterValue and from mask to frame through highestLitCount, which the stack meter
 * shares. The knob functions frameForProportion and frameForStep do not limit the result to the
 * strip, so their callers must check it.
 */
#include "panels/framework/FrameMaths.h"

#include "infra/SafeNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

int saturatingInt (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    constexpr auto lo = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto hi = static_cast<double> (std::numeric_limits<int>::max());

    // A double holds both ends of a 32-bit int exactly, so what passes these two tests fits the
    // cast.
    if (value <= lo)
        return std::numeric_limits<int>::min();

    if (value >= hi)
        return std::numeric_limits<int>::max();

    return static_cast<int> (value);
}

int nearestIntSaturating (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    // std::round takes halves away from zero; JUCE's roundToInt would take them to even.
    return saturatingInt (std::round (value));
}

int frameForLevel (float level, int numFrames) noexcept
{
    if (numFrames < 1 || std::isnan (level))
        return 0;

    const auto v = std::clamp (level, 0.0f, 1.0f);
    // With 11 frames, level 0.25 scales to 2.5 and gives frame 3.
    const auto scaled = v * static_cast<float> (numFrames - 1);
    return std::clamp (static_cast<int> (std::lround (scaled)), 0, numFrames - 1);
}

int frameForProportion (double value, double minimum, double maximum, int numFrames) noexcept
{
    const auto span = maximum - minimum;

    // A NaN span passes the first test and is caught by isfinite. A maximum below the minimum is
    // allowed and runs the strip backwards.
    if (! (span != 0.0) || ! std::isfinite (span))
        return 0;

    return nearestIntSaturating ((value - minimum) / span * static_cast<double> (numFrames - 1));
}

int frameForStep (double value) noexcept
{
    return saturatingInt (value);
}

int frameForNormalised (float normalisedValue, int numFrames) noexcept
{
    if (numFrames < 1 || std::isnan (normalisedValue))
        return 0;

    const auto v = std::clamp (normalisedValue, 0.0f, 1.0f);
    // With 4 frames, frame 0 covers values below 0.125 and frame 3 those from 0.625 up. A value of
    // 1 gives 4 here, which the last line brings back to 3.
    const auto snapped = std::clamp (std::floor (v * static_cast<float> (numFrames) + 0.5f), 0.0f, static_cast<float> (numFrames));
    return std::min (static_cast<int> (snapped), numFrames - 1);
}

std::uint32_t lampMaskFromValue (double value) noexcept
{
    // The sign is dropped, so -5 lights the same lamps as 5: bits 0 and 2.
    const auto v = saturatingInt (value);
    // Negating in unsigned arithmetic keeps INT_MIN's single bit instead of overflowing.
    return v < 0 ? 0u - static_cast<std::uint32_t> (v) : static_cast<std::uint32_t> (v);
}

int segmentMaskFromValue (double value) noexcept
{
    return saturatingInt (value);
}

std::uint8_t fillAlpha (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    // Truncation makes 0.5 come out as 127, from 127.5.
    const auto scaled = static_cast<float> (std::clamp (value, 0.0, 1.0)) * 255.0f;
    return static_cast<std::uint8_t> (std::clamp (static_cast<int> (scaled), 0, 255));
}

std::uint32_t colourFromValue (double value) noexcept
{
    // A negative value keeps its low 24 bits in two's complement, so -1 gives opaque white.
    return 0xff000000u | (static_cast<std::uint32_t> (saturatingInt (value)) & 0x00ffffffu);
}

std::uint32_t redLampFromValue (double value) noexcept
{
    // A double beyond single precision's range has no float to become; NaN reads as 0.
    constexpr auto top = static_cast<double> (std::numeric_limits<float>::max());
    const auto single = std::isnan (value) ? 0.0f : static_cast<float> (std::clamp (value, -top, top));
    const auto n = static_cast<std::uint32_t> (saturatingInt (static_cast<double> (single)));
    const auto r = (n >> 16) & 0xffu;
    // The floor of 128 keeps the lamp visible: 0x400000 has red 64 and becomes 0xff800000.
    return 0xff000000u | ((r > 128u ? r : 128u) << 16);
}

float meterLevelForAmplitude (float amplitude) noexcept
{
    // Zero, negative and NaN amplitudes fail the test below and keep this bottom value. The added
    // 3.0103 dB puts an amplitude of about 0.707 at the top of the bar, and about 0.0707 lands at
    // -20 dB, which is level 0.5.
    auto dB = -40.0f;

    if (amplitude > 0.0f)
        dB = 20.0f * std::log10 (amplitude) + 3.0103f;

    dB = std::clamp (dB, -40.0f, 0.0f);
    return (dB + 40.0f) / 40.0f;
}

int unlitBarHeight (int barHeight, float level) noexcept
{
    // A height of 10 at level 0.25 leaves 7 rows unlit; a level above 1 would go negative and is
    // held at 0.
    return std::max (0, saturatingInt (static_cast<double> (static_cast<float> (barHeight) * (1.0f - level))));
}

int steppedOffset (int index, float step) noexcept
{
    return saturatingInt (static_cast<double> (static_cast<float> (index) * step));
}

int frameForMeterLevel (double value, int numFrames) noexcept
{
    if (std::isnan (value))
        return 0;

    return frameForLevel (static_cast<float> (std::clamp (value, 0.0, 1.0)), numFrames);
}

std::uint32_t maskForMeterValue (double value, MaskSource source) noexcept
{
    if (std::isnan (value))
        return 0;

    // The sources differ on large values. 5000000000 saturates to 0x7fffffff when truncated, but
    // low32Of64 keeps its low bits, 705032704. Through single precision 16777217 becomes 16777216,
    // which changes the lowest bit.
    switch (source)
    {
        case MaskSource::truncated:
            return static_cast<std::uint32_t> (saturatingInt (value));

        case MaskSource::viaSingle:
        {
            // A double beyond single precision's range has no float to become.
            constexpr auto top = static_cast<double> (std::numeric_limits<float>::max());
            const auto single = static_cast<float> (std::clamp (value, -top, top));
            return static_cast<std::uint32_t> (saturatingInt (static_cast<double> (single)));
        }

        case MaskSource::low32Of64:
            return static_cast<std::uint32_t> (static_cast<std::uint64_t> (toInt64Sat (value)) & 0xffffffffu);
    }

    return 0;
}

namespace
{
    /** 1 + the highest set bit among bits 0..numBits - 1 of mask, or 0. */
    int highestLitCount (std::uint64_t mask, int numBits) noexcept
    {
        // The clamp keeps the shift below 64, beyond which it is undefined, and a count of zero or
        // less skips the loop.
        for (int bit = std::clamp (numBits, 0, 64) - 1; bit >= 0; --bit)
            if (((mask >> bit) & 1u) != 0)
                return bit + 1;

        return 0;
    }
}

int frameForSegmentMask (std::uint32_t mask, int numFrames) noexcept
{
    // Frame 0 is the dark one, so a strip has one bit fewer than frames. With 5 frames, mask 0101
    // gives frame 3: the gap at bit 1 does not matter.
    return highestLitCount (mask, std::min (numFrames - 1, 32));
}

int frameForSegmentMask (double value, int numFrames, MaskSource source) noexcept
{
    return frameForSegmentMask (maskForMeterValue (value, source), numFrames);
}

int frameForStack (double value, int numFrames) noexcept
{
    if (numFrames < 1 || std::isnan (value))
        return 0;

    const auto bits = static_cast<std::uint64_t> (toInt64Sat (value));
    const auto c = highestLitCount (bits, numFrames);
    // N frames have to show N + 1 counts, so two counts share a frame: with 8 frames, 4 scales to
    // 3.5 and 5 to 4.375, and both give frame 4.
    return frameForLevel (static_cast<float> (c) / static_cast<float> (numFrames), numFrames);
}
