#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/*  The two kinds of host parameter the catalogue makes. They behave as JUCE's float and int
    parameters do (same ranges, steps, texts and defaults, so saved projects and automation
    read the same), except that a parameter never holds a non-finite value: a host, a
    state or a typed text can hand one in, and the parameter keeps what it had.
*/

/** A continuous parameter with a NormalisableRange, as juce::AudioParameterFloat. */
class CatalogueFloatParameter : public juce::RangedAudioParameter
{
public:
    CatalogueFloatParameter (const juce::ParameterID& id, const juce::String& name,
                             juce::NormalisableRange<float> range, float defaultValue);

    /** The value in its range. Any thread. */
    float get() const noexcept { return value.load(); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    const juce::NormalisableRange<float> range;

private:
    float getValue() const override;
    /** A non-finite normalised value is refused: the parameter keeps its value. */
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalised, int maximumLength) const override;
    /** Text that reads as no number at all ("nan") gives the current value; a number
        beyond the range gives its end. */
    float getValueForText (const juce::String& text) const override;

    std::atomic<float> value;
    const float defaultValue;
    const int decimals;  // as JUCE shows a value of this range's step

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogueFloatParameter)
};

/** A whole-number parameter from minimum to maximum, as juce::AudioParameterInt.

    A few units know one step more than their parameter's range holds (the host's range
    cannot change without breaking saved automation): such a parameter stands at its
    maximum and remembers that the step above it was chosen. getStep and setStep read and
    write that step; any value the parameter takes below its maximum forgets it.
*/
class CatalogueIntParameter : public juce::RangedAudioParameter
{
public:
    CatalogueIntParameter (const juce::ParameterID& id, const juce::String& name,
                           int minimum, int maximum, int defaultValue, int highestStep);

    /** The value in its range. Any thread. */
    int get() const noexcept { return juce::roundToInt (value.load()); }

    /** The step the unit is set to: the value, or the step above the range while it is
        chosen. Any thread. */
    int getStep() const noexcept;

    /** Sets the step, held to minimum..highest step, without telling the host or the
        listeners (the value changes only where the step lies in the range). Any thread. */
    void setStep (int step) noexcept;

    /** The highest step the unit knows: the maximum for most parameters. */
    int getHighestStep() const noexcept { return highestStep; }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    const juce::NormalisableRange<float> range;

private:
    float getValue() const override;
    /** A non-finite normalised value is refused: the parameter keeps its value. */
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalised, int maximumLength) const override;
    /** Text that reads as no number gives the current value; a fraction is truncated. */
    float getValueForText (const juce::String& text) const override;

    std::atomic<float> value;
    std::atomic<bool> aboveRange { false };
    const float defaultValue;
    const int highestStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogueIntParameter)
};
