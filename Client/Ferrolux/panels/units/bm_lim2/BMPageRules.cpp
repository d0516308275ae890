/*
 * Decides which controls are enabled and what the read-outs say, from plain values and without
 * touching a component. The text functions first cut the value to a whole number; the two list
 * read-outs then use it as an index, while the percentage is computed from it. Values too large to
 * convert, not finite or outside a list give an empty string.
 */
#include "panels/units/bm_lim2/BMPageRules.h"

#include <cmath>

namespace
{
    /** The value truncated toward zero when it is a finite number within ±1e9, else a value
        no list holds. */
    int wholeOf (double value) noexcept
    {
        // The range test comes before the cast because converting NaN or a huge double to int is
        // undefined. Truncation turns -0.5 into index 0, not -1.
        return std::isfinite (value) && std::abs (value) < 1.0e9 ? (int) value : -1;
    }

    juce::String entryOf (const juce::StringArray& list, double value)
    {
        const auto i = wholeOf (value);
        return juce::isPositiveAndBelow (i, list.size()) ? list[i] : juce::String();
    }
}

BMPageRules::LimiterEnables BMPageRules::limiterEnables (LimiterSwitches s) noexcept
{
    // The values fill LimiterEnables by position, so their order must match its members. Release
    // is the inverted one: it is enabled only while irel is off.
    return { s.midSide, ! s.irel, s.midBoost, s.hpf, s.grRange };
}

BMPageRules::ColorEnables BMPageRules::colorEnables (ColorSwitches s) noexcept
{
    return { s.color && s.midSide, s.color && s.midSide && ! s.linkMidSide, s.color };
}

juce::String BMPageRules::percentText (double value)
{
    if (! (std::isfinite (value) && std::abs (value) < 1.0e9))
        return {};

    // The cast binds before the multiplication, so 7.9 becomes 7 and shows 35 %, not 39 %.
    const auto p = (juce::int64) value * 5;   // the bound above keeps this well inside 64 bits

    if (p == 0)
        return "MIN";

    if (p == 100)
        return "MAX";

    return juce::String (p) + " %";
}

const juce::StringArray& BMPageRules::frequencyTexts()
{
    // An entry's position is the value it stands for: 0 gives 20 Hz and 17 gives 1.0 kHz.
    // Inserting one would shift every later text.
    static const juce::StringArray texts {
        "20 Hz",   "25 Hz",   "32 Hz",   "40 Hz",   "50 Hz",   "63 Hz",   "80 Hz",   "100 Hz",
        "125 Hz",  "160 Hz",  "200 Hz",  "250 Hz",  "315 Hz",  "400 Hz",  "500 Hz",  "630 Hz",
        "800 Hz",  "1.0 kHz", "1.2 kHz", "1.6 kHz", "2.0 kHz", "2.5 kHz", "3.2 kHz", "4.0 kHz",
        "5.0 kHz", "6.3 kHz", "8.0 kHz", "10 kHz",  "12 kHz",  "16 kHz",  "20 kHz"
    };
    return texts;
}

juce::String BMPageRules::frequencyText (double value)
{
    return entryOf (frequencyTexts(), value);
}

const juce::StringArray& BMPageRules::clipperMixTexts()
{
    // Indexed by value as well, with uneven steps: 9 gives 0.9 ms, 10 gives 1.3 ms, and 100
    // reaches the closing words.
    static const juce::StringArray texts {
        "0.0 ms",   "0.1 ms",   "0.2 ms",   "0.3 ms",   "0.4 ms",   "0.5 ms",   "0.6 ms",   "0.7 ms",   "0.8 ms",   "0.9 ms",
        "1.3 ms",   "1.8 ms",   "2.2 ms",   "2.5 ms",   "2.9 ms",   "3.4 ms",   "3.8 ms",   "4.3 ms",   "4.9 ms",   "5.4 ms",
        "6.0 ms",   "6.6 ms",   "7.3 ms",   "7.9 ms",   "8.6 ms",   "9.4 ms",   "10.1 ms",  "10.9 ms",  "11.8 ms",  "12.6 ms",
        "13.5 ms",  "14.4 ms",  "15.4 ms",  "16.3 ms",  "17.3 ms",  "18.4 ms",  "19.4 ms",  "20.5 ms",  "21.7 ms",  "22.8 ms",
        "24.0 ms",  "25.2 ms",  "26.5 ms",  "27.2 ms",  "29.0 ms",  "30.4 ms",  "31.7 ms",  "33.1 ms",  "34.6 ms",  "36.0 ms",
        "37.5 ms",  "39.0 ms",  "40.6 ms",  "42.1 ms",  "43.7 ms",  "45.4 ms",  "47.0 ms",  "48.7 ms",  "50.5 ms",  "52.2 ms",
        "54.0 ms",  "55.8 ms",  "57.7 ms",  "58.5 ms",  "61.4 ms",  "63.4 ms",  "65.3 ms",  "67.3 ms",  "69.4 ms",  "71.4 ms",
        "73.5 ms",  "75.6 ms",  "77.8 ms",  "79.9 ms",  "82.1 ms",  "84.4 ms",  "86.6 ms",  "88.9 ms",  "91.3 ms",  "93.6 ms",
        "96.0 ms",  "98.4 ms",  "100.9 ms", "103.3 ms", "105.8 ms", "108.4 ms", "110.9 ms", "113.5 ms", "116.2 ms", "118.8 ms",
        "121.5 ms", "124.2 ms", "127.0 ms", "129.7 ms", "132.5 ms", "135.4 ms", "138.2 ms", "141.1 ms", "144.1 ms", "150.0 ms",
        "CLIP ONLY"
    };
    return texts;
}

juce::String BMPageRules::clipperMixText (double value)
{
    return entryOf (clipperMixTexts(), value);
}
