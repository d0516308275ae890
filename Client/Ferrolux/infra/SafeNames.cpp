#include "infra/SafeNames.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    bool isControl (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0);
    }

    bool isReservedDeviceName (const juce::String& name)
    {
        // The part before the first dot decides: "con.wav" is as reserved as "CON".
        auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

        if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
            return true;

        if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
        {
            const auto digit = stem[3];
            return digit >= '1' && digit <= '9';
        }

        return false;
    }

    bool isSymlink (const juce::File& f)
    {
        return f.isSymbolicLink();
    }
}

bool isSafeFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    if (name.getNumBytesAsUTF8() > 255)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '/' || c == '\\' || c == ':' || isControl (c))
            return false;
    }

    if (! platformReservesDeviceNames())
        return true;

    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    return ! isReservedDeviceName (name);
}

juce::File firstFreeSibling (const juce::File& file)
{
    if (file == juce::File())
        return {};

    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    const auto stem = dot > 0 ? name.substring (0, dot) : name;

    for (int n = 2; n < 10000; ++n)
    {
        const auto number = " (" + juce::String (n) + ")";
        auto cut = stem;

        while (cut.isNotEmpty() && (cut + number + extension).getNumBytesAsUTF8() > 255)
            cut = cut.dropLastCharacters (1);

        const auto candidate = file.getSiblingFile (cut + number + extension);

        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }

    return {};
}

juce::File safeChildFile (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || ! isSafeFileName (name))
        return {};

    auto child = folder.getChildFile (name);

    if (! child.isAChildOf (folder) || child.getParentDirectory() != folder || isSymlink (child))
        return {};

    return child;
}

juce::File safeChildPath (const juce::File& folder, const juce::String& relativePath)
{
    if (folder == juce::File() || relativePath.isEmpty())
        return {};

    juce::StringArray segments;
    segments.addTokens (relativePath, "/", {});

    auto current = folder;

    for (const auto& segment : segments)
    {
        current = safeChildFile (current, segment);

        if (current == juce::File())
            return {};
    }

    return current.isAChildOf (folder) ? current : juce::File();
}

juce::String sanitiseForLog (const juce::String& text, int maxChars)
{
    maxChars = juce::jmax (0, maxChars);
    const bool cut = text.length() > maxChars;

    juce::String out;
    out.preallocateBytes ((size_t) juce::jmin (text.getNumBytesAsUTF8(), (size_t) maxChars * 4) + 4);

    int n = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && n < maxChars; ++p, ++n)
        out += isControl (*p) ? juce::juce_wchar ('?') : *p;

    if (cut)
        out << "...";

    return out;
}

double readDouble (juce::CharPointer_UTF8 text) noexcept
{
    // Only the exponent's length needs a look: the rest of JUCE's reader is safe on any text.
    auto t = text;
    t.incrementToEndOfWhitespace();
    const bool negative = *t == '-';

    if (*t == '-' || *t == '+')
        ++t;

    bool nonZero = false, anyDigit = false, point = false;

    for (;; ++t)
    {
        if (t.isDigit())
        {
            anyDigit = true;
            nonZero = nonZero || *t != '0';
        }
        else if (*t == '.' && ! point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }

    if (anyDigit && (*t == 'e' || *t == 'E'))
    {
        ++t;
        const bool negativeExponent = *t == '-';

        if (*t == '-' || *t == '+')
            ++t;

        while (*t == '0')
            ++t;

        int digits = 0;

        for (; t.isDigit(); ++t)
            ++digits;

        // Up to eight digits stay far from the int limit in JUCE's arithmetic.
        if (digits > 8)
        {
            if (negativeExponent || ! nonZero)
                return negative ? -0.0 : 0.0;

            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        }
    }

    return text.getDoubleValue();
}

double finiteOr (double v, double fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

int toIntSat (double v) noexcept
{
    if (std::isnan (v))
        return 0;

    if (v >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (v <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) v;
}

std::int64_t toInt64Sat (double v) noexcept
{
    if (std::isnan (v))
        return 0;

    // 2^63 is exactly representable; anything at or above it does not fit.
    if (v >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();

    if (v <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();

    return (std::int64_t) v;
}

int toIntSat (double v, int lo, int hi) noexcept
{
    return juce::jlimit (lo, hi, toIntSat (v));
}

bool hasXmlDeclarations (const juce::String& text)
{
    // Compares only where a "<!" starts: searching the whole text for each word without regard
    // to case cost more than parsing it. Neither character occurs inside a character of several
    // bytes in UTF-8, so the search runs over the bytes.
    static const juce::CharPointer_ASCII doctype ("DOCTYPE"), entity ("ENTITY");
    const auto* p = text.toRawUTF8();
    const auto* const end = p + text.getNumBytesAsUTF8();

    while ((p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr)
    {
        ++p;

        if (*p != '!')
            continue;

        const juce::CharPointer_UTF8 word (p + 1);

        if (word.compareIgnoreCaseUpTo (doctype, 7) == 0 || word.compareIgnoreCaseUpTo (entity, 6) == 0)
            return true;
    }

    return false;
}

//==============================================================================
namespace
{
    using CharPointer = juce::String::CharPointerType;

    /** Follows juce::JSON::parse over a text. The parser recurses at every "[" and "{" outside a
        string and returns at the matching close; it stops for good at its first error, so a
        count that never falls below its own is enough. The one place where it takes a bracket
        for something else is the character after a "-" (and blanks), which it reads as the
        first digit of a number whatever it is: skipping it here keeps the count exact or
        above. */
    bool jsonNestingWithin (CharPointer p, int maxDepth)
    {
        int depth = 0;

        for (;;)
        {
            const auto c = p.getAndAdvance();

            switch (c)
            {
                case 0:
                    return true;

                case '"':
                case '\'':
                    for (;;)
                    {
                        const auto s = p.getAndAdvance();

                        if (s == 0)
                            return true;   // the parser throws here

                        if (s == c)
                            break;

                        if (s == '\\' && p.getAndAdvance() == 0)
                            return true;
                    }
                    break;

                case '[':
                case '{':
                    if (++depth > maxDepth)
                        return false;
                    break;

                case ']':
                case '}':
                    depth = juce::jmax (0, depth - 1);
                    break;

                case '-':
                    p = p.findEndOfWhitespace();

                    if (p.isEmpty())
                        return true;

                    ++p;
                    break;

                default:
                    break;
            }
        }
    }

    /** Follows juce::XmlDocument step by step (JUCE 7's parser: readNextElement,
        readChildElements, readQuotedString, readEntity, skipNextWhiteSpace), keeping a count of
        open elements instead of a call stack. Unlike JSON, that parser does not stop at an error:
        it carries on from where the error left it, so every step, including its recovery, is
        reproduced here. Where it would read past the end of its text (a "&#x" cut short), the
        text is refused. */
    class XmlNestingScan
    {
    public:
        XmlNestingScan (const juce::String& text, int maxDepthToUse)
            : input (text.getCharPointer()), maxDepth (maxDepthToUse)
        {
        }

        bool run()
        {
            if (input.isEmpty())
                return true;

            // The header: the parser gives up when "<?xml" has no end.
            skipNextWhiteSpace();

            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

                if (headerEnd.isEmpty())
                    return true;

                input = headerEnd + 2;
                skipNextWhiteSpace();
            }

            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
                return false;

            return elements (false);
        }

    private:
        enum class Start
        {
            none,     // no element: the caller's loop ends
            closed,   // an element without children, or one cut short by an error
            opened    // an element whose children follow
        };

        /** readNextElement (true), once or for as long as it returns an element (the text of
            an entity that expands to markup). */
        bool elements (bool repeat)
        {
            const auto base = depth;

            for (;;)
            {
                const auto start = startElement();

                if (failed)
                    return false;

                if (start == Start::none)
                    return true;

                if (start == Start::opened && ! children (base))
                    return false;

                if (! repeat)
                    return true;
            }
        }

        /** The part of readNextElement before its children: the tag and the attributes. */
        Start startElement()
        {
            skipNextWhiteSpace();

            if (outOfData || *input != '<')
                return Start::none;

            ++input;
            auto endOfToken = findEndOfToken (input);

            if (endOfToken == input)
            {
                skipNextWhiteSpace();
                endOfToken = findEndOfToken (input);

                if (endOfToken == input)
                    return Start::none;
            }

            // The element sits one level below the open ones.
            if (depth + 1 > maxDepth)
            {
                failed = true;
                return Start::none;
            }

            input = endOfToken;

            for (;;)
            {
                skipNextWhiteSpace();
                const auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    return Start::closed;
                }

                if (c == '>')
                {
                    ++input;
                    ++depth;
                    return Start::opened;
                }

                if (! isIdentifierChar (c))
                    return Start::closed;

                input = findEndOfToken (input);
                skipNextWhiteSpace();

                if (readNextChar() != '=')
                    return Start::closed;

                skipNextWhiteSpace();
                const auto quote = *input;

                if (quote != '"' && quote != '\'')
                    return Start::closed;

                readQuotedString();

                if (failed)
                    return Start::none;
            }
        }

        /** readChildElements of every open element above base, down to base again. */
        bool children (int base)
        {
            while (depth > base)
            {
                const auto before = input;

                switch (childStep())
                {
                    case Step::endOfElement:
                        --depth;
                        break;

                    case Step::next:
                        // A turn that leaves everything as it was repeats for ever: JUCE 7's
                        // parser does so on a processing instruction followed by text inside
                        // an element ("<a><?p?>x</a>").
                        if (input == before)
                            return false;

                        break;

                    case Step::refused:
                        return false;
                }
            }

            return true;
        }

        enum class Step
        {
            next,
            endOfElement,
            refused
        };

        /** One turn of readChildElements' loop for the innermost open element. */
        Step childStep()
        {
            const auto preWhitespace = input;
            skipNextWhiteSpace();

            if (outOfData)
                return Step::endOfElement;

            if (*input == '<')
            {
                const auto c1 = input[1];

                if (c1 == '/')
                {
                    const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                    if (closeTag >= 0)
                        input += closeTag + 1;

                    return Step::endOfElement;
                }

                if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;

                    for (;;)
                    {
                        const auto c0 = *input;

                        if (c0 == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        if (c0 == ']' && input[1] == ']' && input[2] == '>')
                        {
                            input += 3;
                            break;
                        }

                        ++input;
                    }

                    return Step::next;
                }

                const auto start = startElement();

                if (failed)
                    return Step::refused;

                return start == Start::none ? Step::endOfElement : Step::next;
            }

            // A run of text, up to the next tag.
            input = preWhitespace;

            for (;;)
            {
                const auto c = *input;

                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (closeComment < 0)
                        {
                            outOfData = true;
                            return Step::endOfElement;
                        }

                        input += closeComment + 3;
                        continue;
                    }

                    return Step::next;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return Step::endOfElement;
                }

                if (c == '&')
                {
                    const auto entity = readEntity();

                    if (failed)
                        return Step::refused;

                    // An entity whose text begins with "<" is parsed as markup, in place.
                    if (entity.startsWithChar ('<') && entity[1] != 0)
                    {
                        const auto oldInput = input;
                        const auto oldOutOfData = outOfData;
                        input = entity.getCharPointer();
                        outOfData = false;
                        const auto ok = elements (true);
                        input = oldInput;
                        outOfData = oldOutOfData;

                        if (! ok)
                            return Step::refused;
                    }
                }
                else
                {
                    while (*input != '<' && *input != '&' && *input != 0)
                        ++input;
                }
            }
        }

        void readQuotedString()
        {
            const auto quote = readNextChar();

            while (! outOfData)
            {
                const auto c = readNextChar();

                if (c == quote)
                    break;

                --input;

                if (c == '&')
                {
                    readEntity();

                    if (failed)
                        return;
                }
                else
                {
                    for (;;)
                    {
                        const auto character = *input;

                        if (character == quote)
                        {
                            ++input;
                            return;
                        }

                        if (character == '&')
                            break;

                        if (character == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        ++input;
                    }
                }
            }
        }

        /** Moves over an entity as the parser does and returns what it stands for, as far as
            it matters here: only an unknown name can stand for markup (the parser hands back
            the name itself, as no document type defines it). */
        juce::String readEntity()
        {
            ++input;

            for (const char* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = (int) std::strlen (known);

                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), length) == 0)
                {
                    input += length;
                    return "&";
                }
            }

            if (*input == '#')
            {
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    while (input[0] != ';')
                    {
                        if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                            break;

                        ++input;
                    }

                    // The parser steps over whatever stopped it, even the end of its text.
                    if (*input == 0)
                    {
                        failed = true;
                        return {};
                    }

                    ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    for (;;)
                    {
                        const auto firstChar = input[0];

                        if (firstChar == 0)
                            return "&";

                        if (firstChar == ';' || ++numChars > 12)
                            break;

                        ++input;
                    }

                    ++input;
                }

                return "&";
            }

            const auto entityNameStart = input;
            const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

            if (closingSemiColon < 0)
            {
                outOfData = true;
                return "&";
            }

            input += closingSemiColon + 1;
            return juce::String (entityNameStart, (size_t) closingSemiColon);
        }

        void skipNextWhiteSpace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    break;
                }

                if (*input == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (closeComment < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += closeComment + 3;
                        continue;
                    }

                    if (input[1] == '?')
                    {
                        input += 2;
                        const auto closeBracket = input.indexOf (juce::CharPointer_ASCII ("?>"));

                        if (closeBracket < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += closeBracket + 2;
                        continue;
                    }
                }

                break;
            }
        }

        juce::juce_wchar readNextChar() noexcept
        {
            const auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        /** The parser's own test: its table below 160, letters and digits above. */
        static bool isIdentifierChar (juce::juce_wchar c) noexcept
        {
            static constexpr juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

            if (c < (juce::juce_wchar) (juce::numElementsInArray (legalChars) * 32))
                return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static CharPointer findEndOfToken (CharPointer p) noexcept
        {
            while (isIdentifierChar (*p))
                ++p;

            return p;
        }

        CharPointer input;
        const int maxDepth;
        int depth = 0;
        bool outOfData = false;
        bool failed = false;
    };
}

bool isNestingWithin (const juce::String& text, TextSyntax syntax, int maxDepth)
{
    if (syntax == TextSyntax::json)
        return jsonNestingWithin (text.getCharPointer(), maxDepth);

    return XmlNestingScan (text, maxDepth).run();
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (text.isEmpty() || hasXmlDeclarations (text))
        return nullptr;

    if (! isNestingWithin (text, TextSyntax::xml))
    {
        juce::Logger::writeToLog (" xml refused, nested deeper than " + juce::String (maxNestingDepth) + " levels or unsafe to parse");
        return nullptr;
    }

    juce::XmlDocument doc (text);
    return doc.getDocumentElement();
}

juce::var parseJsonSafely (const juce::String& text)
{
    if (! isNestingWithin (text, TextSyntax::json))
    {
        juce::Logger::writeToLog (" json refused, nested deeper than " + juce::String (maxNestingDepth) + " levels");
        return {};
    }

    return juce::JSON::parse (text);
}
