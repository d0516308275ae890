/*
 * Carries values both ways between a parameter and a slider, button or combo box. A parameter
 * change ends in handleAsyncUpdate, at once on the message thread and through the async updater
 * otherwise, which reads the parameter back and passes the value to the widget's show. A widget
 * change takes the other way, through setsNewValue, which stops non-finite and unchanged values.
 * The flags showing and setting keep one direction from setting off the other. Widgets are filled
 * before they are listened to, so the first update is not written back.
 */
#include "panels/framework/ParameterBinding.h"

#include "catalogue/CatalogueParameters.h"

#include <cmath>

ParameterBinding::ParameterBinding (juce::RangedAudioParameter& p, std::function<void (float)> showValue, juce::UndoManager* um)
    : parameter (p),
      undoManager (um),
      show (std::move (showValue))
{
    parameter.addListener (this);
}

ParameterBinding::~ParameterBinding()
{
    // Listening stops first, so that no new update can be triggered once the pending one is
    // cancelled.
    parameter.removeListener (this);
    cancelPendingUpdate();
}

void ParameterBinding::sendInitialUpdate()
{
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void ParameterBinding::parameterValueChanged (int, float)
{
    // The value the notification carries is not used: it is what was handed to the
    // parameter, which may have refused it.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // An update still queued from another thread would only repeat this one, since both read
        // the parameter afresh.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        // Triggers that arrive before the message thread gets round to them merge into one update,
        // which shows the newest value.
        triggerAsyncUpdate();
    }
}

void ParameterBinding::handleAsyncUpdate()
{
    if (show == nullptr)
        return;

    if (auto* stepped = steppedAboveRange())
        show ((float) stepped->getStep());
    else
        show (parameter.convertFrom0to1 (parameter.getValue()));
}

CatalogueIntParameter* ParameterBinding::steppedAboveRange() const
{
    auto* p = dynamic_cast<CatalogueIntParameter*> (&parameter);
    // With a range ending at 10, a highest step of 11 qualifies and one of 10 does not.
    return p != nullptr && p->getHighestStep() > (int) p->range.end ? p : nullptr;
}

bool ParameterBinding::setsNewValue (float value, float& normalised) const
{
    // NaN compares unequal to everything, so the comparison below would take it for a change.
    if (! std::isfinite (value))
        return false;

    normalised = parameter.convertTo0to1 (value);
    return parameter.getValue() != normalised;
}

void ParameterBinding::setValueAsCompleteGesture (float value)
{
    float normalised = 0.0f;

    if (! setsNewValue (value, normalised))
        return;

    // Reached only for a real change, so a dropped value leaves neither an empty gesture nor a new
    // undo transaction.
    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void ParameterBinding::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParameterBinding::setValueAsPartOfGesture (float value)
{
    float normalised = 0.0f;

    // Opens no gesture itself; for a slider the drag callbacks do that.
    if (setsNewValue (value, normalised))
        parameter.setValueNotifyingHost (normalised);
}

void ParameterBinding::endGesture()
{
    parameter.endChangeGesture();
}

//==============================================================================
SliderBinding::SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& s, juce::UndoManager* um)
    : slider (s),
      binding (parameter, [this] (float v) { show (v); }, um)
{
    slider.valueFromTextFunction = [&parameter, this] (const juce::String& text)
    {
        const auto normalised = parameter.getValueForText (text);
        return std::isfinite (normalised) ? (double) parameter.convertFrom0to1 (normalised) : slider.getValue();
    };
    slider.textFromValueFunction = [&parameter] (double value) { return parameter.getText (parameter.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider's range maps as the parameter's does, over whatever start and end the
    // slider is given later.
    auto range = parameter.getNormalisableRange();

    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [range] (double start, double end, double normalised) mutable
        {
            // Each lambda owns a copy of the range and overwrites its ends before mapping. If a
            // linear range of 0 to 10 is later stretched to 11 on the slider, 0.5 gives 5.5.
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertFrom0to1 ((float) normalised);
        },
        [range] (double start, double end, double mapped) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertTo0to1 ((float) mapped);
        },
        [range] (double start, double end, double mapped) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.snapToLegalValue ((float) mapped);
        }
    };
    // The constructor that takes conversion functions leaves interval and skew at their defaults.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // Comes after the range is set, as the slider would otherwise clip the value to its old range.
    binding.sendInitialUpdate();
    // setValue stays silent when the slider already stands at the value, so the callback is made
    // here in any case.
    slider.valueChanged();
    slider.addListener (this);
}

SliderBinding::~SliderBinding()
{
    slider.removeListener (this);
}

void SliderBinding::show (float value)
{
    // The parameter notifies before setStep has stored the slider's step, and showing its value
    // then could pull the slider off that step.
    if (setting)
        return;

    // The notification has to be synchronous: a later one would arrive after the flag is reset and
    // be written back to the parameter.
    const juce::ScopedValueSetter<bool> guard (showing, true);
    slider.setValue (value, juce::sendNotificationSync);
}

void SliderBinding::sliderValueChanged (juce::Slider*)
{
    if (showing)
        return;

    auto* stepped = binding.steppedAboveRange();

    if (stepped == nullptr)
    {
        // As setting stays false here, the parameter's notification leads straight back to show,
        // and the slider takes the value the parameter really holds.
        binding.setValueAsPartOfGesture ((float) slider.getValue());
        return;
    }

    // The slider may stand on the step above the parameter's range: the parameter holds
    // its maximum then, and the slider keeps the step it shows.
    const juce::ScopedValueSetter<bool> guard (setting, true);
    // With a range ending at 10 and the slider at 11, this sets the maximum and setStep then
    // receives 11. If the parameter is at its maximum already, only the step changes.
    binding.setValueAsPartOfGesture ((float) slider.getValue());
    stepped->setStep (juce::roundToInt (slider.getValue()));
}

//==============================================================================
ButtonBinding::ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& b, juce::UndoManager* um)
    : button (b),
      binding (parameter, [this] (float v) { show (v); }, um)
{
    binding.sendInitialUpdate();
    button.addListener (this);
}

ButtonBinding::~ButtonBinding()
{
    button.removeListener (this);
}

void ButtonBinding::show (float value)
{
    const juce::ScopedValueSetter<bool> guard (showing, true);
    // The value is on the parameter's own scale: for a range of 0 to 1, 0.49 is off and 0.5 is on.
    button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
}

void ButtonBinding::buttonClicked (juce::Button*)
{
    // setToggleState also arrives here, so the flag tells a user's click from a shown value.
    if (! showing)
        binding.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
ComboBoxBinding::ComboBoxBinding (juce::RangedAudioParameter& parameter, juce::ComboBox& b, juce::UndoManager* um)
    : box (b),
      binding (parameter, [this] (float v) { show (v); }, um)
{
    binding.sendInitialUpdate();
    box.addListener (this);
}

ComboBoxBinding::~ComboBoxBinding()
{
    box.removeListener (this);
}

void ComboBoxBinding::show (float value)
{
    // With 5 items, a normalised value of 0.5 gives 0.5 * 4, index 2.
    const auto index = juce::roundToInt (binding.getParameter().convertTo0to1 (value) * (float) (box.getNumItems() - 1));

    // Already equal when the change came from the box itself.
    if (index == box.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> guard (showing, true);
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ComboBoxBinding::comboBoxChanged (juce::ComboBox*)
{
    if (showing)
        return;

    const auto items = box.getNumItems();
    // A single item would mean dividing by zero, so it stands for 0. Index 2 of 5 items gives 2 /
    // 4 = 0.5.
    const auto normalised = items > 1 ? (float) box.getSelectedItemIndex() / (float) (items - 1) : 0.0f;
    binding.setValueAsCompleteGesture (binding.getParameter().convertFrom0to1 (normalised));
}
