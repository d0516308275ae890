/*
 * Holds one parameter's value in the units of its own range and converts it to and from the host's
 * normalised 0..1 number on each call. A host write passes a finiteness check, then the range's
 * conversion and snapping, before it reaches the atomic value. Typed text goes through
 * typedNumber, which clamps it, and comes back as a normalised number without being stored. The
 * integer kind adds a flag beside its value for one step the host's range cannot express.
 */
#include "catalogue/CatalogueParameters.h"

#include "infra/SafeNames.h"

#include <cmath>

namespace
{
    /** The decimals JUCE's float parameter shows for a range: none for a whole-number step,
        as many as the step has for another, seven without a step. */
    int decimalsFor (const juce::NormalisableRange<float>& range)
    {
        int places = 7;

        if (range.interval != 0.0f)
        {
            if (juce::approximatelyEqual (std::abs (range.interval - std::floor (range.interval)), 0.0f))
                return 0;

            // Works on the step scaled to a whole number, so float error disappears in the
            // rounding: 0.01 gives 100000, whose five trailing zeros take 7 places down to 2, and
            // 0.1 ends at 1.
            auto v = std::abs (juce::roundToInt (range.interval * std::pow (10, places)));

            while ((v % 10) == 0 && places > 0)
            {
                --places;
                v /= 10;
            }
        }

        return places;
    }

    /** A whole-number range as JUCE's int parameter makes it. */
    juce::NormalisableRange<float> wholeNumberRange (int minimum, int maximum)
    {
        juce::NormalisableRange<float> r { (float) minimum, (float) maximum,
                                           [] (float start, float end, float v) { return juce::jlimit (start, end, v * (end - start) + start); },
                                           [] (float start, float end, float v) { return juce::jlimit (0.0f, 1.0f, (v - start) / (end - start)); },
                                           [] (float start, float end, float v) { return (float) juce::roundToInt (juce::jlimit (start, end, v)); } };
        // Snapping is done by the third function above; the interval is set so that code reading
        // the range still sees a step of 1.
        r.interval = 1.0f;
        return r;
    }

    /** A typed number held to the range (NaN for text that reads as no number). Read with
        readDouble: JUCE's number parser overflows on a long exponent. */
    double typedNumber (const juce::String& text, const juce::NormalisableRange<float>& range)
    {
        const auto v = readDouble (text);
        // Clamping while still a double keeps the callers' narrowing in range: 1e300 typed into
        // 0..135 becomes 135.
        return std::isnan (v) ? v : juce::jlimit ((double) range.start, (double) range.end, v);
    }
}

//==============================================================================
CatalogueFloatParameter::CatalogueFloatParameter (const juce::ParameterID& id, const juce::String& name,
                                                  juce::NormalisableRange<float> r, float defaultToUse)
    : juce::RangedAudioParameter (id, name),
      range (r),
      value (defaultToUse),
      defaultValue (defaultToUse),
      decimals (decimalsFor (r))
{
}

float CatalogueFloatParameter::getValue() const
{
    return convertTo0to1 (value.load());
}

void CatalogueFloatParameter::setValue (float newValue)
{
    // Clamping alone would not stop a NaN, because jlimit's comparisons with it are false and it
    // is passed through.
    if (std::isfinite (newValue))
        value = convertFrom0to1 (newValue);
}

float CatalogueFloatParameter::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int CatalogueFloatParameter::getNumSteps() const
{
    // Continuous for the host, whatever the range's step (as JUCE's float parameter).
    return juce::AudioProcessorParameterWithID::getNumSteps();
}

juce::String CatalogueFloatParameter::getText (float normalised, int maximumLength) const
{
    // A maximumLength of 0 or less means no limit; otherwise the text is cut, not rounded to fit.
    const juce::String text (convertFrom0to1 (normalised), decimals);
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

float CatalogueFloatParameter::getValueForText (const juce::String& text) const
{
    const auto v = typedNumber (text, range);
    return std::isnan (v) ? getValue() : convertTo0to1 ((float) v);
}

//==============================================================================
CatalogueIntParameter::CatalogueIntParameter (const juce::ParameterID& id, const juce::String& name,
                                              int minimum, int maximum, int defaultToUse, int highest)
    : juce::RangedAudioParameter (id, name),
      range (wholeNumberRange (minimum, maximum)),
      value ((float) defaultToUse),
      defaultValue (convertTo0to1 ((float) defaultToUse)),
      highestStep (juce::jmax (maximum, highest))
{
    // Equal bounds would make the range's 0..1 conversion divide by zero. That conversion already
    // runs in the initialiser list for defaultValue, which works because range is declared, and so
    // built, before it.
    jassert (minimum < maximum);
}

float CatalogueIntParameter::getValue() const
{
    return convertTo0to1 (value.load());
}

void CatalogueIntParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    value = convertFrom0to1 (newValue);

    // Tested after the store because get() reads the new value. A host repeating 1.0 keeps the
    // extra step, while 0.5 on 0..135 stores 68 and drops it.
    if (get() != (int) range.end)
        aboveRange = false;
}

int CatalogueIntParameter::getStep() const noexcept
{
    const auto v = get();
    // The flag counts only together with the maximum, so a value just lowered by another thread is
    // reported as itself even before the flag is cleared.
    return aboveRange.load() && v == (int) range.end ? highestStep : v;
}

void CatalogueIntParameter::setStep (int step) noexcept
{
    const auto maximum = (int) range.end;
    // With range 0..135 and highest step 136, a step of 136 or 200 stores 135 and sets the flag,
    // while 135 stores the same value and clears it. Where highestStep equals the maximum, the
    // flag can never be set here.
    step = juce::jlimit ((int) range.start, highestStep, step);
    value = (float) juce::jmin (step, maximum);
    aboveRange = step > maximum;
}

float CatalogueIntParameter::getDefaultValue() const
{
    return defaultValue;
}

int CatalogueIntParameter::getNumSteps() const
{
    return (int) range.getRange().getLength() + 1;
}

juce::String CatalogueIntParameter::getText (float normalised, int) const
{
    // Depends only on the normalised number, so 1.0 on 0..135 reads "135" even while the step
    // above the range is chosen.
    return juce::String ((int) convertFrom0to1 (normalised));
}

float CatalogueIntParameter::getValueForText (const juce::String& text) const
{
    const auto v = typedNumber (text, range);
    // Typed "12.9" gives 12, whereas a host value converting to 12.9 is rounded to 13.
    return std::isnan (v) ? getValue() : convertTo0to1 ((float) toIntSat (v));
}
