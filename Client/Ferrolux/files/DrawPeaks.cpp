/*
 * Maps each pixel column to one peak entry and fills a bar between its scaled minimum and maximum.
 */
#include "files/DrawPeaks.h"

void drawPeaks (juce::Graphics& g, juce::Rectangle<int> area, const PeakList& peaks, juce::Colour colour,
                float lengthFraction, float startFraction)
{
    if (peaks.empty())
        return;

    g.setColour (colour.withAlpha ((juce::uint8) 230));
    const float span = (float) area.getWidth() * lengthFraction;
    const int columns = (int) span;
    const auto count = (juce::int64) peaks.size();
    const int left = area.getX() + (int) ((float) area.getWidth() * startFraction);
    const float half = (float) area.getHeight() * 0.5f;
    const float top = (float) area.getY();

    for (int i = 0; i < columns; ++i)
    {
        // With 100 entries over 400 pixels, column 200 reads entry 50. The limit keeps rounding
        // from passing the last entry.
        const auto k = juce::jmin ((juce::int64) ((double) i * (double) count / (double) span), count - 1);
        const auto& p = peaks[(size_t) k];
        float low = top + half - half * p.min;
        float high = top + half - half * p.max;

        // Y grows downwards, so low is the larger number. Silence at y = 50 becomes a bar from
        // 49.5 to 50.5.
        if (low - high < 1.0f)
        {
            const float mid = (low + high) * 0.5f;
            high = mid - 0.5f;
            low = mid + 0.5f;
        }

        if (low > high)
            g.fillRect (juce::Rectangle<float> ((float) (left + i), high, 1.0f, low - high));
    }
}
