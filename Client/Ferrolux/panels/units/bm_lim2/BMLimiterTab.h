#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/ComboBoxCustom.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/TextButtonCustom.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BMLevelMeter;
class Session;

/** The limiter panel's "LIMITER" page: gain, timing, LINK, sidechain and gain-reduction
    range, bound to parameters 2..14 of the unit's list. Controls follow their switches (Width
    the panel's M/S button); while LINK is on, Input and Output Gain move against each other,
    the partner's parameter with them; Input Gain sets the input meters' marker. Sends
    nothing itself. Message thread.
*/
class LimiterTab : public juce::Component,
                   private juce::Button::Listener,
                   private juce::Slider::Listener
{
public:
    /** Throws std::out_of_range for a list shorter than 15 (nothing then stays registered).
        The M/S button and the meters are the panel's and outlive the page; a meter may be
        null. */
    LimiterTab (Session& session,
                const AudioParameter::ParamList& params,
                juce::Button& midSideButton,
                BMLevelMeter* firstInputMeter,
                BMLevelMeter* secondInputMeter);
    ~LimiterTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label inputGainCaption;
    SliderContinuous inputGain;
    juce::Label outputGainCaption;
    SliderContinuous outputGain;
    TextButtonCustom link;
    juce::Label attackCaption;
    SliderContinuous attack;
    juce::Label widthCaption;
    SliderContinuous width;
    juce::Label releaseCaption;
    SliderContinuous release;
    TextButtonCustom irel;
    juce::Label sidechainCaption;
    TextButtonCustom midBoost;
    juce::TextButton twoKHz;    // unbound partner of "7 kHz"
    TextButtonCustom sevenKHz;
    TextButtonCustom hpf;
    ComboBoxCustom hpfFreq;
    TextButtonCustom grRange;
    SliderContinuous grRangeKnob;

    /** The values LINK moves the partner from (captured when the page is built and whenever
        LINK switches on). */
    double getInputReference() const noexcept { return inputReference; }
    double getOutputReference() const noexcept { return outputReference; }

private:
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void updateEnabledStates();
    void captureReferences();
    void updateMarkers();

    double inputReference = 0.0;
    double outputReference = 0.0;
    bool linking = false;  // a knob is being moved by LINK
    juce::Button& midSide;
    BMLevelMeter* const firstMeter;
    BMLevelMeter* const secondMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterTab)
};
