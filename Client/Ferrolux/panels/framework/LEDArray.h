#pragma once

#include "panels/framework/LED.h"

/** A row (or column) of at most 64 lamps lit from a bit mask. Message thread. */
class LEDArray : public juce::Component
{
public:
    LEDArray (int meterIndex, const juce::StringArray& imageFiles);

    /** Lamp i shows bit i of |value| (or the reverse order when firstLedIsBitZero is clear);
        only lamps whose state changes are touched. */
    void setBits (int value);

    /** Takes a meter value as the mask: its integer part without sign, saturating (NaN: 0). */
    void setMeterValue (double value);

    int getNumLeds() const noexcept { return leds.size(); }
    LED* getLed (int index) const noexcept { return leds[index]; }

    void resized() override;

    int meterIndex = 0;
    bool vertical = false;
    bool firstLedIsBitZero = true;

private:
    juce::OwnedArray<LED> leds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDArray)
};
