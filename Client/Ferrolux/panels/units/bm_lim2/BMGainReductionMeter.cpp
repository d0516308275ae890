/*
 * Passes each reading and the current height to the model, and repaints only if the model reports
 * a change; paint just fills the bar the model holds.
 */
#include "panels/units/bm_lim2/BMGainReductionMeter.h"

BMGainReductionMeter::BMGainReductionMeter (bool left)
    : leftOfPair (left)
{
    setInterceptsMouseClicks (false, false);
}

BMGainReductionMeter::~BMGainReductionMeter() = default;

void BMGainReductionMeter::setGainReduction (float dB)
{
    if (model.setGainReduction (dB, getHeight()))
        repaint();
}

void BMGainReductionMeter::resized()
{
    model.layout (leftOfPair);
}

void BMGainReductionMeter::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x99ffff00));
    g.fillRect (model.bar);
}
