/*
 * Hands tab drawing and pop-up options to MyLookAndFeel's shared functions, passing itself as the
 * look to use, and dresses the panel's text buttons.
 */
#include "panels/units/bm_lim2/BMLookAndFeel.h"

#include "panels/framework/MyLookAndFeel.h"

BMLookAndFeel::BMLookAndFeel() = default;

void BMLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    MyLookAndFeel::drawTabButtonOf (*this, button, g);
}

juce::PopupMenu::Options BMLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return MyLookAndFeel::comboBoxPopupOptionsOf (*this, box, label);
}

void BMLookAndFeel::styleTextButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    // Set on the button itself, these colours win over those of whatever look it inherits.
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (buttonTextOff));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (buttonTextOn));
}
