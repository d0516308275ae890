/*
 * Replaces the slider's dragging with clicks that step through the frames.
 */
#include "panels/framework/SwitchDiscrete.h"

void SwitchDiscrete::paint (juce::Graphics& g)
{
    paintSteppedFrame (g);
}

void SwitchDiscrete::mouseDown (const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown())
    {
        const auto last = (double) (frameCount - 1);
        const auto value = getValue();
        // With 3 frames the value runs 0, 1, 2 and back to 0.
        setValue (value == last ? 0.0 : value + 1.0, juce::sendNotificationAsync);
    }

    juce::Slider::mouseDown (e);
}

void SwitchDiscrete::mouseDrag (const juce::MouseEvent&)
{
}
