/*
 * Divides a strip's width into label, waveform and, where they fit, controls, and turns typed gain
 * text into a bounded number.
 */
#include "files/StripGeometry.h"

#include <cmath>

StripGeometry::StripGeometry (int w, int h, bool hasSource, bool showControls)
{
    W0 = juce::jmax (w - labelZone, 0);
    H = juce::jmax (h - 1, 0);
    hasControlsZone = hasSource && W0 >= 94 && H > 0;
    waveArea = { labelZone, 0, hasControlsZone ? W0 - controlsZone : W0, H };

    // The waveform has already given up the controls' width, so hiding them does not resize it;
    // their rectangles stay empty.
    if (! hasControlsZone || ! showControls)
        return;

    const int half = H / 2;
    const int btn = juce::jlimit (9, 15, half - 3);
    const int bx = W0 + 4;
    mute = { bx, (half - btn) / 2, btn, btn };
    solo = { bx, half + (half - btn) / 2, btn, btn };
    const int kx = bx + 6 + btn;
    const int kzone = juce::jmax (W0 - kx + 61, 1);
    const int ks = juce::jmax (juce::jmin (kzone, half - 2), 8);
    knob = { kx + (kzone - ks) / 2, (half - ks) / 2 + 2, ks, ks };
    gainLabel = { kx - 2, half - 2, kzone + 3, half + 4 };
}

float parseTypedGain (const juce::String& text)
{
    const auto kept = text.retainCharacters ("0123456789.+-");

    if (kept.isEmpty())
        return 0.0f;

    // The label's own parser: a sign, digits and one point; anything else reads as far as it goes.
    const auto value = kept.getDoubleValue();

    if (! std::isfinite (value))
        return 0.0f;

    // The first limit keeps lround in range. "-3.25" becomes -32.5, rounds to -33 and gives -3.3.
    const auto rounded = (double) std::lround (juce::jlimit (-1000.0, 1000.0, value) * 10.0) / 10.0;
    return (float) juce::jlimit (-20.0, 20.0, rounded);
}
