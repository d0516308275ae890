#pragma once

#include "filestore/PeaksFile.h"

#include <juce_graphics/juce_graphics.h>

/** Draws a waveform from a list of min/max columns into area: +1 at the top edge, -1 at the
    bottom; the file covers lengthFraction of the width from startFraction on, one rectangle per
    pixel column (at least one pixel high, silence included), a short list stretched by
    repeating entries. Nothing for an empty list. Message thread (any Graphics). */
void drawPeaks (juce::Graphics& g, juce::Rectangle<int> area, const PeakList& peaks, juce::Colour colour,
                float lengthFraction, float startFraction);
