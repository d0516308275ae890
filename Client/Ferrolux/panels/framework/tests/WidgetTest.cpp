/*
 * Exercises the panel widgets without a display. Most tests bind a widget to a parameter in a
 * TestProcessor's tree, or feed a value straight to an indicator, then check the resulting value,
 * shown frame or painted pixels. Input comes from hand-built mouse events or triggerClick, and
 * renderComponent supplies the pixels, which some tests compare with pieces cut from the same
 * image files. Where a change travels through the message queue, pumpMessages has to run before
 * the result is read.
 */
#include "panels/framework/ComboBoxCustom.h"
#include "panels/framework/EquipImages.h"
#include "panels/framework/FillBitMapIndicator.h"
#include "panels/framework/FillLEDIndicator.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/LEDArray.h"
#include "panels/framework/RGBIndicator.h"
#include "panels/framework/RadioButton.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/SliderDiscrete.h"
#include "panels/framework/SliderTextBox.h"
#include "panels/framework/SwitchCustom.h"
#include "panels/framework/SwitchDiscrete.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/framework/TextButtonCustom.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // GoogleTest builds a new fixture for each TEST_F, so a parameter changed in one test is back
    // at its default in the next. Widgets are locals of the test body and so are destroyed before
    // the processor and its tree.
    struct Widgets : public ::testing::Test
    {
        TestProcessor processor;
        // Must stay below processor, because members are initialised in declaration order and this
        // reference binds to a part of it.
        juce::AudioProcessorValueTreeState& tree = processor.tree;

        // Gives the value in the parameter's own units, not 0..1. The id must exist, since the
        // tree returns a null pointer for an unknown one and it is dereferenced here.
        float valueOf (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }
        // Takes a position in 0..1 whatever the parameter's range, so 0.37 on the 0..10 knob means
        // 3.7. The id must exist here too.
        void setNormalised (const juce::String& id, float v) { tree.getParameter (id)->setValueNotifyingHost (v); }

        /** Pixels of one frame of a filmstrip, as the widget would draw it 1:1. */
        static juce::Image frameOf (const juce::String& file, int index, int numFrames)
        {
            const auto strip = EquipImages::loadEquipmentImage (file);
            // Frames are stacked from top to bottom. With 90 frames of 48 pixels, frame 45 starts
            // at y = 45 * 48 = 2160.
            const auto h = strip.getHeight() / numFrames;
            return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
        }
    };

    // Builds an event that can be passed directly to a widget's mouse callbacks. The press
    // position equals the current position, so no single event reports a drag distance; a drag is
    // imitated by giving a later event another position.
    juce::MouseEvent mouseEvent (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at = { 5.0f, 5.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false };
    }
}

TEST_F (Widgets, continuousKnobShowsTheNearestFrameHalvesUp)
{
    SliderContinuous knob (tree, TestIds::knob, "TEST_UNIT/test_knob_90f.png", 90);
    ASSERT_TRUE (knob.isBound());
    EXPECT_EQ (knob.getFrameWidth(), 48);
    EXPECT_EQ (knob.getFrameHeight(), 48);

    struct Case { double value; int frame; };

    // The 0..10 range is spread over frames 0..89. The middle is the telling case: 5.0 / 10 * 89 =
    // 44.5, which has to round up to 45.
    for (const auto& c : { Case { 5.0, 45 }, Case { 10.0, 89 }, Case { 0.0, 0 } })
    {
        SCOPED_TRACE (c.value);
        // Synchronous notification makes the listeners run before setValue returns, so the frame
        // can be checked without running the message loop.
        knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (knob.getShownFrame(), c.frame);
    }

    // What it paints is exactly that frame.
    knob.setValue (5.0, juce::sendNotificationSync);
    // The size of one frame, so the image is drawn 1:1 and no scaling disturbs the pixel
    // comparison.
    knob.setSize (48, 48);
    EXPECT_TRUE (samePixels (renderComponent (knob), frameOf ("TEST_UNIT/test_knob_90f.png", 45, 90)));
}

TEST_F (Widgets, steppedKnobTruncatesAndStepsDownToZero)
{
    SliderDiscrete knob (tree, TestIds::knob, "TEST_UNIT/test_knob_7f.png", 7);

    struct Case { double value; int frame; };

    // Here the value itself, cut to a whole number, is the frame index, so 2.9 shows frame 2. The
    // knob's range goes to 10 but the strip ends at frame 6, and 8.0 therefore reports -1 instead
    // of the last frame.
    for (const auto& c : { Case { 6.0, 6 }, Case { 2.9, 2 }, Case { 8.0, -1 } })
    {
        SCOPED_TRACE (c.value);
        knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (knob.getShownFrame(), c.frame);
    }

    knob.setValue (1.0, juce::sendNotificationSync);
    knob.stepDown();
    EXPECT_EQ (knob.getValue(), 0.0);
    // A second step at the minimum stays at 0 and does not wrap round to the top.
    knob.stepDown();
    EXPECT_EQ (knob.getValue(), 0.0);
    EXPECT_FLOAT_EQ (valueOf (TestIds::knob), 0.0f);
}

TEST_F (Widgets, creatingAKnobKeepsItsParametersValue)
{
    // Set before the knob exists, so the test fails if building the widget writes its own starting
    // value into the parameter instead of taking over the 3.7 it finds.
    setNormalised (TestIds::knob, 0.37f);
    SliderContinuous knob (tree, TestIds::knob, "TEST_UNIT/test_knob_90f.png", 90);
    EXPECT_NEAR (valueOf (TestIds::knob), 3.7f, 1.0e-5f);
    EXPECT_NEAR (knob.getValue(), 3.7, 1.0e-5);
}

TEST_F (Widgets, disabledKnobPaintsAtHalfOpacityUntilItsParentIsEnabledAgain)
{
    juce::Component panel;
    SliderContinuous knob (tree, TestIds::knob, "TEST_UNIT/test_knob_90f.png", 90);
    panel.addAndMakeVisible (knob);
    panel.setSize (100, 100);
    knob.setSize (48, 48);

    // Only the parent is disabled. A JUCE component counts as disabled when its parent is, so the
    // knob has to react without its own flag changing. The alpha is read after a render in both
    // halves of the test.
    panel.setEnabled (false);
    renderComponent (knob);
    // JUCE stores a component's alpha in 8 bits, so one half becomes 128 / 255, about 0.502, and a
    // comparison with 0.5 would fail.
    EXPECT_FLOAT_EQ (knob.getAlpha(), 128.0f / 255.0f);

    panel.setEnabled (true);
    renderComponent (knob);
    EXPECT_FLOAT_EQ (knob.getAlpha(), 1.0f);
}

TEST_F (Widgets, valueLabelShowsTheDisplayRangeWhileHovered)
{
    juce::Component panel;
    panel.setSize (200, 200);
    SliderContinuous knob (tree, TestIds::unit, "TEST_UNIT/test_knob_90f.png", 90);
    panel.addAndMakeVisible (knob);
    knob.setBounds (20, 30, 48, 48);
    knob.showValueLabel = true;
    // The parameter runs 0..1 while the label counts up to 10, so 0.25 reads "2.5".
    knob.displayMax = 10.0;
    knob.labelOffsetY = 50;
    knob.labelWidth = 40;
    knob.labelHeight = 16;
    knob.setValue (0.25, juce::sendNotificationSync);

    knob.mouseEnter (mouseEvent (knob, {}));
    // The label is a child of the panel, not of the knob, so it can be seen outside the knob's
    // bounds: its offset of 50 lies below the knob's height of 48.
    EXPECT_EQ (knob.valueLabel.getParentComponent(), &panel);
    EXPECT_TRUE (knob.valueLabel.isVisible());
    EXPECT_EQ (knob.valueLabel.getText(), "2.5");
    // Placed relative to the knob in panel coordinates: x is the knob's 20, y is 30 + 50 = 80.
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (20, 80, 40, 16));

    // The text has to follow a value change while the pointer is still over the knob, without a
    // new mouseEnter.
    knob.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (knob.valueLabel.getText(), "5.0");

    knob.mouseExit (mouseEvent (knob, {}));
    EXPECT_FALSE (knob.valueLabel.isVisible());
}

TEST_F (Widgets, valueLabelShowsExactlyTheGivenNumberOfDecimals)
{
    juce::Component panel;
    panel.setSize (200, 200);
    SliderContinuous knob (tree, TestIds::unit, "TEST_UNIT/test_knob_90f.png", 90);
    panel.addAndMakeVisible (knob);
    knob.showValueLabel = true;
    knob.displayMax = 10.0;
    knob.labelWidth = 40;
    knob.labelHeight = 16;

    struct Case { double value; int decimals; const char* text; };
    // The shown number is the value times 10. With no decimals 9.6 is rounded to "10", not cut to
    // "9", and with three decimals the trailing zeros stay, giving "9.600".
    const Case cases[] = { { 1.0 / 3.0, 0, "3" }, { 1.0 / 3.0, 1, "3.3" }, { 1.0 / 3.0, 2, "3.33" },
                           { 0.96, 0, "10" }, { 0.0, 0, "0" }, { 0.96, 3, "9.600" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        knob.displayDecimals = c.decimals;
        knob.setValue (c.value, juce::sendNotificationSync);
        // Entered anew for each case, because the first three share one value and differ only in
        // displayDecimals, so a value change can't be relied on to rewrite the text.
        knob.mouseEnter (mouseEvent (knob, {}));
        EXPECT_EQ (knob.valueLabel.getText(), c.text);
        knob.mouseExit (mouseEvent (knob, {}));
    }
}

TEST_F (Widgets, knobWithoutLabelSizeShowsNoVisibleLabel)
{
    juce::Component panel;
    panel.setSize (200, 200);
    SliderContinuous knob (tree, TestIds::unit, "TEST_UNIT/test_knob_90f.png", 90);
    panel.addAndMakeVisible (knob);
    // The label is switched on but its width and height keep their defaults, which leave it with
    // empty bounds.
    knob.showValueLabel = true;
    knob.mouseEnter (mouseEvent (knob, {}));
    EXPECT_TRUE (knob.valueLabel.getBounds().isEmpty());
}

TEST_F (Widgets, multiPositionSwitchStepsOnLeftClicksOnly)
{
    SwitchDiscrete sw (tree, TestIds::three, "TEST_UNIT/test_switch_3f.png", 3);
    sw.setSize (34, 34);
    // Starting at the last position makes the first click in the loop test the wrap from 2 to 0;
    // the next two step normally to 1 and 2.
    sw.setValue (2.0, juce::sendNotificationSync);

    for (const auto expected : { 0.0, 1.0, 2.0 })
    {
        sw.mouseDown (mouseEvent (sw, juce::ModifierKeys::leftButtonModifier));
        sw.mouseUp (mouseEvent (sw, {}));
        EXPECT_EQ (sw.getValue(), expected);
    }

    // A right press must leave the position alone; a step would have wrapped it to 0.
    sw.mouseDown (mouseEvent (sw, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (sw.getValue(), 2.0);

    sw.mouseDown (mouseEvent (sw, juce::ModifierKeys::leftButtonModifier));
    // The pointer moves 205 pixels up, which would shift an ordinary slider. Here the press alone
    // counts: it wraps 2 to 0 and the drag adds nothing.
    sw.mouseDrag (mouseEvent (sw, juce::ModifierKeys::leftButtonModifier, { 5.0f, -200.0f }));
    sw.mouseUp (mouseEvent (sw, {}));
    EXPECT_EQ (sw.getValue(), 0.0);

    sw.setEnabled (false);
    // An enabled switch would go from 0 to 1 on this press.
    sw.mouseDown (mouseEvent (sw, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (sw.getValue(), 0.0);

    // The parameter follows the asynchronous notification.
    pumpMessages (50);
    EXPECT_FLOAT_EQ (valueOf (TestIds::three), 0.0f);
}

TEST_F (Widgets, boundTwoStateSwitchFollowsAutomation)
{
    SwitchCustom sw (tree, TestIds::button, "TEST_UNIT/test_button.png");
    ASSERT_TRUE (sw.isBound());
    // The image holds the off state in its top half and the on state in its bottom half, so the
    // switch is half as high as the image.
    sw.setSize (sw.getImage().getWidth(), sw.getImage().getHeight() / 2);

    setNormalised (TestIds::button, 1.0f);
    // Lets any posted update reach the button before its state and pixels are read.
    pumpMessages (20);
    EXPECT_TRUE (sw.getToggleState());
    EXPECT_TRUE (samePixels (renderComponent (sw), EquipImages::bottomHalf (sw.getImage())));

    setNormalised (TestIds::button, 0.0f);
    pumpMessages (20);
    EXPECT_TRUE (samePixels (renderComponent (sw), EquipImages::topHalf (sw.getImage())));

    // A switch without its image still toggles.
    SwitchCustom blind ("NO_SUCH/missing.png");
    blind.setSize (10, 10);
    // triggerClick only posts a message, so the toggle happens during the pump that follows.
    blind.triggerClick();
    pumpMessages (20);
    EXPECT_TRUE (blind.getToggleState());

    // Without a file name the switch uses a built-in image, 62 by 25 pixels for each of the two
    // states.
    SwitchCustom builtIn;
    EXPECT_EQ (builtIn.getImage().getWidth(), 62);
    EXPECT_EQ (builtIn.getImage().getHeight(), 50);
}

TEST_F (Widgets, textButtonTogglesItsParameter)
{
    TextButtonCustom button (tree, TestIds::button);
    button.setSize (40, 20);

    // The parameter starts off, so the first click must give 1. Going round to 1 again shows that
    // the clicks keep alternating.
    for (const auto expected : { 1.0f, 0.0f, 1.0f })
    {
        button.triggerClick();
        pumpMessages (20);
        EXPECT_EQ (valueOf (TestIds::button), expected);
    }
}

TEST_F (Widgets, comboBoxBindsOnlyToExistingParameters)
{
    ComboBoxCustom bound (tree, TestIds::three);
    // An unknown id is accepted by the constructor and leaves the box unbound, which callers can
    // find out through isBound.
    ComboBoxCustom unbound (tree, "NO_SUCH_PARAM");
    EXPECT_TRUE (bound.isBound());
    EXPECT_FALSE (unbound.isBound());
}

TEST_F (Widgets, textBoxSliderTakesTheParametersRange)
{
    // The box is given no limits of its own: minimum, maximum and interval come from the bound
    // parameter, an integer from 0 to 6.
    SliderTextBox box (tree, TestIds::step);
    EXPECT_EQ (box.getMinimum(), 0.0);
    EXPECT_EQ (box.getMaximum(), 6.0);
    EXPECT_EQ (box.getInterval(), 1.0);
    EXPECT_EQ (box.getSliderStyle(), juce::Slider::IncDecButtons);
}

TEST (Lamps, ledArrayLightsFromTheMaskWithoutSign)
{
    juce::StringArray files;

    for (int i = 0; i < 22; ++i)
        files.add ("TEST_UNIT/test_lamp.png");

    LEDArray leds (3, files);
    leds.setSize (440, 6);
    EXPECT_EQ (leds.getNumLeds(), 22);

    // The array divides its width evenly among the lamps: 440 / 22 = 20 pixels each.
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (leds.getLed (i)->getX(), 20 * i);

    // Writes the first six lamps as text with lamp 0 at the left. Bit 0 therefore comes first, and
    // 5 (binary 101) reads "101000".
    auto lit = [&]
    {
        juce::String s;

        for (int i = 0; i < leds.getNumLeds(); ++i)
            s << (leds.getLed (i)->getState() ? "1" : "0");

        return s.substring (0, 6);
    };

    struct Case { int bits; const char* lamps; };

    // A negative mask lights the same lamps as its magnitude. Using the raw two's complement bits
    // of -5 would give "110111" instead.
    for (const auto& c : { Case { 5, "101000" }, Case { -5, "101000" }, Case { 0, "000000" }, Case { 0x3f, "111111" } })
    {
        SCOPED_TRACE (c.bits);
        leds.setBits (c.bits);
        EXPECT_EQ (lit(), c.lamps);
    }

    // NaN has no integer value, so it must turn the lamps off.
    leds.setMeterValue (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (lit(), "000000");
    leds.setMeterValue (-1.0e300);  // saturates to the lowest int: only bit 31, beyond these lamps
    EXPECT_EQ (lit(), "000000");
    // The fraction is dropped: 3 lights the first two lamps, whereas rounding to 4 would light
    // only the third.
    leds.setMeterValue (3.7);
    EXPECT_EQ (lit(), "110000");

    // With the order reversed, bit 0 belongs to the last lamp, number 21 of 0..21.
    leds.firstLedIsBitZero = false;
    leds.setBits (1);
    EXPECT_TRUE (leds.getLed (21)->getState());
    EXPECT_FALSE (leds.getLed (0)->getState());

    juce::StringArray many;

    for (int i = 0; i < 70; ++i)
        many.add ("TEST_UNIT/test_lamp.png");

    // The array stops at 64 lamps, and the six further files are ignored.
    EXPECT_EQ (LEDArray (0, many).getNumLeds(), 64);
}

TEST_F (Widgets, indicatorFollowsItsParameterFromAnyThread)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter (TestIds::button));
    // Set before the lamp is built, to show that it starts from the parameter's current value and
    // doesn't wait for a change.
    setNormalised (TestIds::button, 1.0f);
    Indicator lamp (0, "TEST_UNIT/test_lamp.png", 2, parameter);
    EXPECT_EQ (lamp.getCurrentFrame(), 1);

    setNormalised (TestIds::button, 0.0f);
    EXPECT_EQ (lamp.getCurrentFrame(), 0);

    // The change comes from a second thread, and join ensures that it has finished. The frame must
    // already be right before any message is pumped.
    std::thread automation ([&] { parameter->setValueNotifyingHost (1.0f); });
    automation.join();
    EXPECT_EQ (lamp.getCurrentFrame(), 1);
    // Anything posted by these changes is handled while the lamp still exists.
    pumpMessages (20);

    Indicator meter (2, "TEST_UNIT/test_needle_17f.png", 17);
    // Seventeen frames cover 0..1 in sixteen steps, so 0.0625 * 16 = 1. A frame number past the
    // end, such as 40, is held at the last one, 16.
    meter.setValue (0.0625f);
    EXPECT_EQ (meter.getCurrentFrame(), 1);
    meter.setFrame (40);
    EXPECT_EQ (meter.getCurrentFrame(), 16);
}

TEST (FillIndicators, segmentBarLightsBitsInEitherOrder)
{
    // The bar receives this layout by pointer and still reads it when painting, so the layout must
    // outlive the bar. It is declared first for that reason.
    FillBitMapLayout layout;
    layout.count = 5;
    layout.segmentWidth = 10;
    layout.segmentHeight = 4;
    layout.originX = 1;
    layout.originY = 2;
    layout.step = 6.5f;
    layout.horizontal = false;
    layout.offColour = juce::Colour (0xff101010);
    layout.onColours = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                         juce::Colour (0xffffff00), juce::Colour (0xff00ffff) };

    FillBitMapIndicator bar (4, &layout);
    ASSERT_EQ (bar.getSegments().size(), 5u);
    // Segment 3 starts 3 * 6.5 = 19.5 pixels along, cut to 19, below the origin at y = 2. Since
    // the bar is vertical, x stays at 1.
    EXPECT_EQ (bar.getSegments()[3], juce::Rectangle<int> (1, 2 + 19, 10, 4));
    bar.setSize (12, 40);

    // Samples the middle of a segment, away from its edges and the gaps between segments.
    auto colourOfSegment = [&] (const juce::Image& image, int i)
    {
        return image.getPixelAt (bar.getSegments()[(size_t) i].getCentreX(), bar.getSegments()[(size_t) i].getCentreY());
    };

    auto image = renderComponent (bar);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (colourOfSegment (image, i), layout.offColour);

    bar.setMeterValue (0b101 | 0x40);  // bit 6 lies beyond the segments
    image = renderComponent (bar);
    EXPECT_EQ (colourOfSegment (image, 0), layout.onColours[0]);
    EXPECT_EQ (colourOfSegment (image, 1), layout.offColour);
    EXPECT_EQ (colourOfSegment (image, 2), layout.onColours[2]);

    // Changing the layout takes effect at the next paint, with the mask unchanged. Bit 0 moves to
    // segment 4 and bit 2 stays at 4 - 2 = 2. Each colour goes with its bit, not its place, so
    // segment 4 shows the first colour.
    layout.forwardOrder = false;
    image = renderComponent (bar);
    EXPECT_EQ (colourOfSegment (image, 4), layout.onColours[0]);
    EXPECT_EQ (colourOfSegment (image, 2), layout.onColours[2]);
    EXPECT_EQ (colourOfSegment (image, 0), layout.offColour);
}

TEST (FillIndicators, colourAndOpacityLamps)
{
    RGBIndicator rect (0, 14, 7);
    rect.setSize (14, 7);
    EXPECT_EQ (renderComponent (rect).getPixelAt (7, 3).getAlpha(), 0);  // fresh: invisible
    rect.setMeterValue (0x3366cc);
    EXPECT_EQ (renderComponent (rect).getPixelAt (0, 0), juce::Colour (0xff3366cc));  // corners filled

    // At 10 by 10 the lamp is drawn as a disc and its corners stay transparent, unlike the 14 by 7
    // one above.
    RGBIndicator disc (0, 10, 10);
    disc.setSize (10, 10);
    disc.setMeterValue (0xffffff);
    const auto discImage = renderComponent (disc);
    EXPECT_EQ (discImage.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (discImage.getPixelAt (5, 5), juce::Colour (0xffffffff));

    FillLEDLayout style { 1, 8, 8, juce::Colour (0xffff8000) };
    FillLEDIndicator lamp (0, &style);
    lamp.setSize (8, 8);
    EXPECT_EQ (renderComponent (lamp).getPixelAt (4, 4).getAlpha(), 0);
    // 0.5 * 255 = 127.5 is cut to 127.
    lamp.setMeterValue (0.5);
    EXPECT_EQ (lamp.alpha, 127);
}

TEST (RadioButtons, geometryForA24PixelButton)
{
    EXPECT_FLOAT_EQ (RadioButton::tickWidthFor (24), 16.5f);
    // The box is centred vertically: (24 - 14.5) / 2 = 4.75.
    EXPECT_EQ (RadioButton::tickBoxFor (24), juce::Rectangle<float> (5.0f, 4.75f, 14.5f, 14.5f));
    EXPECT_EQ (RadioButton::textLeftFor (24), 28);

    RadioButton button ("Server");
    button.setSize (120, 24);
    // Rendered before the toggle, since the later picture is compared with this one and need only
    // differ from it.
    const auto off = renderComponent (button);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (samePixels (off, renderComponent (button)));
}
