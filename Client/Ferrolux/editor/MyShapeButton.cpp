/*
 * Draws the frame first, so that the button's own shape is painted over it.
 */
#include "editor/MyShapeButton.h"

void MyShapeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (juce::Colours::lightgrey);
    g.drawRect (getLocalBounds(), 1);
    juce::ShapeButton::paintButton (g, highlighted, down);
}
