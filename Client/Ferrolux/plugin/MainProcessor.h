#pragma once

#include "session/Session.h"
#include "session/SessionOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <unordered_map>
#include <vector>

class CatalogueIntParameter;

/** The plug-in's audio processor: one per Ferrolux instance. Owns the parameter tree and the
    Session; the state tree "Ferrolux" holds the children "settings" and "rack". */
class MainProcessor : public juce::AudioProcessor,
                      private juce::Timer,
                      private juce::ValueTree::Listener
{
public:
    /** Takes SessionOptions::fromEnvironment(). M (host). */
    MainProcessor();
    explicit MainProcessor (const SessionOptions& options);
    ~MainProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    /** A stream reset (type 1), except in the Cubase family. Called on any thread but the
        message thread, it is left to the message thread, which runs it within 50 ms. Host. */
    void reset() override;
    void numChannelsChanged() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool hasEditor() const override { return true; }
    /** A new MainEditor for this processor (defined with the editor). M. */
    juce::AudioProcessorEditor* createEditor() override;

    const juce::String getName() const override { return "Ferrolux"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** What setStateInformation does once the block is parsed: takes a "Ferrolux" tree whose
        settings carry an accepted version (it is ignored otherwise) into the parameter tree,
        the live rack kept, and the track-source routing it holds. M. */
    void restoreState (juce::ValueTree stored);

    Session& getSession() noexcept { return session; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return apvts; }

private:
    static constexpr int resetRelayMs = 50;

    juce::AudioProcessorValueTreeState apvts;
    Session session;
    bool cubaseFamily = false;
    std::atomic<bool> resetRequested { false };   // a reset asked for off the message thread, run on M

    void timerCallback() override;

    // A parameter entry leaving the live tree, or the tree itself being replaced, means the
    // live entries are looked up again.
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    bool entriesMoved = true;

    // By parameter index: each one's entry in the live tree, the tree's own copy of its value,
    // the parameter as a ranged one, its default, and the entry a state being restored holds for
    // it (empty between restores). Then the parameters that know steps above their range, and
    // each parameter's index by its id. All but the entries are set once, when the processor is
    // built.
    std::vector<juce::ValueTree> liveEntries, storedEntries;
    std::vector<std::atomic<float>*> rawValues;
    std::vector<juce::RangedAudioParameter*> rangedParameters;
    std::vector<double> defaultValues;
    std::vector<CatalogueIntParameter*> stepsAboveRange;

    struct IdHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); }
    };

    std::unordered_map<juce::String, int, IdHash> parameterIndices;

    // By parameter index: the value a restore that has no entry for the parameter left in its
    // entry (the default, or the value the parameter took for it), NaN until one has run. An
    // entry that holds nothing else, beside a parameter that holds the same, is what such a
    // restore would leave again: the restore passes it by.
    std::vector<double> restoredDefaults;

    bool holdsRestoredDefault (size_t index, const juce::ValueTree& entry) const;

    /** The live entries, looked up again when the tree no longer holds them all. M. */
    std::vector<juce::ValueTree>& liveParameterEntries();

    /** Gives a live entry the stored entry's properties (or none but its id and value), in the
        order a fresh entry holds them, and `value`; touches nothing that already matches. */
    static void restoreEntry (juce::ValueTree& entry, const juce::ValueTree& stored, double value,
                              const std::atomic<float>* rawValue);

    /** After a restore: a parameter that knows a step above its range takes the one the
        state holds beside its maximum ("step"), or none. */
    void restoreStepsAboveRange();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainProcessor)
};
