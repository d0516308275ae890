/*
 * Pins down the arithmetic that turns a raw meter value into a frame number, an opacity or the
 * next switch position. Each test is a table of values run through one or more free functions,
 * with a trace naming the failing row. The tables dwell on the edges: the last value before a
 * threshold and the first one past it, fractions, negatives, values too large for an integer,
 * infinities and NaN. None of the functions is expected to fail on such input; they settle on a
 * defined result.
 */
#include "panels/framework/PanelRules.h"

#include "panels/framework/FrameMaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    // Both powers of two are exact as doubles. 2^63 is the first value past the signed 64-bit
    // range, so it marks where a plain cast would stop being defined.
    constexpr double twoTo32 = 4294967296.0;
    constexpr double twoTo63 = 9223372036854775808.0;
}

// The value is truncated towards zero before its bits are taken: 5.9 gives 5 and -0.9 gives 0,
// while -1.0 has all 32 low bits set. 2^32 + 1 keeps just its low bit and gives 1. The last row,
// 2^62 + 3 * 2^32, still fits 64 bits but has nothing in the low 32, hence 0.
TEST (PanelRules, maskWordIsTheLow32BitsOfThe64BitIntegerAndNothingOutsideIt)
{
    struct Case { double value; std::uint32_t mask; };
    const Case cases[] = {
        { 0.0, 0u },            { 5.9, 5u },               { 256.0, 256u },
        { -1.0, 0xffffffffu },  { -0.9, 0u },              { twoTo32, 0u },
        { twoTo32 + 1.0, 1u },  { twoTo63, 0u },           { -twoTo63 * 2.0, 0u },
        { 1e300, 0u },          { -1e300, 0u },            { inf, 0u },
        { -inf, 0u },           { notANumber, 0u },               { 4611686018427387904.0 + 3.0 * twoTo32, 0u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (maskWord (c.value), c.mask);
    }
}

TEST (PanelRules, meterRulesGiveTheirFramesForEveryKindOfValue)
{
    // The rule name picks the function in the loop below. In this table "strip" means
    // levelStripFrame; the next test uses the same word for frameForSegmentMask.
    struct Case { const char* rule; double value; int expected; };
    const Case cases[] = {
        // Colour lamps: red first, then green; the second lamp needs red above 224.
        { "colour", 223.0 * 65536.0, 0 },      { "colourAbove", 223.0 * 65536.0, 0 },
        { "colour", 224.0 * 65536.0, 2 },      { "colourAbove", 224.0 * 65536.0, 0 },
        { "colour", 225.0 * 65536.0, 2 },      { "colourAbove", 225.0 * 65536.0, 2 },
        { "colour", 96.0 * 256.0, 0 },         { "colour", 97.0 * 256.0, 1 },
        { "colour", (double) 0xFF6100, 2 },    { "colourAbove", (double) 0xFF6100, 2 },
        { "colour", notANumber, 0 },                  { "colour", inf, 0 },
        { "colour", -1e300, 0 },               { "colour", 1e300, 0 },
        // Eight-frame meters: k = 0..8 from the highest of bits 0..7.
        { "eighths", 0.0, 0 },  { "eighths", 1.0, 1 },   { "eighths", 2.0, 2 },  { "eighths", 4.0, 3 },
        { "eighths", 8.0, 4 },  { "eighths", 16.0, 4 },  { "eighths", 32.0, 5 }, { "eighths", 64.0, 6 },
        { "eighths", 128.0, 7 }, { "eighths", 255.0, 7 }, { "eighths", 256.0, 0 }, { "eighths", -1.0, 7 },
        { "eighths", notANumber, 0 },  { "eighths", 1e300, 0 },
        // Three-frame meters: k = 0..3 give 0, 1, 1, 2.
        { "thirds", 0.0, 0 },   { "thirds", 1.0, 1 },    { "thirds", 2.0, 1 },   { "thirds", 4.0, 2 },
        { "thirds", 7.0, 2 },   { "thirds", 8.0, 0 },    { "thirds", notANumber, 0 },
        // Level strips: the truncated value within 0..10.
        { "strip", -0.5, 0 },   { "strip", 3.9, 3 },     { "strip", 12.0, 10 },  { "strip", notANumber, 0 },
        { "strip", -inf, 0 },   { "strip", inf, 10 },
        // Glows: at least 102, at most 255.
        { "glow", 0.0, 102 },   { "glow", 0.4, 102 },    { "glow", 0.5, 127 },   { "glow", 1.0, 255 },
        { "glow", 1.01, 255 },  { "glow", 2.0, 255 },    { "glow", -3.0, 102 },  { "glow", notANumber, 102 },
        { "glow", 1e300, 255 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rule) + " " + juce::String (c.value));
        const juce::String rule (c.rule);
        // A name that matches none of the branches ends at glowAlpha, so a new rule needs its own
        // branch here. Two worked rows: "eighths" 16.0 has bit 4 as its highest, so k = 5, which
        // shares frame 4 with k = 4; "glow" 0.5 is 127.5 of 255, truncated to 127.
        const int got = rule == "colour"      ? colourLampFrame (c.value, false)
                      : rule == "colourAbove" ? colourLampFrame (c.value, true)
                      : rule == "eighths"     ? eighthsFrame (c.value)
                      : rule == "thirds"      ? thirdsFrame (c.value)
                      : rule == "strip"       ? levelStripFrame (c.value)
                      :                         (int) glowAlpha (c.value);
        EXPECT_EQ (got, c.expected);
    }
}

TEST (PanelRules, stripsSignalLampsAndThreeLevelLampsGiveTheirFrames)
{
    // Highest-set-bit strips: the mask word's highest of bits 0..N - 2, for N = 9, 5 and 21.
    struct Case { const char* rule; int frames; double value; int expected; };
    // With N = 5, 6.0 is binary 110, whose highest bit 2 gives frame 3, while 16.0 has only bit 4,
    // which is past N - 2, and gives 0. With N = 21, 1572864 is 2^20 + 2^19: bit 20 is ignored and
    // bit 19 gives frame 20. A three-level lamp with fewer frames stays on its last one, so 0.96
    // gives 1 with two frames.
    const Case cases[] = {
        { "strip", 9, 0.0, 0 },        { "strip", 9, 1.0, 1 },        { "strip", 9, 3.0, 2 },
        { "strip", 9, 2.9, 2 },        { "strip", 9, 128.0, 8 },      { "strip", 9, 255.0, 8 },
        { "strip", 9, 256.0, 0 },      { "strip", 9, -1.0, 8 },       { "strip", 9, notANumber, 0 },
        { "strip", 5, 4.0, 3 },        { "strip", 5, 6.0, 3 },        { "strip", 5, 8.0, 4 },
        { "strip", 5, 15.0, 4 },       { "strip", 5, 16.0, 0 },       { "strip", 5, 0.9, 0 },
        { "strip", 5, -1.0, 4 },       { "strip", 5, inf, 0 },        { "strip", 5, 1e300, 0 },
        { "strip", 21, 5.9, 3 },       { "strip", 21, 1048575.0, 20 }, { "strip", 21, 1048576.0, 0 },
        { "strip", 21, 1572864.0, 20 }, { "strip", 21, -1.0, 20 },    { "strip", 21, -inf, 0 },
        { "strip", 21, twoTo63, 0 },
        // Three-level lamps: through single precision, so 0.95 itself stays at level 1.
        { "three", 3, 0.48, 0 },       { "three", 3, 0.49, 1 },       { "three", 3, 0.5, 1 },
        { "three", 3, 0.95, 1 },       { "three", 3, 0.96, 2 },       { "three", 3, 1.5, 2 },
        { "three", 3, -1.0, 0 },       { "three", 3, notANumber, 0 }, { "three", 3, inf, 2 },
        { "three", 3, -inf, 0 },       { "three", 3, 1e300, 2 },      { "three", 2, 0.96, 1 },
        { "three", 2, 0.48, 0 },       { "three", 1, 1.0, 0 },
        // Signal lamps: red from 224 wins, then green from 96; fractions truncate.
        { "signal", 3, 224.0 * 65536.0, 2 },                 { "signal", 3, 223.0 * 65536.0 + 96.0 * 256.0, 1 },
        { "signal", 3, 223.0 * 65536.0 + 95.0 * 256.0, 0 }, { "signal", 3, (double) 0xFFFFFF, 2 },
        { "signal", 3, (double) 0x00FF00, 1 },              { "signal", 3, 24575.9, 0 },
        { "signal", 3, 24576.0, 1 },                        { "signal", 3, notANumber, 0 },
        { "signal", 3, inf, 0 },                            { "signal", 3, -1e300, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rule) + " " + juce::String (c.frames) + " " + juce::String (c.value));
        const juce::String rule (c.rule);
        // signalLampFrame takes no frame count; the 3 in its rows serves the trace only. It
        // differs from colourLampFrame at the green threshold: 96 * 256 = 24576 already gives 1
        // here, whereas the colour lamp still gives 0 at green 96.
        const int got = rule == "strip" ? frameForSegmentMask (maskWord (c.value), c.frames)
                      : rule == "three" ? threeLevelLampFrame (c.value, c.frames)
                      :                   signalLampFrame (c.value);
        EXPECT_EQ (got, c.expected);
    }
}

TEST (PanelRules, lampOpacitiesStayBetweenTheirFloorAndOne)
{
    struct Case { double value; float green; float red; };
    // Green adds the value to a floor of 0.4, so 0.3 gives 0.7 and 0.6 reaches 1. Red uses the
    // value itself, raised to at least 0.2. NaN ends at the floor for both.
    const Case cases[] = {
        { 0.0, 0.4f, 0.2f },  { 0.3, 0.7f, 0.3f },  { 0.6, 1.0f, 0.6f },  { 1.5, 1.0f, 1.0f },
        { -1.0, 0.4f, 0.2f }, { notANumber, 0.4f, 0.2f },  { inf, 1.0f, 1.0f },  { -1e300, 0.4f, 0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Compared with a few units of rounding allowed, since 0.4f + 0.3f need not be exactly
        // 0.7f.
        EXPECT_FLOAT_EQ (greenLampOpacity (c.value), c.green);
        EXPECT_FLOAT_EQ (redLampOpacity (c.value), c.red);
    }
}

TEST (PanelRules, aStepGoesToTheNextPositionAndFromTheLastBackToZero)
{
    // The second argument is the number of positions, so with 3 the valid values are 0 to 2. With
    // a single position a step stays at 0, and NaN restarts at 0.
    EXPECT_EQ (nextStep (0.0, 3), 1.0);
    EXPECT_EQ (nextStep (1.0, 3), 2.0);
    EXPECT_EQ (nextStep (2.0, 3), 0.0);
    EXPECT_EQ (nextStep (7.0, 3), 0.0);  // beyond the last, as the host may set it
    EXPECT_EQ (nextStep (0.0, 1), 0.0);
    EXPECT_EQ (nextStep (notANumber, 3), 0.0);
}
