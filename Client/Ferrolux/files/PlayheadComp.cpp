/*
 * Draws a playhead and loop markers over whatever lies beneath, mapping 0..1 onto the width
 * between the insets. The setters compare with the stored values first, so a repeated value costs
 * no repaint.
 */
#include "files/PlayheadComp.h"

PlayheadComp::PlayheadComp()
{
    setInterceptsMouseClicks (false, false);
}

void PlayheadComp::setPosition (float p)
{
    if (p == position)
        return;

    const int W = mappedWidth();
    const float old = position;
    position = p;
    lastRepaint = {};

    if (W <= 0)
        return;

    const int oldX = leftInset + juce::roundToInt ((float) W * old);
    const int newX = leftInset + juce::roundToInt ((float) W * p);

    if (oldX == newX)
        return;

    // The margins cover the head's triangle, which reaches 5 pixels to each side. With 1000 mapped
    // pixels and a left inset of 64, moving from 0.10 to 0.11 goes from x 164 to 174 and repaints
    // from 158 up to 181.
    const int x0 = juce::jmax (juce::jmin (oldX, newX) - 6, 0);
    const int x1 = juce::jmin (juce::jmax (oldX, newX) + 7, getWidth());
    lastRepaint = { x0, 0, juce::jmax (0, x1 - x0), getHeight() };
    repaint (lastRepaint);
}

void PlayheadComp::setLoopRange (float start, float end)
{
    if (start == loopStart && end == loopEnd)
        return;

    loopStart = start;
    loopEnd = end;
    repaint();
}

void PlayheadComp::paint (juce::Graphics& g)
{
    const float W = (float) mappedWidth();
    const float h = (float) getHeight() - 8.0f;

    // Equal or reversed ends mean no loop, so a range of 0 to 0 clears it.
    if (loopStart < loopEnd)
    {
        const float xs = (float) leftInset + W * loopStart;
        const float xe = (float) leftInset + W * loopEnd;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
        g.fillRect (xs, 8.0f, xe - xs, h);
        g.setColour (juce::Colour (0xFFFFB450));
        g.fillRect (xs - 0.5f, 8.0f, 1.0f, h);
        g.fillRect (xe - 0.5f, 8.0f, 1.0f, h);
    }

    const int x = leftInset + juce::roundToInt (W * position);
    g.setColour (juce::Colour (0xFF82FF82));
    g.fillRect ((float) x, 8.0f, 1.0f, h);
    juce::Path head;
    head.addTriangle ((float) x - 5.0f, 0.0f, (float) x + 5.0f, 0.0f, (float) x, 8.0f);
    g.fillPath (head);
}
