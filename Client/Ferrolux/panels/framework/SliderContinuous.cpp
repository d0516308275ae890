/*
 * Draws a knob from the frame that matches the value's proportion of its range, and manages a
 * value label that lives in the knob's parent. Entering the knob attaches, places, fills and shows
 * the label; value changes refresh it while it is visible. It is hidden on exit, or on release
 * when a drag ended outside the knob.
 */
#include "panels/framework/SliderContinuous.h"

#include "panels/framework/FrameMaths.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
    /** The value with exactly places decimals (none below 1), rounded the way JUCE writes a
        number with decimals; juce::String (double, 0) would switch to its general format. */
    juce::String withDecimals (double value, int places)
    {
        std::ostringstream out;
        // The classic locale keeps the decimal separator a point whatever the global C++ locale
        // is.
        out.imbue (std::locale::classic());
        out << std::fixed << std::setprecision (juce::jmax (0, places)) << value;
        return out.str();
    }
}

SliderContinuous::SliderContinuous (juce::AudioProcessorValueTreeState& tree,
                                    const juce::String& parameterId,
                                    const juce::String& imageFile,
                                    int numFrames)
    : SliderCustom (tree, parameterId, imageFile, numFrames)
{
    valueLabel.setJustificationType (juce::Justification::centred);
    // The label may lie over the knob; if it took the mouse, the knob would get an exit as soon as
    // the label appeared.
    valueLabel.setInterceptsMouseClicks (false, false);
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    valueLabel.setFont (juce::Font (13.0f));
}

SliderContinuous::~SliderContinuous()
{
    // The label is the parent's child, not the knob's, so it is taken out there before the knob
    // goes.
    if (auto* parent = valueLabel.getParentComponent())
        parent->removeChildComponent (&valueLabel);
}

int SliderContinuous::getShownFrame() const
{
    // An index outside the loaded frames becomes -1, for which getFrame gives a null image and
    // paint draws nothing.
    const auto index = frameForProportion (getValue(), getMinimum(), getMaximum(), frameCount);
    return juce::isPositiveAndBelow (index, (int) frames.size()) ? index : -1;
}

juce::String SliderContinuous::getValueLabelText() const
{
    const auto minimum = getMinimum();
    const auto maximum = getMaximum();
    // Maps the slider range onto the display range: 2.5 in 0..10 is 0.25, which a display range of
    // -20..20 shows as -10.0. An empty range would divide by zero, so there the value itself
    // serves as the proportion.
    const auto proportion = maximum == minimum ? getValue() : (getValue() - minimum) / (maximum - minimum);
    return withDecimals (displayMin + (displayMax - displayMin) * proportion, displayDecimals);
}

void SliderContinuous::paint (juce::Graphics& g)
{
    applyEnabledOpacity();

    const auto index = getShownFrame();
    const auto frame = getFrame (index);

    if (! frame.isValid())
        return;

    const auto w = getWidth();

    // With a text box the frame is drawn unscaled, placed so that it keeps clear of the box.
    switch (getTextBoxPosition())
    {
        case juce::Slider::NoTextBox:
            // At the panel's usual size (one frame) this is 1:1; a panel that gives the knob
            // a box of another size gets the frame scaled into it.
            g.drawImage (frame, getLocalBounds().toFloat());
            break;
        case juce::Slider::TextBoxLeft:
            g.drawImageAt (frame, getTextBoxWidth() + 10, 0);
            break;
        case juce::Slider::TextBoxRight:
            g.drawImageAt (frame, 0, 0);
            break;
        case juce::Slider::TextBoxAbove:
            g.drawImageAt (frame, (w - frameWidth) / 2, getTextBoxHeight() + 10);
            break;
        case juce::Slider::TextBoxBelow:
            g.drawImageAt (frame, (w - frameWidth) / 2, 0);
            break;
    }
}

void SliderContinuous::mouseEnter (const juce::MouseEvent& e)
{
    if (showValueLabel)
    {
        if (auto* parent = getParentComponent())
        {
            // Done on entry because the knob has no parent yet in its constructor, and again if it
            // has moved to another parent.
            if (valueLabel.getParentComponent() != parent)
                parent->addChildComponent (valueLabel);

            valueLabel.setBounds (getX() + labelOffsetX, getY() + labelOffsetY, labelWidth, labelHeight);
            valueLabel.setText (getValueLabelText(), juce::dontSendNotification);
            valueLabel.setVisible (true);
            valueLabel.toFront (false);
        }
    }

    juce::Slider::mouseEnter (e);
}

void SliderContinuous::mouseExit (const juce::MouseEvent& e)
{
    // During a drag the label stays up outside the knob, so the value can still be read; mouseUp
    // hides it then.
    if (showValueLabel && ! isMouseButtonDown())
        valueLabel.setVisible (false);

    juce::Slider::mouseExit (e);
}

void SliderContinuous::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (showValueLabel && ! isMouseOver())
        valueLabel.setVisible (false);
}

void SliderContinuous::valueChanged()
{
    // A hidden label may go stale, since mouseEnter sets the text before showing it.
    if (valueLabel.isVisible())
        valueLabel.setText (getValueLabelText(), juce::dontSendNotification);
}
