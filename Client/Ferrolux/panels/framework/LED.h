#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A lamp drawn from a two-state image (off above on), 1:1 at its top-left corner.
    Message thread. */
class LED : public juce::Component
{
public:
    explicit LED (const juce::String& imageFile);

    /** Lights or darkens the lamp; repaints only on a change. */
    void setState (bool on);
    bool getState() const noexcept { return state; }

    /** The lamp's natural size: image width by half its height (0 x 0 without image). */
    int getLampWidth() const noexcept { return image.getWidth(); }
    int getLampHeight() const noexcept { return image.getHeight() / 2; }

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;
    juce::Image offImage;
    juce::Image onImage;
    bool state = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LED)
};
