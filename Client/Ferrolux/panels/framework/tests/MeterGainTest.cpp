/*
 * Exercises the gain strips of the rack positions: sliders, link and balance buttons, connection
 * box and level meters. Slider moves and button clicks write into the session's rack tree, and the
 * tests read the result from there as well as from the controls. Levels travel the other way: a
 * test places them in the session and calls timerCallback by hand to refresh meters, button states
 * and the balance measurement. triggerClick only posts a message, so the message loop is pumped
 * before its effect is checked.
 */
#include "panels/framework/MeterGainComp.h"
#include "testing/SessionFixture.h"
#include "panels/framework/tests/TestFixtures.h"
#include "testing/RepaintCounter.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct Strips : public ::testing::Test
    {
        Strips()
        {
            for (int i = 0; i < 6; ++i)
                rack().appendChild (fixture.session().makeRackPosition (SessionConst::noUnit, SessionConst::noUnit), nullptr);

            window.setSize (1280, 500);
        }

        // A ValueTree is a handle to shared data, so writes through the returned copy land in the
        // session's tree.
        juce::ValueTree rack() { return fixture.session().getRackTree(); }
        double gain (int position, const char* side) { return (double) rack().getChild (position).getProperty (side); }

        template <typename Strip>
        std::unique_ptr<Strip> strip (int index, int x = 16, bool chain = false)
        {
            auto s = std::make_unique<Strip> (index, fixture.session(), chain);
            window.addAndMakeVisible (*s);
            s->setBounds (x, 38, 139, 395);
            return s;
        }

        SessionFixture fixture;
        juce::Component window;
    };

    AudioLinkState levels (float left, float right) { return { left, right, false, false, false }; }
}

TEST_F (Strips, balanceMeasuresTheRatioChangeAcrossTheDeviceNegated)
{
    // The device raises the right channel by 6 dB against the left: a negative value.
    const auto m = MeterGainComp::balanceMeasurement (levels (0.5f, 0.5f), levels (0.5f, 1.0f));
    ASSERT_TRUE (m.has_value());
    // The left to right ratio is 0 dB before the device and 20 log10 (0.5 / 1.0) = -6.02 dB after
    // it.
    EXPECT_NEAR (*m, -6.0206f, 1.0e-3f);

    // A level at or near zero, before or after the device, makes the ratio meaningless, so the
    // result is empty and not a huge number.
    EXPECT_FALSE (MeterGainComp::balanceMeasurement (levels (0.0005f, 0.5f), levels (0.5f, 0.5f)).has_value());
    EXPECT_FALSE (MeterGainComp::balanceMeasurement (levels (0.5f, 0.5f), levels (0.5f, 0.0f)).has_value());
}

TEST_F (Strips, balanceCorrectionUsesTheMeanOfAllFiftySlots)
{
    auto s = strip<StereoMeterGainComp> (3, 1124);

    // The sum is divided by all fifty slots even while half of them are unfilled: 25 x 0.5 / 50 =
    // 0.25. Half the mean goes to each side, left down and right up.
    for (int i = 0; i < 25; ++i)
        s->recordBalance (0.5f);

    EXPECT_FLOAT_EQ (s->getBalanceMean(), 0.25f);
    s->applyBalanceCorrection();
    EXPECT_NEAR (gain (3, "gain_left"), -0.1, 1.0e-9);  // -0.125 on the 0.1 dB grid
    EXPECT_NEAR (gain (3, "gain_right"), 0.1, 1.0e-9);

    // Applying a correction leaves the slots as they are, so these readings fill the other half
    // and the mean becomes 0.5. Left goes to -0.1 - 0.25 = -0.35 and right to 0.1 + 0.25 = 0.35.
    // Ties snap upwards, hence -0.3 and 0.4 and not mirror images.
    for (int i = 0; i < 25; ++i)
        s->recordBalance (0.5f);

    s->applyBalanceCorrection();  // mean 0.5: each side moves by 0.25 from where it is, snapped
    EXPECT_NEAR (gain (3, "gain_left"), -0.3, 1.0e-9);
    EXPECT_NEAR (gain (3, "gain_right"), 0.4, 1.0e-9);
}

TEST_F (Strips, aMeanOfExactlyPointTwoChangesNothing)
{
    auto s = strip<StereoMeterGainComp> (2, 1124);

    // 40 x 0.25 / 50 is 0.2, the edge of the dead band. A correction would move each side by 0.1,
    // a full grid step, so unchanged gains show that the limit itself is excluded.
    for (int i = 0; i < 40; ++i)
        s->recordBalance (0.25f);

    EXPECT_FLOAT_EQ (s->getBalanceMean(), 0.2f);
    s->applyBalanceCorrection();
    EXPECT_EQ (gain (2, "gain_left"), 0.0);
    EXPECT_EQ (gain (2, "gain_right"), 0.0);
}

TEST_F (Strips, linkedGainsKeepTheirDistanceEvenBeyondTheRange)
{
    rack().getChild (1).setProperty ("gain_link", false, nullptr);
    auto s = strip<StereoMeterGainComp> (1);
    s->gainSliderLeft.setValue (2.0, juce::sendNotificationSync);
    s->gainSliderRight.setValue (-3.0, juce::sendNotificationSync);
    EXPECT_EQ (gain (1, "gain_left"), 2.0);
    s->linkButton.triggerClick();
    pumpMessages (20);
    ASSERT_TRUE (s->linkButton.getToggleState());
    EXPECT_TRUE ((bool) rack().getChild (1).getProperty ("gain_link"));
    // The offset is right minus left as they stand when the link goes on: -3 - 2 = -5. Later moves
    // of the left slider set the right one to left plus this offset.
    EXPECT_FLOAT_EQ (s->linkOffset, -5.0f);

    s->gainSliderLeft.setValue (4.0, juce::sendNotificationSync);
    EXPECT_NEAR (gain (1, "gain_right"), -1.0, 1.0e-6);
    EXPECT_NEAR (s->gainSliderRight.getValue(), -1.0, 1.0e-6);

    // -18 - 5 = -23 lies below the slider's -20 limit. The tree keeps the unclamped value, so the
    // distance between the sides survives a move past the end of the range.
    s->gainSliderLeft.setValue (-18.0, juce::sendNotificationSync);
    EXPECT_NEAR (gain (1, "gain_right"), -23.0, 1.0e-6);  // written as computed
    EXPECT_DOUBLE_EQ (s->gainSliderRight.getValue(), -20.0);  // shown clamped
}

TEST_F (Strips, ioLinkWritesTheInvertedGainsIntoTheNextPosition)
{
    rack().getChild (3).setProperty ("gain_link", false, nullptr);
    rack().getChild (0).setProperty ("gain_link", false, nullptr);
    auto stereo = strip<StereoMeterGainComp> (3);
    stereo->gainSliderLeft.setValue (2.5, juce::sendNotificationSync);
    stereo->gainSliderRight.setValue (1.0, juce::sendNotificationSync);
    // The stereo strip at 3 writes both gains negated into position 4, so that the next position
    // cancels what this one adds.
    stereo->ioLinkButton.triggerClick();
    pumpMessages (20);
    EXPECT_NEAR (gain (4, "gain_left"), -2.5, 1.0e-6);
    EXPECT_NEAR (gain (4, "gain_right"), -1.0, 1.0e-6);

    auto mono = strip<MonoMeterGainComp> (0);
    mono->gainSliderLeft.setValue (4.0, juce::sendNotificationSync);
    mono->gainSliderRight.setValue (3.0, juce::sendNotificationSync);
    mono->ioLinkButton.triggerClick();
    pumpMessages (20);
    // A mono strip passes on only its left gain: the 3.0 on its right slider does not arrive in
    // position 1, whose right gain stays 0.
    EXPECT_NEAR (gain (1, "gain_left"), -4.0, 1.0e-6);
    EXPECT_EQ (gain (1, "gain_right"), 0.0);
}

TEST_F (Strips, positionZeroHasNoBalanceButtonAndTakesNoMeasurements)
{
    auto s = strip<StereoMeterGainComp> (0);
    // Balance compares the levels at the preceding position with those at its own, and position 0
    // has none before it. The button still exists as a member but has no parent.
    EXPECT_EQ (s->balanceButton.getParentComponent(), nullptr);
    s->timerCallback (0);
    EXPECT_FLOAT_EQ (s->getBalanceMean(), 0.0f);
}

TEST_F (Strips, doubleClickOnAGainSliderResetsItToZero)
{
    auto s = strip<StereoMeterGainComp> (2);
    rack().getChild (2).setProperty ("gain_link", false, nullptr);
    s->gainSliderRight.setValue (6.0, juce::sendNotificationSync);
    const auto now = juce::Time::getCurrentTime();
    // The event names the strip as its component and the right slider as its originator, with a
    // click count of 2. The originator is what tells mouseDown which slider was hit.
    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                        1.0f, 0.0f, 0.0f, 0.0f, 0.0f, s.get(), &s->gainSliderRight, now, {}, now, 2, false);
    s->mouseDown (doubleClick);
    pumpMessages (20);
    EXPECT_EQ (s->gainSliderRight.getValue(), 0.0);
    EXPECT_EQ (gain (2, "gain_right"), 0.0);
}

TEST_F (Strips, aDoubleClickThroughTheWindowResetsOnlyAnEnabledGainSlider)
{
    // Real clicks, delivered by the window's peer: JUCE hands mouse events to disabled
    // components and their mouse listeners too.
    if (! haveWindowManager())
        GTEST_SKIP() << "needs a display and a window manager (the test command starts openbox)";

    struct Case { bool analog; double expected; };

    for (const auto& c : { Case { false, 0.0 }, Case { true, 6.0 } })
    {
        SCOPED_TRACE (c.analog ? "analog: the slider is disabled" : "standard");
        auto s = strip<StereoMeterGainComp> (2);
        window.addToDesktop (0);
        window.setVisible (true);
        rack().getChild (2).setProperty ("gain_link", false, nullptr);
        s->gainSliderRight.setValue (6.0, juce::sendNotificationSync);
        s->connectionBox.setSelectedId (c.analog ? 2 : 1, juce::sendNotificationSync);
        // The enabled state is checked after a tick, so the new connection has reached the slider
        // before the clicks arrive.
        s->timerCallback (0);
        ASSERT_EQ (s->gainSliderRight.isEnabled(), ! c.analog);

        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = window.getLocalPoint (&s->gainSliderRight, s->gainSliderRight.getLocalBounds().getCentre()).toFloat();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressure = juce::MouseInputSource::defaultPressure;
        const auto orientation = juce::MouseInputSource::defaultOrientation;
        auto t = juce::Time::currentTimeMillis();

        // A move with no button held first puts the pointer over the slider. The four button
        // events then follow 20 ms apart, close enough for JUCE to count a double click.
        peer->handleMouseEvent (source, at, {}, pressure, orientation, t);

        for (int click = 0; click < 2; ++click)
        {
            peer->handleMouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, pressure, orientation, t += 20);
            peer->handleMouseEvent (source, at, {}, pressure, orientation, t += 20);
        }

        pumpMessages (20);
        EXPECT_EQ (s->gainSliderRight.getValue(), c.expected);
        EXPECT_EQ (gain (2, "gain_right"), c.expected);
        window.removeFromDesktop();
    }
}

TEST_F (Strips, analogConnectionDisablesDigitalGainAndNeighbouringBalance)
{
    auto here = strip<StereoMeterGainComp> (2, 1124);
    auto next = strip<StereoMeterGainComp> (3, 1124);
    auto before = strip<StereoMeterGainComp> (1, 16);

    here->connectionBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE ((bool) rack().getChild (2).getProperty ("analog"));

    // The neighbours are ticked too, because position 2 affects them: strip 3 measures balance
    // from it, and the I/O link of strip 1 would write gains into it. The digital gain of strip 3
    // stays usable.
    for (auto* s : { here.get(), next.get(), before.get() })
        s->timerCallback (0);

    EXPECT_FALSE (here->gainSliderLeft.isEnabled());
    EXPECT_FALSE (here->linkButton.isEnabled());
    EXPECT_FALSE (here->balanceButton.isEnabled());
    EXPECT_FALSE (next->balanceButton.isEnabled());
    EXPECT_TRUE (next->gainSliderLeft.isEnabled());
    EXPECT_FALSE (before->ioLinkButton.isEnabled());

    // The strip at the right end offers the balance, the one at the left the I/O link.
    EXPECT_TRUE (next->balanceButton.isVisible());
    EXPECT_FALSE (next->ioLinkButton.isVisible());
    EXPECT_TRUE (before->ioLinkButton.isVisible());
}

TEST_F (Strips, stereoLayoutAndScale)
{
    auto s = strip<StereoMeterGainComp> (1);
    EXPECT_EQ (s->meterLeft.getBounds(), juce::Rectangle<int> (28, 87, 5, 211));
    EXPECT_EQ (s->meterRight.getX(), 36);
    EXPECT_EQ (s->gainSliderLeft.getBounds(), juce::Rectangle<int> (47, 50, 30, 285));
    EXPECT_EQ (s->gainSliderRight.getX(), 77);
    EXPECT_EQ (s->linkButton.getY(), 324);
    EXPECT_EQ (s->ioLinkButton.getY(), 351);

    auto m = strip<MonoMeterGainComp> (2);
    EXPECT_EQ (m->gainSliderLeft.getBounds().getPosition(), juce::Point<int> (56, 50));
    EXPECT_EQ (m->ioLinkButton.getY(), 337);
    EXPECT_TRUE (m->gainSliderRight.getBounds().isEmpty());

    const auto image = renderComponent (*s);
    EXPECT_EQ (image.getPixelAt (30, 94), juce::Colour (0xff555555));  // first scale row over the meter
}

TEST_F (Strips, onAPartnerStudioServerNeitherBalanceNorIoLinkShows)
{
    auto& settings = fixture.session().getUserSettings();
    settings.setListings ({ { "Zerovovevi Veduvevir", "127.0.0.1", 47302, "127.0.0.1", 47302 } });
    settings.setValue ("server", 0);
    // Selecting the only listing by index 0 makes this a studio server. Without that precondition
    // each end would offer one of the two buttons, which is why a strip stands at both ends.
    ASSERT_TRUE (settings.isStudioServer());

    auto right = strip<StereoMeterGainComp> (2, 1124);
    auto left = strip<StereoMeterGainComp> (1, 16);
    right->timerCallback (0);
    left->timerCallback (0);

    for (auto* s : { right.get(), left.get() })
    {
        EXPECT_FALSE (s->balanceButton.isVisible());
        EXPECT_FALSE (s->ioLinkButton.isVisible());
    }
}

TEST_F (Strips, aTickRepaintsOnlyTheMetersWhosePictureChanged)
{
    auto s = strip<StereoMeterGainComp> (2, 1124);
    SessionTestAccess access (fixture.session());
    access.setPlaying (true);
    access.setAudioLink (2, levels (0.0f, 0.0f));
    s->timerCallback (0);   // the buttons settle on the first tick

    auto& counter = RepaintCounter::installOn (*s);

    struct Case { const char* what; AudioLinkState state; bool left, right; };
    // The rows run in order, and each is compared with the picture the previous one left, so
    // reordering them changes the expectations. The step from 0.25 to 0.2501 is about 0.0035 dB.
    const Case cases[] =
    {
        { "a first reading",                 { 0.25f,   0.25f, false, false, false }, true,  true  },
        { "the same reading",                { 0.25f,   0.25f, false, false, false }, false, false },
        { "a change below one pixel row",    { 0.2501f, 0.25f, false, false, false }, false, false },
        { "the right level only",            { 0.2501f, 0.1f,  false, false, false }, false, true  },
        { "the left over lamp only",         { 0.2501f, 0.1f,  true,  false, false }, true,  false },
        { "silence on the right",            { 0.2501f, 0.0f,  true,  false, false }, false, true  },
        { "silence again",                   { 0.2501f, 0.0f,  true,  false, false }, false, false },
    };

    for (const auto& c : cases)
    {
        access.setAudioLink (2, c.state);
        counter.reset();
        s->timerCallback (0);

        EXPECT_EQ (counter.areas.intersectsRectangle (s->meterLeft.getBounds()), c.left) << c.what;
        EXPECT_EQ (counter.areas.intersectsRectangle (s->meterRight.getBounds()), c.right) << c.what;
        // The area checks alone would still pass if a meter were painted twice or another control
        // redrawn; the exact count rules that out.
        EXPECT_EQ (counter.count, (c.left ? 1 : 0) + (c.right ? 1 : 0)) << c.what << ": nothing else is drawn again";
    }

    EXPECT_EQ (s->meterLeft.over, true);
    EXPECT_EQ (s->meterRight.getLevel(), 0.0f);
}

TEST_F (Strips, aHiddenStripKeepsMeasuringAndShowsTheReadingWhenShownAgain)
{
    juce::Component holder;
    window.addChildComponent (holder);   // as the strip of a slot that is not selected
    holder.setBounds (window.getLocalBounds());
    // The strip itself is visible, so only its hidden parent keeps it off the screen. Declared
    // after holder, it is also destroyed first.
    StereoMeterGainComp s (2, fixture.session());
    holder.addAndMakeVisible (s);
    s.setBounds (1124, 38, 139, 395);

    SessionTestAccess access (fixture.session());
    access.setPlaying (true);
    access.setAudioLink (1, levels (0.5f, 0.5f));
    access.setAudioLink (2, levels (0.5f, 1.0f));
    auto& counter = RepaintCounter::installOn (s);

    s.timerCallback (0);
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (s.meterLeft.getLevel(), 0.0f);
    // A single reading of -6.02 dB spread over fifty slots gives a mean of about -0.12.
    EXPECT_LT (s.getBalanceMean(), 0.0f) << "the balance measurement goes on while hidden";

    holder.setVisible (true);
    s.timerCallback (0);
    EXPECT_GT (s.meterLeft.getLevel(), 0.0f);
    EXPECT_GT (s.meterRight.getLevel(), s.meterLeft.getLevel());
}
