/*
 * Steps the knob down one position and paints its current frame.
 */
#include "panels/framework/SliderDiscrete.h"

void SliderDiscrete::stepDown()
{
    if (getValue() > 0.0)
        setValue (getValue() - 1.0, juce::sendNotificationSync);
}

void SliderDiscrete::paint (juce::Graphics& g)
{
    paintSteppedFrame (g);
}
