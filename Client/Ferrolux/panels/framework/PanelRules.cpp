/*
 * Turns raw meter doubles into frame numbers, opacities and control steps, keeping each narrowing
 * and integer cast within its defined range. Mask rules read their bits through maskWord; colour
 * rules go through colourWord, which narrows to float and then uses maskWord too. NaN needs care
 * throughout, because std::clamp passes it on unchanged.
 */
#include "panels/framework/PanelRules.h"

#include "panels/framework/FrameMaths.h"

#include <algorithm>
#include <cmath>

std::uint32_t maskWord (double value) noexcept
{
    constexpr double limit = 9223372036854775808.0;  // 2^63

    if (! (value > -limit && value < limit))  // NaN fails both
        return 0;

    const auto whole = static_cast<std::int64_t> (value);  // in range: truncation is defined
    // Going through the unsigned type wraps negatives modulo 2^64 before the low half is kept:
    // 4294967301.0 (2^32 + 5) gives 5.
    return static_cast<std::uint32_t> (static_cast<std::uint64_t> (whole) & 0xffffffffu);
}

namespace
{
    /** The colour word a meter value carries: through single precision, as the colour was
        sent; a value beyond any colour (infinite, huge) carries none. */
    std::uint32_t colourWord (double value) noexcept
    {
        // The clamp keeps the cast to float in range, and 1e30 still lies beyond maskWord's limit,
        // so huge values give 0. Whole numbers up to 0xFFFFFF survive the float exactly.
        return maskWord (static_cast<double> (static_cast<float> (std::clamp (value, -1.0e30, 1.0e30))));
    }
}

int colourLampFrame (double value, bool redAbove) noexcept
{
    const auto colour = colourWord (value);
    const auto red = (colour >> 16) & 0xffu;
    const auto green = (colour >> 8) & 0xffu;

    // For 0xE06100 red is 224 and green 97: the plain rule gives 2, while redAbove falls through
    // to green and gives 1.
    if (redAbove ? red > 224 : red >= 224)
        return 2;

    return green > 96 ? 1 : 0;
}

int signalLampFrame (double value) noexcept
{
    const auto colour = colourWord (value);

    if (((colour >> 16) & 0xffu) >= 224)
        return 2;

    return ((colour >> 8) & 0xffu) >= 96 ? 1 : 0;
}

int threeLevelLampFrame (double value, int numFrames) noexcept
{
    // Widened back from single precision, so 0.95 itself (0.94999999) stays at level 1.
    const auto v = static_cast<double> (static_cast<float> (std::clamp (value, -1.0e30, 1.0e30)));
    const int level = v >= 0.95 ? 2 : (v > 0.48 ? 1 : 0);  // NaN fails both
    return std::max (0, std::min (level, numFrames - 1));
}

namespace
{
    float clampedOpacity (double value, float offset, float floor) noexcept
    {
        if (std::isnan (value))
            return floor;

        const auto v = static_cast<float> (std::clamp (value, -2.0, 2.0)) + offset;
        return std::clamp (v, floor, 1.0f);
    }

    // Returns a one-based position, so 0 is free to mean that no bit is lit. Mask 20 (bits 4 and
    // 2) gives 5, which eighthsFrame passes on as 0.625.
    int highestLit (std::uint32_t mask, int bits) noexcept
    {
        for (int bit = bits - 1; bit >= 0; --bit)
            if ((mask >> bit) & 1u)
                return bit + 1;

        return 0;
    }
}

float greenLampOpacity (double value) noexcept { return clampedOpacity (value, 0.4f, 0.4f); }
float redLampOpacity (double value) noexcept   { return clampedOpacity (value, 0.0f, 0.2f); }

std::uint8_t glowAlpha (double value) noexcept
{
    if (std::isnan (value))
        return 102;

    const auto scaled = static_cast<float> (std::clamp (value, -2.0, 2.0)) * 255.0f;
    return static_cast<std::uint8_t> (std::clamp (saturatingInt ((double) scaled), 102, 255));
}

int eighthsFrame (double value) noexcept
{
    return frameForLevel (static_cast<float> (highestLit (maskWord (value), 8)) * 0.125f, 8);
}

int thirdsFrame (double value) noexcept
{
    return frameForLevel (static_cast<float> (highestLit (maskWord (value), 3)) / 3.0f, 3);
}

int levelStripFrame (double value) noexcept
{
    return std::clamp (saturatingInt (value), 0, 10);
}

double nextStep (double value, int steps) noexcept
{
    // NaN compares false with everything, so it needs its own test to return to 0. With 3 steps
    // the values run 0, 1, 2, 0.
    return value >= static_cast<double> (steps - 1) || std::isnan (value) ? 0.0 : value + 1.0;
}
