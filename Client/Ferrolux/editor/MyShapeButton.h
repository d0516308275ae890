#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A shape button framed by a 1-pixel light grey outline: the standalone program's play and
    stop buttons. Message thread. */
class MyShapeButton : public juce::ShapeButton
{
public:
    using juce::ShapeButton::ShapeButton;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyShapeButton)
};
