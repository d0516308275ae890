/*
 * Checks the look and feel by calling its drawing and layout methods directly and reading pixels
 * back, then the helpers for popup menus. Those choose the component a menu belongs to and turn a
 * pointer that comes to rest into mouse moves for the menu's window. Tests that change
 * process-wide state, such as the global scale, the default look and feel or the typeface cache,
 * set it back at their end, because later tests share it.
 */
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/PopupMenuSupport.h"
#include "panels/framework/tests/TestFixtures.h"
#include "testing/SessionTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
    struct LookAndFeel : public ::testing::Test
    {
        MyLookAndFeel lf;
    };
}

TEST_F (LookAndFeel, textButtonFontsAndDarkColours)
{
    struct Case { const char* text; float height; };

    // Only a lone plus or minus gets the larger font. "++" shows that the whole text is compared
    // and not just its first character.
    for (const auto& c : { Case { "+", 18.0f }, Case { "-", 18.0f }, Case { "++", 14.0f }, Case { "Link L/R", 14.0f } })
    {
        SCOPED_TRACE (c.text);
        juce::TextButton button (c.text);
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 30).getHeight(), c.height);
    }

    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff222222));
    EXPECT_EQ (lf.findColour (juce::Slider::trackColourId), juce::Colour (0xff171717));
    EXPECT_EQ (lf.findColour (juce::ProgressBar::foregroundColourId), juce::Colour (0xff90ee90));
}

TEST_F (LookAndFeel, progressBarOutsideZeroToOneShowsOnlyItsBackground)
{
    // The bar keeps a reference to this variable, so it is declared first and outlives the bar.
    double progress = -1.0;
    juce::ProgressBar bar (progress);
    bar.setSize (100, 20);
    bar.setLookAndFeel (&lf);

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        // A progress outside 0..1 leaves the whole area in the background colour, even in the
        // middle, where a bar or the text would show.
        lf.drawProgressBar (g, bar, 100, 20, -1.0, "text");
    }
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff161616));
    EXPECT_EQ (image.getPixelAt (50, 10), juce::Colour (0xff161616));

    {
        juce::Graphics g (image);
        // Half of 100 pixels is filled, so x 10 lies inside the bar and x 80 beyond it. The corner
        // differs from the background because this case also draws an outline.
        lf.drawProgressBar (g, bar, 100, 20, 0.5, {});
    }
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff90ee90));
    EXPECT_EQ (image.getPixelAt (80, 10), juce::Colour (0xff161616));
    EXPECT_NE (image.getPixelAt (0, 0), juce::Colour (0xff161616));  // the outline
    bar.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeel, sliderLayoutsOfVerticalAndIncDecSliders)
{
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setLookAndFeel (&lf);
    vertical.setSize (30, 285);
    // A vertical slider gives up 31 pixels at each end, which leaves 285 - 62 = 223 for the track.
    EXPECT_EQ (lf.getSliderLayout (vertical).sliderBounds, juce::Rectangle<int> (0, 31, 30, 285 - 62));

    juce::Slider box (juce::Slider::IncDecButtons, juce::Slider::TextBoxAbove);
    box.setLookAndFeel (&lf);
    box.setSize (80, 40);
    const auto layout = lf.getSliderLayout (box);
    // With increment buttons the text box takes the whole component and the slider itself gets no
    // area.
    EXPECT_TRUE (layout.sliderBounds.isEmpty());
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 80, 40));

    vertical.setLookAndFeel (nullptr);
    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeel, comboChevronFollowsPopupAndEnablement)
{
    juce::ComboBox box;
    box.setSize (120, 30);

    // Draws the box afresh on a clear image for each call, so one state can't leave pixels behind
    // for the next. The column is fixed at x 100 and only the row varies.
    auto chevronPixel = [&] (bool enabled, int y)
    {
        box.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        lf.drawComboBox (g, 120, 30, false, 0, 0, 120, 30, box);
        return image.getPixelAt (120 - 20, y);
    };

    // Closed: the chevron points down, its tip at the bottom (y 18).
    EXPECT_GT (chevronPixel (true, 18).getBrightness(), chevronPixel (true, 13).getBrightness());
    EXPECT_LT (chevronPixel (false, 18).getBrightness(), chevronPixel (true, 18).getBrightness());
}

TEST_F (LookAndFeel, disabledTabTextIsDarkerByOnePointFour)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("EQUIPMENT", juce::Colours::black, -1);
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffe0e0e0));
    auto* tab = bar.getTabButton (0);
    tab->setToggleState (false, juce::dontSendNotification);
    const auto enabled = lf.getTabTextColour (*tab);
    tab->setEnabled (false);
    const auto disabled = lf.getTabTextColour (*tab);
    // Colours store 8 bits per channel, so the division can be off by one step: e0 is 224, and 224
    // / 1.4 = 160.
    EXPECT_NEAR (disabled.getFloatRed(), enabled.getFloatRed() / 1.4f, 1.0f / 255.0f);
}

TEST_F (LookAndFeel, disabledImageButtonDrawsAtHalfOpacity)
{
    juce::Image picture (juce::Image::ARGB, 10, 10, false);
    // An opaque white picture on a clear image makes the resulting alpha equal to the opacity used
    // for drawing.
    picture.clear (picture.getBounds(), juce::Colours::white);
    juce::ImageButton button;
    button.setSize (10, 10);

    auto drawnAlpha = [&] (bool enabled)
    {
        button.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        // The transparent overlay adds no tint. The given opacity of 0.8 is kept when the button
        // is enabled and halved to 0.4 when it is not.
        lf.drawImageButton (g, &picture, 0, 0, 10, 10, juce::Colours::transparentBlack, 0.8f, button);
        return image.getPixelAt (5, 5).getFloatAlpha();
    };

    EXPECT_NEAR (drawnAlpha (true), 0.8f, 0.01f);
    EXPECT_NEAR (drawnAlpha (false), 0.4f, 0.01f);
}

TEST (PopupMenus, parentIsTheTopLevelOrTheComponentItself)
{
    juce::Component top, middle, leaf;
    top.addAndMakeVisible (middle);
    middle.addAndMakeVisible (leaf);
    // Without an editor above it, a component gets its top-level parent. One that has no parent
    // gets itself, and null stays null.
    EXPECT_EQ (getPopupMenuParent (&leaf), &top);
    EXPECT_EQ (getPopupMenuParent (&top), &top);
    EXPECT_EQ (getPopupMenuParent (nullptr), nullptr);
}

namespace
{
    struct TestEditor : public juce::AudioProcessorEditor
    {
        explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (200, 100); }
    };
}

TEST (PopupMenus, parentIsTheNearestEditorBelowTheWindow)
{
    // Declared before the editor, which holds a reference to it and so has to be destroyed first.
    TestProcessor processor;
    juce::Component window;
    TestEditor editor (processor);
    juce::Component row, box;
    window.addAndMakeVisible (editor);
    editor.addAndMakeVisible (row);
    row.addAndMakeVisible (box);
    // The search goes upwards and stops at the editor, although the window lies above it. It
    // starts at the parent, so the editor itself isn't its own answer and gets the window.
    EXPECT_EQ (getPopupMenuParent (&box), &editor);
    EXPECT_EQ (getPopupMenuParent (&editor), &window);
}

TEST (PopupMenus, restFixGoesWithItsWindow)
{
    auto window = std::make_unique<juce::Component>();
    // Not stored or deleted here, because the object belongs to the window and goes when the
    // window does. A second one on the same window has to work as well.
    new PopupMenuRestFix (*window);
    auto* fix = new PopupMenuRestFix (*window);
    fix->poll();  // not showing: nothing happens
    EXPECT_TRUE (fix->hasRested());
    window.reset();  // both fixes delete themselves (the leak detector would report them)
    pumpMessages (20);
}

TEST (PopupMenus, restFixMovesTheMenuToWhereThePointerIsAtEveryUiScale)
{
    // A window on the real (virtual) display and the real pointer; the window records the
    // moves the fix sends it. The interface sizes "Small", "Medium" and "Large".
    if (! haveWindowManager())
        GTEST_SKIP() << "needs a display and a window manager (the test command starts openbox)";

    // Records positions in the window's own coordinates, so the expected values are the same at
    // each scale.
    struct MenuWindow : juce::Component
    {
        void mouseMove (const juce::MouseEvent& e) override { moves.push_back (e.position); }
        std::vector<juce::Point<float>> moves;
    };

    for (const auto scale : { 0.8f, 1.0f, 1.2f })
    {
        SCOPED_TRACE (scale);
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        {
            MenuWindow window;
            window.setBounds (200, 150, 240, 400);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            pumpMessages (300);   // the window manager places the window
            ASSERT_TRUE (window.isShowing());

            const juce::Point<int> local (60, 230);
            // The pointer is in place before the fix is created, since a pointer that hasn't moved
            // since then counts as already rested.
            juce::Desktop::setMousePosition (window.localPointToGlobal (local));
            auto* fix = new PopupMenuRestFix (window);   // goes with the window

            juce::Desktop::setMousePosition (window.localPointToGlobal (local + juce::Point<int> (10, 0)));
            fix->poll();   // the pointer moved
            juce::Desktop::setMousePosition (window.localPointToGlobal (local));
            fix->poll();
            // Longer than the 40 ms without a move that the fix waits for.
            juce::Thread::sleep (60);
            // Drops moves that came from the real pointer, so that only those sent by the next
            // poll are counted.
            window.moves.clear();
            fix->poll();   // and came to rest

            ASSERT_EQ (window.moves.size(), 2u);
            // The fix sends two moves, first to a point 3 pixels to the left and then to the real
            // position, so here x 57 and x 60. The tolerance allows for rounding when positions
            // are scaled.
            EXPECT_NEAR (window.moves[0].x, (float) local.x - 3.0f, 1.5f);
            EXPECT_NEAR (window.moves[1].x, (float) local.x, 1.5f);
            EXPECT_NEAR (window.moves[1].y, (float) local.y, 1.5f);
        }
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}

TEST (PopupMenus, restIsReportedOnceAfterFortyMillisecondsWithoutAMove)
{
    PointerRestDetector detector ({ 100.0f, 100.0f });

    struct Step { float x; juce::uint32 t; bool button; bool report; };
    // The rest is timed from the last real move. The step to 111 at t 140 is too small to restart
    // it, so 150 - 110 = 40 ms is enough, and later 470 - 430 = 40 again. A rest reached while a
    // button is held is used up without a report.
    const Step steps[] = {
        { 100.0f, 0, false, false },     // a menu opening under a still pointer: nothing
        { 101.5f, 100, false, false },   // 1.5 px is no move
        { 110.0f, 110, false, false },   // a move
        { 111.0f, 140, false, false },   // still within 2 px, 30 ms
        { 111.0f, 150, false, true },    // 40 ms: the rest, reported once
        { 111.0f, 300, false, false },
        { 130.0f, 310, false, false },   // moves again
        { 130.0f, 360, true, false },    // a button held: rested without a report
        { 130.0f, 420, false, false },   // and nothing after the release until a new move
        { 140.0f, 430, false, false },
        { 140.0f, 470, false, true },
    };

    // The detector remembers position, time and whether it has reported, so the steps only make
    // sense in this order.
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.t);
        EXPECT_EQ (detector.update ({ s.x, 100.0f }, s.t, s.button), s.report);
    }
}

TEST_F (LookAndFeel, textIsDrawnWhereverTheDefaultTypefaceIsInstalled)
{
    // Typefaces are resolved through the default look and feel, as in the editor.
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    // Typefaces found under the earlier default could still be cached, and the test would then not
    // use this look and feel.
    juce::Typeface::clearTypefaceCache();
    juce::Label label ({}, "Connected");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (120, 24);

    juce::Image image (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (image);
        label.paintEntireComponent (g, true);
    }

    int lit = 0;

    // Counts pixels with any opacity. On a clear image they can only come from the label, so a
    // missing typeface shows as a count near 0.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_GT (lit, 50);
    // The look and feel belongs to the fixture and is destroyed after the test, so the default
    // must stop pointing to it first.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
