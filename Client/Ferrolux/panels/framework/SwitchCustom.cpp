/*
 * Takes one image from a built-in picture or a file, cuts it once into an on and an off half, and
 * stretches the half that matches the toggle state over the button. The bound form also ties that
 * state to a parameter.
 */
#include "panels/framework/SwitchCustom.h"

#include "panels/framework/BuiltInImages.h"
#include "panels/framework/EquipImages.h"
#include "panels/framework/SliderCustom.h"

SwitchCustom::SwitchCustom()
    : image (BuiltInImages::twoStateSwitch())
{
    cutHalves();
}

SwitchCustom::SwitchCustom (const juce::String& imageFile)
    : image (EquipImages::loadEquipmentImage (imageFile))
{
    cutHalves();
}

SwitchCustom::SwitchCustom (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& imageFile)
    : paramId (parameterId),
      image (EquipImages::loadEquipmentImage (imageFile))
{
    cutHalves();

    if (tree.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<ButtonBinding> (*tree.getParameter (parameterId), *this, tree.undoManager);

    resendParameterValue (tree, parameterId);
}

SwitchCustom::~SwitchCustom()
{
    attachment.reset();
}

void SwitchCustom::cutHalves()
{
    onImage = EquipImages::bottomHalf (image);
    offImage = EquipImages::topHalf (image);
}

void SwitchCustom::paintButton (juce::Graphics& g, bool, bool)
{
    // 128/255 is a value the component's 8-bit alpha can hold, so the comparison below settles
    // after one change.
    const auto wanted = isEnabled() ? 1.0f : 128.0f / 255.0f;

    if (getAlpha() != wanted)
        setAlpha (wanted);

    const auto& picture = getToggleState() ? onImage : offImage;

    // Without an image the switch stays blank but still toggles.
    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat());
}
