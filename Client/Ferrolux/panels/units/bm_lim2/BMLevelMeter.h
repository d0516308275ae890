#pragma once

#include "panels/units/bm_lim2/BMMeterModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The limiter panel's level meter, drawn in code: a bar over the shared dB scale, a clip
    lamp, a falling peak-hold line, the input-gain marker and a numeric read-out below.
    Message thread. */
class BMLevelMeter : public juce::Component
{
public:
    /** leftOfPair puts the lamp and the bar towards the partner meter on the right. */
    explicit BMLevelMeter (bool leftOfPair);
    ~BMLevelMeter() override;

    /** One refresh: the level in dB below full scale and the clip value (the lamp lights at
        exactly 1). Repaints only when something shown changed. */
    void setLevel (float level, float clip);

    /** Moves the marker line to (gain + 3) dB below the top; hidden until the first call. */
    void setMarker (float gain);

    const BMLevelMeterModel& getModel() const noexcept { return model; }
    const juce::Label& getReadout() const noexcept { return readout; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const bool leftOfPair;
    BMLevelMeterModel model;
    juce::Label readout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BMLevelMeter)
};
