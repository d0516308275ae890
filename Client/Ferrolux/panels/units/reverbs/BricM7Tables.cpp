/*
 * Turns the reverb's step numbers into the texts shown for them, and raw values or menu results
 * back into checked positions. The fixed lists are filled once, during static initialisation, and
 * a step is simply a position in its list, so inserting or removing a label renumbers all those
 * after it. Level rows also carry the code to send, which bricLevelCodeForStep looks up. The time
 * labels are instead built on each call, by expanding ranges and printing the values. Static
 * objects in other source files must not count on these lists being filled yet.
 */
#include "panels/units/reverbs/BricM7Tables.h"

#include <cmath>
#include <cstdio>

namespace
{
    // The buffer holds 11 characters and a terminator; longer text is cut off.
    juce::String printed (const char* format, int value)
    {
        char buffer[12] {};
        std::snprintf (buffer, sizeof (buffer), format, value);
        return buffer;
    }

    // Twelve labels, positions 0 to 11, so a position fits in one nibble.
    juce::StringArray offLowOneToNineHigh()
    {
        juce::StringArray labels { "Off", "Low" };

        for (int i = 1; i <= 9; ++i)
            labels.add (juce::String (i));

        labels.add ("High");
        return labels;
    }

    juce::StringArray lowOneToNineHigh()
    {
        juce::StringArray labels { "Low" };

        for (int i = 1; i <= 9; ++i)
            labels.add (juce::String (i));

        labels.add ("High");
        return labels;
    }

    juce::StringArray makeVlfLabels()
    {
        juce::StringArray labels;

        // Step 0 is -20 dB and step 20 is 0 dB.
        for (int step = 0; step <= 20; ++step)
            labels.add (juce::String (step - 20) + " dB");

        // The unit's own list writes this one step without the blank.
        labels.set (6, "-14dB");
        return labels;
    }

    // A number right-aligned in 3 characters followed by two blanks.
    juce::StringArray numberedSteps (int first, int last)
    {
        juce::StringArray labels;

        for (int i = first; i <= last; ++i)
            labels.add (printed ("%3d  ", i));

        return labels;
    }

    juce::StringArray makeSizeLabels()
    {
        juce::StringArray labels { "Small" };
        labels.addArray (numberedSteps (1, 29));
        labels.add ("Large");
        return labels;
    }

    struct FrequencyRun
    {
        int first, last, step;
    };

    // Both ends of a run are included. A run therefore has to start past the last value of the run
    // before it, or a label would appear twice and shift the positions that follow.
    juce::StringArray frequencies (std::initializer_list<FrequencyRun> runs)
    {
        juce::StringArray labels;

        for (const auto& run : runs)
            for (int hz = run.first; hz <= run.last; hz += run.step)
                labels.add (juce::String (hz) + "Hz");

        return labels;
    }

    juce::StringArray makeRolloffLabels()
    {
        // The runs give 9, 5, 6 and 50 labels, so 480Hz is position 9, 1000Hz is 14, 22000Hz is 69
        // and "Full" lands on 70.
        auto labels = frequencies ({ { 80, 400, 40 }, { 480, 800, 80 }, { 1000, 2000, 200 }, { 2400, 22000, 400 } });
        labels.add ("Full");
        return labels;
    }

    juce::StringArray makeEarlyReverbMixLabels()
    {
        juce::StringArray labels;

        for (int step = 0; step <= 20; ++step)
            labels.add (juce::String (step) + " <> 20");

        // The balanced "20 <> 20" was already added as step 20, so this half starts at "20 <> 19"
        // and ends with "20 <> 0" at step 40.
        for (int step = 21; step <= 40; ++step)
            labels.add ("20 <> " + juce::String (40 - step));

        return labels;
    }

    juce::StringArray makeDelayLevelLabels()
    {
        juce::StringArray labels { "Off" };

        // Step 1 is -20dB and step 15 is -6dB; with "Off" the 16 positions exactly fill one
        // nibble.
        for (int step = 1; step <= 15; ++step)
            labels.add ("-" + juce::String (21 - step) + "dB");

        return labels;
    }

    struct MultiplierRun
    {
        int firstHundredths, lastHundredths, stepHundredths;
    };

    // Multipliers are counted in hundredths so that no rounding can creep in.
    juce::StringArray multipliers (std::initializer_list<MultiplierRun> runs)
    {
        juce::StringArray labels;

        for (const auto& run : runs)
        {
            for (int h = run.firstHundredths; h <= run.lastHundredths; h += run.stepHundredths)
            {
                char buffer[16] {};
                // The two-digit remainder keeps its leading zero: 105 prints as "1.05 X".
                std::snprintf (buffer, sizeof (buffer), "%d.%02d X", h / 100, h % 100);
                labels.add (buffer);
            }
        }

        return labels;
    }

    // Codes count half decibels from 1 at -60 dB, so the whole-decibel rows take the odd codes 1
    // to 109. A row's position, 0 to 67, is the step and differs from its code: step 30 is "-31.0
    // dB" with code 59.
    std::vector<ValueLabel> makeLevelLabels()
    {
        std::vector<ValueLabel> rows;
        rows.push_back ({ "Off", 0 });

        // -60 dB to -6 dB in whole decibels.
        for (int step = 1; step <= 55; ++step)
            rows.push_back ({ juce::String (step - 61) + ".0 dB", step * 2 - 1 });

        // -5.5 dB to -0.5 dB in half decibels, written as the unit writes them.
        const char* const halfSteps[] = { "-5.5 dB", "-5.0 dB", "-4.5 dB", "-4.0 dB", "-3.5 dB", "-3.0 dB",
                                          "-2.5dB",  "-2.0dB",  "-1.5dB",  "-1.0dB",  "-0.5 dB" };
        int step = 56;

        for (auto* text : halfSteps)
        {
            // Step 56 gives code 110, one above the 109 of -6.0 dB, and step 66 gives 120, one
            // below "Full".
            rows.push_back ({ text, step + 54 });
            ++step;
        }

        rows.push_back ({ "Full", 121 });
        return rows;
    }

    // The element type of `ranges` selects the int or float expandBricTimeRange. Ranges are joined
    // in their given order and repeats are kept, so that order fixes the label positions.
    template <typename Ranges, typename Print>
    juce::StringArray labelsForRanges (const Ranges& ranges, Print print)
    {
        juce::StringArray labels;

        for (const auto& range : ranges)
            for (auto value : expandBricTimeRange (range))
                labels.add (print (value));

        return labels;
    }
}

const juce::StringArray bricModulationLabels = offLowOneToNineHigh();
const juce::StringArray bricDiffusionLabels = lowOneToNineHigh();
const juce::StringArray bricDensityLabels = lowOneToNineHigh();
const juce::StringArray bricVlfLabels = makeVlfLabels();
const juce::StringArray bricSizeLabels = makeSizeLabels();
const juce::StringArray bricRolloffLabels = makeRolloffLabels();
const juce::StringArray bricEarlySelectLabels = numberedSteps (0, 31);
const juce::StringArray bricEarlyReverbMixLabels = makeEarlyReverbMixLabels();
const juce::StringArray bricDelayLevelLabels = makeDelayLevelLabels();
const juce::StringArray bricDelayModLabels = offLowOneToNineHigh();
const juce::StringArray bricHfRtMultLabels = multipliers ({ { 20, 100, 5 } });
const juce::StringArray bricHfRtXoverLabels =
    frequencies ({ { 200, 400, 40 }, { 480, 800, 80 }, { 1000, 2000, 200 }, { 2400, 4000, 400 }, { 4800, 16000, 800 } });
// The first run gives 37 labels up to "2.00 X"; "2.10 X" is position 37 and "4.00 X" is 56.
const juce::StringArray bricLfRtMultLabels = multipliers ({ { 20, 200, 5 }, { 210, 400, 10 } });
const juce::StringArray bricLfRtXoverLabels =
    frequencies ({ { 80, 400, 40 }, { 480, 800, 80 }, { 1000, 2000, 200 }, { 2400, 4800, 400 } });

const std::vector<ValueLabel> bricLevelLabels = makeLevelLabels();

// The group titles here and below are literals: a change to the time ranges does not reach them.
const juce::StringArray bricPreDelayGroups { "0 - 38ms", "40ms - 96ms", "100ms - 196ms",
                                             "204ms - 292ms", "300ms - 396ms", "404ms - 500ms" };

const juce::StringArray bricReverbTimeGroups { "0.2sec - 0.95sec", "1sec - 1.95sec", "2sec - 2.95sec",
                                               "3sec - 3.9sec", "4sec - 4.9sec", "5sec - 5.9sec",
                                               "6sec - 7.8sec", "8sec - 9.8sec", "10sec - 14.5sec",
                                               "15sec - 19.5sec", "20sec - 30sec" };

const juce::StringArray bricDelayTimeGroups { "100ms - 196ms", "200ms - 292ms", "300ms - 396ms",
                                              "400ms - 492ms", "500ms - 596ms", "600ms - 692ms",
                                              "700ms - 796ms", "800ms - 892ms", "900ms - 996ms" };

int bricLevelCodeForStep (int step) noexcept
{
    // Step 67 gives 121. A step outside the table gives its own low byte instead, so 68 gives 68
    // and -1 gives 255.
    if (step >= 0 && step < (int) bricLevelLabels.size())
        return bricLevelLabels[(size_t) step].value;

    return step & 0xFF;
}

std::vector<int> expandBricTimeRange (const BricTimeRange<int>& range)
{
    std::vector<int> values;

    // A zero or negative step would keep the loop below from reaching the end.
    if (range.step <= 0)
        return values;

    // The end itself is left out: start 100, end 200 and step 4 give 25 values, the last being
    // 196.
    for (int value = range.start; value < range.end; value += range.step)
        values.push_back (value);

    return values;
}

std::vector<float> expandBricTimeRange (const BricTimeRange<float>& range)
{
    std::vector<float> values;

    // Written as negations so that a NaN also yields an empty list. Testing start against end here
    // lets the loop below store its first value before it compares.
    if (! (range.step > 0.0f) || ! (range.start < range.end))
        return values;

    // Each sum is rounded to a float before the comparison, as the unit's
    // menus count their items; the ends sit just above the last wanted value.
    float value = range.start;

    do
    {
        values.push_back (value);
        // The value is accumulated, so rounding carries from item to item. Computing start + n *
        // step instead could change how many items fit below the end. The step must be large
        // enough to change the value at float precision.
        value = static_cast<float> (value + range.step);
    } while (value < range.end);

    return values;
}

juce::StringArray makeBricPreDelayLabels()
{
    return labelsForRanges (bricPreDelayRanges, [] (int ms) { return printed ("%3d mSec", ms); });
}

juce::StringArray makeBricReverbTimeLabels()
{
    return labelsForRanges (bricReverbTimeRanges, [] (float seconds)
    {
        char buffer[12] {};
        // Two decimals round away the small drift left by the repeated additions. 30 seconds
        // prints as "30.00 Sec ", ten characters with the trailing blank, which fits the buffer.
        std::snprintf (buffer, sizeof (buffer), "%1.2f Sec ", (double) seconds);
        return juce::String (buffer);
    });
}

juce::StringArray makeBricDelayTimeLabels()
{
    return labelsForRanges (bricDelayTimeRanges, [] (int ms) { return printed ("%3d mSec", ms); });
}

std::optional<int> bricStepForValue (double value, int listSize) noexcept
{
    const auto step = std::trunc (value);

    // The test comes before the cast because converting a NaN or an out-of-range double to int is
    // undefined. With 12 entries, 11.9 gives 11 and 12.0 gives none; -0.5 truncates to zero and
    // gives 0.
    if (! (step >= 0.0 && step < (double) listSize))
        return std::nullopt;

    return (int) step;
}

std::optional<int> bricIndexForMenuResult (int result, int listSize) noexcept
{
    // Menu items count from 1 and 0 means dismissed: for 12 entries, result 12 gives index 11,
    // while 0 and 13 give none.
    if (result < 1 || result > listSize)
        return std::nullopt;

    return result - 1;
}
