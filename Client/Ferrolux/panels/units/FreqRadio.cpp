/*
 * Ties a row of image buttons and one slider together in both directions. A click enters
 * buttonClicked, which writes the button's index to the slider; the slider's change comes back
 * through sliderValueChanged, which lights the button for the new value. A non-null slider must
 * outlive this object, because the destructor still calls it. With a null slider the row is built,
 * but clicks set nothing.
 */
#include "panels/units/FreqRadio.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/FrameMaths.h"

FreqRadio::FreqRadio (juce::Slider* controlToDrive, int numButtons, int radioGroupId, int spacingToUse)
    : control (controlToDrive),
      spacing (spacingToUse)
{
    const auto image = EquipImages::loadEquipmentImage ("BM_PEQ/button_2f.png");
    const auto off = EquipImages::topHalf (image);
    const auto on = EquipImages::bottomHalf (image);
    // The picture holds two frames stacked, off above on, so one button is half its height: 40
    // pixels give 20.
    buttonWidth = image.getWidth();
    buttonHeight = image.getHeight() / 2;

    for (int i = 0; i < numButtons; ++i)
    {
        auto button = std::make_unique<juce::ImageButton> (juce::String());
        // The on picture is passed for the down state, which ImageButton also shows while toggled
        // on. The final 0.0f makes transparent pixels clickable too.
        button->setImages (false, true, false,
                           off, 1.0f, juce::Colours::transparentBlack,
                           off, 1.0f, juce::Colours::transparentBlack,
                           on, 1.0f, juce::Colours::transparentBlack,
                           0.0f);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroupId, juce::sendNotification);
        button->addListener (this);
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }

    if (control != nullptr)
    {
        control->addListener (this);
        showControlValue();
    }
}

FreqRadio::~FreqRadio()
{
    if (control != nullptr)
        control->removeListener (this);

    for (auto& b : buttons)
        b->removeListener (this);
}

juce::ImageButton* FreqRadio::getButton (int i) const noexcept
{
    return juce::isPositiveAndBelow (i, (int) buttons.size()) ? buttons[(size_t) i].get() : nullptr;
}

int FreqRadio::getRowWidth() const noexcept
{
    const auto count = (int) buttons.size();
    // Width 20, spacing -4 and three buttons give 16 * 2 + 20 = 52. A strongly negative spacing
    // stops at 0.
    return count > 0 ? juce::jmax (0, (buttonWidth + spacing) * (count - 1) + buttonWidth) : 0;
}

void FreqRadio::showControlValue()
{
    // The selection is never stored: it is the control's value, whatever set it. A value
    // outside the buttons leaves them as they are.
    const auto i = saturatingInt (control->getValue());

    // Silent, so that showing a value does not write it back through buttonClicked; the radio
    // group clears the other buttons.
    if (juce::isPositiveAndBelow (i, (int) buttons.size()))
        buttons[(size_t) i]->setToggleState (true, juce::dontSendNotification);
}

void FreqRadio::buttonClicked (juce::Button* button)
{
    // The radio group also reports the button it switches off, and that one must not set the
    // control.
    if (control == nullptr || ! button->getToggleState())
        return;

    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == button)
            control->setValue ((double) i, juce::sendNotification);
}

void FreqRadio::sliderValueChanged (juce::Slider*)
{
    showControlValue();
}

void FreqRadio::resized()
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((buttonWidth + spacing) * (int) i, 0, juce::jmax (0, buttonWidth), juce::jmax (0, buttonHeight));
}
