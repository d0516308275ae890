#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** Guards for names, texts and numbers that come from outside (the audio server, the
    website, a stored file). Safe on any thread; the number helpers are also safe on the
    audio thread. Only the two parse functions have a side effect: the log line of a refusal. */

/** True when a name may become one local file or folder name:
    not empty, not "." or "..", no "/", "\\" or ":", no control characters, at most 255 UTF-8
    bytes. On Windows, which forbids them, also not ending in "." or a blank and not a reserved
    device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension, in
    any case); elsewhere those are ordinary names. */
bool isSafeFileName (const juce::String& name);

/** Whether this platform forbids names ending in "." or a blank and the device names. */
constexpr bool platformReservesDeviceNames() noexcept
{
   #if JUCE_WINDOWS
    return true;
   #else
    return false;
   #endif
}

/** The first of "<stem> (2)<ext>", "<stem> (3)<ext>", ... beside file that does not exist (its
    extension is the text from the last "."), with the stem cut so the name stays within 255 UTF-8
    bytes; File() when none is free up to 9999. */
juce::File firstFreeSibling (const juce::File& file);

/** The child of folder named by one safe segment, or File() when the name fails
    isSafeFileName, the result does not lie inside folder, or a symbolic link sits at it.
    This is the only way to turn a name from outside into a local path. */
juce::File safeChildFile (const juce::File& folder, const juce::String& name);

/** The same for a relative path of several segments separated by "/" (e.g. a server
    sub-folder "Bounces/Set A"): each segment must pass isSafeFileName, every step must stay
    inside folder and no step may be a symbolic link. Empty segments (doubled or trailing
    "/") are refused. File() on any failure. */
juce::File safeChildPath (const juce::File& folder, const juce::String& relativePath);

/** A text fit for one log line: CR, LF, tab and every other control character become "?",
    and the text is cut to maxChars characters (an ellipsis "..." marks the cut). */
juce::String sanitiseForLog (const juce::String& text, int maxChars = 4096);

/** v when it is finite, else fallback. */
double finiteOr (double v, double fallback) noexcept;
float finiteOr (float v, float fallback) noexcept;

/** The number at the start of an outside text, read as juce::String::getDoubleValue reads it,
    except that an exponent too long for JUCE's reader (whose int arithmetic overflows on it)
    gives what its value means: infinity of the number's sign for a positive one, zero for a
    negative one, zero for a zero number. */
double readDouble (juce::CharPointer_UTF8 text) noexcept;
inline double readDouble (const juce::String& text) noexcept   { return readDouble (text.getCharPointer()); }

/** Saturating conversions: NaN gives 0, values beyond the range give its limit,
    the rest are truncated towards zero like a cast. */
int toIntSat (double v) noexcept;
std::int64_t toInt64Sat (double v) noexcept;

/** toIntSat, then clamped into [lo, hi]. */
int toIntSat (double v, int lo, int hi) noexcept;

/** True when an XML text carries a document type or entity declaration ("<!DOCTYPE",
    "<!ENTITY"). Such text is refused before parsing: nothing we read needs them. */
bool hasXmlDeclarations (const juce::String& text);

/** The deepest nesting of JSON arrays and objects, or of XML elements, that we hand to JUCE's
    parsers. They recurse once per level, so a document nested a few hundred thousand levels
    deep exhausts the stack; every document the system reads stays far below this. */
inline constexpr int maxNestingDepth = 64;

enum class TextSyntax
{
    json,
    xml
};

/** True when the text nests no deeper than maxDepth levels as JUCE's JSON parser
    (juce::JSON::parse) or XML parser (juce::XmlDocument) would read it: "[]" and "<a/>" are one
    level. The scan follows the parser's own steps (strings, comments, quoted attributes,
    entities, its recovery after errors) without recursing, so it is safe on any text. Also
    refused: a document type declaration (its entities could expand to any nesting) and XML on
    which JUCE 7's parser would never finish or would read past the end of the text (a
    processing instruction followed by text inside an element; "&#x" cut short by the end).
    Run it before any outside text reaches those parsers. */
bool isNestingWithin (const juce::String& text, TextSyntax syntax, int maxDepth = maxNestingDepth);

/** Parses an XML text from a file or a peer: nullptr for text with declarations
    (hasXmlDeclarations), text nested deeper than maxNestingDepth (one log line says so) or
    text that does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

/** Parses a JSON text from a file or a peer as juce::JSON::parse does: a void var for text
    nested deeper than maxNestingDepth (one log line says so) or text that does not parse. */
juce::var parseJsonSafely (const juce::String& text);
