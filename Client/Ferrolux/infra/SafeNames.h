#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** Guards for names, texts and numbers that come from outside (the audio server, the
    website, a stored file). Pure functions, safe on any thread; the number helpers are
    also safe on the audio thread. */

/** True when a name may become one local file or folder name:
    not empty, not "." or "..", no "/", "\\" or ":", no control characters, at most 255 UTF-8
    bytes, not ending in "." or a blank, and not a reserved device name (CON, PRN, AUX, NUL,
    COM1 to COM9, LPT1 to LPT9, with or without an extension, in any case). */
bool isSafeFileName (const juce::String& name);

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

/** Saturating conversions: NaN gives 0, values beyond the range give its limit,
    the rest are truncated towards zero like a cast. */
int toIntSat (double v) noexcept;
std::int64_t toInt64Sat (double v) noexcept;

/** toIntSat, then clamped into [lo, hi]. */
int toIntSat (double v, int lo, int hi) noexcept;

/** True when an XML text carries a document type or entity declaration ("<!DOCTYPE",
    "<!ENTITY"). Such text is refused before parsing: nothing we read needs them. */
bool hasXmlDeclarations (const juce::String& text);

/** Parses an XML text from a file or a peer: nullptr for text with declarations
    (hasXmlDeclarations) or text that does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);
