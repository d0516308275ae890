#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class CatalogueIntParameter;

/** Ties a widget to a parameter as JUCE's parameter attachments do, with one difference: a
    change is shown from the value the parameter holds, never from the value its
    notification carries. A host may announce a value the parameter refused (a NaN from
    automation), and that value must not reach a widget: a slider holding NaN never
    settles. Message thread, except that the parameter may change on any thread (the
    widget then follows asynchronously).
*/
class ParameterBinding : private juce::AudioProcessorParameter::Listener,
                         private juce::AsyncUpdater
{
public:
    /** show is called with the parameter's value in its range. */
    ParameterBinding (juce::RangedAudioParameter& parameter, std::function<void (float)> show, juce::UndoManager* undoManager);
    ~ParameterBinding() override;

    /** Shows the parameter's current value now. */
    void sendInitialUpdate();

    /** Sets the parameter to a value in its range, telling the host and the listeners, as
        one gesture or as part of the running one. A non-finite value or one the parameter
        already holds changes nothing. */
    void setValueAsCompleteGesture (float value);
    void beginGesture();
    void setValueAsPartOfGesture (float value);
    void endGesture();

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    /** The parameter when it knows a step above its range (it is then shown at the step
        it holds), else null. */
    CatalogueIntParameter* steppedAboveRange() const;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    bool setsNewValue (float value, float& normalised) const;

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* const undoManager;
    const std::function<void (float)> show;

    JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
};

/** A slider bound to a parameter: the parameter's range, step, texts and default (double
    click) become the slider's. Typed text that reads as no number keeps the value. A
    slider whose range reaches the step above its parameter's keeps that step: the
    parameter holds its maximum and remembers the step. */
class SliderBinding : private juce::Slider::Listener
{
public:
    SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager = nullptr);
    ~SliderBinding() override;

    void sendInitialUpdate() { binding.sendInitialUpdate(); }

private:
    void show (float value);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { binding.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { binding.endGesture(); }

    juce::Slider& slider;
    ParameterBinding binding;
    bool showing = false;
    bool setting = false;   // the slider's own change coming back from the parameter

    JUCE_DECLARE_NON_COPYABLE (SliderBinding)
};

/** A button bound to a parameter: on for values from half the range up. */
class ButtonBinding : private juce::Button::Listener
{
public:
    ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& button, juce::UndoManager* undoManager = nullptr);
    ~ButtonBinding() override;

    void sendInitialUpdate() { binding.sendInitialUpdate(); }

private:
    void show (float value);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterBinding binding;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonBinding)
};

/** A combo box bound to a parameter: item index i stands for the normalised value
    i / (items - 1). */
class ComboBoxBinding : private juce::ComboBox::Listener
{
public:
    ComboBoxBinding (juce::RangedAudioParameter& parameter, juce::ComboBox& box, juce::UndoManager* undoManager = nullptr);
    ~ComboBoxBinding() override;

    void sendInitialUpdate() { binding.sendInitialUpdate(); }

private:
    void show (float value);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& box;
    ParameterBinding binding;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE (ComboBoxBinding)
};
