#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor with a handful of unit parameters, enough to bind widgets in tests. */
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor();

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    const juce::String getName() const override { return "test"; }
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

    juce::AudioProcessorValueTreeState tree;
};

namespace TestIds
{
    inline const juce::String knob { "TEST_UNIT_1:_Knob" };     // 0..10
    inline const juce::String step { "TEST_UNIT_1:_Step" };     // int 0..6
    inline const juce::String three { "TEST_UNIT_1:_Three" };   // int 0..2
    inline const juce::String button { "TEST_UNIT_1:_Button" }; // bool
    inline const juce::String unit { "TEST_UNIT_1:_Unit" };     // 0..1
}

/** The generated stand-in image set (built by tools/imagegen). */
juce::File imageSetFolder();

/** Folder for files that tests keep for people to look at (screenshots). */
juce::File artefactFolder();

/** Paints a component (and its children) into an image, no display needed. */
juce::Image renderComponent (juce::Component& c);

/** True when two images have the same size and every pixel is the same. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** Sends a synthetic left-button press and release to a component at its centre. */
void clickComponent (juce::Component& c, bool rightButton = false);

/** Runs the message loop for a while: posted calls, async updates and timers fire. */
void pumpMessages (int milliseconds);
