/*
 * Reads and writes parameters by display name through one shared lookup. Both directions test for
 * CatalogueIntParameter first, since its step can lie above the range that a normalised value
 * covers. Other parameters are converted through their normalisable range.
 */
#include "panels/units/reverbs/ReverbParameters.h"

#include "catalogue/CatalogueParameters.h"
#include "panels/framework/FrameMaths.h"

juce::RangedAudioParameter* findReverbParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& displayName)
{
    return tree.getParameter (displayName.replaceCharacter (' ', '_'));
}

int readReverbParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& displayName)
{
    auto* parameter = findReverbParameter (tree, displayName);

    if (parameter == nullptr)
        return 0;

    if (auto* stepped = dynamic_cast<CatalogueIntParameter*> (parameter))
        return stepped->getStep();

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getValue());
    return saturatingInt ((double) range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

void writeReverbParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& displayName, int value)
{
    auto* parameter = findReverbParameter (tree, displayName);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // A value past the range is pulled in before conversion: with a range of 0 to 100, 150 becomes
    // 100 and then 1.0.
    auto normalised = range.convertTo0to1 (range.snapToLegalValue ((float) value));

    // A step above the range is remembered first, so that everyone told sees it.
    if (auto* stepped = dynamic_cast<CatalogueIntParameter*> (parameter))
    {
        stepped->setStep (value);
        // Read back after setStep(), so the host is told what the parameter now reports.
        normalised = parameter->getValue();
    }

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}
