/*
 * Turns a meter value into a 64-bit mask and gives each lamp one bit of it. setBits goes through
 * setMeterValue too, and resized spreads the lamps evenly along the row or column.
 */
#include "panels/framework/LEDArray.h"

#include "panels/framework/FrameMaths.h"

LEDArray::LEDArray (int meterIndexToUse, const juce::StringArray& imageFiles)
    : meterIndex (meterIndexToUse)
{
    // Files past the 64th are ignored, as the mask has no bit for them.
    for (int i = 0; i < juce::jmin (64, imageFiles.size()); ++i)
        addAndMakeVisible (leds.add (new LED (imageFiles[i])));
}

void LEDArray::setBits (int value)
{
    setMeterValue ((double) value);
}

void LEDArray::setMeterValue (double value)
{
    const auto mask = static_cast<juce::uint64> (lampMaskFromValue (value));
    const auto count = leds.size();

    for (int bit = 0; bit < count; ++bit)
    {
        const auto lit = bit < 64 && ((mask >> bit) & 1u) != 0;
        // In reverse order with 8 lamps, bit 0 lights lamp 7 and bit 7 lights lamp 0.
        const auto lamp = firstLedIsBitZero ? bit : count - 1 - bit;
        leds.getUnchecked (lamp)->setState (lit);
    }
}

void LEDArray::resized()
{
    const auto count = leds.size();

    if (count == 0)
        return;

    const auto step = vertical ? (float) getHeight() / (float) count : (float) getWidth() / (float) count;

    for (int i = 0; i < count; ++i)
    {
        auto* lamp = leds.getUnchecked (i);
        const auto offset = steppedOffset (i, step);
        lamp->setBounds (vertical ? 0 : offset, vertical ? offset : 0, lamp->getLampWidth(), lamp->getLampHeight());
    }
}
