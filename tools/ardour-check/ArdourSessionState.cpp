/*
 * Digs one plug-in's state out of nested containers, each layer checked before the next is opened.
 * A session file is loaded and handed on as text, the named processor's Base64 chunk is decoded
 * into a preset stream, and the stream's chunk list leads to the component state whose XML becomes
 * the returned tree. No state is kept between calls, so control runs one way through the three
 * public functions, and each can be entered directly. The first failed check ends the walk with an
 * invalid tree and a reason.
 */
#include "ArdourSessionState.h"

#include <cstring>
#include <functional>

namespace
{
    constexpr juce::uint32 juceXmlMagic = 0x21324356;   // "VC2!" little-endian
    // The fields add up to 4 + 4 + 32 + 8 = 48, which puts the list offset at byte 40.
    constexpr size_t presetHeaderBytes = 48;            // "VST3", version, 32-character class id, list offset
    constexpr size_t listEntryBytes = 20;               // id, offset, size

    ArdourSessionState::Result failure (const juce::String& why)
    {
        return { {}, why };
    }

    bool declaresDocumentType (const juce::String& xml)
    {
        // This is a plain text search made before parsing, so a match inside an XML comment or
        // CDATA section is refused as well.
        return xml.containsIgnoreCase ("<!DOCTYPE") || xml.containsIgnoreCase ("<!ENTITY");
    }

    juce::uint32 readU32 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt (p); }
    juce::int64 readI64 (const juce::uint8* p) { return (juce::int64) juce::ByteOrder::littleEndianInt64 (p); }
}

ArdourSessionState::Result ArdourSessionState::read (const juce::File& sessionFile, const juce::String& processorName)
{
    if (! sessionFile.existsAsFile())
        return failure ("no session file " + sessionFile.getFullPathName());

    // The size is tested before loading, so an oversized file is never pulled into memory.
    if (sessionFile.getSize() > maxSessionFileBytes)
        return failure ("session file larger than " + juce::String (maxSessionFileBytes >> 20) + " MiB");

    return fromSessionText (sessionFile.loadFileAsString(), processorName);
}

ArdourSessionState::Result ArdourSessionState::fromSessionText (const juce::String& xmlText, const juce::String& processorName)
{
    if (declaresDocumentType (xmlText))
        return failure ("the session file declares a document type");

    const auto session = juce::parseXML (xmlText);

    if (session == nullptr)
        return failure ("the session file is not XML");

    // Processors sit in routes; walk the whole document rather than rely on its nesting.
    std::function<const juce::XmlElement* (const juce::XmlElement&)> find = [&] (const juce::XmlElement& e) -> const juce::XmlElement*
    {
        // The search is depth first in document order, so when two VST3 processors share the name,
        // the earlier one wins.
        for (auto* child : e.getChildIterator())
        {
            if (child->hasTagName ("Processor") && child->getStringAttribute ("type") == "vst3"
                && child->getStringAttribute ("name") == processorName)
                return child;

            if (auto* found = find (*child))
                return found;
        }

        return nullptr;
    };

    const auto* processor = find (*session);

    if (processor == nullptr)
        return failure ("no VST3 processor named \"" + processorName + "\" in the session");

    const auto* vst3 = processor->getChildByName ("vst3");
    const auto* chunk = vst3 != nullptr ? vst3->getChildByName ("chunk") : nullptr;

    if (chunk == nullptr)
        return failure ("the processor has no stored state");

    juce::MemoryOutputStream decoded;

    // The decoder accepts no whitespace, so line breaks and indentation in the chunk's text are
    // stripped first.
    if (! juce::Base64::convertFromBase64 (decoded, chunk->getAllSubText().removeCharacters (" \t\r\n")))
        return failure ("the stored state is not Base64");

    return fromPresetStream (decoded.getMemoryBlock());
}

ArdourSessionState::Result ArdourSessionState::fromPresetStream (const juce::MemoryBlock& stream)
{
    const auto* bytes = static_cast<const juce::uint8*> (stream.getData());
    const auto size = stream.getSize();

    if (size < presetHeaderBytes || std::memcmp (bytes, "VST3", 4) != 0)
        return failure ("the stored state is not a VST3 preset stream");

    const auto listOffset = readI64 (bytes + 40);

    // The order matters: negative offsets fail the signed comparison before the cast to unsigned,
    // and size - 8 cannot wrap because size is at least 48 here. The 8 bytes are the "List" tag
    // and the entry count.
    if (listOffset < (juce::int64) presetHeaderBytes || (juce::uint64) listOffset > size - 8
        || std::memcmp (bytes + listOffset, "List", 4) != 0)
        return failure ("the preset stream's chunk list is missing or out of range");

    const auto entries = readU32 (bytes + listOffset + 4);

    // Dividing the room left avoids a multiplication that could overflow. With size 162 and the
    // list at 134, (162 - 134 - 8) / 20 = 1, so one entry passes and two are refused.
    if ((juce::uint64) entries > (size - (size_t) listOffset - 8) / listEntryBytes)
        return failure ("the preset stream's chunk list is longer than the stream");

    for (juce::uint32 i = 0; i < entries; ++i)
    {
        const auto* entry = bytes + listOffset + 8 + i * listEntryBytes;

        if (std::memcmp (entry, "Comp", 4) != 0)
            continue;

        const auto offset = readI64 (entry + 4), length = readI64 (entry + 12);

        // The length is compared with what remains after offset, as offset + length could
        // overflow. At least 8 bytes are needed for the magic and the text size read below.
        if (offset < 0 || length < 8 || (juce::uint64) offset > size || (juce::uint64) length > size - (size_t) offset)
            return failure ("the component state lies outside the stream");

        const auto* component = bytes + offset;

        if (readU32 (component) != juceXmlMagic)
            return failure ("the component state is not a JUCE XML block");

        const auto textBytes = (size_t) readU32 (component + 4);

        if (textBytes > (size_t) length - 8)
            return failure ("the component state's XML is longer than the state");

        const auto* text = reinterpret_cast<const char*> (component + 8);
        // The stored size may count a terminating zero; strnlen stops there, or at textBytes if
        // there is none.
        const auto xml = juce::String::fromUTF8 (text, (int) strnlen (text, textBytes));

        if (declaresDocumentType (xml))
            return failure ("the plug-in state declares a document type");

        const auto element = juce::parseXML (xml);

        if (element == nullptr)
            return failure ("the plug-in state is not XML");

        return { juce::ValueTree::fromXml (*element), {} };
    }

    return failure ("the preset stream holds no component state");
}
