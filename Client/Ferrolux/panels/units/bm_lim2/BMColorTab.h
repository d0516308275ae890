#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/TextButtonCustom.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Session;

/** The limiter panel's "COLOR" page: the harmonic colour stage (two generators with Drive,
    Freq and Mix, Even/Odd) and its mid/side controls, bound to parameters 15..27 of the
    unit's list. Each knob has a read-out in the unit's terms below it. The stage's controls
    follow Color, the mid/side ones also the panel's M/S button and Link M/S. Sends nothing
    itself. Message thread.
*/
class ColorTab : public juce::Component,
                 private juce::Button::Listener,
                 private juce::Slider::Listener
{
public:
    /** Throws std::out_of_range for a list shorter than 28 (nothing then stays registered).
        The M/S button is the panel's and outlives the page. */
    ColorTab (Session& session, const AudioParameter::ParamList& params, juce::Button& midSideButton);
    ~ColorTab() override;

    void resized() override;

    /** One harmonic generator's knob with its caption above and read-out below. */
    struct Knob
    {
        Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

        juce::Label caption;
        SliderContinuous knob;
        juce::Label readout;
    };

    TextButtonCustom color;
    TextButtonCustom harmA;
    Knob driveA, freqA, mixA;
    TextButtonCustom harmB;
    Knob driveB, freqB, mixB;
    juce::TextButton mid;       // unbound partner of "Side"
    TextButtonCustom side;
    TextButtonCustom focus;
    TextButtonCustom linkMidSide;
    juce::TextButton even;      // unbound partner of "Odd"
    TextButtonCustom odd;

    /** Applies the enable rules to the current switch states. */
    void updateEnabledStates();

private:
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void addKnob (Knob& k, const juce::String& caption);
    void updateReadout (Knob& k);

    juce::Button& midSide;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorTab)
};
