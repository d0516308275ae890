#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** Writes a tree as the one-line text JUCE's own writer makes of tree.createXml() (with the
    "<?xml ...?>" header it puts first), byte for byte, without building the XmlElement: a
    processor's state holds an entry for each of its 1,795 parameters, and building and
    freeing the element tree cost more than writing the text.

    Returns false, having written part of the text, for an invalid tree or one that holds a
    binary property: JUCE writes those under a changed name, and the caller then writes the
    tree through createXml() instead.
*/
bool writeTreeAsXmlText (const juce::ValueTree& tree, juce::OutputStream& out);
