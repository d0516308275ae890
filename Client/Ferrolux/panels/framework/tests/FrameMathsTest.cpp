#include "panels/framework/FrameMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();
}

TEST (FrameMaths, serverNumbersSaturateWhenTheyBecomeIntegers)
{
    struct Case { double value; int truncated; int nearest; };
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
    EXPECT_EQ (frameForStep (6.0), 6);
    EXPECT_EQ (frameForStep (2.9), 2);
    EXPECT_EQ (frameForStep (-0.5), 0);
    EXPECT_EQ (frameForStep (notANumber), 0);
}

TEST (FrameMaths, parameterFollowingFramesSnapToSteps)
{
    struct Case { float normalised; int frames; int frame; };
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
    EXPECT_EQ (lampMaskFromValue (5.0), 5u);
    EXPECT_EQ (lampMaskFromValue (-5.0), 5u);
    EXPECT_EQ (lampMaskFromValue (5.9), 5u);
    EXPECT_EQ (lampMaskFromValue (notANumber), 0u);
    EXPECT_EQ (lampMaskFromValue (-inf), 0x80000000u);

    EXPECT_EQ (fillAlpha (0.5), 127);
    EXPECT_EQ (fillAlpha (1.0), 255);
    EXPECT_EQ (fillAlpha (0.0), 0);
    EXPECT_EQ (fillAlpha (7.0), 255);
    EXPECT_EQ (fillAlpha (notANumber), 0);

    EXPECT_EQ (colourFromValue (0x123456), 0xff123456u);
    EXPECT_EQ (colourFromValue (0x7f123456), 0xff123456u);
    EXPECT_EQ (colourFromValue (notANumber), 0xff000000u);
}

TEST (FrameMaths, rackMeterLevelLaw)
{
    struct Case { float amplitude; float level; };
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

    EXPECT_EQ (unlitBarHeight (205, 1.0f), 0);
    EXPECT_EQ (unlitBarHeight (205, 0.0f), 205);
    EXPECT_EQ (unlitBarHeight (205, 0.9247f), 15);
}

TEST (FrameMaths, steppedOffsetsTruncate)
{
    EXPECT_EQ (steppedOffset (3, 20.0f), 60);
    EXPECT_EQ (steppedOffset (3, 6.7f), 20);
    EXPECT_EQ (steppedOffset (7, 4.0f), 28);
}
