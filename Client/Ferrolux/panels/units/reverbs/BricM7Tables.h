#pragma once

#include "panels/units/ValueLabel.h"

#include <array>
#include <optional>
#include <vector>

/*  The BRIC_M7 reverb holds every setting as a small integer step; these
    constant lists give the unit's own text for each step. They are built
    during static initialisation and only read afterwards, on the message
    thread, so they need no lock.
*/

/** Knob label lists: entry i is the text of step i. */
extern const juce::StringArray bricModulationLabels;     // 12: "Off", "Low", "1".."9", "High"
extern const juce::StringArray bricDiffusionLabels;      // 11: "Low", "1".."9", "High"
extern const juce::StringArray bricDensityLabels;        // 11: as Diffusion
extern const juce::StringArray bricVlfLabels;            // 21: "-20 dB".."0 dB" (step 6 reads "-14dB")
extern const juce::StringArray bricSizeLabels;           // 31: "Small", "  1  ".." 29  ", "Large"
extern const juce::StringArray bricRolloffLabels;        // 71: "80Hz".."22000Hz", "Full" (Rolloff and Early Rolloff)
extern const juce::StringArray bricEarlySelectLabels;    // 32: "  0  ".." 31  "
extern const juce::StringArray bricEarlyReverbMixLabels; // 41: "0 <> 20".."20 <> 20".."20 <> 0"
extern const juce::StringArray bricDelayLevelLabels;     // 16: "Off", "-20dB".."-6dB"
extern const juce::StringArray bricDelayModLabels;       // 12: as Modulation
extern const juce::StringArray bricHfRtMultLabels;       // 17: "0.20 X".."1.00 X"
extern const juce::StringArray bricHfRtXoverLabels;      // 37: "200Hz".."16000Hz"
extern const juce::StringArray bricLfRtMultLabels;       // 57: "0.20 X".."4.00 X"
extern const juce::StringArray bricLfRtXoverLabels;      // 27: "80Hz".."4800Hz"

/** The 68 steps of the Wet Mix and Dry Mix knobs: the label and the level
    code of the parameter block (0 = off, otherwise 121 + 2 x the level in dB).
*/
extern const std::vector<ValueLabel> bricLevelLabels;

/** The level code a level knob at `step` writes: the code of that row, or
    the step's low 8 bits when the step lies outside the list.
    Any thread.
*/
int bricLevelCodeForStep (int step) noexcept;

/** A run of time values: start, start + step, ... while below end. */
template <typename ValueType>
struct BricTimeRange
{
    ValueType step;
    ValueType end;   // not included
    ValueType start;
};

/*  The three time settings: a list of group titles (one popup submenu
    each) and a list of ranges of equal length. All values, range after
    range, form one numbered list; a setting's step is its position in it.
    The titles are texts of their own: values always come from the ranges.
*/
extern const juce::StringArray bricPreDelayGroups;
inline constexpr std::array<BricTimeRange<int>, 6> bricPreDelayRanges { {
    { 2, 40, 0 }, { 4, 100, 40 }, { 8, 204, 100 }, { 8, 300, 204 }, { 8, 404, 300 }, { 8, 502, 404 } } };

// The three numbers of each row are the 32-bit floats nearest to the decimals.
extern const juce::StringArray bricReverbTimeGroups;
inline constexpr std::array<BricTimeRange<float>, 11> bricReverbTimeRanges { {
    { 0.05f, 1.0f, 0.2f }, { 0.05f, 1.97f, 1.0f }, { 0.05f, 2.97f, 2.0f },
    { 0.1f, 3.97f, 3.0f }, { 0.1f, 4.97f, 4.0f }, { 0.1f, 5.97f, 5.0f },
    { 0.2f, 7.97f, 6.0f }, { 0.2f, 9.97f, 8.0f }, { 0.5f, 14.97f, 10.0f },
    { 0.5f, 19.97f, 15.0f }, { 1.0f, 30.97f, 20.0f } } };

extern const juce::StringArray bricDelayTimeGroups;
inline constexpr std::array<BricTimeRange<int>, 9> bricDelayTimeRanges { {
    { 8, 200, 100 }, { 8, 299, 204 }, { 8, 399, 300 }, { 8, 499, 404 }, { 8, 599, 500 },
    { 8, 699, 604 }, { 8, 799, 700 }, { 8, 899, 804 }, { 8, 999, 900 } } };

/** The values of one range in order; a range whose start is not below its
    end has none. The float form adds the step in 32-bit float arithmetic,
    rounding each sum, so the number of values is the one the unit's menus
    were laid out with.
    Any thread.
*/
std::vector<int> expandBricTimeRange (const BricTimeRange<int>& range);
std::vector<float> expandBricTimeRange (const BricTimeRange<float>& range);

/** The per-value labels of the three time settings, every range in order:
    "%3d mSec" for pre-delay (86 labels) and delay time (113), "%1.2f Sec "
    for reverb time (137). Label s is the text of step s.
    Any thread.
*/
juce::StringArray makeBricPreDelayLabels();
juce::StringArray makeBricReverbTimeLabels();
juce::StringArray makeBricDelayTimeLabels();

/** The list position a knob value stands for: the value truncated toward
    zero, when it lies in 0 .. size - 1; otherwise nothing, and the shown
    text stays as it was.
    Any thread.
*/
std::optional<int> bricStepForValue (double value, int listSize) noexcept;

/** The list position a popup result selects: result n in 1 .. size selects
    n - 1; 0 (menu dismissed) and every other result select nothing.
    Any thread.
*/
std::optional<int> bricIndexForMenuResult (int result, int listSize) noexcept;
