#pragma once

#include "panels/framework/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A knob drawn from a filmstrip: N equal frames stacked top to bottom in one image below
    the equipment image folder, bound to one parameter of the unit. The frame count comes
    from the caller, never from the file name. Message thread.
*/
class SliderCustom : public juce::Slider
{
public:
    /** Binds to the parameter (when the tree holds it), loads the filmstrip and re-sets the
        parameter to its own value so that its listeners hear it once. */
    SliderCustom (juce::AudioProcessorValueTreeState& tree,
                  const juce::String& parameterId,
                  const juce::String& imageFile,
                  int numFrames);
    ~SliderCustom() override;

    /** Width of one frame (the filmstrip's width); 0 without image. */
    virtual int getFrameWidth() const;
    /** Height of one frame (filmstrip height / N); 0 without image. */
    virtual int getFrameHeight() const;

    int getFrameCount() const noexcept { return frameCount; }
    const juce::String& getParameterId() const noexcept { return paramId; }
    bool isBound() const noexcept { return attachment != nullptr; }

    /** Frame i of the filmstrip, or a null image. */
    juce::Image getFrame (int index) const;

    /** Frame that the current value shows; -1 when it shows none. */
    virtual int getShownFrame() const;

protected:
    /** Sets the component alpha to 1 or 128/255 by enablement, only on a change. */
    void applyEnabledOpacity();

    /** Draws frame i unscaled at its top-left corner; out-of-range indices draw nothing. */
    void drawFrameAt (juce::Graphics& g, int index, juce::Point<int> topLeft) const;

    /** Painting shared by the stepped knob and the multi-position switch. */
    void paintSteppedFrame (juce::Graphics& g);

    juce::String paramId;
    juce::Image filmstrip;
    int frameHeight = 0;
    int frameWidth = 0;
    int frameCount = 1;
    std::vector<juce::Image> frames;
    std::unique_ptr<SliderBinding> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderCustom)
};

/** Re-sets a parameter to its own value and tells its listeners and the host. */
void resendParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
