#pragma once

#include "panels/framework/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A two-state switch drawn from one image holding the off picture above the on picture.
    Bound to a parameter, or unbound (built-in image, or an image file). Message thread. */
class SwitchCustom : public juce::ToggleButton
{
public:
    /** Unbound, drawn from the built-in 62 x 50 two-state image. */
    SwitchCustom();
    /** Unbound, drawn from an image below the equipment image folder. */
    explicit SwitchCustom (const juce::String& imageFile);
    /** Bound to the parameter; re-sets the parameter to its own value afterwards. */
    SwitchCustom (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& imageFile);
    ~SwitchCustom() override;

    const juce::Image& getImage() const noexcept { return image; }
    bool isBound() const noexcept { return attachment != nullptr; }
    const juce::String& getParameterId() const noexcept { return paramId; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void cutHalves();

    juce::String paramId;
    juce::Image image;
    juce::Image onImage;
    juce::Image offImage;
    std::unique_ptr<ButtonBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchCustom)
};
