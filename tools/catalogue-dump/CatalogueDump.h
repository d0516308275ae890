#pragma once

#include "catalogue/AudioParameter.h"

#include <string>

/** A processor with nothing but an empty parameter tree, made the way the plug-in makes
    its own (no layout, no undo manager), so the catalogue can be built outside the plug-in.
*/
class CatalogueHost : public juce::AudioProcessor
{
public:
    CatalogueHost();

    juce::AudioProcessorValueTreeState parameterTree;

    const juce::String getName() const override { return "CatalogueHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE (CatalogueHost)
};

/** The catalogue with its unit map opened up for reading, as a derived class sees it. */
class CatalogueProbe : public AudioParameter
{
public:
    using AudioParameter::AudioParameter;

    const std::map<juce::String, ParamList>& getUnitMap() const noexcept { return equipParams; }
    const std::unordered_set<juce::String>& getModelsWithoutParams() const noexcept { return equipWithoutParams; }
};

/** One line per parameter of the processor, in the processor's order:
    pos, unit key, index, display name, parameter id, kind, min, max, default, interval,
    separated by tabs, each line ending in a line feed; UTF-8.
    Numbers are the shortest decimal text that reads back as the same float.
*/
std::string makeCatalogueDump (const juce::AudioProcessor& processor, const CatalogueProbe& catalogue);

/** Builds the catalogue on a fresh CatalogueHost and dumps it. */
std::string makeCatalogueDump();
