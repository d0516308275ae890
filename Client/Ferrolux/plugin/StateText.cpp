#include "plugin/StateText.h"

#include <array>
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
                const auto code = (juce::uint32) c.getAndAdvance();

                if (code == 0)   // where JUCE's writer stops too
                    return;

                out << "&#" << (int) code << ';';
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

    /** Writes elements, keeping the text of each number it wrote: a state's parameters share
        few values (mostly their defaults), and formatting a number is most of the cost of
        writing it. */
    class Writer
    {
    public:
        explicit Writer (juce::OutputStream& o) : out (o) {}

        bool writeElement (const juce::ValueTree& tree)
        {
            const auto tag = tree.getType().toString();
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
                writeEscaped (out, value.isDouble() ? textOf ((double) value) : value.toString());
                out.writeByte ('"');
            }

            if (tree.getNumChildren() == 0)
            {
                out.write ("/>", 2);
                return true;
            }

            out.writeByte ('>');

            for (const auto& child : tree)
                if (! writeElement (child))
                    return false;

            out.write ("</", 2);
            out << tag;
            out.writeByte ('>');
            return true;
        }

    private:
        /** The text the tree itself gives the number (a var's own conversion), kept by its bits
            in a small table where a later number of the same slot takes over. */
        juce::String textOf (double number)
        {
            juce::uint64 bits;
            std::memcpy (&bits, &number, sizeof (bits));
            auto& slot = numbers[(size_t) ((bits ^ (bits >> 31) ^ (bits >> 47)) % numbers.size())];

            if (slot.text.isEmpty() || slot.bits != bits)
            {
                slot.bits = bits;
                slot.text = juce::var (number).toString();
            }

            return slot.text;
        }

        struct Number
        {
            juce::uint64 bits = 0;
            juce::String text;
        };

        juce::OutputStream& out;
        std::array<Number, 251> numbers;
    };
}

bool writeTreeAsXmlText (const juce::ValueTree& tree, juce::OutputStream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    return tree.isValid() && Writer (out).writeElement (tree);
}
