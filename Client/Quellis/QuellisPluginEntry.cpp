#include "QuellisAudioProcessor.h"

// Called by the plug-in format wrapper for each new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuellisAudioProcessor();
}
