/*
 * Keeps its own copy of the peaks and draws from it, so callers may drop theirs after setPeaks.
 * Changes to peaks or enablement request a repaint.
 */
#include "files/WaveformComp.h"

#include "files/DrawPeaks.h"

WaveformComp::WaveformComp()
{
    setInterceptsMouseClicks (false, false);
}

void WaveformComp::setPeaks (const std::vector<PeakList>& newPeaks)
{
    // Passing the view's own list back skips the copy but still repaints.
    if (&newPeaks != &peaks)
        peaks = newPeaks;

    repaint();
}

void WaveformComp::clearPeaks()
{
    if (peaks.empty())
        return;

    peaks.clear();
    repaint();
}

void WaveformComp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (bounds);
    g.setColour (juce::Colour (0x33ffffff));
    g.drawRect (bounds, 1);

    if (peaks.empty())
        return;

    const auto w = std::max (0, getWidth() - 2), h = std::max (0, getHeight() - 2);
    const juce::Colour colour (waveColour);

    if (peaks.size() >= 2)
    {
        // The lower half takes the odd pixel: a height of 51 splits into 25 and 26.
        drawPeaks (g, { 1, 1, w, h / 2 }, peaks[0], colour, 1.0f, 0.0f);
        drawPeaks (g, { 1, 1 + h / 2, w, h - h / 2 }, peaks[1], colour, 1.0f, 0.0f);
    }
    else
    {
        drawPeaks (g, { 1, 1, w, h }, peaks[0], colour, 1.0f, 0.0f);
    }
}

void WaveformComp::enablementChanged()
{
    const auto alpha = isEnabled() ? 1.0f : 0.5f;   // isEnabled() includes the parents

    // Enablement can change without altering the opacity, and then no repaint is needed.
    if (! juce::approximatelyEqual (getAlpha(), alpha))
    {
        setAlpha (alpha);
        repaint();
    }
}
