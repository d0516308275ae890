/*
 * Supplies the colours and the drawing code that JUCE calls when it paints controls using this
 * look. The constructor fills the colour table once; after that the draw methods keep no state and
 * work from the button they are given. Push buttons and toggle boxes share the same two face
 * images, chosen by the pressed state for the former and by the toggle state for the latter.
 */
#include "QuellisLookAndFeel.h"

#include "QuellisBinaryData.h"

QuellisLookAndFeel::QuellisLookAndFeel()
{
    struct ColourEntry
    {
        int id;
        // The top byte is the alpha: 0xb2ffffff is white at 178/255, about 70 % opaque, and
        // 0x00000000 is fully transparent.
        juce::uint32 argb;
    };

    // Set as a whole, in this order, although the window shows only a few of these controls.
    static constexpr ColourEntry colours[] = {
        { juce::PopupMenu::backgroundColourId, 0xff222222 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff000000 },
        { juce::ScrollBar::thumbColourId, 0x80e56728 },
        { juce::ComboBox::backgroundColourId, 0xff222222 },
        { juce::TextButton::buttonColourId, 0x00000000 },
        { juce::TextButton::buttonOnColourId, 0x00000000 },
        { juce::TooltipWindow::backgroundColourId, 0xffffffe0 },
        { juce::TooltipWindow::textColourId, 0xff000000 },
        { juce::AlertWindow::backgroundColourId, 0xff222222 },
        { juce::ResizableWindow::backgroundColourId, 0xff222222 },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, 0xff222222 },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, 0xffffffff },
        { juce::FileBrowserComponent::filenameBoxTextColourId, 0xff000000 },
        { juce::ListBox::backgroundColourId, 0xff222222 },
        { juce::ListBox::textColourId, 0xb2ffffff },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff808080 },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xb2ffffff },
        { juce::Slider::trackColourId, 0xff171717 },
        { juce::Slider::backgroundColourId, 0x00000000 },
        { juce::ProgressBar::foregroundColourId, 0xff90ee90 },
        { juce::ProgressBar::backgroundColourId, 0xff161616 },
    };

    // These are defaults for the whole look; a colour set on a component itself, as the editor
    // does for its labels, takes precedence.
    for (const auto& c : colours)
        setColour (c.id, juce::Colour (c.argb));

    setDefaultSansSerifTypefaceName ("Arial");
}

juce::Image QuellisLookAndFeel::getButtonInImage()
{
    return juce::ImageCache::getFromMemory (QuellisBinaryData::button_in_png, QuellisBinaryData::button_in_pngSize);
}

juce::Image QuellisLookAndFeel::getButtonOutImage()
{
    return juce::ImageCache::getFromMemory (QuellisBinaryData::button_out_png, QuellisBinaryData::button_out_pngSize);
}

// Draws in up to two passes: the image itself, then the overlay colour poured through the image's
// alpha channel. A half-transparent overlay gets both and so tints the image, a fully transparent
// one leaves the plain image, and an opaque one skips the first pass because it replaces the
// image's colours.
void QuellisLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH, const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    if (image == nullptr)
        return;

    // Halves the image pass only; the overlay pass keeps the alpha of its own colour.
    if (!button.isEnabled())
        imageOpacity *= 0.5f;

    // Scales each axis on its own, so the image fills the target rectangle even when the
    // proportions differ.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(),
                                                   juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());

    if (!overlayColour.isOpaque())
    {
        g.setOpacity (imageOpacity);
        g.drawImageTransformed (*image, transform, false);
    }

    if (!overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        g.drawImageTransformed (*image, transform, true);
    }
}

void QuellisLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto height = (float) button.getHeight();
    const auto fontSize = juce::jmin (15.0f, height * 0.75f);
    const auto tickWidth = fontSize * 1.1f;
    const auto y = (height - tickWidth) * 0.5f;
    const auto boxSize = juce::jmax (tickWidth - 2.0f, 0.0f);

    const auto face = button.getToggleState() ? getButtonInImage() : getButtonOutImage();
    g.drawImage (face, juce::Rectangle<float> (5.0f, y + 1.0f, boxSize, boxSize), juce::RectanglePlacement::stretchToFit);

    g.setColour (button.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (juce::Rectangle<float> (4.0f, y, tickWidth, tickWidth), 4.0f, 1.0f);

    // The tick is stretched to its rectangle without keeping its proportions; at a height of 25
    // that is 8.5 x 6.5 pixels.
    if (button.getToggleState())
    {
        g.setColour (button.findColour (juce::ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        g.fillPath (tick, tick.getTransformToScaleToFit (juce::Rectangle<float> (8.0f, y + 5.0f, tickWidth - 8.0f, tickWidth - 10.0f), false));
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (14.0f);

    // Has to follow setColour, which would replace the opacity again. The box and tick are already
    // drawn, so only the text fades.
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 12 pixels after the tick width and stops 2 short of the right edge. Both
    // clamps keep the width at zero or above when the button is too narrow for any text.
    const auto tickRight = juce::roundToInt (tickWidth);
    const auto textWidth = juce::jmax (0, juce::jmax (0, button.getWidth() - tickRight - 12) - 2);
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (tickRight + 12, 0, textWidth, button.getHeight()),
                      juce::Justification::centredLeft,
                      10);
}

// The background colour passed in is ignored, since the face image supplies all of the colour. A
// 122 x 30 face on a 160 x 30 button is stretched sideways only, by about 1.3.
void QuellisLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool shouldDrawButtonAsDown)
{
    const auto face = shouldDrawButtonAsDown ? getButtonInImage() : getButtonOutImage();
    g.drawImage (face, button.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

juce::Font QuellisLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // Only a text that is exactly "+" or "-" gets the larger font; the button's height plays no
    // part.
    const auto text = button.getButtonText();
    return juce::Font (text == "+" || text == "-" ? 18.0f : 14.0f);
}
