#pragma once

#include "panels/units/bm_lim2/BMMeterModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The limiter panel's gain-reduction meter: a bar hanging from the top, on the level
    meters' dB scale. Message thread. */
class BMGainReductionMeter : public juce::Component
{
public:
    explicit BMGainReductionMeter (bool leftOfPair);
    ~BMGainReductionMeter() override;

    /** One refresh, in dB; repaints only when the value changed. */
    void setGainReduction (float dB);

    const BMGainReductionModel& getModel() const noexcept { return model; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const bool leftOfPair;
    BMGainReductionModel model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BMGainReductionMeter)
};
