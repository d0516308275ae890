/*
 * Checks the tables that turn a knob step or menu choice into the text shown and, for levels, into
 * the code sent. Fixed lists are tested for their length and for texts at their ends and where
 * their spacing changes. Time settings are built from ranges: each range expands to a list of
 * values, and the label makers provide one label for each value across all ranges. The last test
 * covers the two conversions that turn a knob value or menu result into an index, or into nothing
 * when it lies outside the list.
 */
#include "panels/units/reverbs/BricM7Tables.h"

#include <gtest/gtest.h>

TEST (BricM7Tables, everyKnobListHasTheUnitsStepCount)
{
    // Refers to the list instead of copying it, so the list has to outlive the table of cases.
    struct Case { const char* name; const juce::StringArray& list; int size; };
    // A list's length is the number of steps its setting has, so one text more or less would shift
    // or cut off the steps behind it. The three group lists match the 6, 11 and 9 time ranges
    // expanded further down.
    const Case cases[] = {
        { "modulation", bricModulationLabels, 12 },      { "diffusion", bricDiffusionLabels, 11 },
        { "density", bricDensityLabels, 11 },            { "vlf", bricVlfLabels, 21 },
        { "size", bricSizeLabels, 31 },                  { "rolloff", bricRolloffLabels, 71 },
        { "early select", bricEarlySelectLabels, 32 },   { "early mix", bricEarlyReverbMixLabels, 41 },
        { "delay level", bricDelayLevelLabels, 16 },     { "delay mod", bricDelayModLabels, 12 },
        { "hf mult", bricHfRtMultLabels, 17 },           { "hf xover", bricHfRtXoverLabels, 37 },
        { "lf mult", bricLfRtMultLabels, 57 },           { "lf xover", bricLfRtXoverLabels, 27 },
        { "pre-delay groups", bricPreDelayGroups, 6 },   { "reverb time groups", bricReverbTimeGroups, 11 },
        { "delay time groups", bricDelayTimeGroups, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.list.size(), c.size);
    }

    // Kept out of the table above because its entries pair a label with a level code and are not
    // plain strings.
    EXPECT_EQ (bricLevelLabels.size(), 68u);
}

TEST (BricM7Tables, stepsShowTheUnitsOwnTexts)
{
    struct Case { const char* name; const juce::StringArray& list; int step; const char* text; };
    // Texts are matched to the blank, so "-14dB" without one and the padded "  1  " are intended.
    // Many cases sit in pairs around a change of spacing: the rolloff goes from 400 to 480 Hz, and
    // the LF multiplier from 2.00 to 2.10. The early mix raises its left side up to step 20, where
    // both stand at 20, and then lowers the right one.
    const Case cases[] = {
        { "modulation", bricModulationLabels, 0, "Off" },
        { "modulation", bricModulationLabels, 1, "Low" },
        { "modulation", bricModulationLabels, 10, "9" },
        { "modulation", bricModulationLabels, 11, "High" },
        { "delay mod", bricDelayModLabels, 0, "Off" },
        { "delay mod", bricDelayModLabels, 11, "High" },
        { "diffusion", bricDiffusionLabels, 0, "Low" },
        { "diffusion", bricDiffusionLabels, 5, "5" },
        { "diffusion", bricDiffusionLabels, 10, "High" },
        { "density", bricDensityLabels, 10, "High" },
        { "vlf", bricVlfLabels, 0, "-20 dB" },
        { "vlf", bricVlfLabels, 5, "-15 dB" },
        { "vlf", bricVlfLabels, 6, "-14dB" },
        { "vlf", bricVlfLabels, 7, "-13 dB" },
        { "vlf", bricVlfLabels, 20, "0 dB" },
        { "size", bricSizeLabels, 0, "Small" },
        { "size", bricSizeLabels, 1, "  1  " },
        { "size", bricSizeLabels, 29, " 29  " },
        { "size", bricSizeLabels, 30, "Large" },
        { "rolloff", bricRolloffLabels, 0, "80Hz" },
        { "rolloff", bricRolloffLabels, 8, "400Hz" },
        { "rolloff", bricRolloffLabels, 9, "480Hz" },
        { "rolloff", bricRolloffLabels, 14, "1000Hz" },
        { "rolloff", bricRolloffLabels, 20, "2400Hz" },
        { "rolloff", bricRolloffLabels, 69, "22000Hz" },
        { "rolloff", bricRolloffLabels, 70, "Full" },
        { "early select", bricEarlySelectLabels, 0, "  0  " },
        { "early select", bricEarlySelectLabels, 31, " 31  " },
        { "early mix", bricEarlyReverbMixLabels, 0, "0 <> 20" },
        { "early mix", bricEarlyReverbMixLabels, 20, "20 <> 20" },
        { "early mix", bricEarlyReverbMixLabels, 21, "20 <> 19" },
        { "early mix", bricEarlyReverbMixLabels, 40, "20 <> 0" },
        { "delay level", bricDelayLevelLabels, 0, "Off" },
        { "delay level", bricDelayLevelLabels, 1, "-20dB" },
        { "delay level", bricDelayLevelLabels, 15, "-6dB" },
        { "hf mult", bricHfRtMultLabels, 0, "0.20 X" },
        { "hf mult", bricHfRtMultLabels, 1, "0.25 X" },
        { "hf mult", bricHfRtMultLabels, 16, "1.00 X" },
        { "hf xover", bricHfRtXoverLabels, 0, "200Hz" },
        { "hf xover", bricHfRtXoverLabels, 10, "800Hz" },
        { "hf xover", bricHfRtXoverLabels, 11, "1000Hz" },
        { "hf xover", bricHfRtXoverLabels, 12, "1200Hz" },
        { "hf xover", bricHfRtXoverLabels, 13, "1400Hz" },
        { "hf xover", bricHfRtXoverLabels, 21, "4000Hz" },
        { "hf xover", bricHfRtXoverLabels, 22, "4800Hz" },
        { "hf xover", bricHfRtXoverLabels, 36, "16000Hz" },
        { "lf mult", bricLfRtMultLabels, 36, "2.00 X" },
        { "lf mult", bricLfRtMultLabels, 37, "2.10 X" },
        { "lf mult", bricLfRtMultLabels, 56, "4.00 X" },
        { "lf xover", bricLfRtXoverLabels, 0, "80Hz" },
        { "lf xover", bricLfRtXoverLabels, 26, "4800Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " step " + juce::String (c.step));
        // A JUCE string array gives an empty string for an index outside it, so a list that is too
        // short shows up here as a wrong text and not as a crash.
        EXPECT_EQ (c.list[c.step], juce::String (c.text));
    }
}

TEST (BricM7Tables, levelStepsCarryTheirLabelAndLevelCode)
{
    struct Case { int step; const char* label; int code; };
    // Steps are not evenly spaced. From step 1 to 2 the level rises by 1 dB and the code by 2;
    // from step 55 to 56 it rises by half a decibel and the code by 1. Step and code therefore
    // cannot stand in for each other.
    const Case cases[] = {
        { 0, "Off", 0 },         { 1, "-60.0 dB", 1 },   { 2, "-59.0 dB", 3 },
        { 55, "-6.0 dB", 109 },  { 56, "-5.5 dB", 110 }, { 61, "-3.0 dB", 115 },
        { 62, "-2.5dB", 116 },   { 65, "-1.0dB", 119 },  { 66, "-0.5 dB", 120 },
        { 67, "Full", 121 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        EXPECT_EQ (bricLevelLabels[(size_t) c.step].label, juce::String (c.label));
        EXPECT_EQ (bricLevelLabels[(size_t) c.step].value, c.code);
        EXPECT_EQ (bricLevelCodeForStep (c.step), c.code);
    }

    // Every coded level follows 121 + 2 x dB, one step being half a decibel.
    for (size_t step = 1; step < bricLevelLabels.size() - 1; ++step)
    {
        // Cutting before "dB" and trimming handles both spellings, "-6.0 dB" and "-2.5dB". The
        // latter gives 121 - 5 = 116. The loop leaves out the first and last step because "Off"
        // and "Full" hold no number.
        const auto db = bricLevelLabels[step].label.upToFirstOccurrenceOf ("dB", false, false).trim().getDoubleValue();
        EXPECT_EQ (bricLevelLabels[step].value, 121 + (int) (2.0 * db)) << step;
    }

    // Past the list the step itself is written, cut to a byte.
    EXPECT_EQ (bricLevelCodeForStep (68), 68);
    // 300 is 0x12C, so the byte left over is 0x2C, or 44.
    EXPECT_EQ (bricLevelCodeForStep (300), 300 & 0xFF);
}

TEST (BricM7Tables, timeRangesExpandToTheUnitsValueCounts)
{
    // The counts add up to the 137 reverb time steps expected in the next test. Their running sum
    // shows where a range starts: the second at step 16, the fourth at 16 + 20 + 20 = 56.
    const int reverbCounts[] = { 16, 20, 20, 10, 10, 10, 10, 10, 10, 10, 11 };

    for (size_t i = 0; i < bricReverbTimeRanges.size(); ++i)
        EXPECT_EQ ((int) expandBricTimeRange (bricReverbTimeRanges[i]).size(), reverbCounts[i]) << i;

    // Together 86 steps, with the fourth range starting at 20 + 15 + 13 = 48.
    const int preDelayCounts[] = { 20, 15, 13, 12, 13, 13 };

    for (size_t i = 0; i < bricPreDelayRanges.size(); ++i)
        EXPECT_EQ ((int) expandBricTimeRange (bricPreDelayRanges[i]).size(), preDelayCounts[i]) << i;

    // Ranges of 13 and 12 values take turns, 113 in all.
    const int delayCounts[] = { 13, 12, 13, 12, 13, 12, 13, 12, 13 };

    for (size_t i = 0; i < bricDelayTimeRanges.size(); ++i)
        EXPECT_EQ ((int) expandBricTimeRange (bricDelayTimeRanges[i]).size(), delayCounts[i]) << i;

    // A range may cover no value at all. Whole-number and fractional ranges both then expand to an
    // empty list, not to a single value.
    EXPECT_TRUE (expandBricTimeRange (BricTimeRange<int> { 8, 100, 100 }).empty());
    EXPECT_TRUE (expandBricTimeRange (BricTimeRange<float> { 0.5f, 1.0f, 2.0f }).empty());
}

TEST (BricM7Tables, timeSettingsGetOneLabelPerStep)
{
    const auto preDelay = makeBricPreDelayLabels();
    const auto reverbTime = makeBricReverbTimeLabels();
    const auto delayTime = makeBricDelayTimeLabels();

    // The totals equal the sums of the range counts above, so no value is dropped or doubled where
    // two ranges meet. They are asserted first because the cases below reach up to the last step.
    ASSERT_EQ (preDelay.size(), 86);
    ASSERT_EQ (reverbTime.size(), 137);
    ASSERT_EQ (delayTime.size(), 113);

    struct Case { const char* name; const juce::StringArray& labels; int step; const char* text; };
    // Several cases sit on either side of a seam between ranges, such as reverb time steps 15 and
    // 16 or delay time steps 12 and 13. Pre-delay numbers are padded to three characters, and
    // reverb times end in a blank; both belong to the text.
    const Case cases[] = {
        { "pre-delay", preDelay, 0, "  0 mSec" },
        { "pre-delay", preDelay, 19, " 38 mSec" },
        { "pre-delay", preDelay, 20, " 40 mSec" },
        { "pre-delay", preDelay, 48, "204 mSec" },
        { "pre-delay", preDelay, 85, "500 mSec" },
        { "reverb time", reverbTime, 0, "0.20 Sec " },
        { "reverb time", reverbTime, 15, "0.95 Sec " },
        { "reverb time", reverbTime, 16, "1.00 Sec " },
        { "reverb time", reverbTime, 55, "2.95 Sec " },
        { "reverb time", reverbTime, 56, "3.00 Sec " },
        { "reverb time", reverbTime, 95, "7.80 Sec " },
        { "reverb time", reverbTime, 126, "20.00 Sec " },
        { "reverb time", reverbTime, 136, "30.00 Sec " },
        { "delay time", delayTime, 0, "100 mSec" },
        { "delay time", delayTime, 12, "196 mSec" },
        { "delay time", delayTime, 13, "204 mSec" },
        { "delay time", delayTime, 112, "996 mSec" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " step " + juce::String (c.step));
        EXPECT_EQ (c.labels[c.step], juce::String (c.text));
    }

    // Every delay time is 100 + 8 x step.
    for (int step = 0; step < delayTime.size(); ++step)
        EXPECT_EQ (delayTime[step].getIntValue(), 100 + 8 * step) << step;
}

TEST (BricM7Tables, knobValuesAndMenuResultsOutsideTheListSelectNothing)
{
    struct Case { double value; int size; std::optional<int> step; };
    // The fraction is cut towards zero, so 11.9 is step 11 and -0.5 is still step 0, while -1.0 is
    // outside. A value like 1.0e12 does not fit an int, and converting it would be undefined in
    // C++, so the range has to be settled on the double. An empty list has no step, not even 0.
    const Case steps[] = {
        { 0.0, 12, 0 }, { 11.0, 12, 11 }, { 11.9, 12, 11 }, { 12.0, 12, std::nullopt },
        { -0.5, 12, 0 }, { -1.0, 12, std::nullopt }, { 1.0e12, 12, std::nullopt }, { 0.0, 0, std::nullopt },
    };

    for (const auto& c : steps)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (bricStepForValue (c.value, c.size), c.step);
    }

    struct Result { int result; int size; std::optional<int> index; };
    // Menu results count from 1, so 86 picks index 85, the last of 86 items. Zero is what a
    // dismissed menu returns and selects nothing, like any result beyond the list.
    const Result results[] = {
        { 0, 86, std::nullopt }, { 1, 86, 0 }, { 86, 86, 85 }, { 87, 86, std::nullopt }, { -1, 86, std::nullopt },
    };

    for (const auto& c : results)
    {
        SCOPED_TRACE (c.result);
        EXPECT_EQ (bricIndexForMenuResult (c.result, c.size), c.index);
    }
}
