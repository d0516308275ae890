#pragma once

#include "panels/framework/SliderCustom.h"
#include "panels/units/ValueLabel.h"

#include <vector>

/** A BRIC_M7 knob: a 90-frame filmstrip bound to one parameter, with the unit's own
    text for the current step in a red label under it. The step list is either plain
    texts or level rows (text and level code); the knob keeps its own copy.
    Message thread.
*/
class BricSliderContinuous : public SliderCustom
{
public:
    BricSliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                          const juce::String& imageFile, const juce::StringArray& labels);
    BricSliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                          const juce::String& imageFile, const std::vector<ValueLabel>& levels);

    /** Shows the text of the current step; a step outside the list leaves the text. */
    void updateLabel();

    const juce::Label& getLabel() const noexcept { return label; }
    bool usesLevels() const noexcept { return useLevels; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged() override;

private:
    BricSliderContinuous (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                          const juce::String& imageFile, const juce::StringArray& labels,
                          const std::vector<ValueLabel>& levels, bool useLevels);

    int getListSize() const noexcept;
    juce::String textAt (int step) const;

    juce::Label label;
    juce::StringArray labelTexts;
    std::vector<ValueLabel> levelRows;
    bool useLevels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BricSliderContinuous)
};
