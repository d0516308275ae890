#pragma once

#include <cstdint>
#include <span>
#include <variant>

/*  Panel tables: the plain rows an equipment panel is described by. No JUCE types, so a
    model's whole front fits in constexpr arrays in its .cpp, and a test can walk every
    table against the catalogue and the stand-in image list.

    A panel's rows form one sequence in drawing order (later rows lie on top): controls,
    meters and lamps mixed as the front needs them.
*/

/** Which widget a control row builds. */
enum class PanelWidgetKind : std::uint8_t
{
    continuous,     // SliderContinuous: a knob, nearest frame of the value's place in the range
    discrete,       // SliderDiscrete: a stepped knob, frame = the integer value
    switchDiscrete, // SwitchDiscrete: a multi-position switch stepping on each click
    twoState,       // SwitchCustom: off above on in one image
    textBox,        // SliderTextBox: a number box with increment and decrement buttons
    led,            // LED bound to nothing (the panel lights it); index is -1
    stepButton,     // push button (normal above pressed) that steps the control of `index`
                    // by one, from frames - 1 or above back to 0; bound to nothing itself
    imageButton     // push button (normal above pressed) bound to nothing; index is -1 and
                    // the panel gives it whatever behaviour it has
};

/** Row flags, or-ed together. */
namespace PanelFlag
{
    /** Built and bound to its parameter, but never added to the panel and never placed. */
    inline constexpr std::uint8_t hidden = 1;
    /** Shows its state only: mouse clicks pass through to whatever lies beneath. */
    inline constexpr std::uint8_t ignoresMouse = 2;
}

/** One control: parameter index in the unit's list, widget, image below the equipment
    image folder, frame count (ignored by twoState, textBox and led; for a step button the
    number of steps of the control it steps), position on the parent, flags and, when not
    zero, a size that replaces the widget's natural one. */
struct PanelControl
{
    int index;
    PanelWidgetKind kind;
    const char* image;
    int frames;
    int x;
    int y;
    std::uint8_t flags = 0;
    int w = 0;
    int h = 0;
};

/** How a filmstrip meter turns a meter value into a frame (see FrameMaths.h). */
enum class PanelMeterRule : std::uint8_t
{
    level,             // 0..1 over the frames
    segmentMask,       // 1 + highest lit bit of the integer part (bits 0..frames - 2)
    segmentMaskSingle, // the same, the value passing through single precision first
    segmentMask64,     // the same on the low 32 bits of the 64-bit integer part
    stack,             // c = 1 + highest lit bit among bits 0..frames - 1, shown as c / frames
    segmentMaskWord,   // segmentMask on maskWord (PanelRules.h): no bit for NaN or beyond 2^63
    colourLamp,        // 0xRRGGBB: 2 when red >= 224, else 1 when green > 96, else 0
    colourLampRedAbove,// the same with red > 224
    eighths,           // eight frames from the highest of mask bits 0..7, as k * 0.125
    thirds,            // three frames from the highest of mask bits 0..2, as k / 3
    levelStrip,        // the value truncated within 0..10 is the frame
    signalLamp,        // 0xRRGGBB: 2 when red >= 224, else 1 when green >= 96, else 0
    threeLevel         // 2 from 0.95, 1 above 0.48, else 0 (single precision), capped
};

/** One filmstrip meter (an Indicator). It shows meter value meterIndex by its rule, or,
    when follows is a parameter index, that parameter's state (inverted: the opposite), in
    which case the meter index is not read. */
struct PanelMeter
{
    int meterIndex;
    const char* image;
    int frames;
    int x;
    int y;
    PanelMeterRule rule = PanelMeterRule::level;
    int follows = -1;
    bool inverted = false;
};

using PanelRow = std::variant<PanelControl, PanelMeter>;

/** A left/right link pair by parameter index: the left-channel control first. */
struct PanelPair
{
    int left;
    int right;
};

/** A list of parameter indices: a radio group, or the linkable controls in link order. */
using PanelIndexList = std::span<const int>;
