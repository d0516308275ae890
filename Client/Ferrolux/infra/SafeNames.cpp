#include "infra/SafeNames.h"

#include <cmath>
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

    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    return ! isReservedDeviceName (name);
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
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (text.isEmpty() || hasXmlDeclarations (text))
        return nullptr;

    juce::XmlDocument doc (text);
    return doc.getDocumentElement();
}
