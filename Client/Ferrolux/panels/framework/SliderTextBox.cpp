/*
 * Binds a number box to a parameter and copies that parameter's range and step; an unknown id
 * leaves it unbound with the slider's default range.
 */
#include "panels/framework/SliderTextBox.h"

#include "panels/framework/SliderCustom.h"

SliderTextBox::SliderTextBox (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : paramId (parameterId)
{
    auto* parameter = tree.getParameter (parameterId);

    if (parameter != nullptr)
        attachment = std::make_unique<SliderBinding> (*parameter, *this, tree.undoManager);

    setTextBoxStyle (juce::Slider::TextBoxAbove, false, 80, 15);
    setSliderStyle (juce::Slider::IncDecButtons);

    if (parameter != nullptr)
    {
        const auto& range = parameter->getNormalisableRange();
        setRange (range.start, range.end, range.interval);
    }

    resendParameterValue (tree, parameterId);
}

SliderTextBox::~SliderTextBox()
{
    // The binding refers to this slider, so it is released first.
    attachment.reset();
}
