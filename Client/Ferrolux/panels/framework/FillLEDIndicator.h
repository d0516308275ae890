#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of a fill lamp, owned by the panel. */
struct FillLEDLayout
{
    juce::uint8 shape = 0; // 1: rounded (a circle when square), otherwise a rectangle
    int width = 0;
    int height = 0;
    juce::Colour colour;   // its alpha is replaced when painting
};

/** One lamp in a fixed colour whose opacity follows a meter value. Message thread. */
class FillLEDIndicator : public juce::Component
{
public:
    FillLEDIndicator (int meterIndex, const FillLEDLayout* layout);

    /** Sets alpha from a meter value (0..1, x 255, truncated) and repaints. */
    void setMeterValue (double value);

    void paint (juce::Graphics& g) override;

    int meterIndex;
    const FillLEDLayout* layout;
    juce::Rectangle<int> area;
    juce::Colour colour;
    juce::uint8 alpha = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FillLEDIndicator)
};
