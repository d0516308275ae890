#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The limiter's meter scale: dB below the top, in hundredths (keys 0..2400), to the
    distance from the scale's top as a part of its height (0 at the top, 1 at 24 dB).
    Four straight pieces: 0-4 dB take the first half, 4-6 dB the next eighth, 6-12 dB the
    next quarter and 12-24 dB the last eighth. Any thread (constants). */
namespace BMScale
{
    constexpr int numKeys = 2401;
    constexpr int lastKey = numKeys - 1;

    /** The one table every meter reads; built on first use. */
    const std::array<float, numKeys>& table() noexcept;

    /** The key of a dB amount: v x 100 rounded in single precision, halves away from zero,
        held to 0..2400 (NaN gives 0). */
    int keyOf (float dB) noexcept;

    /** table()[keyOf (dB)]. */
    float fractionOf (float dB) noexcept;

    /** The marker's key: (gain + 3) x 100 rounded in double precision, halves away from
        zero, held to 0..2400 (NaN gives 0). */
    int markerKeyOf (float gain) noexcept;

    /** A meter value in single precision: finite values beyond the float range saturate at
        its ends, NaN and infinities stay what they are (no undefined conversion). */
    float toSingle (double value) noexcept;
}

/** What a level meter shows: the smoothed level's bar and read-out, the falling peak line,
    the clip lamp and the marker, in pixels of the meter. Pure state; the component paints
    it. Message thread. */
struct BMLevelMeterModel
{
    static constexpr float releaseCoefficient = 0.0328158f;
    static constexpr int holdCalls = 20;        // the peak stands still this many calls
    static constexpr int slowFallCalls = 40;    // then falls 0.1 dB a call until this count
    static constexpr float floorDb = -24.0f;
    static constexpr float readoutCeilingDb = 24.0f;   // the read-out shows no more above 0 dB

    /** Lamp, bar and scale from the meter's size; x0 puts the bar towards the partner. */
    void layout (bool leftOfPair, int width, int height);

    /** Feeds one refresh; true when the meter must repaint. A non-finite level or clip value
        is ignored (that part of the state stays as it was). */
    bool setLevel (float level, float clip);

    /** Sets the marker from the limiter's input gain; true when it changed. */
    bool setMarker (float gain);

    /** True while the clip lamp is lit: the clip value is exactly 1. */
    bool clipLit() const noexcept { return clipValue == 1.0f; }

    /** The marker's y, or -1 while hidden (key below 30). */
    int markerY() const noexcept;

    float shownLevel = -24.0f;
    float peakLevel = -23.9f;
    int holdCount = 0;
    float smoothedLevel = 0.0f;
    float clipValue = 0.0f;
    int scaleTop = 0;
    int scaleHeight = 0;
    juce::Rectangle<float> clipLamp;
    juce::Rectangle<float> bar;
    int peakLineY = 0;                 // 0: no peak line
    int markerKey = 0;
    juce::String readout { "---" };

private:
    void showLevel (float s);
    void placePeakLine();
};

/** What a gain-reduction meter shows: a bar hanging from the top. Pure state. Message thread. */
struct BMGainReductionModel
{
    void layout (bool leftOfPair);

    /** Feeds one refresh for a meter of the given height; true when it must repaint (the
        value changed). A non-finite value is ignored. */
    bool setGainReduction (float dB, int meterHeight);

    float lastValue = 0.0f;
    juce::Rectangle<float> bar;
};
