/*
 * Carries out the set-up of knobs, buttons and read-outs for the limiter panel's pages, keeping no
 * state of its own. Components and listeners come in by reference or pointer and stay the
 * caller's.
 */
#include "panels/units/bm_lim2/BMPageWidgets.h"

#include "panels/units/bm_lim2/BMLookAndFeel.h"

namespace BMPageWidgets
{
    juce::String idAt (const AudioParameter::ParamList& params, int index)
    {
        // The bounds-checked at() makes a short list throw here, before any ID is used.
        return params.at ((size_t) index)->getParameterID();
    }

    void addKnob (juce::Component& page, juce::Label& caption, const juce::String& text,
                  SliderContinuous& knob, const juce::String& suffix, juce::Slider::Listener* listener)
    {
        caption.setText (text, juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::horizontallyCentred);
        // Attaching also makes the caption follow the knob into its parent, so it needs no
        // separate call to join the page.
        caption.attachToComponent (&knob, false);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knob.getFrameWidth() + 25, 25);
        knob.setTextValueSuffix (suffix);

        if (listener != nullptr)
            knob.addListener (listener);

        page.addAndMakeVisible (knob);
    }

    void addButton (juce::Component& page, juce::TextButton& button, const juce::String& text,
                    juce::Button::Listener* listener)
    {
        BMLookAndFeel::styleTextButton (button, text);

        if (listener != nullptr)
            button.addListener (listener);

        page.addAndMakeVisible (button);
    }

    void showUnboundPartner (juce::Button& bound, juce::Button& partner)
    {
        // Both being dark means the bound button is off, which stands for value 0; if either is
        // lit, nothing changes.
        if (! bound.getToggleState() && ! partner.getToggleState())
            partner.setToggleState (true, juce::dontSendNotification);
    }

    void styleReadout (juce::Label& readout, juce::Colour outline)
    {
        readout.setColour (juce::Label::outlineColourId, outline);
        readout.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        readout.setJustificationType (juce::Justification::horizontallyCentred);
        readout.setFont (juce::Font (12.0f, juce::Font::plain));
    }
}
