/*
 * Paints and lays out JUCE widgets for the editor: the constructor registers the colour scheme,
 * and the overrides are then called back by the widgets as they paint or resize. Buttons, toggles
 * and combo boxes stretch the same two button pictures over their area. Sliders take two passes,
 * as getSliderLayout fixes the track rectangle and drawLinearSlider later paints a groove and a
 * thumb inside it, so the insets of the one must suit the picture sizes of the other. The static
 * helpers for tabs and combo-box menus take the look and feel as a parameter, so that another look
 * can borrow the drawing while its own colours are consulted.
 */
#include "panels/framework/MyLookAndFeel.h"

#include "panels/framework/BuiltInImages.h"
#include "panels/framework/PopupMenuSupport.h"

namespace
{
    // Counts LinearBar as horizontal. Callers that test only this function treat every other style
    // as vertical, which is how thumbSizeFor and drawLinearSliderBackground choose their branch.
    bool isHorizontalStyle (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
               || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    }

    // LinearBarVertical is absent here: getSliderLayout, the one caller, has already dealt with
    // both bar styles before it asks.
    bool isVerticalStyle (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearVertical || style == juce::Slider::TwoValueVertical
               || style == juce::Slider::ThreeValueVertical;
    }
}

MyLookAndFeel::MyLookAndFeel()
{
    // Values are ARGB with alpha first, so 0xb2ffffff is white at about 70% and 0x00000000 paints
    // nothing. The text button colours can be fully transparent because drawButtonBackground
    // ignores the colour it is handed and draws a picture.
    const std::pair<int, juce::uint32> colours[] = {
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
        { juce::Slider::trackColourId, juce::Colours::black.brighter (0.1f).getARGB() },
        { juce::Slider::backgroundColourId, 0x00000000 },
        { juce::ProgressBar::foregroundColourId, 0xff90ee90 },
        { juce::ProgressBar::backgroundColourId, 0xff161616 },
    };

    for (const auto& [id, argb] : colours)
        setColour (id, juce::Colour (argb));

    // JUCE matches a typeface name only against the fonts it finds itself (no substitution on
    // Linux): a name that is not installed would draw every text of the editor as nothing.
    if (juce::Font::findAllTypefaceNames().contains ("Arial"))
        setDefaultSansSerifTypefaceName ("Arial");
}

// The sizes equal those of the pictures drawn in drawLinearSliderThumb, and the groove thickness
// is derived from them, so a change here has to be matched there.
juce::Point<int> MyLookAndFeel::thumbSizeFor (juce::Slider::SliderStyle style) noexcept
{
    return isHorizontalStyle (style) ? juce::Point<int> (30, 12) : juce::Point<int> (18, 38);
}

// The picture is stretched to the button's full size without keeping its proportions. Hover state
// and the passed colour have no effect; pressed or not is the only difference shown.
void MyLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    g.drawImage (down ? BuiltInImages::buttonIn() : BuiltInImages::buttonOut(),
                 juce::Rectangle<int> (0, 0, button.getWidth(), button.getHeight()).toFloat());
}

juce::Font MyLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    const auto text = button.getButtonText();
    // A lone "+" or "-" gets a larger font than a caption does. The button height is ignored, so
    // text does not grow with the button.
    return juce::Font (text == "+" || text == "-" ? 18.0f : 14.0f);
}

void MyLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The box side follows the height up to a limit. At height 16 the font size is 12, the box
    // 13.2 and its top 1.4; from height 20 upwards the font size stays at 15 and the box at 16.5,
    // centred vertically.
    const auto h = (float) button.getHeight();
    const auto fontSize = juce::jmin (15.0f, h * 0.75f);
    const auto t = fontSize * 1.1f;
    const auto y = (h - t) * 0.5f;

    // The face is inset by one pixel on each side so that the outline drawn next surrounds it. The
    // jmax calls keep a very low toggle from producing a negative size.
    g.drawImage (button.getToggleState() ? BuiltInImages::buttonIn() : BuiltInImages::buttonOut(),
                 { 5.0f, y + 1.0f, juce::jmax (t - 2.0f, 0.0f), juce::jmax (t - 2.0f, 0.0f) });

    g.setColour (button.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle ({ 4.0f, y, t, t }, 4.0f, 1.0f);

    if (button.getToggleState())
    {
        g.setColour (button.findColour (juce::ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        // The tick is stretched into its target box without keeping proportions. For a 16.5 box
        // that target is 8.5 wide and 6.5 high, and it shrinks to zero rather than turning
        // negative on small toggles.
        g.fillPath (tick, tick.getTransformToScaleToFit ({ 8.0f, y + 5.0f, juce::jmax (t - 8.0f, 0.0f), juce::jmax (t - 10.0f, 0.0f) }, false));
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (14.0f);

    // This has to come after setColour, which would replace the opacity again. The box and tick
    // are already painted by now, so only the text is dimmed.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto area = toggleTextArea (button.getWidth(), button.getHeight());

    // A toggle without the property yields a void var, which converts to false, so wrapping over
    // up to 10 lines is the default.
    if (button.getProperties()[singleLineToggle])
        g.drawText (button.getButtonText(), area, juce::Justification::centredLeft, true);
    else
        g.drawFittedText (button.getButtonText(), area, juce::Justification::centredLeft, 10);
}

// Repeats the box arithmetic of drawToggleButton, so the two must change together or text will run
// into the box. For 120 x 16 the box is 13.2, rounded to 13, which gives x 25 and width 93, ending
// 2 pixels before the right edge. A toggle narrower than the box plus margins gets width 0.
juce::Rectangle<int> MyLookAndFeel::toggleTextArea (int width, int height) noexcept
{
    const auto t = juce::jmin (15.0f, (float) height * 0.75f) * 1.1f;
    const auto T = juce::roundToInt (t);
    return { T + 12, 0, juce::jmax (width - T - 14, 0), height };
}

// Paints in up to two passes, picture first and tint second. A transparent overlay needs just the
// first, an opaque one just the second, and a half-transparent one needs both, so the picture
// shows through its tint.
void MyLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int x, int y, int w, int h,
                                     const juce::Colour& overlayColour, float opacity, juce::ImageButton& button)
{
    if (image == nullptr || ! image->isValid())
        return;

    // Halving affects the picture pass alone; the tint below is painted with the overlay colour's
    // own alpha, whether the button is enabled or not.
    if (! button.isEnabled())
        opacity *= 0.5f;

    // Each axis is scaled by itself: a 10 x 10 picture in a 20 x 40 area grows 2 times across and
    // 4 times down.
    const auto t = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                       .getTransformToFit (image->getBounds().toFloat(), juce::Rectangle<int> (x, y, w, h).toFloat());

    if (! overlayColour.isOpaque())
    {
        g.setOpacity (opacity);
        g.drawImageTransformed (*image, t, false);
    }

    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        // The last argument makes the picture's alpha channel a mask for the current colour, so
        // the tint follows the picture's shape instead of filling a rectangle.
        g.drawImageTransformed (*image, t, true);
    }
}

// Slices the browser into a top row, a bottom row and the middle between them. In a 600 x 400
// browser the rows are 560 wide from x 20, the top one at y 5, the bottom one at y 367, and the
// middle is 334 high from y 33. The controls may be null, in which case their place stays empty.
void MyLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* fileList,
                                                juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    auto area = juce::Rectangle<int> (20, 5, juce::jmax (browser.getWidth() - 40, 0), juce::jmax (browser.getHeight() - 10, 0));
    const auto aw = area.getWidth();

    // Each row takes at most what is left of the height, top before bottom. In a browser 30 high
    // the top row gets the 20 available and the bottom row gets 0.
    const auto topRow = area.removeFromTop (juce::jmin (28, area.getHeight()));

    if (pathBox != nullptr)
        pathBox->setBounds (20, 5, aw - 50, topRow.getHeight());

    // The 50 pixels the path box gave up are a gap of 6 plus this 44 wide button, so the button
    // ends flush with the row's right edge.
    if (goUpButton != nullptr)
        goUpButton->setBounds (20 + aw - 50 + juce::jmin (6, 50), 5, 44, topRow.getHeight());

    const auto bottomRow = area.removeFromBottom (juce::jmin (28, area.getHeight()));

    if (filenameBox != nullptr)
    {
        // The name box is indented by 20, or by the whole width if that is smaller, which keeps
        // its width from going below zero.
        const auto left = juce::jmin (aw, 20);
        filenameBox->setBounds (20 + left, bottomRow.getY(), aw - left, bottomRow.getHeight());
    }

    const auto middleTop = 5 + topRow.getHeight();
    const auto m = area.getHeight();
    auto listWidth = aw;

    if (preview != nullptr)
    {
        // The preview takes the right third and the list keeps the rest: of 560 pixels, 186 go to
        // the preview and 374 to the list. Without a preview the list has the full width.
        const auto previewWidth = juce::jmin (aw, aw / 3);
        preview->setBounds (20 + aw - previewWidth, middleTop, previewWidth, m);
        listWidth -= previewWidth;
    }

    // The list interface does not itself derive from Component, hence the cast, which also yields
    // null for a null list. The list is set in by 10 pixels above and below.
    if (auto* listComponent = dynamic_cast<juce::Component*> (fileList))
        listComponent->setBounds (20, middleTop + 10, juce::jmax (listWidth, 0), juce::jmax (m - 20, 0));
}

juce::AlertWindow* MyLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                                     juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent)
{
    // Naming LookAndFeel_V2 goes past LookAndFeel_V4's own version, so the enlargement below is
    // applied to the plain V2 layout and not on top of another one.
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
    const auto bounds = window->getBounds();
    // The window grows by 50 each way and moves back by half of that, so it stays centred where it
    // was.
    window->setBounds (bounds.getX() - 25, bounds.getY() - 25, bounds.getWidth() + 50, bounds.getHeight() + 50);

    for (auto* child : window->getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            // Moving right by 25 makes up for half of the added width. Down it is 40, as the
            // buttons sit at the bottom and share in more of the added height. The size is set
            // afterwards, so a button keeps its left edge when its width is refitted to the text.
            button->setTopLeftPosition (button->getX() + 25, button->getY() + 40);
            button->setSize (button->getLookAndFeel().getTextButtonWidthToFitText (*button, 32), 32);
        }
    }

    return window;
}

juce::Font MyLookAndFeel::getAlertWindowFont()
{
    return juce::Font (11.0f);
}

juce::Font MyLookAndFeel::getPopupMenuFont()
{
    return juce::Font (14.0f);
}

void MyLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    new PopupMenuRestFix (newWindow); // deletes itself with the window
}

// The passed size and button rectangle are ignored in favour of the box's own size. The arrow
// hangs on the right edge, spanning x 95 to 105 in a box 120 wide, while its y range of 13 to 18
// is fixed whatever the height.
void MyLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    g.drawImage (isButtonDown ? BuiltInImages::buttonIn() : BuiltInImages::buttonOut(),
                 juce::Rectangle<int> (0, 0, box.getWidth(), box.getHeight()).toFloat());

    g.setColour (juce::Colour (box.isEnabled() ? 0xffffffffu : 0x80ffffffu));
    const auto w = (float) box.getWidth();

    // While the menu is open the arrow points up, with its tip at y 13; otherwise it points down,
    // with the tip at y 18.
    if (box.isPopupActive())
    {
        g.drawLine (w - 25.0f, 18.0f, w - 20.0f, 13.0f, 2.0f);
        g.drawLine (w - 20.0f, 13.0f, w - 15.0f, 18.0f, 2.0f);
    }
    else
    {
        g.drawLine (w - 25.0f, 13.0f, w - 20.0f, 18.0f, 2.0f);
        g.drawLine (w - 20.0f, 18.0f, w - 15.0f, 13.0f, 2.0f);
    }
}

juce::Font MyLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (14.0f);
}

// Reserves the right end of the box for the arrow: in a box 120 wide the label runs from x 7 to x
// 97. The one pixel left free above and below keeps the edge of the picture visible.
void MyLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (7, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options MyLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return comboBoxPopupOptionsOf (*this, box, label);
}

juce::PopupMenu::Options MyLookAndFeel::comboBoxPopupOptionsOf (juce::LookAndFeel_V2& lf, juce::ComboBox& box, juce::Label& label)
{
    // The qualified call bypasses virtual dispatch on purpose. getOptionsForComboBoxPopupMenu
    // calls this helper, so a virtual call would come straight back here and recurse without end.
    // The parent component is then set, which makes the menu a child of that component when it is
    // not null.
    return lf.juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label).withParentComponent (getPopupMenuParent (&box));
}

void MyLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // The colour comes from this look and feel and not from the box, so a text colour set on a
    // single box does not reach its placeholder. Half the alpha sets the placeholder apart from a
    // real choice.
    g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);
    const auto border = label.getBorderSize();
    const auto area = juce::Rectangle<int> (border.getLeft() + 12,
                                            border.getTop(),
                                            label.getWidth() - border.getLeft() - border.getRight(),
                                            label.getHeight() - border.getTop() - border.getBottom());
    // The number of lines is what fits in the height, but at least one: 28 pixels with a 14 pixel
    // font allow two lines, 20 pixels allow one.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) std::floor ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

// Bar styles are painted completely here and return early. The rest go through the groove and then
// the thumb, an order that keeps the thumb on top.
void MyLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                      float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        const auto thumb = slider.findColour (juce::Slider::thumbColourId);
        const auto base = thumb.withMultipliedSaturation (slider.isEnabled() ? 1.0f : 0.5f).withMultipliedAlpha (0.8f);
        // A horizontal bar fills from the left edge to the value, a vertical one from the value
        // down to the bottom. The extra 1 accounts for the y of 1 that getSliderLayout's inset
        // gives a bar: with height 98 and value position 40, the fill is 59 high and ends at 99.
        const auto bar = style == juce::Slider::LinearBar
                             ? juce::Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height)
                             : juce::Rectangle<float> ((float) x, sliderPos, (float) width, (float) height + 1.0f - sliderPos);
        g.setGradientFill (juce::ColourGradient (base.brighter (0.08f), 0.0f, 0.0f, base.darker (0.08f), 0.0f, (float) height, false));
        g.fillRect (bar);
        // A darker line, one pixel thick, marks the value at the moving end of the fill.
        g.setColour (base.darker (0.2f));

        if (style == juce::Slider::LinearBar)
            g.fillRect (sliderPos, (float) y, 1.0f, (float) height);
        else
            g.fillRect ((float) x, sliderPos, (float) width, 1.0f);

        return;
    }

    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void MyLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto thumb = thumbSizeFor (style);
    const auto a = (float) thumb.x * 0.3f;
    const auto b = (float) thumb.y * 0.5f;
    const auto track = slider.findColour (juce::Slider::trackColourId);
    // Both colours are the track colour under a thin veil of black, denser at the gradient's
    // start, which shades the groove across its thickness. A disabled slider has a weaker veil and
    // so less contrast.
    const auto c1 = track.overlaidWith (juce::Colour (slider.isEnabled() ? 0x13000000u : 0x09000000u));
    const auto c2 = track.overlaidWith (juce::Colour (0x06000000u));

    juce::Path groove;

    if (isHorizontalStyle (style))
    {
        const auto top = (float) y + (float) height * 0.5f - b * 0.5f;
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, top, c2, 0.0f, top + b, false));
        groove.addRoundedRectangle ((float) x - a / 2.0f, top, (float) width + a, b, 5.0f);
    }
    else
    {
        const auto left = (float) x + (float) width * 0.5f - a * 0.5f;
        g.setGradientFill (juce::ColourGradient (c1, left, 0.0f, c2, left + a, 0.0f, false));
        groove.addRoundedRectangle (left - 1.0f, (float) y - b / 2.0f, a, (float) height + b / 2.0f, 5.0f);
    }

    // Setting a fill also resets its opacity, so this must follow setGradientFill.
    g.setOpacity (slider.isEnabled() ? 1.0f : 0.65f);
    g.fillPath (groove);
}

// One-value styles use pictures, while two- and three-value styles use JUCE's glass shapes, sized
// by the thumb radius less 2. A style not listed draws no thumb.
void MyLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto r = (float) (juce::LookAndFeel_V4::getSliderThumbRadius (slider) - 2);
    const auto colour = juce::Colour (0xff0000ff);
    const auto outline = slider.isEnabled() ? 0.8f : 0.3f;
    const auto imageOpacity = slider.isEnabled() ? 1.0f : 0.65f;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    switch (style)
    {
        case juce::Slider::LinearHorizontal:
            g.setOpacity (imageOpacity);
            // The offsets place the picture relative to the value: at position 100 it covers x 82
            // to 112.
            g.drawImage (BuiltInImages::horizontalThumb(), { sliderPos - 18.0f, fy + fh / 2.0f - 7.0f, 30.0f, 12.0f });
            break;

        case juce::Slider::LinearVertical:
            g.setOpacity (imageOpacity);
            g.drawImage (BuiltInImages::verticalThumb(), { fx + fw / 2.0f - 11.0f, sliderPos - 24.0f, 18.0f, 38.0f });
            break;

        case juce::Slider::ThreeValueHorizontal:
            juce::LookAndFeel_V2::drawGlassSphere (g, sliderPos - r, fy + fh / 2.0f - r, r * 2.0f, colour, outline);
            // The sphere marks the current value; falling through adds the two pointers for
            // minimum and maximum over it.
            [[fallthrough]];
        case juce::Slider::TwoValueHorizontal:
            // The last argument is a number of quarter turns. The minimum sits above the centre
            // line pointing down (2), the maximum below it pointing up (4). jmax and jmin hold
            // them inside a low slider.
            juce::LookAndFeel_V2::drawGlassPointer (g, minSliderPos - juce::jmin (r, fh * 0.4f), juce::jmax (0.0f, fy + fh / 2.0f - r * 2.0f), r * 2.0f, colour, outline, 2);
            juce::LookAndFeel_V2::drawGlassPointer (g, maxSliderPos - r, juce::jmin (fy + fh - r * 2.0f, fy + fh / 2.0f), r * 2.0f, colour, outline, 4);
            break;

        case juce::Slider::ThreeValueVertical:
            juce::LookAndFeel_V2::drawGlassSphere (g, fx + fw / 2.0f - r, sliderPos - r, r * 2.0f, colour, outline);
            [[fallthrough]];
        case juce::Slider::TwoValueVertical:
            // The same arrangement turned on its side: the minimum lies left of the centre line
            // and points right (1), the maximum lies right of it and points left (3).
            juce::LookAndFeel_V2::drawGlassPointer (g, juce::jmax (0.0f, fx + fw / 2.0f - r * 2.0f), minSliderPos - r, r * 2.0f, colour, outline, 1);
            juce::LookAndFeel_V2::drawGlassPointer (g, juce::jmin (fx + fw - r * 2.0f, fx + fw / 2.0f), maxSliderPos - juce::jmin (r, fw * 0.4f), r * 2.0f, colour, outline, 3);
            break;

        default:
            break;
    }
}

juce::Label* MyLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (juce::Font (11.0f));
    return label;
}

// Places the text box first, then gives the track what remains, less room for the thumb to
// overhang at both ends. Rotary styles get the remainder without an inset.
juce::Slider::SliderLayout MyLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto position = slider.getTextBoxPosition();
    const auto style = slider.getSliderStyle();
    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto sideways = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    // The text box is cut down before the track is: a box beside it leaves 30 pixels of width, one
    // above or below leaves 15 of height. In a slider 80 wide, a 60 wide box on the side shrinks
    // to 50.
    const auto tw = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), w - (sideways ? 30 : 0)));
    const auto tb = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), h - (sideways ? 0 : 15)));
    const auto isBar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
    const auto wholeBox = isBar || style == juce::Slider::IncDecButtons;

    juce::Slider::SliderLayout layout;

    if (position != juce::Slider::NoTextBox)
    {
        // For bars and increment buttons the text covers the whole slider, as there is no separate
        // track to keep clear of.
        if (wholeBox)
        {
            layout.textBoxBounds = { 0, 0, w, h };
        }
        else
        {
            const auto tx = position == juce::Slider::TextBoxLeft ? 0 : (position == juce::Slider::TextBoxRight ? w - tw : (w - tw) / 2);
            const auto ty = position == juce::Slider::TextBoxAbove ? 0 : (position == juce::Slider::TextBoxBelow ? h - tb : (h - tb) / 2);
            layout.textBoxBounds = { tx, ty, tw, tb };
        }
    }

    auto bounds = juce::Rectangle<int> (0, 0, w, h);

    if (style == juce::Slider::IncDecButtons)
    {
        // No track at all: this style is operated by its two buttons.
        bounds = {};
    }
    else if (isBar)
    {
        bounds.reduce (1, 1);
    }
    else
    {
        if (position == juce::Slider::TextBoxLeft)
            bounds.removeFromLeft (tw);
        else if (position == juce::Slider::TextBoxRight)
            bounds.removeFromRight (tw);
        else if (position == juce::Slider::TextBoxAbove)
            bounds.removeFromTop (tb);
        else if (position == juce::Slider::TextBoxBelow)
            bounds.removeFromBottom (tb);

        if (isHorizontalStyle (style))
        {
            const auto indent = juce::LookAndFeel_V4::getSliderThumbRadius (slider);
            bounds = { bounds.getX() + indent, bounds.getY(), bounds.getWidth() - 2 * indent, bounds.getHeight() };
        }
        else if (isVerticalStyle (style))
        {
            // The vertical thumb picture reaches 24 pixels above and 14 below the value position,
            // so 31 at each end keeps it within the slider. A slider 200 high has 138 pixels of
            // travel.
            bounds = { bounds.getX(), bounds.getY() + 31, bounds.getWidth(), bounds.getHeight() - 62 };
        }
    }

    // Small sliders can come out negative after the insets, for instance 50 - 62 = -12, and are
    // held at zero.
    layout.sliderBounds = bounds.withSize (juce::jmax (0, bounds.getWidth()), juce::jmax (0, bounds.getHeight()));
    return layout;
}

juce::Colour MyLookAndFeel::getTabTextColour (juce::TabBarButton& button)
{
    return tabTextColourOf (*this, button);
}

// Picks the colour in order of precedence: one set on the tab bar, then one set in the given look,
// then a contrast to the tab's background. A button the bar does not know has index -1 and is
// treated as having a transparent background.
juce::Colour MyLookAndFeel::tabTextColourOf (juce::LookAndFeel& lf, juce::TabBarButton& button)
{
    auto& bar = button.getTabbedButtonBar();
    const auto index = bar.indexOfTabButton (&button);
    const auto background = index >= 0 ? bar.getTabBackgroundColour (index) : juce::Colours::transparentBlack;
    const auto front = button.getToggleState();
    const auto id = front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;

    auto colour = background.contrasting();

    if (bar.isColourSpecified (id))
        colour = bar.findColour (id);
    else if (lf.isColourSpecified (id))
        colour = lf.findColour (id);

    // Disabled tabs are darkened by dividing the colour channels by 1.4, so white drops to about
    // 71% brightness. Alpha is untouched.
    if (! button.isEnabled())
        colour = juce::Colour::fromFloatRGBA (colour.getFloatRed() / 1.4f, colour.getFloatGreen() / 1.4f,
                                              colour.getFloatBlue() / 1.4f, colour.getFloatAlpha());

    return colour;
}

void MyLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    drawTabButtonOf (*this, button, g);
}

void MyLookAndFeel::drawTabButtonOf (juce::LookAndFeel& lf, juce::TabBarButton& button, juce::Graphics& g)
{
    auto& bar = button.getTabbedButtonBar();
    const auto index = bar.indexOfTabButton (&button);
    const auto background = index >= 0 ? bar.getTabBackgroundColour (index) : juce::Colours::transparentBlack;

    // Just the front tab is filled; the others let whatever lies behind the bar show.
    if (button.getToggleState())
        g.fillAll (background);

    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();

    // Text is laid out as if horizontal and turned afterwards, so on a vertical bar the area's
    // height becomes the line length: an area of 30 x 100 gives length 100 and depth 30.
    if (bar.isVertical())
        std::swap (length, depth);

    juce::Font font (14.0f);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AffineTransform t;

    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // Text on the left reads upwards, so its origin moves to the bottom left corner; on
            // the right it reads downwards from the top right corner.
            t = t.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            t = t.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        default:
            t = t.translated (area.getX(), area.getY());
            break;
    }

    const auto colour = tabTextColourOf (lf, button);
    g.setColour (colour);
    // The transform stays on the graphics context and is not undone here, so anything drawn later
    // in this method would be turned as well.
    g.addTransform (t);

    juce::TextLayout layout;
    juce::AttributedString text (button.getButtonText().trim());
    text.setFont (font);
    text.setColour (colour);
    text.setJustification (juce::Justification::centred);
    layout.createLayout (text, length);
    layout.draw (g, { 0.0f, 0.0f, length, depth });
}

// Left empty to suppress the decoration that the base class paints behind the front tab.
void MyLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

void MyLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress, const juce::String& text)
{
    g.fillAll (bar.findColour (juce::ProgressBar::backgroundColourId));

    // JUCE reports an unknown amount of progress as a value outside 0 to 1. Such a bar shows the
    // bare background, without fill, text or frame.
    if (progress < 0.0 || progress > 1.0)
        return;

    g.setColour (bar.findColour (juce::ProgressBar::foregroundColourId));
    // Two pixels stay free on each side: at width 204 and progress 0.5 the fill is 100 wide.
    g.fillRect (2.0f, 2.0f, (float) (width - 4) * (float) progress, (float) (height - 4));

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont ((float) height * 0.7f);
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }

    // The frame comes last so that neither fill nor text covers it.
    g.setColour (juce::Colour (0x4cffffff));
    g.drawRect (0, 0, bar.getWidth(), bar.getHeight(), 1);
}
