/*
 * Ties a toggling text button to a parameter; with an unknown id it still toggles, unbound.
 */
#include "panels/framework/TextButtonCustom.h"

TextButtonCustom::TextButtonCustom (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : paramId (parameterId)
{
    if (tree.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<ButtonBinding> (*tree.getParameter (parameterId), *this, tree.undoManager);

    setClickingTogglesState (true);
}

TextButtonCustom::~TextButtonCustom()
{
    // The binding refers to this button.
    attachment.reset();
}
