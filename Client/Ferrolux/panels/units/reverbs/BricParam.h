#pragma once

#include "panels/framework/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A slider that is never shown: it only gives a parameter that a panel shows as a
    button or menu an attached control, as every bound widget has. Message thread. */
class BricParam : public juce::Slider
{
public:
    BricParam (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
    ~BricParam() override;

    const juce::String& getParameterId() const noexcept { return paramId; }

private:
    juce::String paramId;
    std::unique_ptr<SliderBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BricParam)
};
