/*
 * Runs a page that couples two gain knobs, marks the input gain on up to two external meters and
 * greys out controls that their switches make irrelevant. Switch clicks go through buttonClicked,
 * which captures link references, refreshes the unbound 2 kHz button or recomputes the enabled
 * states. Gain moves go through sliderValueChanged, which updates the markers first and then moves
 * the linked partner. The M/S button and the meters belong elsewhere and must remain valid while
 * the page uses them.
 */
#include "panels/units/bm_lim2/BMLimiterTab.h"

#include "panels/units/bm_lim2/BMLevelMeter.h"
#include "panels/units/bm_lim2/BMPageRules.h"
#include "panels/units/bm_lim2/BMPageWidgets.h"
#include "session/Session.h"

using BMPageWidgets::addButton;
using BMPageWidgets::addKnob;
using BMPageWidgets::idAt;
using BMPageWidgets::knobFrames;
using BMPageWidgets::knobImage;

LimiterTab::LimiterTab (Session& session,
                        const AudioParameter::ParamList& params,
                        juce::Button& midSideButton,
                        BMLevelMeter* firstInputMeter,
                        BMLevelMeter* secondInputMeter)
    : inputGain (session.getParameterTree(), idAt (params, 2), knobImage, knobFrames),
      outputGain (session.getParameterTree(), idAt (params, 3), knobImage, knobFrames),
      link (session.getParameterTree(), idAt (params, 4)),
      attack (session.getParameterTree(), idAt (params, 5), knobImage, knobFrames),
      width (session.getParameterTree(), idAt (params, 6), knobImage, knobFrames),
      release (session.getParameterTree(), idAt (params, 7), knobImage, knobFrames),
      irel (session.getParameterTree(), idAt (params, 8)),
      midBoost (session.getParameterTree(), idAt (params, 9)),
      sevenKHz (session.getParameterTree(), idAt (params, 10)),
      hpf (session.getParameterTree(), idAt (params, 11)),
      hpfFreq (session.getParameterTree(), idAt (params, 12)),
      grRange (session.getParameterTree(), idAt (params, 13)),
      grRangeKnob (session.getParameterTree(), idAt (params, 14), knobImage, knobFrames),
      midSide (midSideButton),
      firstMeter (firstInputMeter),
      secondMeter (secondInputMeter)
{
    // Taken before any listener is registered, so a page that opens with LINK already on has a
    // baseline for its first gain move.
    captureReferences();
    midSide.addListener (this);

    addKnob (*this, inputGainCaption, "Input Gain", inputGain, " dB", this);
    addKnob (*this, attackCaption, "Attack", attack, " ms", nullptr);
    addKnob (*this, widthCaption, "Width", width, " ms", nullptr);
    addKnob (*this, releaseCaption, "Release", release, " ms", nullptr);
    addKnob (*this, outputGainCaption, "Output Gain", outputGain, " dB", this);

    addButton (*this, link, "LINK", this);
    addButton (*this, irel, "IREL", this);
    sidechainCaption.setText ("Sidechain", juce::dontSendNotification);
    sidechainCaption.setJustificationType (juce::Justification::left);
    addAndMakeVisible (sidechainCaption);

    addButton (*this, midBoost, "Mid Boost", this);
    addButton (*this, twoKHz, "2 kHz", nullptr);
    // 2 kHz has no parameter of its own: it toggles itself, and through the radio group a click on
    // it releases the bound 7 kHz button.
    twoKHz.setClickingTogglesState (true);
    twoKHz.setRadioGroupId (BMPageRules::midBoostFreqGroup);
    addButton (*this, sevenKHz, "7 kHz", this);
    sevenKHz.setRadioGroupId (BMPageRules::midBoostFreqGroup);
    BMPageWidgets::showUnboundPartner (sevenKHz, twoKHz);

    addButton (*this, hpf, "HPF", this);

    // The number shown is also the item's ID. A combo box reserves ID 0 for no selection, so each
    // entry must be non-zero as well as distinct.
    for (int i = 0; i < BMPageRules::numHpfItems; ++i)
        hpfFreq.addItem (juce::String (BMPageRules::hpfItemId (i)) + " Hz", BMPageRules::hpfItemId (i));

    addAndMakeVisible (hpfFreq);
    // Comes after the items are added, because an empty list has nothing to select for the
    // parameter's value.
    hpfFreq.showParameterValue();

    addButton (*this, grRange, "GR Range", this);
    grRangeKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, grRangeKnob.getFrameWidth() + 25, 25);
    grRangeKnob.setTextValueSuffix (" dB");
    grRangeKnob.addListener (this);
    addAndMakeVisible (grRangeKnob);

    // The controls were bound before this page listened to them, so enabled states and markers are
    // brought up to date once by hand.
    updateEnabledStates();
    updateMarkers();
}

LimiterTab::~LimiterTab()
{
    // This button is not a child of the page and would keep a dangling listener if the page went
    // away first.
    midSide.removeListener (this);
}

// Collects the five switch states, lets the page rules decide and applies the result. The switches
// themselves are not touched, so each can always be flipped back.
void LimiterTab::updateEnabledStates()
{
    const auto on = BMPageRules::limiterEnables ({ midSide.getToggleState(), irel.getToggleState(), midBoost.getToggleState(),
                                                   hpf.getToggleState(), grRange.getToggleState() });
    width.setEnabled (on.width);
    release.setEnabled (on.release);
    twoKHz.setEnabled (on.midBoostFreqs);
    sevenKHz.setEnabled (on.midBoostFreqs);
    hpfFreq.setEnabled (on.hpfList);
    grRangeKnob.setEnabled (on.grRangeKnob);
}

// Stores the pair of gains from which linked moves are worked out. Both must be read together,
// since linkedValue relates one knob's change to the other's reference.
void LimiterTab::captureReferences()
{
    inputReference = inputGain.getValue();
    outputReference = outputGain.getValue();
}

// Either meter pointer may be null, in which case that meter is skipped.
void LimiterTab::updateMarkers()
{
    const auto gain = (float) inputGain.getValue();

    for (auto* meter : { firstMeter, secondMeter })
        if (meter != nullptr)
            meter->setMarker (gain);
}

void LimiterTab::buttonClicked (juce::Button* button)
{
    if (button == &link)
    {
        // Only switching on takes new references, so linking keeps whatever the two gains are at
        // that moment. Switching off needs nothing, as the stored pair is not used while LINK is
        // off.
        if (link.getToggleState())
            captureReferences();
    }
    else if (button == &sevenKHz)
    {
        BMPageWidgets::showUnboundPartner (sevenKHz, twoKHz);
    }
    else if (button == &midSide || button == &irel || button == &midBoost || button == &hpf || button == &grRange)
    {
        updateEnabledStates();
    }
}

void LimiterTab::sliderValueChanged (juce::Slider* slider)
{
    // Stays ahead of the early return: when Output Gain is dragged with LINK on, Input Gain moves
    // in a nested call with linking set, and the markers must still follow it.
    if (slider == &inputGain)
        updateMarkers();

    if (linking || ! link.getToggleState())
        return;

    // The partner moves with notification, so its parameter (and the host and the unit)
    // follow; its own change coming back here moves nothing further.
    const juce::ScopedValueSetter<bool> guard (linking, true);

    // The notification has to be synchronous so that the nested callback runs while the guard is
    // set; a later one would find it cleared and move the first knob in turn. The target is
    // computed from the captured references, not from the partner's present position, so repeated
    // moves do not build up an offset.
    if (slider == &inputGain)
        outputGain.setValue (BMPageRules::linkedValue (inputGain.getValue(), inputReference, outputReference), juce::sendNotificationSync);
    else if (slider == &outputGain)
        inputGain.setValue (BMPageRules::linkedValue (outputGain.getValue(), outputReference, inputReference), juce::sendNotificationSync);
}

// Knobs get 25 pixels more width and 40 more height than their image frame. The top row steps by
// 120 from x 90, giving 210, 330, 450 and 570; the lower controls hang off that row and off each
// other, so they must be placed after it.
void LimiterTab::resized()
{
    const auto fw = inputGain.getFrameWidth();
    const auto fh = inputGain.getFrameHeight();
    const auto knobW = fw + 25;
    const auto knobH = fh + 40;

    inputGain.setBounds (90, 33, knobW, knobH);
    outputGain.setBounds (inputGain.getX() + 120, 33, knobW, knobH);
    attack.setBounds (outputGain.getX() + 120, 33, knobW, knobH);
    width.setBounds (attack.getX() + 120, 33, knobW, knobH);
    release.setBounds (width.getX() + 120, 33, knobW, knobH);
    link.setBounds (inputGain.getX() + 60, inputGain.getBottom() + 12, 70, 25);
    irel.setBounds (release.getX() + 1, release.getBottom() + 12, knobW, 25);
    sidechainCaption.setBounds (40, irel.getBottom() + 40, 75, 25);
    midBoost.setBounds (sidechainCaption.getRight() + 10, sidechainCaption.getY(), 130, 25);
    twoKHz.setBounds (midBoost.getX(), midBoost.getBottom() + 5, 60, 25);
    sevenKHz.setBounds (twoKHz.getRight() + 10, twoKHz.getY(), 60, 25);
    hpf.setBounds (midBoost.getRight() + 30, sidechainCaption.getY(), 100, 25);
    hpfFreq.setBounds (hpf.getX(), hpf.getBottom() + 5, 100, 25);
    grRange.setBounds (hpf.getRight() + 72, hpf.getY(), 90, 25);
    grRangeKnob.setBounds (release.getX(), irel.getBottom() + 28, knobW, knobH);
}

// Draws a bracket joining the two gain knobs through LINK, taken from their bounds so that it
// follows the layout. With Input Gain at x 90 the stems stand at 125 and 245, and the horizontal
// line breaks between 145 and 225 to leave 5 pixels on each side of the button.
void LimiterTab::paint (juce::Graphics& g)
{
    const auto in = inputGain.getBounds().toFloat();
    const auto out = outputGain.getBounds().toFloat();
    const auto l = link.getBounds().toFloat();
    const auto y5 = in.getBottom() + 5.0f;
    const auto y25 = in.getBottom() + 25.0f;

    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawLine (in.getX() + 35.0f, y5, in.getX() + 35.0f, y25, 1.0f);
    g.drawLine (in.getX() + 35.0f, y25, l.getX() - 5.0f, y25, 1.0f);
    g.drawLine (l.getRight() + 5.0f, y25, out.getX() + 35.0f, y25, 1.0f);
    g.drawLine (out.getX() + 35.0f, y25, out.getX() + 35.0f, y5, 1.0f);
}
