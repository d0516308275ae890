/*
 * Drives a page with two harmonic generators and their mid/side switches. Construction binds the
 * controls, registers listeners, pairs the radio buttons and then applies the enable rules once.
 * Later changes arrive through two callbacks: buttonClicked either refreshes an unbound partner
 * button or recomputes the enabled states, and sliderValueChanged rewrites the read-out of the
 * knob that moved. The page also listens to a button it does not own, so construction and
 * destruction must stay paired.
 */
#include "panels/units/bm_lim2/BMColorTab.h"

#include "panels/units/bm_lim2/BMPageRules.h"
#include "panels/units/bm_lim2/BMPageWidgets.h"
#include "session/Session.h"

using BMPageWidgets::addButton;
using BMPageWidgets::idAt;
using BMPageWidgets::showUnboundPartner;

ColorTab::Knob::Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : knob (tree, parameterId, BMPageWidgets::knobImage, BMPageWidgets::knobFrames)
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
    // Registered only after every member initialiser has succeeded: if a parameter lookup throws,
    // the destructor does not run, and a registration made earlier would leave the button pointing
    // at a dead page.
    midSide.addListener (this);

    addButton (*this, color, "Color", this);
    addButton (*this, harmA, "Harm A", nullptr);
    addKnob (driveA, "Drive");
    addKnob (freqA, "Freq");
    addKnob (mixA, "Mix");
    addButton (*this, harmB, "Harm B", nullptr);
    addKnob (driveB, "Drive");
    addKnob (freqB, "Freq");
    addKnob (mixB, "Mix");

    addButton (*this, linkMidSide, "Link M/S", this);
    addButton (*this, mid, "Mid", nullptr);
    // Mid has no parameter, so it needs its own toggling; the shared radio group makes a click on
    // it switch Side off, and Side is the one that is bound.
    mid.setClickingTogglesState (true);
    mid.setRadioGroupId (BMPageRules::midSideGroup);
    addButton (*this, side, "Side", this);
    side.setRadioGroupId (BMPageRules::midSideGroup);
    addButton (*this, focus, "Focus", nullptr);
    addButton (*this, even, "Even", nullptr);
    even.setClickingTogglesState (true);
    even.setRadioGroupId (BMPageRules::evenOddGroup);
    addButton (*this, odd, "Odd", this);
    odd.setRadioGroupId (BMPageRules::evenOddGroup);
    // A radio group turns the others off when one goes on, but turns none on when one goes off.
    // The partners are therefore set from Side and Odd, here for the starting state and in
    // buttonClicked for later changes.
    showUnboundPartner (side, mid);
    showUnboundPartner (odd, even);

    updateEnabledStates();
}

ColorTab::~ColorTab()
{
    // The button outlives the page and would otherwise go on calling a destroyed listener.
    midSide.removeListener (this);
}

void ColorTab::addKnob (Knob& k, const juce::String& caption)
{
    k.caption.setText (caption, juce::dontSendNotification);
    k.caption.setJustificationType (juce::Justification::horizontallyCentred);
    // Attaching with false keeps the caption above the knob and puts it in the knob's parent, so
    // the caption is neither added here nor placed in resized().
    k.caption.attachToComponent (&k.knob, false);
    k.knob.addListener (this);
    addAndMakeVisible (k.knob);

    BMPageWidgets::styleReadout (k.readout, juce::Colour (0xff828282));
    k.readout.setEditable (false);
    // The knob already holds its bound value, so the first text is written directly.
    updateReadout (k);
    addAndMakeVisible (k.readout);
}

// Chooses the format by the knob's identity: the two Freq knobs show a frequency, the other four a
// percentage. A further frequency knob would have to be added to this test.
void ColorTab::updateReadout (Knob& k)
{
    const auto value = k.knob.getValue();
    const auto text = (&k == &freqA || &k == &freqB) ? BMPageRules::frequencyText (value) : BMPageRules::percentText (value);
    k.readout.setText (text, juce::dontSendNotification);
}

// Reads all three switches afresh each time, so it can be called after any change in any order.
// Color is never disabled here, which keeps the stage recoverable.
void ColorTab::updateEnabledStates()
{
    const auto on = BMPageRules::colorEnables ({ color.getToggleState(), midSide.getToggleState(), linkMidSide.getToggleState() });

    linkMidSide.setEnabled (on.linkMidSide);

    // The casts give the braced list one element type; the buttons are of different classes and
    // the loop would not compile without them.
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

    // Lays out one generator relative to its Harm button, which must already have its bounds. With
    // Harm A at x 150 the knobs land at 70, 170 and 270, all at y 105 + 25 + 40 = 170. There are
    // three offsets, so a call may pass at most three knobs.
    auto placeGenerator = [fw, fh] (const juce::Button& harm, std::initializer_list<Knob*> knobs)
    {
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
    // The three buttons and their gaps span 260 pixels, so starting 130 left of the middle centres
    // them: at width 800 they run from 270 to 530.
    linkMidSide.setBounds (w / 2 - 130, 20, 80, 25);
    mid.setBounds (linkMidSide.getRight() + 10, 20, 80, 25);
    side.setBounds (mid.getRight() + 10, 20, 80, 25);
    focus.setBounds (mid.getX(), mid.getBottom() + 10, 80, 25);
}
