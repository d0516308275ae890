/*
 * Paints one lamp whose opacity follows the last meter value; size and colour are copied from the
 * layout at construction, but the shape is read at each paint, so the layout must outlive the
 * lamp.
 */
#include "panels/framework/FillLEDIndicator.h"

#include "panels/framework/FrameMaths.h"

FillLEDIndicator::FillLEDIndicator (int meterIndexToUse, const FillLEDLayout* layoutToUse)
    : meterIndex (meterIndexToUse),
      layout (layoutToUse)
{
    if (layout != nullptr)
    {
        area = { 0, 0, layout->width, layout->height };
        colour = layout->colour;
    }
}

void FillLEDIndicator::setMeterValue (double value)
{
    alpha = fillAlpha (value);
    repaint();
}

void FillLEDIndicator::paint (juce::Graphics& g)
{
    g.setColour (colour.withAlpha (alpha));
    const auto r = area.toFloat();

    if (layout != nullptr && layout->shape == 1)
        g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
    else
        g.fillRect (r);
}
