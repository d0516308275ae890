#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle button drawn as a ring with a dot when selected. Message thread. */
class RadioButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    /** Geometry of the tick box and the text's left edge for a button height. */
    static float tickWidthFor (int height) noexcept;
    static juce::Rectangle<float> tickBoxFor (int height) noexcept;
    static int textLeftFor (int height) noexcept;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioButton)
};
