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
    colour = juce::Colour (colourFromValue (value));
    repaint();
}

void RGBIndicator::paint (juce::Graphics& g)
{
    g.setColour (colour);
    const auto r = juce::Rectangle<int> (0, 0, width, height).toFloat();

    if (width == height)
        g.fillRoundedRectangle (r, (float) width / 2.0f);
    else
        g.fillRect (r);
}
