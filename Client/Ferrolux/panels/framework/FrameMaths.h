#pragma once

#include <cstdint>

/*  Frame and meter arithmetic shared by the panel widgets. Everything here is pure and
    thread-agnostic. Values that come from the server may be anything a double can hold,
    so every conversion to an integer saturates and NaN never reaches a cast.
*/

/** Truncates toward zero; NaN gives 0, values beyond the int range give its ends. */
int saturatingInt (double value) noexcept;

/** Rounds to the nearest integer with halves away from zero, saturating like saturatingInt. */
int nearestIntSaturating (double value) noexcept;

/** Frame of a meter filmstrip for a level: the level is clamped to 0..1 and scaled to
    0..frames-1 in single precision, halves away from zero. NaN shows frame 0. */
int frameForLevel (float level, int numFrames) noexcept;

/** Frame of a continuous knob: (value - min) / (max - min) * (frames - 1), nearest, halves
    away from zero. The result may lie outside 0..frames-1; callers draw nothing then.
    An empty range gives frame 0. */
int frameForProportion (double value, double minimum, double maximum, int numFrames) noexcept;

/** Frame of a stepped control: the value truncated toward zero (may be out of range). */
int frameForStep (double value) noexcept;

/** Frame of an indicator that follows a parameter: the normalised value v is clamped to 0..1,
    floor (v * frames + 0.5) limited to 0..frames, then limited to frames - 1. */
int frameForNormalised (float normalisedValue, int numFrames) noexcept;

/** Frame of a level meter for a meter value: clamped to 0..1 while still a double (so no
    value from the server is out of range for single precision), then frameForLevel. */
int frameForMeterLevel (double value, int numFrames) noexcept;

/** How a meter value becomes the integer whose bits light a segment meter. */
enum class MaskSource : std::uint8_t
{
    truncated,   // the value truncated toward zero, saturating at the int range
    viaSingle,   // the same after the value passed through single precision
    low32Of64    // the low 32 bits of the value truncated to a 64-bit integer (saturating)
};

/** The bits of a meter value by one of the sources above; NaN gives 0. */
std::uint32_t maskForMeterValue (double value, MaskSource source) noexcept;

/** Frame of a segment meter: 1 + the highest set bit among bits 0..frames - 2, else 0; so
    frame k shows the first k segments lit. */
int frameForSegmentMask (std::uint32_t mask, int numFrames) noexcept;
int frameForSegmentMask (double value, int numFrames, MaskSource source = MaskSource::truncated) noexcept;

/** Frame of a stack meter of N frames: c = 1 + the highest set bit among bits 0..N - 1 of
    the value truncated to a 64-bit integer (0 when none), shown as the level c / N. */
int frameForStack (double value, int numFrames) noexcept;

/** Bit mask of lamps from a meter value: its integer part, without sign. */
std::uint32_t lampMaskFromValue (double value) noexcept;

/** Segment mask of a fill-bar indicator from a meter value (the integer part, saturating). */
int segmentMaskFromValue (double value) noexcept;

/** Opacity of a fill lamp: the value (0..1) times 255 in single precision, truncated. */
std::uint8_t fillAlpha (double value) noexcept;

/** Opaque ARGB colour from a meter value that carries 0xRRGGBB. */
std::uint32_t colourFromValue (double value) noexcept;

/** Opaque red lamp colour from a meter value that carries 0xRRGGBB: red = the value's red
    byte (bits 16 to 23 of its integer part, via single precision) when above 128, else 128;
    green and blue 0. */
std::uint32_t redLampFromValue (double value) noexcept;

/** Bar level of a rack meter (0..1) for a linear amplitude: 20 log10 (x) + 3.0103 dB,
    clamped to -40..0, mapped linearly; zero, negative and NaN give 0. */
float meterLevelForAmplitude (float amplitude) noexcept;

/** Number of unlit pixel rows at the top of a meter bar of the given height. */
int unlitBarHeight (int barHeight, float level) noexcept;

/** Offset of item i along a row laid out with a fractional step, truncated toward zero. */
int steppedOffset (int index, float step) noexcept;
