#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The round arm-all button above the strips: red while every armable strip is armed. */
class ArmCircleButton : public juce::Button
{
public:
    ArmCircleButton();

    /** Repaints only on a change. */
    void setArmed (bool shouldBeArmed);
    bool isArmed() const noexcept { return armed; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool armed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArmCircleButton)
};
