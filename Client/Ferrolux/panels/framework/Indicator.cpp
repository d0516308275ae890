/*
 * Cuts a vertical filmstrip into equal frames once, then draws the one whose index is held in an
 * atomic. The index comes from setValue or setFrame, or from the callback of a followed parameter,
 * and each path swaps it in with exchange so that a repaint is requested only when it differed.
 * The callback may run off the message thread, so there it hands the repaint to repaintLater.
 */
#include "panels/framework/Indicator.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/FrameMaths.h"

Indicator::Indicator (int meterIndexToUse, const juce::String& imageFile, int numFrames,
                      juce::RangedAudioParameter* parameterToFollow, bool inverted)
    : meterIndex (meterIndexToUse),
      filmstrip (EquipImages::loadEquipmentImage (imageFile)),
      frameCount (juce::jmax (1, numFrames)),
      parameter (parameterToFollow),
      invert (inverted)
{
    if (filmstrip.isValid())
    {
        // Integer division drops leftover rows: a strip 100 pixels high with 3 frames gives 33
        // pixels each and leaves the last row unused.
        frameHeight = filmstrip.getHeight() / frameCount;
        frameWidth = filmstrip.getWidth();
    }

    frames.reserve ((size_t) frameCount);

    for (int i = 0; i < frameCount; ++i)
        frames.push_back (filmstrip.isValid() && frameHeight > 0
                              ? filmstrip.getClippedImage ({ 0, i * frameHeight, frameWidth, frameHeight })
                              : juce::Image());

    if (parameter != nullptr)
    {
        parameter->addListener (this);
        currentFrame = frameForParameter (parameter->getValue());
    }
}

Indicator::~Indicator()
{
    if (parameter != nullptr)
        parameter->removeListener (this);

    // Comes after the listener is removed, since a callback could otherwise queue a new update
    // behind the cancel and repaint a destroyed component.
    repaintLater.cancelPendingUpdate();
}

void Indicator::setValue (float value)
{
    storeFrame (frameForLevel (value, frameCount));
}

void Indicator::setFrame (int frame)
{
    storeFrame (juce::jlimit (0, frameCount - 1, frame));
}

void Indicator::storeFrame (int frame)
{
    if (currentFrame.exchange (frame) != frame)
        repaint();
}

void Indicator::paint (juce::Graphics& g)
{
    const auto index = currentFrame.load();

    // Without an image the frames are null, so nothing is drawn.
    if (juce::isPositiveAndBelow (index, (int) frames.size()) && frames[(size_t) index].isValid())
        g.drawImageAt (frames[(size_t) index], 0, 0);
}

void Indicator::parameterValueChanged (int, float)
{
    // The parameter's own value, not the one announced: a host may announce a value the
    // parameter refused.
    const auto frame = frameForParameter (parameter->getValue());

    if (currentFrame.exchange (frame) == frame)
        return;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        repaint();
    else
        repaintLater.triggerAsyncUpdate();
}

int Indicator::frameForParameter (float normalisedValue) const noexcept
{
    return frameForNormalised (invert ? 1.0f - normalisedValue : normalisedValue, frameCount);
}
