/*
 * Draws a round button whose fill shows a flag set from outside, red when armed and black when
 * not.
 */
#include "files/ArmCircleButton.h"

ArmCircleButton::ArmCircleButton() : juce::Button ("ArmCircle")
{
}

void ArmCircleButton::setArmed (bool shouldBeArmed)
{
    if (armed == shouldBeArmed)
        return;

    armed = shouldBeArmed;
    repaint();
}

void ArmCircleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    // Leaves 6 pixels on each side but keeps at least 8 in diameter: a 30 by 40 button gets a
    // circle of 18.
    const int s = juce::jmax (juce::jmin (w, h) - 12, 8);
    const float x = (float) (w / 2 - s / 2), y = (float) (h / 2 - s / 2);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 128));
    g.drawEllipse (x, y, (float) s, (float) s, 1.5f);
    g.setColour (armed ? juce::Colour (0xFFFF0000).withAlpha ((juce::uint8) 217) : juce::Colours::black.withAlpha ((juce::uint8) 217));
    const float d = (float) juce::jmax (s - 3, 0);
    g.fillEllipse (x + 1.5f, y + 1.5f, d, d);
}
