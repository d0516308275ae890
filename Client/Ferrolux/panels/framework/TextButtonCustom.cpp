#include "panels/framework/TextButtonCustom.h"

TextButtonCustom::TextButtonCustom (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : paramId (parameterId)
{
    if (tree.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, parameterId, *this);

    setClickingTogglesState (true);
}

TextButtonCustom::~TextButtonCustom()
{
    attachment.reset();
}
