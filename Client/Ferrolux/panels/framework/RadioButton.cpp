/*
 * Draws a radio button from one of two pictures. The picture box and the text's left edge both
 * come from the button height, so they move together.
 */
#include "panels/framework/RadioButton.h"

#include "panels/framework/BuiltInImages.h"

float RadioButton::tickWidthFor (int height) noexcept
{
    // Grows up to a height of 20 and then stays: min (20 * 0.75, 15) * 1.1 = 16.5.
    return juce::jmin ((float) height * 0.75f, 15.0f) * 1.1f;
}

juce::Rectangle<float> RadioButton::tickBoxFor (int height) noexcept
{
    const auto tickWidth = tickWidthFor (height);
    const auto s = juce::jmax (tickWidth - 2.0f, 0.0f);
    // Leaves one pixel inside the tick width on each side: height 20 gives a 14.5 pixel square at
    // y = 2.75.
    return { 5.0f, ((float) height - tickWidth) * 0.5f + 1.0f, s, s };
}

int RadioButton::textLeftFor (int height) noexcept
{
    // roundToInt takes halves to even here (16.5 gives 16), which the layout relies on.
    return juce::roundToInt (tickWidthFor (height)) + 12;
}

void RadioButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto h = getHeight();
    const auto picture = getToggleState() ? BuiltInImages::radioOn() : BuiltInImages::radioOff();
    g.drawImage (picture, tickBoxFor (h), juce::RectanglePlacement::stretchToFit);

    const auto textColour = isColourSpecified (juce::ToggleButton::textColourId)
                                ? findColour (juce::ToggleButton::textColourId)
                                : getLookAndFeel().findColour (juce::ToggleButton::textColourId);
    g.setColour (textColour);
    g.setFont (14.0f);

    // Has to follow setColour, which would replace the opacity.
    if (! isEnabled())
        g.setOpacity (0.5f);

    const auto left = textLeftFor (h);
    g.drawFittedText (getButtonText(),
                      juce::Rectangle<int> (left, 0, juce::jmax (0, juce::jmax (0, getWidth() - left) - 2), h),
                      juce::Justification::centredLeft,
                      10);
}
