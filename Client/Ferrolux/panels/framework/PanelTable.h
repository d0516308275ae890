#pragma once

#include <cstdint>

/*  Panel tables: the plain rows an equipment panel is described by. No JUCE types, so a
    model's whole front fits in a constexpr array in its .cpp, and a test can walk every
    table against the catalogue and the stand-in image list.
*/

/** Which widget a control row builds. */
enum class PanelWidgetKind : std::uint8_t
{
    continuous,     // SliderContinuous: a knob, nearest frame of the value's place in the range
    discrete,       // SliderDiscrete: a stepped knob, frame = the integer value
    switchDiscrete, // SwitchDiscrete: a multi-position switch stepping on each click
    twoState,       // SwitchCustom: off above on in one image
    textBox         // SliderTextBox: a number box with increment and decrement buttons
};

/** One control: parameter index in the unit's list, widget, image below the equipment
    image folder, frame count (ignored by twoState and textBox), position on the background
    and, when not zero, a size that replaces the widget's natural one (one frame, or half
    the two-state image). */
struct PanelControl
{
    int index;
    PanelWidgetKind kind;
    const char* image;
    int frames;
    int x;
    int y;
    int w = 0;
    int h = 0;
};

/** One filmstrip meter: it shows frame round (v x (frames - 1)) of meter value
    meterIndex clamped to 0..1. */
struct PanelMeter
{
    int meterIndex;
    const char* image;
    int frames;
    int x;
    int y;
};
