#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reads back the state a host stored for one VST3 plug-in in an Ardour session file.

    Ardour keeps a VST3 plug-in's state inside the session XML, as the Base64 text of a VST3
    preset stream ("VST3", version, class id, the offset of a chunk list; the list names
    the component state by "Comp", its offset and size). JUCE's component state starts with its
    XML block (magic "VC2!", size, UTF-8 text).

    Everything here is read from files another program wrote: every offset and size is checked
    against what is there, and the XML is refused when it declares a document type.
    Thread: any.
*/
class ArdourSessionState
{
public:
    struct Result
    {
        juce::ValueTree tree;   // invalid on failure
        juce::String error;     // what was wrong, when tree is invalid
    };

    /** The state tree of the first processor of type "vst3" with this name in the session file. */
    static Result read (const juce::File& sessionFile, const juce::String& processorName);

    /** The same from the session XML text (tests). */
    static Result fromSessionText (const juce::String& xmlText, const juce::String& processorName);

    /** The plug-in's XML from a VST3 preset stream (the decoded Base64 of Ardour's chunk). */
    static Result fromPresetStream (const juce::MemoryBlock& stream);

    static constexpr juce::int64 maxSessionFileBytes = 64 << 20;
};
