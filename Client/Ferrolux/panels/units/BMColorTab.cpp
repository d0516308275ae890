/*
 * Drives the colour page: two generators, each with a button and three knobs with readouts, plus a
 * row of channel buttons. Parameters 15 to 27 are bound in the initialiser list; the constructor
 * then styles, groups and shows the controls, and the callbacks keep readouts, button pairs and
 * enabled states in step. `mid` and `even` have no parameter of their own and mirror `side` and
 * `odd`.
 */
#include "panels/units/BMColorTab.h"

#include "panels/units/BMLookAndFeel.h"
#include "panels/units/BMPageRules.h"
#include "session/Session.h"

namespace
{
    constexpr auto knobImage = "BM_LIM2/knob_90f.png";
    constexpr int knobFrames = 90;

    // Index 27 is the highest used here, so a list with fewer than 28 entries makes at() throw
    // std::out_of_range.
    juce::String idAt (const AudioParameter::ParamList& params, int index)
    {
        return params.at ((size_t) index)->getParameterID();
    }
}

// All six knobs use the same image strip, which lets resized take the frame size from `driveA` for
// the lot.
ColorTab::Knob::Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : knob (tree, parameterId, knobImage, knobFrames)
{
}

ColorTab::ColorTab (Session& session, const AudioParameter::ParamList& params, juce::Button& midSideButton)
    : color (session.getParameterTree(), idAt (params, 15)),
      harmA (session.getParameterTree(), idAt (params, 16)),
      driveA (session.getParameterTree(), idAt (params, 17)),
      freqA (session.getParameterTree(), idAt (params, 18)),
      mixA (session.getParameterTree(), idAt (params, 19)),
      harmB (session.getParameterTree(), idAt (params, 20)),
      driveB (session.getParameterTree(), idAt (params, 21)),
      freqB (session.getParameterTree(), idAt (params, 22)),
      mixB (session.getParameterTree(), idAt (params, 23)),
      side (session.getParameterTree(), idAt (params, 24)),
      focus (session.getParameterTree(), idAt (params, 25)),
      linkMidSide (session.getParameterTree(), idAt (params, 26)),
      odd (session.getParameterTree(), idAt (params, 27)),
      midSide (midSideButton)
{
    midSide.addListener (this);

    addButton (color, "Color", true);
    addButton (harmA, "Harm A", false);
    addKnob (driveA, "Drive");
    addKnob (freqA, "Freq");
    addKnob (mixA, "Mix");
    addButton (harmB, "Harm B", false);
    addKnob (driveB, "Drive");
    addKnob (freqB, "Freq");
    addKnob (mixB, "Mix");

    addButton (linkMidSide, "Link M/S", true);
    addButton (mid, "Mid", false);
    // A plain button does not toggle on a click by default; `mid` needs this to take part in the
    // radio group.
    mid.setClickingTogglesState (true);
    mid.setRadioGroupId (BMPageRules::midSideGroup);
    addButton (side, "Side", true);
    side.setRadioGroupId (BMPageRules::midSideGroup);
    addButton (focus, "Focus", false);
    addButton (even, "Even", false);
    even.setClickingTogglesState (true);
    even.setRadioGroupId (BMPageRules::evenOddGroup);
    addButton (odd, "Odd", true);
    odd.setRadioGroupId (BMPageRules::evenOddGroup);
    // Done once the groups are set, for the case where a parameter starts at 0 and neither button
    // of its pair is lit.
    showUnboundPartner (side, mid);
    showUnboundPartner (odd, even);

    updateEnabledStates();
}

ColorTab::~ColorTab()
{
    // The button is held by reference and may outlive this tab; a listener left behind would be
    // called after destruction.
    midSide.removeListener (this);
}

void ColorTab::addButton (juce::TextButton& button, const juce::String& text, bool listen)
{
    BMLookAndFeel::styleTextButton (button, text);

    if (listen)
        button.addListener (this);

    addAndMakeVisible (button);
}

void ColorTab::addKnob (Knob& k, const juce::String& caption)
{
    k.caption.setText (caption, juce::dontSendNotification);
    k.caption.setJustificationType (juce::Justification::horizontallyCentred);
    k.caption.attachToComponent (&k.knob, false);
    k.knob.addListener (this);
    addAndMakeVisible (k.knob);

    k.readout.setColour (juce::Label::outlineColourId, juce::Colour (0xff828282));
    k.readout.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    k.readout.setJustificationType (juce::Justification::horizontallyCentred);
    k.readout.setFont (juce::Font (12.0f, juce::Font::plain));
    k.readout.setEditable (false);
    updateReadout (k);
    addAndMakeVisible (k.readout);
}

void ColorTab::updateReadout (Knob& k)
{
    const auto value = k.knob.getValue();
    // Knobs are told apart by address: the two frequency knobs get a frequency text, the others a
    // percentage.
    const auto text = (&k == &freqA || &k == &freqB) ? BMPageRules::frequencyText (value) : BMPageRules::percentText (value);
    k.readout.setText (text, juce::dontSendNotification);
}

// Handles the case where both are off: with `side` and `mid` off, `mid` is lit. No notification is
// sent, as this only shows a state the parameter already has.
void ColorTab::showUnboundPartner (juce::Button& bound, juce::Button& partner)
{
    // The unbound button stands for parameter value 0, so one of the pair always shows it.
    if (! bound.getToggleState() && ! partner.getToggleState())
        partner.setToggleState (true, juce::dontSendNotification);
}

void ColorTab::updateEnabledStates()
{
    // The enabled states set below all come from these three toggles, so a change to any of them
    // must end here. `color` itself is not disabled, which leaves a way back.
    const auto on = BMPageRules::colorEnables ({ color.getToggleState(), midSide.getToggleState(), linkMidSide.getToggleState() });

    linkMidSide.setEnabled (on.linkMidSide);

    for (auto* b : { static_cast<juce::Component*> (&mid), static_cast<juce::Component*> (&side), static_cast<juce::Component*> (&focus) })
        b->setEnabled (on.midSideFocus);

    for (auto* c : { static_cast<juce::Component*> (&harmA), static_cast<juce::Component*> (&harmB),
                     static_cast<juce::Component*> (&even), static_cast<juce::Component*> (&odd) })
        c->setEnabled (on.stage);

    for (auto* k : { &driveA, &freqA, &mixA, &driveB, &freqB, &mixB })
    {
        k->knob.setEnabled (on.stage);
        k->readout.setEnabled (on.stage);
    }
}

void ColorTab::buttonClicked (juce::Button* button)
{
    // `mid` and `even` are not listened to: clicking one turns its partner off through the radio
    // group, and that arrives here as a click of `side` or `odd`.
    if (button == &side)
        showUnboundPartner (side, mid);
    else if (button == &odd)
        showUnboundPartner (odd, even);
    else if (button == &color || button == &midSide || button == &linkMidSide)
        updateEnabledStates();
}

void ColorTab::sliderValueChanged (juce::Slider* slider)
{
    for (auto* k : { &driveA, &freqA, &mixA, &driveB, &freqB, &mixB })
        if (slider == &k->knob)
            updateReadout (*k);
}

void ColorTab::resized()
{
    const auto fw = driveA.knob.getFrameWidth();
    const auto fh = driveA.knob.getFrameHeight();
    const auto w = getWidth();

    auto placeGenerator = [fw, fh] (const juce::Button& harm, std::initializer_list<Knob*> knobs)
    {
        // Room for three knobs per generator; a fourth would read past the array. With `harmA` at
        // x = 150 they land at 70, 170 and 270.
        const int offsets[] = { -80, 20, 120 };
        int i = 0;

        for (auto* k : knobs)
        {
            k->knob.setBounds (harm.getX() + offsets[i++], harm.getBottom() + 40, fw, fh);
            k->readout.setBounds (k->knob.getX(), k->knob.getBottom() + 10, fw, 25);
        }
    };

    color.setBounds (70, 20, 80, 25);
    harmA.setBounds (150, 105, 80, 25);
    placeGenerator (harmA, { &driveA, &freqA, &mixA });
    harmB.setBounds (w - 230, 105, 80, 25);
    even.setBounds (harmB.getRight() + 10, harmB.getY() - 15, 80, 25);
    odd.setBounds (harmB.getRight() + 10, even.getBottom() + 5, 80, 25);
    placeGenerator (harmB, { &driveB, &freqB, &mixB });
    // Three 80-wide buttons with two gaps of 10 span 260, so starting 130 left of the middle
    // centres them.
    linkMidSide.setBounds (w / 2 - 130, 20, 80, 25);
    mid.setBounds (linkMidSide.getRight() + 10, 20, 80, 25);
    side.setBounds (mid.getRight() + 10, 20, 80, 25);
    focus.setBounds (mid.getX(), mid.getBottom() + 10, 80, 25);
}
