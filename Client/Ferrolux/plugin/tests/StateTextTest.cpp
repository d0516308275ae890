// The plug-in state's text is written straight from the tree: hosts keep the blocks older
// versions wrote, and compare a new one with what they hold to tell whether the project
// changed, so the text must stay byte for byte what JUCE's own writer makes of the tree.

#include "plugin/StateText.h"
#include "testing/SessionFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
    juce::String writtenByUs (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeTreeAsXmlText (tree, out));
        return out.toUTF8();
    }

    juce::String writtenByJuce (const juce::ValueTree& tree)
    {
        return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }

    /** Every code point but the surrogates and zero, in one string. */
    juce::String everyCharacter()
    {
        juce::Array<juce::juce_wchar> chars;

        for (juce::juce_wchar c = 1; c <= 0x10ffff; ++c)
            if (c < 0xd800 || c > 0xdfff)
                chars.add (c);

        chars.add (0);
        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (chars.getRawDataPointer())));
    }
}

TEST (StateText, theTextIsWhatJucesWriterMakesOfTheTree)
{
    juce::MemoryBlock binary;
    binary.append ("ab", 2);

    struct Case { const char* what; std::function<juce::ValueTree()> make; };
    const Case cases[] = {
        { "an empty element", [] { return juce::ValueTree ("Ferrolux"); } },
        { "every character in a value", []
          {
              juce::ValueTree t ("Ferrolux");
              t.setProperty ("text", everyCharacter(), nullptr);
              return t;
          } },
        { "markup, line ends and tabs", []
          {
              juce::ValueTree t ("Ferrolux");
              t.setProperty ("a", "<x a=\"1\">&amp;</x>\r\n\t'`^", nullptr);
              t.setProperty ("empty", "", nullptr);
              return t;
          } },
        { "numbers and flags as the tree holds them", []
          {
              juce::ValueTree t ("PARAM");
              t.setProperty ("int", 42, nullptr);
              t.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
              t.setProperty ("double", 0.1, nullptr);
              t.setProperty ("tiny", -1.0e-300, nullptr);
              t.setProperty ("negativeZero", -0.0, nullptr);
              t.setProperty ("infinite", std::numeric_limits<double>::infinity(), nullptr);
              t.setProperty ("flag", true, nullptr);
              t.setProperty ("void", juce::var(), nullptr);
              return t;
          } },
        { "many numbers, each several times and in any order", []
          {
              juce::ValueTree t ("Ferrolux");

              for (int i = 0; i < 3000; ++i)
                  t.appendChild (juce::ValueTree ("PARAM").setProperty ("value", ((i * 7919) % 1009) * 0.37 - 50.0, nullptr)
                                                          .setProperty ("zero", (i % 2 == 0) ? 0.0 : -0.0, nullptr), nullptr);
              return t;
          } },
        { "names beyond ASCII, nested children, empty and full", []
          {
              juce::ValueTree t ("Ferrolux"), settings ("settings"), routing ("qlRouting");
              settings.setProperty (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9tat")), "x", nullptr);
              routing.appendChild (juce::ValueTree ("route").setProperty ("type", 1, nullptr), nullptr);
              routing.appendChild (juce::ValueTree ("route"), nullptr);
              settings.appendChild (routing, nullptr);
              t.appendChild (settings, nullptr);
              t.appendChild (juce::ValueTree (juce::String (juce::CharPointer_UTF8 ("R\xc3\xa4" "ck"))), nullptr);
              return t;
          } },
    };

    for (const auto& c : cases)
    {
        const auto tree = c.make();
        EXPECT_EQ (writtenByUs (tree), writtenByJuce (tree)) << c.what;
    }

    // A binary property JUCE writes under a changed name: the caller writes through JUCE then.
    juce::ValueTree withBinary ("Ferrolux");
    withBinary.appendChild (juce::ValueTree ("blob").setProperty ("data", binary, nullptr), nullptr);
    juce::MemoryOutputStream out;
    EXPECT_FALSE (writeTreeAsXmlText (withBinary, out));
    EXPECT_FALSE (writeTreeAsXmlText (juce::ValueTree(), out));
}

TEST (StateText, theProcessorsBlockIsTheOneJuceMakesOfItsText)
{
    SessionFixture f;
    // A text that needs escaping, beside the parameters' entries.
    f.tree().state.getOrCreateChildWithName ("settings", nullptr)
        .setProperty ("note", juce::String (juce::CharPointer_UTF8 ("A & B <\xe2\x80\x9cmix\xe2\x80\x9d>\n")), nullptr);

    juce::MemoryBlock block;
    f.processor->getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    juce::MemoryBlock again;
    juce::AudioProcessor::copyXmlToBinary (*xml, again);
    EXPECT_EQ (block, again);   // header, length, text and the terminating zero

    // And the block restores: the note comes back as it was.
    SessionFixture restored;
    restored.processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.tree().state.getChildWithName ("settings")["note"].toString(),
               juce::String (juce::CharPointer_UTF8 ("A & B <\xe2\x80\x9cmix\xe2\x80\x9d>\n")));
}
