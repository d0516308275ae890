#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Form of a segment bar, shared by all bars of that form on one panel; the panel owns it. */
struct FillBitMapLayout
{
    int count = 0;                       // segments, at most 32 (one bit each)
    juce::uint8 shape = 0;               // 1: rounded segments, otherwise plain rectangles
    int segmentWidth = 0;
    int segmentHeight = 0;
    int originX = 0;
    int originY = 0;
    float step = 0.0f;                   // distance between segment origins
    bool horizontal = false;
    bool forwardOrder = true;            // bit i lights segment i from the origin (else count - 1 - i)
    juce::Colour offColour;
    std::vector<juce::Colour> onColours; // one per bit
};

/** A row or column of segments lit by a bit mask, drawn with plain fills. Message thread. */
class FillBitMapIndicator : public juce::Component
{
public:
    FillBitMapIndicator (int meterIndex, const FillBitMapLayout* layout);

    /** Stores a new mask and repaints when it differs from the current one. */
    void setMask (int newMask);
    /** Converts a meter value to a mask (saturating) and applies it. */
    void setMeterValue (double value);

    const std::vector<juce::Rectangle<int>>& getSegments() const noexcept { return segments; }

    void paint (juce::Graphics& g) override;

    int meterIndex;
    int mask = 0;

private:
    const FillBitMapLayout* layout;
    std::vector<juce::Rectangle<int>> segments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FillBitMapIndicator)
};
