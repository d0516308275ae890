/*
 * Runs the limiter page: gain, timing and sidechain controls bound to parameters 2 to 14, with
 * rules that decide which are enabled. When `link` is on, moving one gain knob sets the other from
 * a pair of reference values, taken at construction and again when `link` is switched on. The
 * input gain is also passed as a marker to up to two meters that are handed in. The constructor
 * binds the controls first, then captures the references, and brings enabled states and markers up
 * to date last.
 */
#include "panels/units/BMLimiterTab.h"

#include "panels/units/BMLevelMeter.h"
#include "panels/units/BMLookAndFeel.h"
#include "panels/units/BMPageRules.h"
#include "session/Session.h"

namespace
{
    constexpr auto knobImage = "BM_LIM2/knob_90f.png";
    constexpr int knobFrames = 90;

    // Index 14 is the highest read, so the list needs at least 15 entries; at() throws
    // std::out_of_range on a shorter one.
    juce::String idAt (const AudioParameter::ParamList& params, int index)
    {
        return params.at ((size_t) index)->getParameterID();
    }
}

// The button and the meters are passed in and not owned: the button must outlive the tab, and each
// meter pointer must be null or stay valid for as long as the input gain can change.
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
    // `link` may already be on when the page opens, so the references must exist before the first
    // knob move.
    captureReferences();
    midSide.addListener (this);

    // The two gain knobs are listened to for linking and markers; the three timing knobs need no
    // reaction from this page.
    configureKnob (inputGainCaption, "Input Gain", inputGain, " dB", true);
    configureKnob (attackCaption, "Attack", attack, " ms", false);
    configureKnob (widthCaption, "Width", width, " ms", false);
    configureKnob (releaseCaption, "Release", release, " ms", false);
    configureKnob (outputGainCaption, "Output Gain", outputGain, " dB", true);

    addButton (link, "LINK", true);
    addButton (irel, "IREL", true);
    sidechainCaption.setText ("Sidechain", juce::dontSendNotification);
    sidechainCaption.setJustificationType (juce::Justification::left);
    addAndMakeVisible (sidechainCaption);

    addButton (midBoost, "Mid Boost", true);
    addButton (twoKHz, "2 kHz", false);
    twoKHz.setClickingTogglesState (true);
    twoKHz.setRadioGroupId (BMPageRules::midBoostFreqGroup);
    addButton (sevenKHz, "7 kHz", true);
    sevenKHz.setRadioGroupId (BMPageRules::midBoostFreqGroup);
    showUnboundPartner();

    addButton (hpf, "HPF", true);

    // The same number serves as the item's text and its id; an id of 80, say, would read "80 Hz".
    for (int i = 0; i < BMPageRules::numHpfItems; ++i)
        hpfFreq.addItem (juce::String (BMPageRules::hpfItemId (i)) + " Hz", BMPageRules::hpfItemId (i));

    addAndMakeVisible (hpfFreq);
    // Must follow the loop, as a list without items has nothing to select.
    hpfFreq.showParameterValue();

    addButton (grRange, "GR Range", true);
    grRangeKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, grRangeKnob.getFrameWidth() + 25, 25);
    grRangeKnob.setTextValueSuffix (" dB");
    grRangeKnob.addListener (this);
    addAndMakeVisible (grRangeKnob);

    updateEnabledStates();
    updateMarkers();
}

LimiterTab::~LimiterTab()
{
    // Undoes the registration made in the constructor, since the button is not destroyed with the
    // tab.
    midSide.removeListener (this);
}

void LimiterTab::configureKnob (juce::Label& caption, const juce::String& text, SliderContinuous& knob, const juce::String& suffix, bool listen)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::horizontallyCentred);
    caption.attachToComponent (&knob, false);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knob.getFrameWidth() + 25, 25);
    knob.setTextValueSuffix (suffix);

    if (listen)
        knob.addListener (this);

    addAndMakeVisible (knob);
}

void LimiterTab::addButton (juce::TextButton& button, const juce::String& text, bool listen)
{
    BMLookAndFeel::styleTextButton (button, text);

    if (listen)
        button.addListener (this);

    addAndMakeVisible (button);
}

void LimiterTab::updateEnabledStates()
{
    // The two frequency buttons share one flag, so they are enabled and disabled as a pair. The
    // five buttons read here are not disabled by the result, so each rule can be reversed.
    const auto on = BMPageRules::limiterEnables ({ midSide.getToggleState(), irel.getToggleState(), midBoost.getToggleState(),
                                                   hpf.getToggleState(), grRange.getToggleState() });
    width.setEnabled (on.width);
    release.setEnabled (on.release);
    twoKHz.setEnabled (on.midBoostFreqs);
    sevenKHz.setEnabled (on.midBoostFreqs);
    hpfFreq.setEnabled (on.hpfList);
    grRangeKnob.setEnabled (on.grRangeKnob);
}

void LimiterTab::captureReferences()
{
    inputReference = inputGain.getValue();
    outputReference = outputGain.getValue();
}

void LimiterTab::updateMarkers()
{
    const auto gain = (float) inputGain.getValue();

    // Either pointer may be null, for instance when the page is built with a single meter.
    for (auto* meter : { firstMeter, secondMeter })
        if (meter != nullptr)
            meter->setMarker (gain);
}

void LimiterTab::showUnboundPartner()
{
    // "2 kHz" stands for parameter value 0, so one of the pair always shows the parameter.
    if (! sevenKHz.getToggleState() && ! twoKHz.getToggleState())
        twoKHz.setToggleState (true, juce::dontSendNotification);
}

void LimiterTab::buttonClicked (juce::Button* button)
{
    if (button == &link)
    {
        // Switching off keeps the old references; the next switch-on replaces them, so gains set
        // in between become the new starting point.
        if (link.getToggleState())
            captureReferences();
    }
    else if (button == &sevenKHz)
    {
        showUnboundPartner();
    }
    else if (button == &midSide || button == &irel || button == &midBoost || button == &hpf || button == &grRange)
    {
        updateEnabledStates();
    }
}

void LimiterTab::sliderValueChanged (juce::Slider* slider)
{
    const auto linked = link.getToggleState();

    if (slider == &inputGain)
    {
        // The other knob is set without notification, so the change does not come back through
        // this callback and bounce between the two. The references swap places with the direction
        // of the move.
        if (linked)
            outputGain.setValue (BMPageRules::linkedValue (inputGain.getValue(), inputReference, outputReference), juce::dontSendNotification);

        updateMarkers();
    }
    else if (slider == &outputGain && linked)
    {
        inputGain.setValue (BMPageRules::linkedValue (outputGain.getValue(), outputReference, inputReference), juce::dontSendNotification);
    }
}

void LimiterTab::resized()
{
    const auto fw = inputGain.getFrameWidth();
    const auto fh = inputGain.getFrameHeight();
    const auto knobW = fw + 25;
    const auto knobH = fh + 40;

    inputGain.setBounds (90, 33, knobW, knobH);
    // Knobs step by 120 from x = 90, giving 210, 330, 450 and 570 for the rest of the row.
    outputGain.setBounds (inputGain.getX() + 120, 33, knobW, knobH);
    attack.setBounds (outputGain.getX() + 120, 33, knobW, knobH);
    width.setBounds (attack.getX() + 120, 33, knobW, knobH);
    release.setBounds (width.getX() + 120, 33, knobW, knobH);
    link.setBounds (inputGain.getX() + 60, inputGain.getBottom() + 12, 70, 25);
    irel.setBounds (release.getX() + 1, release.getBottom() + 12, knobW, 25);
    sidechainCaption.setBounds (40, irel.getBottom() + 40, 75, 25);
    midBoost.setBounds (sidechainCaption.getRight() + 10, sidechainCaption.getY(), 130, 25);
    twoKHz.setBounds (midBoost.getX(), midBoost.getBottom() + 5, 60, 25);
    // Ends flush with `midBoost`: 125 + 60 + 10 + 60 = 255, the same as 125 + 130.
    sevenKHz.setBounds (twoKHz.getRight() + 10, twoKHz.getY(), 60, 25);
    hpf.setBounds (midBoost.getRight() + 30, sidechainCaption.getY(), 100, 25);
    hpfFreq.setBounds (hpf.getX(), hpf.getBottom() + 5, 100, 25);
    grRange.setBounds (hpf.getRight() + 72, hpf.getY(), 90, 25);
    grRangeKnob.setBounds (release.getX(), irel.getBottom() + 28, knobW, knobH);
}

void LimiterTab::paint (juce::Graphics& g)
{
    const auto in = inputGain.getBounds().toFloat();
    const auto out = outputGain.getBounds().toFloat();
    const auto l = link.getBounds().toFloat();
    // The lines form a bracket from under each gain knob to the sides of `link`, stopping 5 short
    // of it. The button starts 12 below the knobs and is 25 high, so its middle is at 24.5 and the
    // lines at 25 meet it there. In x they run from 125 to 145 and from 225 to 245.
    const auto y5 = in.getBottom() + 5.0f;
    const auto y25 = in.getBottom() + 25.0f;

    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawLine (in.getX() + 35.0f, y5, in.getX() + 35.0f, y25, 1.0f);
    g.drawLine (in.getX() + 35.0f, y25, l.getX() - 5.0f, y25, 1.0f);
    g.drawLine (l.getRight() + 5.0f, y25, out.getX() + 35.0f, y25, 1.0f);
    g.drawLine (out.getX() + 35.0f, y25, out.getX() + 35.0f, y5, 1.0f);
}
