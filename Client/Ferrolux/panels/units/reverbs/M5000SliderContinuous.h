#pragma once

#include "panels/framework/SliderCustom.h"
#include "panels/units/ValueLabel.h"

#include <vector>

/** A TC_M5000 knob: a 90-frame filmstrip bound to one parameter, with its value text
    under it and, for most knobs, its name above it on a small plate. A plain knob shows
    its value divided by a divisor and followed by a unit; a table knob shows the row of
    its own value-label list. The panel marks a knob changed when its value changes with
    notification and clears the mark when the change goes out. Message thread.
*/
class M5000SliderContinuous : public SliderCustom
{
public:
    /** A plain knob. */
    M5000SliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                           const juce::String& imageFile, const juce::String& name, const juce::String& unit,
                           int paramNumber, int minimum, int maximum, float divisor);
    /** A table knob. */
    M5000SliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                           const juce::String& imageFile, const std::vector<ValueLabel>& valueLabels,
                           const juce::String& name, int paramNumber, int minimum, int maximum);

    /** The value text: a table row, or value / divisor (at most six significant digits)
        and the unit after a blank. A table value outside the list leaves the text. */
    void updateValueText();

    int getParamNumber() const noexcept { return paramNumber; }
    const juce::Label& getValueLabel() const noexcept { return valueLabel; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }

    bool changed = false;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged() override;

private:
    M5000SliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                           const juce::String& imageFile, const juce::String& name, int paramNumber,
                           int minimum, int maximum);

    juce::Label valueLabel;
    juce::String unit;
    std::vector<ValueLabel> valueLabels;
    int paramNumber;
    float divisor = 1.0f;
    juce::Label nameLabel;
    bool useTable = false;
    juce::Image plate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (M5000SliderContinuous)
};
