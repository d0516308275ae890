#pragma once

#include "panels/framework/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A number box with increment and decrement buttons, bound to one parameter, range and step
    taken from the parameter. It draws no image. Message thread. */
class SliderTextBox : public juce::Slider
{
public:
    SliderTextBox (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
    ~SliderTextBox() override;

    const juce::String& getParameterId() const noexcept { return paramId; }

    void paint (juce::Graphics&) override {}

private:
    juce::String paramId;
    std::unique_ptr<SliderBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderTextBox)
};
