#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/TextButtonCustom.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Session;

/** The limiter panel's "CLIPPER" page: the clipper switch, Mix with its time read-out, Trim,
    Saturation and Hard Clip, bound to parameters 28..32 of the unit's list; the other
    controls follow the switch. Sends nothing itself. Message thread. */
class ClipperTab : public juce::Component,
                   private juce::Button::Listener,
                   private juce::Slider::Listener
{
public:
    /** Throws std::out_of_range for a list shorter than 33. */
    ClipperTab (Session& session, const AudioParameter::ParamList& params);
    ~ClipperTab() override;

    void resized() override;

    TextButtonCustom clipper;
    juce::Label mixCaption;
    SliderContinuous mix;
    juce::Label readout;
    juce::Label trimCaption;
    SliderContinuous trim;
    TextButtonCustom saturation;
    TextButtonCustom hardClip;

private:
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void updateEnabledStates();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipperTab)
};
