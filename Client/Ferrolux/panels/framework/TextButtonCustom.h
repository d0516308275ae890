#pragma once

#include "panels/framework/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A plain toggling text button bound to a parameter; text, colours and bounds are the
    panel's. Message thread. */
class TextButtonCustom : public juce::TextButton
{
public:
    TextButtonCustom (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
    ~TextButtonCustom() override;

    const juce::String& getParameterId() const noexcept { return paramId; }
    bool isBound() const noexcept { return attachment != nullptr; }

private:
    juce::String paramId;
    std::unique_ptr<ButtonBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextButtonCustom)
};
