// Reading a plug-in's state back out of an Ardour session: a well-formed session gives the
// tree; every malformed piece of it gives a reason, never a read outside the data.

#include "ArdourSessionState.h"

#include <gtest/gtest.h>

namespace
{
    // writeInt stores little-endian bytes, the order the parser reads. The cast keeps the bit
    // pattern, so counts above the int range survive.
    void putU32 (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); }
    void putI64 (juce::MemoryOutputStream& out, juce::int64 v) { out.writeInt64 (v); }

    // Builds a valid preset stream by default; each field bends one part of it, so a test can
    // break a single check and leave the rest sound.
    struct Stream
    {
        juce::String xml = "<Ferrolux><settings version=\"525063\"/><PARAM id=\"a\" value=\"0.25\"/></Ferrolux>";
        juce::uint32 juceMagic = 0x21324356;
        juce::int64 xmlSizeExtra = 0;     // added to the declared XML size
        juce::int64 compOffsetShift = 0;  // added to the component's offset
        juce::int64 compSizeExtra = 0;    // added to the component's size
        juce::int64 listOffsetShift = 0;  // added to the list offset in the header
        juce::uint32 entriesExtra = 0;    // added to the entry count
        const char* magic = "VST3";

        juce::MemoryBlock build() const
        {
            juce::MemoryOutputStream component;
            putU32 (component, juceMagic);
            // The declared size includes the terminating zero: the default XML has 77 bytes, so 78
            // is written and the component takes 8 + 78 = 86 bytes.
            putU32 (component, (juce::uint32) ((juce::int64) xml.getNumBytesAsUTF8() + 1 + xmlSizeExtra));
            component.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);

            juce::MemoryOutputStream out;
            out.write (magic, 4);
            putU32 (out, 1);
            // The parser looks at neither the version nor the class id; they only have to fill
            // their 36 bytes.
            out.write ("ABCDEF019182FAEB4876726E4876726E", 32);
            // The component follows the header directly, so the default list starts at 48 + 86 =
            // 134 and the whole stream has 134 + 8 + 20 = 162 bytes.
            const auto listOffset = (juce::int64) (48 + component.getDataSize());
            putI64 (out, listOffset + listOffsetShift);
            out.write (component.getData(), component.getDataSize());
            out.write ("List", 4);
            putU32 (out, 1 + entriesExtra);
            out.write ("Comp", 4);
            putI64 (out, 48 + compOffsetShift);
            putI64 (out, (juce::int64) component.getDataSize() + compSizeExtra);
            return out.getMemoryBlock();
        }
    };

    juce::String sessionWith (const juce::MemoryBlock& state, const juce::String& name = "Ferrolux")
    {
        // juce::Base64 writes standard Base64, unlike MemoryBlock::toBase64Encoding, whose format
        // the reader could not decode.
        return "<Session><Routes><Route><Processor name=\"" + name + "\" type=\"vst3\"><vst3><chunk>"
               + juce::Base64::toBase64 (state.getData(), state.getSize()) + "</chunk></vst3></Processor></Route></Routes></Session>";
    }
}

TEST (ArdourSessionState, aWellFormedSessionGivesThePluginTree)
{
    const auto r = ArdourSessionState::fromSessionText (sessionWith (Stream().build()), "Ferrolux");
    ASSERT_TRUE (r.tree.isValid()) << r.error;
    EXPECT_TRUE (r.tree.hasType ("Ferrolux"));
    // Values read from XML arrive as text, so the version is converted to int here, while the
    // parameter value below is compared as the exact string.
    EXPECT_EQ ((int) r.tree.getChildWithName ("settings").getProperty ("version"), 525063);
    EXPECT_EQ (r.tree.getChildWithProperty ("id", "a").getProperty ("value").toString(), "0.25");
}

TEST (ArdourSessionState, everyMalformedPieceIsRefusedWithAReason)
{
    struct Case { const char* what; Stream stream; };
    // Applies one change to a fresh Stream and returns it, so no case inherits damage from
    // another.
    auto with = [] (auto change) { Stream s; change (s); return s; };

    // Each case is aimed at a different check. A list offset moved by -4 gives 130, which is in
    // range but points at the end of the XML, so the "List" comparison refuses it. The extra
    // entries make a count of 0x80000000 where only one fits. An XML size raised by 1 << 20
    // exceeds the 78 bytes that follow the component's own 8-byte header.
    const Case cases[] = {
        { "not a preset stream", with ([] (Stream& s) { s.magic = "RIFF"; }) },
        { "list offset past the end", with ([] (Stream& s) { s.listOffsetShift = 1 << 20; }) },
        { "list offset negative", with ([] (Stream& s) { s.listOffsetShift = -(1LL << 40); }) },
        { "list offset not at the list", with ([] (Stream& s) { s.listOffsetShift = -4; }) },
        { "more entries than the stream holds", with ([] (Stream& s) { s.entriesExtra = 0x7fffffff; }) },
        { "component past the end", with ([] (Stream& s) { s.compOffsetShift = 1 << 20; }) },
        { "component longer than the stream", with ([] (Stream& s) { s.compSizeExtra = 1LL << 40; }) },
        { "component size negative", with ([] (Stream& s) { s.compSizeExtra = -(1LL << 40); }) },
        { "not a JUCE block", with ([] (Stream& s) { s.juceMagic = 0x12345678; }) },
        { "XML longer than the block", with ([] (Stream& s) { s.xmlSizeExtra = 1 << 20; }) },
        { "XML with a document type", with ([] (Stream& s) { s.xml = "<!DOCTYPE x [<!ENTITY e \"e\">]><Ferrolux/>"; }) },
        { "not XML", with ([] (Stream& s) { s.xml = "Ferrolux"; }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Going through the session text also covers the Base64 round trip, so a failure here
        // comes from the damaged stream and not from the wrapping.
        const auto r = ArdourSessionState::fromSessionText (sessionWith (c.stream.build()), "Ferrolux");
        EXPECT_FALSE (r.tree.isValid());
        EXPECT_TRUE (r.error.isNotEmpty());
    }

    // A stream cut anywhere is refused too.
    const auto whole = Stream().build();

    // Cuts fall at 0, 7, 14 and so on up to 161, one byte short of the full 162. Below 48 the
    // header check refuses them, up to 140 the list offset is out of range, and from 147 the list
    // has no room for its one entry: (161 - 134 - 8) / 20 = 0.
    for (size_t n = 0; n < whole.getSize(); n += 7)
    {
        SCOPED_TRACE (n);
        EXPECT_FALSE (ArdourSessionState::fromPresetStream (juce::MemoryBlock (whole.getData(), n)).tree.isValid());
    }
}

TEST (ArdourSessionState, theSessionItselfMustHoldTheNamedPlugInsState)
{
    struct Case { const char* what; juce::String session; };
    // The cases follow the order of the layers backwards: the first has intact state under the
    // wrong name, and the last two fail before any processor is looked for.
    const Case cases[] = {
        { "another plug-in", sessionWith (Stream().build(), "Other") },
        { "no chunk", "<Session><Processor name=\"Ferrolux\" type=\"vst3\"><vst3/></Processor></Session>" },
        { "chunk not Base64", "<Session><Processor name=\"Ferrolux\" type=\"vst3\"><vst3><chunk>***</chunk></vst3></Processor></Session>" },
        { "session with a document type", "<!DOCTYPE Session><Session/>" },
        { "not XML", "Session" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = ArdourSessionState::fromSessionText (c.session, "Ferrolux");
        EXPECT_FALSE (r.tree.isValid());
        EXPECT_TRUE (r.error.isNotEmpty());
    }
}
