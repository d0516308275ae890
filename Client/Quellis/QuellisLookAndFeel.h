#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Quellis's own look: JUCE's dark scheme with a few colours of its own, and buttons and
    toggle boxes drawn from the embedded button faces. Message thread.
*/
class QuellisLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuellisLookAndFeel();

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH, const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** The embedded button faces, decoded once through the image cache. */
    static juce::Image getButtonInImage();
    static juce::Image getButtonOutImage();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellisLookAndFeel)
};
