#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  The two reverb panels read and write their unit's parameters by display name
    ("BRIC_M7_1: Reverb Time"); the parameter's id is that name with every blank
    turned into an underscore. Message thread.
*/

/** The parameter a display name stands for, or nullptr when the tree has none. */
juce::RangedAudioParameter* findReverbParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& displayName);

/** The parameter's value in its own range: the normalised value clamped to 0..1,
    converted, snapped to a legal value and truncated; for a parameter that knows a step
    above its range, the step it holds. 0 when the parameter is missing. */
int readReverbParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& displayName);

/** Sets the parameter to `value`, snapped into its range (or to the step above it, for a
    parameter that knows one), as one change gesture that tells the host and every
    listener, so that bound knobs follow and the value is kept in the plug-in's state. Does
    nothing when the parameter is missing. */
void writeReverbParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& displayName, int value);
