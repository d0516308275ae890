#pragma once

#include <juce_graphics/juce_graphics.h>

/** The seven-segment typeface of the tape counters, embedded in the program at build time
    (DSEG7 Classic, SIL Open Font License; see the README's credits). */
namespace CounterFont
{
    /** The typeface, made once from the embedded data and shared. Message thread. */
    juce::Typeface::Ptr typeface();

    /** The embedded font file. */
    const unsigned char* data() noexcept;
    int size() noexcept;
}
