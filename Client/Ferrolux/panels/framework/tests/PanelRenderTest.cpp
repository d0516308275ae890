/*
 * Draws a panel of eight framework widgets without a window and checks that the picture follows
 * their values. TestPanel loads its background, takes its size from it and places the widgets in
 * resized(). The test renders the panel once with its starting values, sets a new value on each
 * widget, then takes a snapshot and compares chosen regions and one pixel. The snapshot is also
 * written as a PNG into the artefact folder, for looking at by eye.
 */
#include "panels/framework/EquipImages.h"
#include "panels/framework/FillBitMapIndicator.h"
#include "panels/framework/FillLEDIndicator.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/LEDArray.h"
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/RGBIndicator.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/SwitchCustom.h"
#include "panels/framework/SwitchDiscrete.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

namespace
{
    /** A small panel put together the way the equipment panels are: a background picture
        at 1:1 and widgets at fixed positions, each as large as one frame of its image. */
    class TestPanel : public juce::Component
    {
    public:
        explicit TestPanel (juce::AudioProcessorValueTreeState& tree)
            : background (EquipImages::loadEquipmentImage ("TEST_UNIT/test_unit_bg.png")),
              knob (tree, TestIds::knob, "TEST_UNIT/test_knob_90f.png", 90),
              selector (tree, TestIds::three, "TEST_UNIT/test_switch_3f.png", 3),
              button (tree, TestIds::button, "TEST_UNIT/test_button.png"),
              needle (0, "TEST_UNIT/test_needle_17f.png", 17),
              lamps (1, { "TEST_UNIT/test_lamp.png", "TEST_UNIT/test_lamp.png", "TEST_UNIT/test_lamp.png", "TEST_UNIT/test_lamp.png" }),
              bar (2, &barLayout),
              glow (3, &glowLayout),
              colourLamp (4, 14, 14)
        {

            // The element type is spelled out because the pointers have different types, from
            // which the loop could not deduce a common one.
            for (auto* c : std::initializer_list<juce::Component*> { &knob, &selector, &button, &needle, &lamps, &bar, &glow, &colourLamp })
                addAndMakeVisible (c);

            // Comes last because setSize calls resized() at once, and that asks the widgets for
            // their frame sizes.
            setSize (background.getWidth(), background.getHeight());
        }

        void paint (juce::Graphics& g) override
        {
            if (background.isValid())
                g.drawImageAt (background, 0, 0);
        }

        void resized() override
        {
            knob.setBounds (40, 40, knob.getFrameWidth(), knob.getFrameHeight());
            selector.setBounds (120, 47, selector.getFrameWidth(), selector.getFrameHeight());
            // The image holds the button's two states one above the other, so one state is half
            // its height.
            button.setBounds (190, 54, button.getImage().getWidth(), button.getImage().getHeight() / 2);
            needle.setBounds (260, 30, needle.getFrameWidth(), needle.getFrameHeight());
            lamps.setBounds (260, 95, 60, 12);
            bar.setBounds (360, 30, 12, 60);
            glow.setBounds (400, 40, 12, 12);
            colourLamp.setBounds (400, 70, 14, 14);
        }

        // Ten segments at a step of 6 fill the bar's 60 pixels: the last one starts at 1 + 9 * 6 =
        // 55 and ends at 59. onColours needs one entry for each segment, so its length must change
        // together with count.
        static FillBitMapLayout makeBarLayout()
        {
            FillBitMapLayout layout;
            layout.count = 10;
            layout.segmentWidth = 10;
            layout.segmentHeight = 4;
            layout.originX = 1;
            layout.originY = 1;
            layout.step = 6.0f;
            layout.forwardOrder = false;
            layout.offColour = juce::Colour (0xc0555555);
            layout.onColours.assign (10, juce::Colour (0xff3f97f0));
            return layout;
        }

        // Both layouts are declared ahead of bar and glow, which receive their addresses in the
        // constructor. Members are built in declaration order and destroyed in reverse, so the
        // layouts exist before the indicators and outlive them.
        FillBitMapLayout barLayout = makeBarLayout();
        FillLEDLayout glowLayout { 1, 12, 12, juce::Colour (0xffff8000) };
        juce::Image background;
        SliderContinuous knob;
        SwitchDiscrete selector;
        SwitchCustom button;
        Indicator needle;
        LEDArray lamps;
        FillBitMapIndicator bar;
        FillLEDIndicator glow;
        RGBIndicator colourLamp;
    };
}

TEST (PanelRendering, testPanelRendersHeadlessWithTheGeneratedImages)
{
    // The order of these three matters: the panel is destroyed first, while the look-and-feel and
    // the parameter tree it refers to still exist, also when an ASSERT leaves the test early.
    TestProcessor processor;
    MyLookAndFeel lf;
    TestPanel panel (processor.tree);
    panel.setLookAndFeel (&lf);
    // A background that did not load would give a size of 0 by 0, so the test stops here instead
    // of comparing empty pictures.
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 480, 160));

    const auto before = renderComponent (panel);

    panel.knob.setValue (7.5, juce::sendNotificationSync);
    panel.selector.setValue (2.0, juce::sendNotificationSync);
    panel.button.setToggleState (true, juce::sendNotificationSync);
    panel.needle.setValue (0.8f);
    panel.lamps.setBits (0b1011);
    panel.bar.setMeterValue (0x7f);
    panel.glow.setMeterValue (0.9);
    panel.colourLamp.setMeterValue (0x20e040);

    const auto after = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (after.getWidth(), 480);

    // Each widget shows the frame its value calls for, and so the picture changed there.
    auto region = [] (const juce::Image& image, juce::Rectangle<int> r) { return image.getClippedImage (r); };
    const auto knobArea = panel.knob.getBounds();
    // The snapshot is brought to ARGB, the format renderComponent draws in, so that the two ways
    // of painting are compared on equal terms.
    EXPECT_TRUE (samePixels (region (after, knobArea).convertedToFormat (juce::Image::ARGB),
                             region (renderComponent (panel), knobArea)));
    EXPECT_FALSE (samePixels (region (before, knobArea), region (renderComponent (panel), knobArea)));
    EXPECT_FALSE (samePixels (region (before, panel.needle.getBounds()), region (renderComponent (panel), panel.needle.getBounds())));
    // The lamp sits at (400, 70) and is 14 pixels wide and high, so this is its pixel (7, 7). The
    // value 0x20e040 must appear there as the same colour, fully opaque.
    EXPECT_EQ (after.getPixelAt (407, 77), juce::Colour (0xff20e040));

    juce::PNGImageFormat png;
    const auto file = artefactFolder().getChildFile ("test_panel.png");
    // A JUCE file output stream appends to an existing file, so without this a second run would
    // leave the old picture at the front.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    EXPECT_TRUE (png.writeImageToStream (after, *stream));
    panel.setLookAndFeel (nullptr);
}
