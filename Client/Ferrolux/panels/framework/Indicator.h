#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Shows one frame of a filmstrip (a meter needle, a multi-step lamp), either pushed by the
    panel's meter refresh or following a parameter by itself. Painting and setValue run on
    the message thread; the parameter callback on whichever thread changed the parameter. */
class Indicator : public juce::Component,
                  public juce::AudioProcessorParameter::Listener
{
public:
    /** With a parameter to follow it shows that parameter's state by itself (inverted: the
        opposite state, for a lamp lit while its switch is off). */
    Indicator (int meterIndex, const juce::String& imageFile, int numFrames,
               juce::RangedAudioParameter* parameterToFollow = nullptr, bool inverted = false);
    ~Indicator() override;

    /** Shows frame v x (N - 1) for v clamped to 0..1, halves away from zero; NaN shows 0. */
    void setValue (float value);

    /** Sets the frame directly, limited to 0..N - 1; repaints only on a change. */
    void setFrame (int frame);

    int getCurrentFrame() const noexcept { return currentFrame.load(); }
    int getFrameCount() const noexcept { return frameCount; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    /** True when it shows a parameter's state rather than meter values. */
    bool followsParameter() const noexcept { return parameter != nullptr; }

    void paint (juce::Graphics& g) override;

    void parameterValueChanged (int parameterIndex, float announced) override;
    void parameterGestureChanged (int, bool) override {}

    const int meterIndex;

private:
    void storeFrame (int frame);
    int frameForParameter (float normalisedValue) const noexcept;

    juce::Image filmstrip;
    int frameHeight = 0;
    int frameWidth = 0;
    int frameCount = 1;
    std::atomic<int> currentFrame { 0 };
    std::vector<juce::Image> frames;
    juce::RangedAudioParameter* parameter = nullptr;
    bool invert = false;

    // Repaints for changes that arrive on other threads.
    struct RepaintLater : public juce::AsyncUpdater
    {
        explicit RepaintLater (juce::Component& c) : owner (c) {}
        void handleAsyncUpdate() override { owner.repaint(); }
        juce::Component& owner;
    } repaintLater { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Indicator)
};
