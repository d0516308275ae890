/*
 * Draws a scrolling history of values as a filled curve, newest at the right edge. Each added
 * value trims the history and rebuilds the curve under the lock, and painting only fills the
 * finished path. The plot rectangle set by resized() must be in place before values can map to
 * useful pixels.
 */
#include "panels/framework/BufferGraph.h"

#include "panels/framework/FrameMaths.h"

BufferGraph::BufferGraph (const juce::String& titleText, const juce::Font& titleFont)
{
    title.setText (titleText, juce::dontSendNotification);
    title.setFont (titleFont);
    title.setJustificationType (juce::Justification::centredTop);
    // Clicks on the title fall through to the graph, so they too reach mouseDown().
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);
}

BufferGraph::~BufferGraph() = default;

void BufferGraph::addValue (float value)
{
    const juce::ScopedLock sl (lock);
    values.push_back (value);

    while ((int) values.size() > capacity)
        values.pop_front();

    rebuildPath();
}

void BufferGraph::reset()
{
    {
        const juce::ScopedLock sl (lock);
        values.clear();
        curve.clear();
        underflow = false;
    }

    repaint();
}

int BufferGraph::getNumValues() const
{
    const juce::ScopedLock sl (lock);
    return (int) values.size();
}

juce::Path BufferGraph::getCurve() const
{
    const juce::ScopedLock sl (lock);
    return curve;
}

// Call with the lock held, as addValue() does. One value takes one pixel column, walking left from
// the newest; values that would fall left of plotX are not drawn.
void BufferGraph::rebuildPath()
{
    curve.clear();
    curve.startNewSubPath ((float) (plotX + plotW), (float) (plotY + plotH));
    auto column = plotX + plotW;

    // A value of 1 lies at the top and 0 at the bottom: 0.25 with plotH 40 and plotY 5 gives y =
    // 35.
    for (auto it = values.rbegin(); it != values.rend() && column >= plotX; ++it, --column)
        curve.lineTo ((float) column, (float) nearestIntSaturating ((1.0 - (double) *it) * plotH + plotY));

    // The loop has already stepped past the last column drawn, so adding 1 drops the edge straight
    // down from the oldest point.
    curve.lineTo ((float) (column + 1), (float) (plotY + plotH));
    curve.closeSubPath();
    repaint();
}

void BufferGraph::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    auto t = 0;

    if (title.getText().isNotEmpty())
    {
        t = juce::jmin (h, 18);
        title.setBounds (0, 0, w, t);
    }

    // Leaves a 5 pixel margin: a titled graph 100 high has t = 18, plotY = 23 and plotH = 72.
    plotX = 5;
    plotY = t + 5;
    plotW = juce::jmax (w - 10, 0);
    plotH = juce::jmax (h - t - 10, 0);
}

void BufferGraph::paint (juce::Graphics& g)
{
    const auto outline = juce::Rectangle<int> (plotX - 1, plotY - 1, juce::jmax (plotW + 2, 0), juce::jmax (plotH + 2, 0));
    auto& lf = getLookAndFeel();
    g.setColour (lf.isColourSpecified (juce::ListBox::outlineColourId) ? lf.findColour (juce::ListBox::outlineColourId) : juce::Colours::black);
    g.drawRect (outline, 1);

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (plotX, plotY, plotW, plotH);

    const auto textArea = juce::Rectangle<int> (plotX, plotY + 5, plotW, juce::jmax (plotH - 10, 0));

    if (isEnabled())
    {
        // Painting never waits for a thread that is adding values; if the lock is taken, this pass
        // shows only the frame and background.
        const juce::ScopedTryLock stl (lock);

        if (! stl.isLocked())
            return;

        g.setColour (juce::Colour (0xffa3491c));
        g.fillPath (curve);

        if (underflow)
        {
            g.setColour (juce::Colour (0xfffdc714));
            g.drawRect (outline, 1);
            g.setFont (10.0f);
            g.drawText ("Underflow", textArea, juce::Justification::centredTop, true);
        }
    }
    else
    {
        g.setColour (juce::Colour (0xff808080));
        g.drawText ("Not Used", textArea, juce::Justification::centred, true);
    }
}

void BufferGraph::mouseDown (const juce::MouseEvent&)
{
    underflow = false;
    repaint();
}
