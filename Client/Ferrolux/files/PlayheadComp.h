#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The playback position and loop range drawn over the channel strips; 0..1 spans the strips'
    waveform areas between the insets. Takes no clicks. Message thread. */
class PlayheadComp : public juce::Component
{
public:
    PlayheadComp();

    /** Repaints only the band around the old and the new head, and nothing when the pixel stays. */
    void setPosition (float p);
    void setLoopRange (float start, float end);

    bool hasLoop() const noexcept { return loopStart < loopEnd; }

    void paint (juce::Graphics& g) override;

    float position = 0.0f, loopStart = 0.0f, loopEnd = 0.0f;
    int leftInset = 50, rightInset = 0;

    /** The band setPosition repainted last (empty when none); tests read it. */
    juce::Rectangle<int> lastRepaint;

private:
    int mappedWidth() const noexcept { return getWidth() - leftInset - rightInset; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadComp)
};
