#pragma once

#include <cstdint>

/*  Meter and control rules of the equipment panels that go beyond the plain frame arithmetic
    of FrameMaths.h: mask words, colour lamps, lamp opacities, glows, eighth and third meters,
    level strips and the stepping of a control by a push button. Pure and thread-agnostic;
    every meter value may be anything a double can hold.
*/

/** The bit mask a meter value carries: the low 32 bits of the value truncated toward zero
    to a 64-bit integer. NaN, infinities and values beyond the 64-bit range set no bit (a
    saturated integer would light every segment); -1 sets all 32. */
std::uint32_t maskWord (double value) noexcept;

/** Frame of a colour lamp of three frames for a meter value that carries 0xRRGGBB (taken
    through single precision and truncated): 2 when red is 224 or more (redAbove: more than
    224), else 1 when green is above 96, else 0. NaN and values beyond the 64-bit range
    carry no colour and give 0. */
int colourLampFrame (double value, bool redAbove) noexcept;

/** Frame of a signal lamp of three frames for a meter value that carries 0xRRGGBB (taken
    through single precision and truncated, as colourLampFrame): 2 when red is 224 or more,
    else 1 when green is 96 or more, else 0. */
int signalLampFrame (double value) noexcept;

/** Frame of a three-level lamp: the value through single precision, compared as a double,
    is level 2 from 0.95, level 1 above 0.48 and level 0 otherwise (NaN too); the frame is
    the smaller of the level and frames - 1. */
int threeLevelLampFrame (double value, int numFrames) noexcept;

/** Opacity of a lamp that follows a level: green lamps v + 0.4 within 0.4..1, red lamps v
    within 0.2..1, in single precision; NaN gives the floor. */
float greenLampOpacity (double value) noexcept;
float redLampOpacity (double value) noexcept;

/** Alpha of a glow: trunc (v * 255) in single precision, at least 102 and at most 255;
    NaN gives 102. */
std::uint8_t glowAlpha (double value) noexcept;

/** Frame of an eight-frame meter for a mask: k = 1 + the highest set bit among bits 0..7,
    shown as the level k * 0.125 (k = 0..8 give 0, 1, 2, 3, 4, 4, 5, 6, 7). */
int eighthsFrame (double value) noexcept;

/** Frame of a three-frame meter for a mask: k = 3, 2 or 1 by the highest of bits 2, 1, 0,
    shown as the level k / 3 (k = 0..3 give 0, 1, 1, 2). */
int thirdsFrame (double value) noexcept;

/** Frame of a level strip of 11 frames: the value truncated, within 0..10. */
int levelStripFrame (double value) noexcept;

/** The value a push button steps a control of `steps` positions to: the next one, or 0
    from the last (or beyond it, where the host may have put it). */
double nextStep (double value, int steps) noexcept;
