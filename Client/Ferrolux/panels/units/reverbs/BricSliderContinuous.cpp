/*
 * Draws a filmstrip knob and keeps a label in step with its value. A notified value change runs
 * valueChanged(), then updateLabel(), which turns the value into a list position and fetches that
 * row's text. One flag, useLevels, tells which of the two stored lists is in use, while paint()
 * picks the frame from the value's place in the slider's range.
 */
#include "panels/units/reverbs/BricSliderContinuous.h"

#include "panels/framework/FrameMaths.h"
#include "panels/units/reverbs/BricM7Tables.h"

namespace
{
    constexpr int bricKnobFrames = 90;
}

BricSliderContinuous::BricSliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                            const juce::String& imageFile, const juce::StringArray& labels)
    : BricSliderContinuous (tree, parameterId, imageFile, labels, {}, false)
{
}

BricSliderContinuous::BricSliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                            const juce::String& imageFile, const std::vector<ValueLabel>& levels)
    : BricSliderContinuous (tree, parameterId, imageFile, {}, levels, true)
{
}

// Both public constructors end here, passing the unused list empty.
BricSliderContinuous::BricSliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                            const juce::String& imageFile, const juce::StringArray& labels,
                                            const std::vector<ValueLabel>& levels, bool levelForm)
    : SliderCustom (tree, parameterId, imageFile, bricKnobFrames),
      labelTexts (labels),
      levelRows (levels),
      useLevels (levelForm)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
    label.setJustificationType (juce::Justification::centred);
    // Clicks and drags over the text reach the knob beneath.
    label.setInterceptsMouseClicks (false, false);
    // Virtual calls made while the base was being built could not reach this class, so the text
    // starts at step 0.
    label.setText (textAt (0), juce::dontSendNotification);
    addAndMakeVisible (label);
}

int BricSliderContinuous::getListSize() const noexcept
{
    return useLevels ? (int) levelRows.size() : labelTexts.size();
}

juce::String BricSliderContinuous::textAt (int step) const
{
    if (! juce::isPositiveAndBelow (step, getListSize()))
        return {};

    return useLevels ? levelRows[(size_t) step].label : labelTexts[step];
}

void BricSliderContinuous::updateLabel()
{
    if (const auto step = bricStepForValue (getValue(), getListSize()))
        label.setText (textAt (*step), juce::dontSendNotification);
}

void BricSliderContinuous::valueChanged()
{
    updateLabel();
}

void BricSliderContinuous::resized()
{
    // The label overlaps the image by 8 pixels: a 60-pixel frame puts it at y 52.
    label.setBounds (0, getFrameHeight() - 8, 60, 20);
}

void BricSliderContinuous::paint (juce::Graphics& g)
{
    applyEnabledOpacity();
    drawFrameAt (g, frameForProportion (getValue(), getMinimum(), getMaximum(), bricKnobFrames), {});
}
