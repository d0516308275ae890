/*
 * Turns a meter value into a fill colour and draws the lamp with it, leaving the screen alone
 * while the colour stays the same.
 */
#include "panels/framework/RGBIndicator.h"

#include "panels/framework/FrameMaths.h"

RGBIndicator::RGBIndicator (int meterIndexToUse, int w, int h)
    : meterIndex (meterIndexToUse),
      width (w),
      height (h)
{
}

void RGBIndicator::setMeterValue (double value)
{
    const juce::Colour newColour (colourFromValue (value));

    // Meter values come on every tick; only a new colour is drawn again.
    if (newColour == colour)
        return;

    colour = newColour;
    repaint();
}

void RGBIndicator::paint (juce::Graphics& g)
{
    g.setColour (colour);
    const auto r = juce::Rectangle<int> (0, 0, width, height).toFloat();

    // Half the width as corner radius makes the square a full circle.
    if (width == height)
        g.fillRoundedRectangle (r, (float) width / 2.0f);
    else
        g.fillRect (r);
}
