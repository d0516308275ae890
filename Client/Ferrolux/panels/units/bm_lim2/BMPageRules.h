#pragma once

#include <juce_core/juce_core.h>

/** The limiter panel's page rules as pure functions of switch states and values, so the
    pages only apply them. Any thread. */
namespace BMPageRules
{
    /** Radio group ids of the pages' two-way choices: fixed, distinct and never 0. */
    constexpr int midBoostFreqGroup = 7201;
    constexpr int midSideGroup = 7202;
    constexpr int evenOddGroup = 7203;

    struct LimiterSwitches
    {
        bool midSide = false, irel = false, midBoost = false, hpf = false, grRange = false;
    };

    struct LimiterEnables
    {
        bool width, release, midBoostFreqs, hpfList, grRangeKnob;
        bool operator== (const LimiterEnables&) const = default;
    };

    LimiterEnables limiterEnables (LimiterSwitches s) noexcept;

    struct ColorSwitches
    {
        bool color = false, midSide = false, linkMidSide = false;
    };

    struct ColorEnables
    {
        bool linkMidSide;   // Link M/S
        bool midSideFocus;  // "Mid", "Side", Focus
        bool stage;         // Harm A/B, the six knobs and read-outs, "Even", "Odd"
        bool operator== (const ColorEnables&) const = default;
    };

    ColorEnables colorEnables (ColorSwitches s) noexcept;

    /** The clipper's five controls follow its switch. */
    constexpr bool clipperControlsEnabled (bool clipperOn) noexcept { return clipperOn; }

    /** The LINK partner's new value: partnerReference - (moved - movedReference). */
    constexpr double linkedValue (double moved, double movedReference, double partnerReference) noexcept
    {
        return partnerReference - (moved - movedReference);
    }

    /** The high-pass list: item i reads 20 + 10 i Hz and has that number as its id. */
    constexpr int numHpfItems = 19;
    constexpr int hpfItemId (int index) noexcept { return 20 + 10 * index; }

    /** Drive and Mix read-outs: 5 x the whole value: "MIN" at 0, "MAX" at 100, else "p %". */
    juce::String percentText (double value);

    /** Freq read-outs: the third-octave text of the whole value 0..30, else "". */
    juce::String frequencyText (double value);
    const juce::StringArray& frequencyTexts();

    /** Clipper Mix read-out: the list entry of the whole value 0..100, else "". */
    juce::String clipperMixText (double value);
    const juce::StringArray& clipperMixTexts();
}
