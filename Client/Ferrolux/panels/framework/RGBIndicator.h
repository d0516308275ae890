#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A lamp of any colour the panel sets: a disc when square, otherwise a rectangle.
    Message thread. */
class RGBIndicator : public juce::Component
{
public:
    RGBIndicator (int meterIndex, int width, int height);

    /** Takes the low 24 bits of a meter value as 0xRRGGBB, opaque, and repaints when the colour changed. */
    void setMeterValue (double value);

    void paint (juce::Graphics& g) override;

    int meterIndex;
    int width;
    int height;
    juce::Colour colour { (juce::uint32) 0 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RGBIndicator)
};
