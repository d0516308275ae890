#pragma once

#include "panels/framework/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A combo box bound to a parameter when the tree holds it: item index i stands for the
    normalised value i / (items - 1). The panel adds the items. Message thread. */
class ComboBoxCustom : public juce::ComboBox
{
public:
    ComboBoxCustom (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
    ~ComboBoxCustom() override;

    bool isBound() const noexcept { return attachment != nullptr; }
    const juce::String& getParameterId() const noexcept { return paramId; }

    /** Selects the item of the parameter's current value, without telling the parameter;
        for a panel that adds its items after the binding was made. */
    void showParameterValue();

private:
    juce::String paramId;
    std::unique_ptr<ComboBoxBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxCustom)
};
