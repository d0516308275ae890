/*
 * Runs a page whose clipper switch gates the other controls and whose Mix knob also drives a text
 * read-out. The member initialisers bind each control to its parameter first; the constructor body
 * then registers listeners and sets the starting state by hand. Afterwards a click on the switch
 * leads to updateEnabledStates, and a Mix move rewrites the read-out.
 */
#include "panels/units/bm_lim2/BMClipperTab.h"

#include "panels/units/bm_lim2/BMLookAndFeel.h"
#include "panels/units/bm_lim2/BMPageRules.h"
#include "panels/units/bm_lim2/BMPageWidgets.h"
#include "session/Session.h"

using BMPageWidgets::addKnob;
using BMPageWidgets::idAt;
using BMPageWidgets::knobFrames;
using BMPageWidgets::knobImage;

ClipperTab::ClipperTab (Session& session, const AudioParameter::ParamList& params)
    : clipper (session.getParameterTree(), idAt (params, 28)),
      mix (session.getParameterTree(), idAt (params, 29), knobImage, knobFrames),
      trim (session.getParameterTree(), idAt (params, 30), knobImage, knobFrames),
      saturation (session.getParameterTree(), idAt (params, 31)),
      hardClip (session.getParameterTree(), idAt (params, 32))
{
    BMPageWidgets::addButton (*this, clipper, "Clipper", this);

    addKnob (*this, mixCaption, "Mix", mix, " %", this);

    BMPageWidgets::styleReadout (readout, juce::Colour (0xff808080));
    // Mix is bound before this page listens to it, so the first text is set here instead of
    // waiting for a callback.
    readout.setText (BMPageRules::clipperMixText (mix.getValue()), juce::dontSendNotification);
    addAndMakeVisible (readout);

    addKnob (*this, trimCaption, "Trim", trim, " dB", this);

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

// The switch itself stays out of the list, or turning it off would leave no way to turn it on
// again from this page.
void ClipperTab::updateEnabledStates()
{
    const auto on = BMPageRules::clipperControlsEnabled (clipper.getToggleState());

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

// Each control is placed from ones already set, so the order matters. Clipper ends at y 45, which
// puts the knobs at 95, Saturation at 85 and Hard Clip at 85 + 25 + 30 = 140.
void ClipperTab::resized()
{
    const auto fw = mix.getFrameWidth();
    const auto fh = mix.getFrameHeight();

    clipper.setBounds (70, 20, 80, 25);
    mix.setBounds (200, clipper.getBottom() + 50, fw + 25, fh + 40);
    readout.setBounds (mix.getX(), mix.getBottom() + 10, fw + 25, 25);
    trim.setBounds (mix.getRight() + 80, clipper.getBottom() + 50, fw + 25, fh + 40);
    saturation.setBounds (540, clipper.getBottom() + 40, 100, 25);
    hardClip.setBounds (saturation.getX(), saturation.getBottom() + 30, 100, 25);
}
