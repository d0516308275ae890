#include "plugin/StateText.h"

#include <cstring>

namespace
{
    /** The characters JUCE's XML writer writes as they are; every other one becomes an entity. */
    constexpr const char* plainCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                            " .,;:-()_+=?!$#@[]/|*%~{}'\\";

    /** An attribute value as JUCE's writer escapes it: the four markup characters by name,
        everything else outside the plain set (line ends, control and non-ASCII characters) as
        a numeric entity of its code point. */
    void writeEscaped (juce::OutputStream& out, const juce::String& text)
    {
        for (auto* p = text.toRawUTF8();;)
        {
            // Most of a state is plain: its runs go out whole.
            const auto run = std::strspn (p, plainCharacters);
            out.write (p, run);
            p += run;

            const auto b = (unsigned char) *p;

            if (b == 0)
                return;

            if (b >= 128)
            {
                juce::CharPointer_UTF8 c (p);
                out << "&#" << (int) (juce::uint32) c.getAndAdvance() << ';';
                p = c.getAddress();
                continue;
            }

            switch (b)
            {
                case '&': out << "&amp;"; break;
                case '"': out << "&quot;"; break;
                case '>': out << "&gt;"; break;
                case '<': out << "&lt;"; break;
                default:  out << "&#" << (int) b << ';'; break;
            }

            ++p;
        }
    }

    bool writeElement (const juce::ValueTree& tree, juce::OutputStream& out)
    {
        const auto& tag = tree.getType().toString();
        out.writeByte ('<');
        out << tag;

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            const auto& value = tree.getProperty (name);

            if (value.isBinaryData())
                return false;

            out.writeByte (' ');
            out << name.toString();
            out.write ("=\"", 2);
            writeEscaped (out, value.toString());
            out.writeByte ('"');
        }

        if (tree.getNumChildren() == 0)
        {
            out.write ("/>", 2);
            return true;
        }

        out.writeByte ('>');

        for (const auto& child : tree)
            if (! writeElement (child, out))
                return false;

        out.write ("</", 2);
        out << tag;
        out.writeByte ('>');
        return true;
    }
}

bool writeTreeAsXmlText (const juce::ValueTree& tree, juce::OutputStream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    return tree.isValid() && writeElement (tree, out);
}
