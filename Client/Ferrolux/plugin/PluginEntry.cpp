#include "plugin/MainProcessor.h"

// The creation function every plug-in wrapper calls, once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MainProcessor();
}
