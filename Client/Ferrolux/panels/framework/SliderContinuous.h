#pragma once

#include "panels/framework/SliderCustom.h"

/** A continuous knob: shows the frame nearest to the value's place in the slider's range.
    It can show a value label in its parent while the mouse is over it. Message thread. */
class SliderContinuous : public SliderCustom
{
public:
    SliderContinuous (juce::AudioProcessorValueTreeState& tree,
                      const juce::String& parameterId,
                      const juce::String& imageFile,
                      int numFrames);
    ~SliderContinuous() override;

    // Value label settings, set by the panel after construction.
    bool showValueLabel = false;
    double displayMin = 0.0;
    double displayMax = 1.0;
    int displayDecimals = 1;
    int labelOffsetX = 0;
    int labelOffsetY = 0;
    int labelWidth = 0;
    int labelHeight = 0;
    juce::Label valueLabel;

    int getShownFrame() const override;

    /** The text the value label shows for the current value. */
    juce::String getValueLabelText() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void valueChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderContinuous)
};
