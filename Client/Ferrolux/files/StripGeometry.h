#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a channel strip of a given size draws its waveform and its controls. Pure. */
struct StripGeometry
{
    static constexpr int labelZone = 64;      // arm circle and "Ch" label, left of the waveform
    static constexpr int controlsZone = 70;   // mute, solo and gain, at the right edge

    StripGeometry (int width, int height, bool hasSource, bool showControls);

    int W0 = 0, H = 0;
    bool hasControlsZone = false;
    juce::Rectangle<int> waveArea, mute, solo, knob, gainLabel;
};

/** A gain typed into the strip's label: only "0123456789.+-" count, rounded to 0.1 dB (halves
    away from zero) and limited to -20..+20; no number gives 0. */
float parseTypedGain (const juce::String& text);
