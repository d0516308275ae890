/*
 * Runs the clipper page, where one button decides whether the other controls can be used. The
 * controls are tied to parameters 28 to 32 at construction; from then on a click on that button
 * re-evaluates the enabled states, and a move of `mix` rewrites its text readout. The constructor
 * does both once itself, so the page starts out consistent.
 */
#include "panels/units/BMClipperTab.h"

#include "panels/units/BMLookAndFeel.h"
#include "panels/units/BMPageRules.h"
#include "session/Session.h"

namespace
{
    constexpr auto knobImage = "BM_LIM2/knob_90f.png";
    constexpr int knobFrames = 90;

    // Throws std::out_of_range when the list is too short; this page reads up to index 32, so it
    // needs at least 33 entries.
    juce::String idAt (const AudioParameter::ParamList& params, int index)
    {
        return params.at ((size_t) index)->getParameterID();
    }

    void configureKnob (juce::Label& caption, const juce::String& text, SliderContinuous& knob, const juce::String& suffix)
    {
        caption.setText (text, juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::horizontallyCentred);
        // Attaching makes the caption follow the knob and sit above it, which is why resized never
        // places it.
        caption.attachToComponent (&knob, false);
        // The text box is 25 high and 25 wider than a frame; resized gives the knob fw + 25 by fh
        // + 40 to make room for it.
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knob.getFrameWidth() + 25, 25);
        knob.setTextValueSuffix (suffix);
    }
}

ClipperTab::ClipperTab (Session& session, const AudioParameter::ParamList& params)
    : clipper (session.getParameterTree(), idAt (params, 28)),
      mix (session.getParameterTree(), idAt (params, 29), knobImage, knobFrames),
      trim (session.getParameterTree(), idAt (params, 30), knobImage, knobFrames),
      saturation (session.getParameterTree(), idAt (params, 31)),
      hardClip (session.getParameterTree(), idAt (params, 32))
{
    BMLookAndFeel::styleTextButton (clipper, "Clipper");
    clipper.addListener (this);
    addAndMakeVisible (clipper);

    configureKnob (mixCaption, "Mix", mix, " %");
    mix.addListener (this);
    addAndMakeVisible (mix);

    readout.setColour (juce::Label::outlineColourId, juce::Colour (0xff808080));
    readout.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    readout.setJustificationType (juce::Justification::horizontallyCentred);
    readout.setFont (juce::Font (12.0f, juce::Font::plain));
    readout.setText (BMPageRules::clipperMixText (mix.getValue()), juce::dontSendNotification);
    addAndMakeVisible (readout);

    configureKnob (trimCaption, "Trim", trim, " dB");
    trim.addListener (this);
    addAndMakeVisible (trim);

    BMLookAndFeel::styleTextButton (saturation, "Saturation");
    BMLookAndFeel::styleTextButton (hardClip, "Hard Clip");

    for (auto* b : { &saturation, &hardClip })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    updateEnabledStates();
}

ClipperTab::~ClipperTab() = default;

void ClipperTab::updateEnabledStates()
{
    const auto on = BMPageRules::clipperControlsEnabled (clipper.getToggleState());

    // `clipper` is left out of the list, since disabling it would leave no way to switch the
    // others back on from this page.
    for (auto* c : { static_cast<juce::Component*> (&mix), static_cast<juce::Component*> (&readout), static_cast<juce::Component*> (&trim),
                     static_cast<juce::Component*> (&saturation), static_cast<juce::Component*> (&hardClip) })
        c->setEnabled (on);
}

void ClipperTab::buttonClicked (juce::Button* button)
{
    if (button == &clipper)
        updateEnabledStates();
}

void ClipperTab::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &mix)
        readout.setText (BMPageRules::clipperMixText (mix.getValue()), juce::dontSendNotification);
}

void ClipperTab::resized()
{
    const auto fw = mix.getFrameWidth();
    const auto fh = mix.getFrameHeight();

    clipper.setBounds (70, 20, 80, 25);
    // With `clipper` ending at 20 + 25 = 45, the knobs start at y = 95, `saturation` at 85 and
    // `hardClip` at 85 + 25 + 30 = 140.
    mix.setBounds (200, clipper.getBottom() + 50, fw + 25, fh + 40);
    readout.setBounds (mix.getX(), mix.getBottom() + 10, fw + 25, 25);
    trim.setBounds (mix.getRight() + 80, clipper.getBottom() + 50, fw + 25, fh + 40);
    saturation.setBounds (540, clipper.getBottom() + 40, 100, 25);
    hardClip.setBounds (saturation.getX(), saturation.getBottom() + 30, 100, 25);
}
