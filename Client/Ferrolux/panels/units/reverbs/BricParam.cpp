/*
 * Ties an invisible slider to one parameter, leaving it unbound when the tree lacks that id.
 */
#include "panels/units/reverbs/BricParam.h"

#include "panels/framework/SliderCustom.h"

BricParam::BricParam (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : paramId (parameterId)
{
    if (tree.getParameter (paramId) != nullptr)
        attachment = std::make_unique<SliderBinding> (*tree.getParameter (paramId), *this, tree.undoManager);

    resendParameterValue (tree, paramId);
}

BricParam::~BricParam()
{
    // The binding refers to this slider, so it goes first.
    attachment.reset();
}
