/*
 * Draws a filmstrip knob with a value text and an optional name plate. Both public constructors
 * delegate to the private one, which sets up labels, range and size, and then add their own text
 * source before calling updateValueText(). Later, notified changes refresh the text through
 * valueChanged(). An empty name selects the bare layout in both resized() and paint().
 */
#include "panels/units/reverbs/M5000SliderContinuous.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/FrameMaths.h"

#include <cstdio>

namespace
{
    constexpr int m5000KnobFrames = 90;

    void styleLabel (juce::Label& label)
    {
        label.setFont (juce::Font (14.0f, juce::Font::plain));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::centred);
        label.setInterceptsMouseClicks (false, false);
    }

    // Six significant digits without trailing zeros, of the single-precision quotient.
    juce::String formatQuotient (int value, float divisor)
    {
        char text[32];
        // For example, 35 with divisor 10 gives "3.5", and 600 gives "60" without a decimal point.
        std::snprintf (text, sizeof (text), "%g", (double) ((float) value / divisor));
        return text;
    }
}

M5000SliderContinuous::M5000SliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                              const juce::String& imageFile, const juce::String& name, int number,
                                              int minimum, int maximum)
    : SliderCustom (tree, parameterId, imageFile, m5000KnobFrames),
      paramNumber (number)
{
    styleLabel (valueLabel);
    styleLabel (nameLabel);
    // Set before setSize() below, because resized() chooses its layout by whether this text is
    // empty.
    nameLabel.setText (name, juce::dontSendNotification);
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (nameLabel);

    if (name.isNotEmpty())
        plate = EquipImages::loadEquipmentImage ("TC_M5000/small_panel.jpg");

    setRange ((double) minimum, (double) maximum, 1.0);
    setSize (90, 88);
}

M5000SliderContinuous::M5000SliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                              const juce::String& imageFile, const juce::String& name,
                                              const juce::String& unitText, int number, int minimum, int maximum,
                                              float divisorToUse)
    : M5000SliderContinuous (tree, parameterId, imageFile, name, number, minimum, maximum)
{
    unit = unitText;
    divisor = divisorToUse;
    // The delegated constructor ran with an empty unit and divisor 1, so the text is formed again
    // now that both are known.
    updateValueText();
}

M5000SliderContinuous::M5000SliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                              const juce::String& imageFile, const std::vector<ValueLabel>& labels,
                                              const juce::String& name, int number, int minimum, int maximum)
    : M5000SliderContinuous (tree, parameterId, imageFile, name, number, minimum, maximum)
{
    valueLabels = labels;
    useTable = true;

    // The first row stands in when the current value has no row; otherwise updateValueText()
    // replaces it at once.
    if (! valueLabels.empty())
        valueLabel.setText (valueLabels.front().label, juce::dontSendNotification);

    updateValueText();
}

void M5000SliderContinuous::updateValueText()
{
    const auto v = saturatingInt (getValue());

    if (useTable)
    {
        // The value itself is the row number, not its distance from the minimum: a knob running
        // from 14 to 30 shows rows 14 to 30.
        if (juce::isPositiveAndBelow (v, (int) valueLabels.size()))
            valueLabel.setText (valueLabels[(size_t) v].label, juce::dontSendNotification);

        return;
    }

    // With divisor 1 the integer is printed in full instead of being cut to six significant
    // digits.
    const auto number = divisor == 1.0f ? juce::String (v) : formatQuotient (v, divisor);
    valueLabel.setText (number + " " + unit, juce::dontSendNotification);
}

void M5000SliderContinuous::valueChanged()
{
    updateValueText();
}

void M5000SliderContinuous::resized()
{
    if (nameLabel.getText().isNotEmpty())
    {
        // The value text ends 20 pixels below the frame height, so the panel has to make the knob
        // at least that much taller than its frame.
        valueLabel.setBounds (3, getFrameHeight() + 5, 60, 15);
        nameLabel.setBounds (3, 0, getFrameWidth(), 20);
    }
    else
    {
        valueLabel.setBounds (3, getFrameHeight(), 60, 15);
        nameLabel.setBounds ({});
    }
}

void M5000SliderContinuous::paint (juce::Graphics& g)
{
    applyEnabledOpacity();
    const auto frame = frameForProportion (getValue(), getMinimum(), getMaximum(), m5000KnobFrames);

    if (nameLabel.getText().isNotEmpty())
    {
        if (plate.isValid())
            g.drawImageAt (plate, 0, 0);

        drawFrameAt (g, frame, { 4, 12 });
    }
    else
    {
        drawFrameAt (g, frame, { 0, 6 });
    }
}
