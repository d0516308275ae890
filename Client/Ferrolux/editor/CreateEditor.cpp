// The processor's editor lives here, above the plug-in folder, so that the processor's own
// folder needs nothing of the editor's.

#include "editor/MainEditor.h"
#include "plugin/MainProcessor.h"

juce::AudioProcessorEditor* MainProcessor::createEditor()
{
    return new MainEditor (*this, getSession());
}
