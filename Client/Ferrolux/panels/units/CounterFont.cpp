/*
 * Wraps the embedded font bytes and makes one shared typeface from them.
 */
#include "panels/units/CounterFont.h"

// Generated at build time from the font file (panels.cmake).
extern const unsigned char ferroluxCounterFontData[];
extern const int ferroluxCounterFontSize;

namespace CounterFont
{
    const unsigned char* data() noexcept { return ferroluxCounterFontData; }
    int size() noexcept { return ferroluxCounterFontSize; }

    juce::Typeface::Ptr typeface()
    {
        // Made on the first call; later calls return the same pointer without loading the data
        // again.
        static const juce::Typeface::Ptr shared = juce::Typeface::createSystemTypefaceFor (data(), (size_t) size());
        return shared;
    }
}
