/*
 * Splits one image into an upper off half and a lower on half at construction, then paints the
 * half that the state selects.
 */
#include "panels/framework/LED.h"

#include "panels/framework/EquipImages.h"

LED::LED (const juce::String& imageFile)
    : image (EquipImages::loadEquipmentImage (imageFile)),
      offImage (EquipImages::topHalf (image)),
      onImage (EquipImages::bottomHalf (image))
{
}

void LED::setState (bool on)
{
    if (state == on)
        return;

    state = on;
    repaint();
}

void LED::paint (juce::Graphics& g)
{
    const auto& picture = state ? onImage : offImage;

    if (picture.isValid())
        g.drawImageAt (picture, 0, 0);
}
