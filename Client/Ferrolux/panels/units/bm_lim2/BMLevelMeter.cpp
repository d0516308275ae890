/*
 * Feeds readings to a model and draws the geometry it returns. setLevel and setMarker repaint only
 * when the model reports a change, and resized gives it the size that the geometry depends on.
 */
#include "panels/units/bm_lim2/BMLevelMeter.h"

namespace
{
    constexpr juce::uint32 barColour = 0x9948ffff;
    constexpr juce::uint32 clipColour = 0x99ff0000;
}

BMLevelMeter::BMLevelMeter (bool left)
    : leftOfPair (left)
{
    readout.setJustificationType (juce::Justification::horizontallyCentred);
    readout.setFont (juce::Font (10.0f, juce::Font::plain));
    readout.setText (model.readout, juce::dontSendNotification);
    readout.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (readout);
    setInterceptsMouseClicks (false, false);
}

BMLevelMeter::~BMLevelMeter() = default;

void BMLevelMeter::setLevel (float level, float clip)
{
    // Has to be a copy taken before the model is updated; a reference would compare the new text
    // with itself and the label would never change.
    const auto before = model.readout;

    if (! model.setLevel (level, clip))
        return;

    if (model.readout != before)
        readout.setText (model.readout, juce::dontSendNotification);

    repaint();
}

void BMLevelMeter::setMarker (float gain)
{
    if (model.setMarker (gain))
        repaint();
}

void BMLevelMeter::resized()
{
    model.layout (leftOfPair, getWidth(), getHeight());
    readout.setBounds (0, getHeight() - 20, getWidth(), 20);
}

void BMLevelMeter::paint (juce::Graphics& g)
{
    const auto& bar = model.bar;
    g.setColour (juce::Colour (barColour));
    g.fillRect (bar);

    if (model.clipLit())
    {
        g.setColour (juce::Colour (clipColour));
        g.fillRect (model.clipLamp);
    }

    // Zero counts as no peak line, whereas the marker below is still drawn at y 0 and hidden only
    // when negative.
    if (model.peakLineY > 0)
    {
        g.setColour (juce::Colours::white);
        g.drawLine (bar.getX(), (float) model.peakLineY, bar.getRight(), (float) model.peakLineY, 2.0f);
    }

    if (const auto y = model.markerY(); y >= 0)
    {
        g.setColour (juce::Colour (0xffffff00));
        g.drawLine (bar.getX(), (float) y, bar.getRight(), (float) y, 2.0f);
    }
}
