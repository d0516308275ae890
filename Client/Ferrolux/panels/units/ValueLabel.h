#pragma once

#include <juce_core/juce_core.h>

/** One row of a value-label list: the text shown for a control value and
    the value itself (for the reverb units' level lists, the code the unit
    expects for that level).

    Any thread: the lists made of these rows are constants.
*/
struct ValueLabel
{
    juce::String label;
    int value = 0;
};
