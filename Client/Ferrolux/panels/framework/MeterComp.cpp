#include "panels/framework/MeterComp.h"

#include "panels/framework/FrameMaths.h"

void MeterComp::setLevel (float amplitude)
{
    level = meterLevelForAmplitude (amplitude);
    repaint();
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

    if (level > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffbe48), 0.0f, (float) barArea.getY(),
                                                 juce::Colour (0xff48a448), 0.0f, (float) barArea.getBottom(), false));
        g.fillRect (barArea);
    }

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (barArea.getX(), barArea.getY(), barArea.getWidth(), unlitBarHeight (barArea.getHeight(), level));
}
