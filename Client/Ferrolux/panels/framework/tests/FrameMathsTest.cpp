/*
 * Pins the arithmetic that turns meter and parameter values into frame numbers, lamp masks,
 * colours and bar heights. Tables pair inputs with expected results, and SCOPED_TRACE puts the
 * failing input into the message. Values that are not numbers give 0, or black for a colour, and
 * values too large or too small usually end at the nearest limit. The exception is the knob rule,
 * which may return a frame past the end of the strip.
 */
#include "panels/framework/FrameMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // NaN fails every ordered comparison, so a plain clamp can let it through. That is why it is
    // tried on its own beside the infinities.
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();
}

TEST (FrameMaths, serverNumbersSaturateWhenTheyBecomeIntegers)
{
    struct Case { double value; int truncated; int nearest; };
    // Halves go away from zero: 2.5 gives 3, where rounding to even would give 2. The last row
    // would round to 2147483648, one more than an int can hold, and C++ leaves such a conversion
    // undefined, so it has to stop at the limit.
    const Case cases[] = {
        { 0.0, 0, 0 },       { 2.9, 2, 3 },         { -2.9, -2, -3 },
        { 2.5, 2, 3 },       { -2.5, -2, -3 },      { 44.5, 44, 45 },
        { notANumber, 0, 0 },       { inf, intMax, intMax }, { -inf, intMin, intMin },
        { 1e300, intMax, intMax }, { -1e300, intMin, intMin },
        { 2147483647.9, intMax, intMax },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (saturatingInt (c.value), c.truncated);
        EXPECT_EQ (nearestIntSaturating (c.value), c.nearest);
    }
}

TEST (FrameMaths, meterFramesTakeHalvesAwayFromZeroAndStayInRange)
{
    struct Case { float value; int frames; int frame; };
    // The level is held to 0..1 and multiplied by the last frame's index, not by the frame count:
    // 0.5 * 89 = 44.5 and 0.0625 * 16 = 1. With two frames the switch comes at one half, and with
    // one frame only 0 is possible.
    const Case cases[] = {
        { 0.5f, 90, 45 },   // 44.5 goes up
        { 1.7f, 90, 89 },   { -3.0f, 90, 0 },   { 0.0625f, 17, 1 },
        { 1.0f, 2, 1 },     { 0.49f, 2, 0 },    { 0.5f, 2, 1 },
        { 0.3f, 1, 0 },     { std::numeric_limits<float>::quiet_NaN(), 90, 0 },
        { std::numeric_limits<float>::infinity(), 90, 89 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (frameForLevel (c.value, c.frames), c.frame);
    }
}

TEST (FrameMaths, knobFramesFollowTheValuesPlaceInTheRange)
{
    struct Case { double value, minimum, maximum; int frames; int frame; };
    // The place in the range is multiplied by the last index: 0 in -20..20 is halfway, so 0.5 * 40
    // = 20. It isn't clamped, so 11 in 0..10 gives 1.1 * 89 = 97.9 and frame 98. An empty range
    // would divide by zero and gives 0 instead.
    const Case cases[] = {
        { 5.0, 0.0, 10.0, 90, 45 },  // 44.5 taken up
        { 10.0, 0.0, 10.0, 90, 89 }, { 0.0, 0.0, 10.0, 90, 0 },
        { -20.0, -20.0, 20.0, 41, 0 }, { 0.0, -20.0, 20.0, 41, 20 },
        { 11.0, 0.0, 10.0, 90, 98 },  // outside: the widget draws nothing
        { 3.0, 3.0, 3.0, 90, 0 },     // empty range
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (frameForProportion (c.value, c.minimum, c.maximum, c.frames), c.frame);
    }
}

TEST (FrameMaths, steppedFramesTruncateTowardZero)
{
    // The value is itself the frame number and only loses its fraction. -0.5 therefore gives 0,
    // where rounding down would give -1.
    EXPECT_EQ (frameForStep (6.0), 6);
    EXPECT_EQ (frameForStep (2.9), 2);
    EXPECT_EQ (frameForStep (-0.5), 0);
    EXPECT_EQ (frameForStep (notANumber), 0);
}

TEST (FrameMaths, parameterFollowingFramesSnapToSteps)
{
    struct Case { float normalised; int frames; int frame; };
    // These rows fit the value times the frame count, rounded and capped at the last frame: 0.5 *
    // 5 = 2.5 gives 3, and 0.25 * 2 = 0.5 already gives 1. Multiplying by the last index, as for
    // meters, would give 2 in the first case.
    const Case cases[] = {
        { 0.0f, 2, 0 }, { 0.24f, 2, 0 }, { 0.25f, 2, 1 }, { 1.0f, 2, 1 },
        { 0.5f, 5, 3 }, { 1.0f, 5, 4 },  { -1.0f, 5, 0 }, { 2.0f, 5, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        EXPECT_EQ (frameForNormalised (c.normalised, c.frames), c.frame);
    }
}

TEST (FrameMaths, lampMasksAndColoursFromMeterValues)
{
    // The fraction and the sign are dropped, so 5.9 and -5 both give binary 101. Minus infinity
    // stops at the smallest int, whose magnitude 0x80000000 fits only in an unsigned number.
    EXPECT_EQ (lampMaskFromValue (5.0), 5u);
    EXPECT_EQ (lampMaskFromValue (-5.0), 5u);
    EXPECT_EQ (lampMaskFromValue (5.9), 5u);
    EXPECT_EQ (lampMaskFromValue (notANumber), 0u);
    EXPECT_EQ (lampMaskFromValue (-inf), 0x80000000u);

    // 0.5 * 255 = 127.5 is truncated, not rounded. Values beyond 1 stop at full opacity.
    EXPECT_EQ (fillAlpha (0.5), 127);
    EXPECT_EQ (fillAlpha (1.0), 255);
    EXPECT_EQ (fillAlpha (0.0), 0);
    EXPECT_EQ (fillAlpha (7.0), 255);
    EXPECT_EQ (fillAlpha (notANumber), 0);

    // Only the low 24 bits of the value count. The top byte is replaced by ff, so a colour from a
    // meter value is opaque whatever was there before.
    EXPECT_EQ (colourFromValue (0x123456), 0xff123456u);
    EXPECT_EQ (colourFromValue (0x7f123456), 0xff123456u);
    EXPECT_EQ (colourFromValue (notANumber), 0xff000000u);
}

TEST (FrameMaths, rackMeterLevelLaw)
{
    struct Case { float amplitude; float level; };
    // The level is the decibel value plus 3.01, placed on a scale from -40 to 0. For 0.5 that is
    // -6.02 + 3.01 = -3.01, and 36.99 / 40 = 0.92474. Zero and negative amplitudes have no usable
    // logarithm and give 0.
    const Case cases[] = {
        { 1.0f, 1.0f },                 // +3.01 dB clamps to 0
        { 0.5f, 0.92474f },             // -3.01 dB
        { 0.00707f, 0.0f },             // -40 dB
        { 0.0f, 0.0f }, { -1.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        EXPECT_NEAR (meterLevelForAmplitude (c.amplitude), c.level, 1.0e-4f);
    }

    // The unlit part is what the level leaves over: 205 * (1 - 0.9247) = 15.4, which becomes 15
    // pixels.
    EXPECT_EQ (unlitBarHeight (205, 1.0f), 0);
    EXPECT_EQ (unlitBarHeight (205, 0.0f), 205);
    EXPECT_EQ (unlitBarHeight (205, 0.9247f), 15);
}

TEST (FrameMaths, steppedOffsetsTruncate)
{
    // The fraction goes after the multiplication: 3 * 6.7 = 20.1 gives 20, where truncating the
    // step first would give 18.
    EXPECT_EQ (steppedOffset (3, 20.0f), 60);
    EXPECT_EQ (steppedOffset (3, 6.7f), 20);
    EXPECT_EQ (steppedOffset (7, 4.0f), 28);
}

TEST (FrameMaths, meterRulesTurnServerValuesIntoFrames)
{
    // The three mask rules share one function and differ only in how the value is turned into 32
    // bits before the bits are looked at.
    enum Rule { level, mask, maskSingle, mask64, stack };
    struct Case { const char* what; Rule rule; double value; int frames; int frame; };
    // A mask shows its highest lit bit, counted from 1, among as many bits as there are frames
    // after frame 0. With 6 frames 5 is binary 101 and gives 3, while 32 is the sixth bit and
    // gives 0. In a stack of 20 frames bits 9 and 10, 512 and 1024, share frame 10, so 524288, bit
    // 19, is the last to count.
    const Case cases[] = {
        { "lamp-row meter",   maskSingle, 5.0, 17, 3 },        { "lamp-row meter", maskSingle, 65536.0, 17, 0 },
        { "lamp-row meter",   maskSingle, 32768.0, 17, 16 },   { "lamp",           maskSingle, 3.0, 2, 1 },
        { "lamp",             maskSingle, 2.0, 2, 0 },
        { "lamp chain",       mask, 0.9, 6, 0 },     { "lamp chain", mask, 1.0, 6, 1 },     { "lamp chain", mask, 3.0, 6, 2 },
        { "lamp chain",       mask, 5.0, 6, 3 },     { "lamp chain", mask, 16.0, 6, 5 },    { "lamp chain", mask, 31.0, 6, 5 },
        { "lamp chain",       mask, 32.0, 6, 0 },
        { "64-bit lamp row",  mask64, 2.9, 17, 2 },  { "64-bit lamp row", mask64, 65535.0, 17, 16 },
        { "64-bit lamp row",  mask64, 65536.0, 17, 0 },
        { "64-bit lamp row",  mask64, 4294967296.0 + 5.0, 17, 3 },  // only the low 32 bits count
        { "stack",            stack, 512.0, 20, 10 },  { "stack", stack, 1024.0, 20, 10 },
        { "stack",            stack, 524288.0, 20, 19 }, { "stack", stack, 1048576.0, 20, 0 },
        { "stack",            stack, 1.0, 20, 1 },
        { "level",            level, 0.5, 90, 45 },  { "level", level, 0.5, 180, 90 },  { "level", level, 0.5, 120, 60 },
        { "level",            level, 1.5, 90, 89 },  { "level", level, -1.0, 90, 0 },
        // Server values that are not numbers of the expected kind: no undefined behaviour,
        // frame 0 or the clamped end.
        { "NaN level", level, notANumber, 90, 0 },         { "NaN mask", mask, notANumber, 6, 0 },
        { "NaN single", maskSingle, notANumber, 17, 0 },   { "NaN 64", mask64, notANumber, 17, 0 },
        { "NaN stack", stack, notANumber, 20, 0 },
        { "inf level", level, inf, 90, 89 },               { "-inf level", level, -inf, 90, 0 },
        { "1e300 level", level, 1e300, 90, 89 },           { "1e300 mask", mask, 1e300, 6, 5 },
        { "1e300 single", maskSingle, 1e300, 17, 16 },     { "1e300 64", mask64, 1e300, 17, 16 },
        { "1e300 stack", stack, 1e300, 20, 19 },           { "-1e300 stack", stack, -1e300, 20, 0 },
        { "inf single", maskSingle, inf, 17, 16 },         { "-inf 64", mask64, -inf, 17, 0 },
        { "-1 mask", mask, -1.0, 6, 5 },                   { "-1 single", maskSingle, -1.0, 17, 16 },
        { "-1 64", mask64, -1.0, 17, 16 },                 { "-1 stack", stack, -1.0, 20, 19 },
        { "mask beyond 32 bits", mask, 1e12, 6, 5 },       { "beyond 32 bits single", maskSingle, 1e12, 17, 16 },
        { "no frames", mask, 7.0, 0, 0 },                  { "one frame", mask, 7.0, 1, 0 },
        { "no frames stack", stack, 7.0, 0, 0 },           { "no frames level", level, 0.7, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.what << " " << c.value << " of " << c.frames);
        // No row expects -1, so a rule that the switch doesn't handle would fail instead of
        // passing by chance.
        int frame = -1;

        switch (c.rule)
        {
            case level:      frame = frameForMeterLevel (c.value, c.frames); break;
            case mask:       frame = frameForSegmentMask (c.value, c.frames, MaskSource::truncated); break;
            case maskSingle: frame = frameForSegmentMask (c.value, c.frames, MaskSource::viaSingle); break;
            case mask64:     frame = frameForSegmentMask (c.value, c.frames, MaskSource::low32Of64); break;
            case stack:      frame = frameForStack (c.value, c.frames); break;
        }

        EXPECT_EQ (frame, c.frame);
    }
}
