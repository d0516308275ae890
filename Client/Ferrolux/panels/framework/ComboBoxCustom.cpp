/*
 * Ties a combo box to a tree parameter through a binding it owns; with an unknown id there is no
 * binding and showParameterValue does nothing.
 */
#include "panels/framework/ComboBoxCustom.h"

ComboBoxCustom::ComboBoxCustom (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : paramId (parameterId)
{
    if (auto* parameter = tree.getParameter (parameterId))
        attachment = std::make_unique<ComboBoxBinding> (*parameter, *this, tree.undoManager);
}

ComboBoxCustom::~ComboBoxCustom()
{
    // The binding holds this box, so it goes first.
    attachment.reset();
}

void ComboBoxCustom::showParameterValue()
{
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}
