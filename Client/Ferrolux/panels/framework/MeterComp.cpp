/*
 * Converts an amplitude to a fill from 0 to 1 and paints it by laying a black block over the top
 * of a full-height gradient. show compares the block heights of the old and new level to skip
 * repaints that would change nothing, while setLevel repaints each time.
 */
#include "panels/framework/MeterComp.h"

#include "panels/framework/FrameMaths.h"

void MeterComp::setLevel (float amplitude)
{
    level = meterLevelForAmplitude (amplitude);
    repaint();
}

bool MeterComp::show (float amplitude, bool overLit)
{
    const auto newLevel = meterLevelForAmplitude (amplitude);
    // Two levels can round to the same height, yet paint draws the gradient only above zero, so
    // show compares that condition as well.
    const auto h = barArea.getHeight();

    // Without a bar to draw yet any change counts; resized() repaints the first picture anyway.
    const bool sameBar = h > 0 ? ((newLevel > 0.0f) == (level > 0.0f) && unlitBarHeight (h, newLevel) == unlitBarHeight (h, level))
                               : newLevel == level;
    const bool changed = overLit != over || ! sameBar;

    level = newLevel;
    over = overLit;

    if (changed)
        repaint();

    return changed;
}

void MeterComp::resized()
{
    overArea = { 0, 0, getWidth(), 4 };
    barArea = { 0, 6, getWidth(), getHeight() - 6 };
}

void MeterComp::paint (juce::Graphics& g)
{
    g.setColour (over ? juce::Colour (0xffb60000) : juce::Colour (0xff000000));
    g.fillRect (overArea);

    // The gradient spans the whole bar whatever the level, so a given height keeps its colour as
    // the level moves.
    if (level > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffbe48), 0.0f, (float) barArea.getY(),
                                                 juce::Colour (0xff48a448), 0.0f, (float) barArea.getBottom(), false));
        g.fillRect (barArea);
    }

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (barArea.getX(), barArea.getY(), barArea.getWidth(), unlitBarHeight (barArea.getHeight(), level));
}
