/*
 * Loads a filmstrip, cuts it into frames once, and binds the knob to its parameter. Painting then
 * only picks a frame by index, through getShownFrame, which subclasses can override to map the
 * value differently. A missing image or an unsuitable index ends as a null image that is not
 * drawn.
 */
#include "panels/framework/SliderCustom.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/FrameMaths.h"

void resendParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    if (auto* parameter = tree.getParameter (parameterId))
    {
        const auto value = parameter->getValue();
        // The value is the normalised one and stays the same; the calls matter for the
        // notification. An unknown id does nothing.
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
}

SliderCustom::SliderCustom (juce::AudioProcessorValueTreeState& tree,
                            const juce::String& parameterId,
                            const juce::String& imageFile,
                            int numFrames)
{
    if (tree.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<SliderBinding> (*tree.getParameter (parameterId), *this, tree.undoManager);

    frameCount = juce::jmax (1, numFrames);
    paramId = parameterId;
    filmstrip = EquipImages::loadEquipmentImage (imageFile);

    if (filmstrip.isValid())
    {
        frameWidth = filmstrip.getWidth();
        // Whole pixels only: a 64 x 6400 strip of 100 frames gives height 64, with frame 3
        // starting at y = 192. Rows left over at the bottom are not used.
        frameHeight = filmstrip.getHeight() / frameCount;
    }

    frames.reserve ((size_t) frameCount);

    // The list gets frameCount entries even without an image, as null images, so its size does not
    // depend on loading.
    for (int i = 0; i < frameCount; ++i)
        frames.push_back (filmstrip.isValid() && frameHeight > 0
                              ? filmstrip.getClippedImage ({ 0, i * frameHeight, frameWidth, frameHeight })
                              : juce::Image());

    setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 15);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setScrollWheelEnabled (true);

    resendParameterValue (tree, paramId);
}

SliderCustom::~SliderCustom()
{
    // The binding refers to this slider, so it is released first.
    attachment.reset();
}

int SliderCustom::getFrameWidth() const
{
    return frameWidth;
}

int SliderCustom::getFrameHeight() const
{
    return frameHeight;
}

juce::Image SliderCustom::getFrame (int index) const
{
    return juce::isPositiveAndBelow (index, (int) frames.size()) ? frames[(size_t) index] : juce::Image();
}

int SliderCustom::getShownFrame() const
{
    const auto index = frameForStep (getValue());
    return juce::isPositiveAndBelow (index, (int) frames.size()) ? index : -1;
}

void SliderCustom::applyEnabledOpacity()
{
    // JUCE keeps the alpha in 8 bits: 0.5 would read back as 128/255 and never compare equal
    // below.
    const auto wanted = isEnabled() ? 1.0f : 128.0f / 255.0f;

    if (getAlpha() != wanted)
        setAlpha (wanted);
}

void SliderCustom::drawFrameAt (juce::Graphics& g, int index, juce::Point<int> topLeft) const
{
    const auto frame = getFrame (index);

    if (frame.isValid())
        g.drawImageAt (frame, topLeft.x, topLeft.y);
}

void SliderCustom::paintSteppedFrame (juce::Graphics& g)
{
    applyEnabledOpacity();
    drawFrameAt (g, getShownFrame(), {});
}
