#pragma once

#include "QuellisLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QuellisAudioProcessor;

/** The plug-in window: a fixed 400 x 240 panel with the version, the source name (editable),
    the "Use Track Name" button, the mono switch and the link status. Everything it shows comes
    from the processor, which its 500 ms timer polls. Message thread.
*/
class QuellisAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::Label::Listener
{
public:
    explicit QuellisAudioProcessorEditor (QuellisAudioProcessor& processorToUse);
    ~QuellisAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Follows the processor's name, mono switch and link state. */
    void timerCallback() override;

    void labelTextChanged (juce::Label* label) override;

    static constexpr int editorWidth = 400;
    static constexpr int editorHeight = 240;

    // The controls, public so that tests can drive them like a user.
    QuellisAudioProcessor* processor;
    juce::Label versionLabel;
    juce::Label nameTitleLabel;
    juce::Label nameLabel;
    juce::TextButton useTrackNameButton;
    juce::ToggleButton monoToggle;
    juce::Label statusLabel;

private:
    QuellisLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellisAudioProcessorEditor)
};
