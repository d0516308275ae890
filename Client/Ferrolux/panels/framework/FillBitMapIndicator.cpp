/*
 * Works out the segment rectangles once from the panel's layout, then paints each segment lit or
 * unlit by one bit of the mask. A meter value becomes a mask in setMeterValue and passes through
 * setMask, which repaints only on a change. The layout is kept as a plain pointer and read at each
 * paint, so it must outlive the component.
 */
#include "panels/framework/FillBitMapIndicator.h"

#include "panels/framework/FrameMaths.h"

FillBitMapIndicator::FillBitMapIndicator (int meterIndexToUse, const FillBitMapLayout* layoutToUse)
    : meterIndex (meterIndexToUse),
      layout (layoutToUse)
{
    if (layout == nullptr)
        return;

    const auto count = juce::jlimit (0, 32, layout->count);

    for (int i = 0; i < count; ++i)
    {
        // Each offset is truncated from the full product, so rounding does not add up along the
        // bar: a step of 4.5 gives 0, 4, 9, 13.
        const auto offset = steppedOffset (i, layout->step);
        segments.push_back (layout->horizontal
                                ? juce::Rectangle<int> (layout->originX + offset, layout->originY, layout->segmentWidth, layout->segmentHeight)
                                : juce::Rectangle<int> (layout->originX, layout->originY + offset, layout->segmentWidth, layout->segmentHeight));
    }
}

void FillBitMapIndicator::setMask (int newMask)
{
    if (newMask == mask)
        return;

    mask = newMask;
    repaint();
}

void FillBitMapIndicator::setMeterValue (double value)
{
    setMask (segmentMaskFromValue (value));
}

void FillBitMapIndicator::paint (juce::Graphics& g)
{
    if (layout == nullptr)
        return;

    const auto count = (int) segments.size();
    const auto bits = static_cast<juce::uint32> (mask);

    for (int i = 0; i < count; ++i)
    {
        // In reverse order with 8 segments, segment 0 shows bit 7. The colour goes with the bit,
        // not the position, and a set bit that has no colour is painted as unlit.
        const auto bit = layout->forwardOrder ? i : count - 1 - i;
        const auto lit = ((bits >> bit) & 1u) != 0;
        const auto colour = lit && juce::isPositiveAndBelow (bit, (int) layout->onColours.size())
                                ? layout->onColours[(size_t) bit]
                                : layout->offColour;
        const auto area = segments[(size_t) i].toFloat();
        g.setColour (colour);

        if (layout->shape == 1)
            g.fillRoundedRectangle (area, area.getHeight() * 0.5f);
        else
            g.fillRect (area);
    }
}
