#pragma once

#include "panels/framework/SliderCustom.h"

/** A multi-position switch drawn from a filmstrip: each left click steps to the next
    position, wrapping from N - 1 to 0; dragging never turns it. N must equal the number of
    positions of the parameter. Message thread. */
class SwitchDiscrete : public SliderCustom
{
public:
    using SliderCustom::SliderCustom;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchDiscrete)
};
