#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical level bar with an over lamp on top, as the rack shows each audio link.
    Message thread. */
class MeterComp : public juce::Component
{
public:
    MeterComp() = default;

    /** Shows a linear amplitude: 20 log10 (x) + 3.0103 dB, clamped to -40..0, as a fill of
        (dB + 40) / 40; zero, negative and NaN show an empty bar. Repaints. */
    void setLevel (float amplitude);
    float getLevel() const noexcept { return level; }

    /** Takes a reading (amplitude as for setLevel, and the over lamp) and repaints only when
        the bar or the lamp would be drawn differently; returns whether it repainted. */
    bool show (float amplitude, bool overLit);

    /** Lit over lamp; the owner sets it and repaints. */
    bool over = false;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float level = 0.0f;
    juce::Rectangle<int> overArea;
    juce::Rectangle<int> barArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComp)
};
