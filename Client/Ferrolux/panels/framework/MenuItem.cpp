/*
 * Lays out a popup row of fixed size, fills it black under the mouse and triggers its item on
 * mouse-down.
 */
#include "panels/framework/MenuItem.h"

MenuItem::MenuItem (const juce::String& text)
    : juce::PopupMenu::CustomComponent (false)
{
    statusLabel.setJustificationType (juce::Justification::right);
    statusLabel.setFont (juce::Font (14.0f));
    nameLabel.setJustificationType (juce::Justification::left);
    nameLabel.setFont (juce::Font (14.0f));
    // Clicks anywhere on the row reach the row itself.
    statusLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (nameLabel);
    nameLabel.setText (text, juce::dontSendNotification);
}

void MenuItem::paint (juce::Graphics& g)
{
    // The false leaves children out of the test; the labels let the mouse through, so pointing at
    // one still counts as being over the row.
    if (isMouseOver (false))
        g.fillAll (juce::Colour (0xff000000));
}

void MenuItem::resized()
{
    nameLabel.setBounds (16, 0, 120, 20);
}

void MenuItem::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled())
        triggerMenuItem();
}

void MenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // The name label ends at 16 + 120 = 136, just inside this width.
    idealWidth = 140;
    idealHeight = 20;
}
