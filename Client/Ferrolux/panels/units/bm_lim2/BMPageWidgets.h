#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/SliderContinuous.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Set-up steps the limiter panel's pages share, each in one place. Message thread. */
namespace BMPageWidgets
{
    /** The filmstrip every rotary knob of the pages draws. */
    constexpr auto knobImage = "BM_LIM2/knob_90f.png";
    constexpr int knobFrames = 90;

    /** The parameter ID at `index` of the unit's list; throws std::out_of_range past its end. */
    juce::String idAt (const AudioParameter::ParamList& params, int index);

    /** Gives `knob` its centred caption above, a value box below (frame width + 25 by 25) with
        `suffix`, registers `listener` when not null, then adds the knob to `page`. */
    void addKnob (juce::Component& page, juce::Label& caption, const juce::String& text,
                  SliderContinuous& knob, const juce::String& suffix, juce::Slider::Listener* listener);

    /** Styles `button` with `text` (BMLookAndFeel::styleTextButton), registers `listener` when
        not null, then adds the button to `page`. */
    void addButton (juce::Component& page, juce::TextButton& button, const juce::String& text,
                    juce::Button::Listener* listener);

    /** Of a radio pair whose `partner` has no parameter (it stands for value 0), switches the
        partner on when neither shows, so one of the pair always shows the parameter. Sends no
        notification. */
    void showUnboundPartner (juce::Button& bound, juce::Button& partner);

    /** A knob read-out's look: `outline`, no background, centred 12 pt plain text. */
    void styleReadout (juce::Label& readout, juce::Colour outline);
}
