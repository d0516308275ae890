#pragma once

#include "panels/framework/SliderCustom.h"

/** A stepped knob: shows the frame whose number is the value truncated toward zero, 1:1 at
    its top-left corner. Message thread. */
class SliderDiscrete : public SliderCustom
{
public:
    using SliderCustom::SliderCustom;

    /** Lowers the value by one step with notification; at 0 (or below) nothing changes. */
    void stepDown();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderDiscrete)
};
