/*
 * Drives one PDL1 panel inside a session and checks three things after each action: the widget's
 * value, the parameter behind it and the messages that leave. Each test owns a PdlFixture, acts on
 * the panel through clicks, moves or parameter changes, and lets the message queue run before it
 * looks. Control changes are batched, so they reach the recording sink only when
 * sendPendingControls() is called, which sent() does. The left channel's controls 12 to 23 and the
 * right channel's 24 to 35 lie twelve apart, and both the view tests and the link tests rest on
 * that offset.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/PDL1.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

using namespace unitpanels;

/*  The pedal chain: push buttons toggle the mouse-blind lamps, the view switch swaps the drive
    pedal's two channels on one place of the front, hidden controls stay bound and linked. */

namespace
{
    // The unit id that sentControls() reports as the first number of each pair for this panel.
    constexpr int unitNumber = 7;

    // Member order matters: params is bound from fixture, so fixture must be declared first, and
    // panel comes last so that it is destroyed while the session it was built on still lives.
    struct PdlFixture
    {
        PdlFixture() : params (fixture.session().getEquipParams ("PDL1_1"))
        {
            fixture.setState (2);
            panel = build<PDL1> (fixture, "PDL1_1", "PDL1");
            panel->sendPendingControls();  // what building the widgets marked
            // Emptying the sink after the flush lets a test compare sent() with an exact list of
            // its own changes.
            fixture.sink->clear();
        }

        juce::Component& control (int index) const { return *panel->widgets.getControlForIndex (index); }
        double value (int index) const { return valueOf (&control (index)); }

        void click (juce::Button& b)
        {
            // triggerClick() only posts the click in JUCE, so the button has not acted until
            // settle() has run the queue.
            b.triggerClick();
            settle();
        }

        // Flushes the pending changes, then lists all the sink holds as (unit, control) pairs
        // without values. The sink is not emptied here, so a test that wants just the next batch
        // clears it in between.
        std::vector<std::pair<int, int>> sent()
        {
            panel->sendPendingControls();
            return sentControls (*fixture.sink);
        }

        SessionFixture fixture;
        AudioParameter::ParamList& params;
        std::unique_ptr<PDL1> panel;
    };

    /** Presses and releases the left button at a point of a panel on the desktop, through
        its peer, as a user's click arrives. */
    void clickAt (juce::Component& window, juce::Point<int> at)
    {
        auto* peer = window.getPeer();
        // A fatal assertion leaves this helper only; the calling test goes on. The panel must
        // already be on the desktop, otherwise it has no peer.
        ASSERT_NE (peer, nullptr);
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressure = juce::MouseInputSource::defaultPressure;
        const auto orientation = juce::MouseInputSource::defaultOrientation;
        auto t = juce::Time::currentTimeMillis();
        // A move without buttons comes first so that the pointer is over the target before the
        // press. Press and release then follow at 20 ms steps, with the modifiers going from none
        // to left button and back.
        peer->handleMouseEvent (source, at.toFloat(), {}, pressure, orientation, t);
        peer->handleMouseEvent (source, at.toFloat(), juce::ModifierKeys::leftButtonModifier, pressure, orientation, t += 20);
        peer->handleMouseEvent (source, at.toFloat(), {}, pressure, orientation, t += 20);
        settle();
    }
}

TEST (Pdl1, eachPushButtonTogglesItsLampWhichLeavesWithTheNextBatch)
{
    PdlFixture f;
    const char* names[] = { "plDriveEnableButton", "plBypassButton", "dbLEngage1", "dbLEngage2",
                            "dbREngage1", "dbREngage2", "julBypass", "avActivate" };
    // Parallel to names: entry k is the control index of the lamp that push button k steps, so
    // button 2 belongs to lamp 14.
    const int lamps[] = { 2, 11, 14, 23, 26, 35, 38, 46 };

    for (int k = 0; k < PDL1::numPushButtons; ++k)
    {
        SCOPED_TRACE (names[k]);
        auto& button = f.panel->pushButton (k);
        EXPECT_EQ (button.getName(), names[k]);
        ASSERT_EQ (PDL1::lampSteppedBy (k), lamps[k]);

        f.click (button);
        EXPECT_EQ (f.value (lamps[k]), 1.0);
        EXPECT_EQ (f.params[(size_t) lamps[k]]->getValue(), 1.0f);
        EXPECT_EQ (f.sent(), (std::vector<std::pair<int, int>> { { unitNumber, lamps[k] } }));
        // Without this the second click's batch would be compared together with the first one's.
        f.fixture.sink->clear();

        f.click (button);
        EXPECT_EQ (f.value (lamps[k]), 0.0);
        // Switching off is sent as well, and the pair looks the same as for switching on because
        // it carries no value.
        EXPECT_EQ (f.sent(), (std::vector<std::pair<int, int>> { { unitNumber, lamps[k] } }));
        f.fixture.sink->clear();
    }

    // Pressed, the button shows the lower half of its picture; released, the upper.
    auto& first = f.panel->pushButton (0);
    EXPECT_EQ (first.getWidth(), 47);
    EXPECT_EQ (first.getHeight(), 47);
    EXPECT_FALSE (samePixels (first.getNormalImage(), first.getDownImage()));
    EXPECT_TRUE (samePixels (first.getOverImage(), first.getNormalImage()));
}

TEST (Pdl1, aClickOnALampChangesNothingWhileItsButtonToggles)
{
    PdlFixture f;
    const int lamps[] = { 2, 11, 14, 23, 26, 35, 38, 46 };

    for (int index : lamps)
    {
        // Both start as true, so the false expected below must have been written by the call.
        bool self = true, children = true;
        f.control (index).getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << index;
        EXPECT_FALSE (children) << index;
    }

    // The checks above need no display and have already run; only the real mouse clicks below are
    // skipped.
    if (! haveWindowManager())
        GTEST_SKIP() << "needs a display and a window manager (the test command starts openbox)";

    // This gives the panel the peer that clickAt() needs. As the panel is then the window itself,
    // the bounds of its children serve as window coordinates unchanged.
    f.panel->addToDesktop (0);
    f.panel->setVisible (true);

    auto& lamp = f.control (2);
    clickAt (*f.panel, lamp.getBounds().getCentre());
    EXPECT_EQ (f.value (2), 0.0);
    EXPECT_TRUE (f.sent().empty());

    // The same real click on its push button does toggle it.
    clickAt (*f.panel, f.panel->pushButton (0).getBounds().getCentre());
    EXPECT_EQ (f.value (2), 1.0);
    f.panel->removeFromDesktop();
}

TEST (Pdl1, theViewSwitchSwapsTheChannelsOnOnePlace)
{
    PdlFixture f;
    // Checks the whole front for one view: each left control 12 + k against its right counterpart
    // 24 + k, then the four push buttons that step the two channels' lamps.
    auto shown = [&] (bool right)
    {
        for (int k = 0; k < 12; ++k)
        {
            SCOPED_TRACE (k);
            auto& left = f.control (12 + k);
            auto& rightControl = f.control (24 + k);
            EXPECT_EQ (left.getBounds(), rightControl.getBounds());
            EXPECT_EQ (left.isVisible(), ! right);
            EXPECT_EQ (rightControl.isVisible(), right);
            // Only the shown one can be clicked where both lie (a lamp takes no clicks at all).
            auto* hit = f.panel->getComponentAt (left.getBounds().getCentre());

            // These are the lamps: k = 2 gives 14 and 26, k = 11 gives 23 and 35. They let clicks
            // through, so the hit is something else whichever channel shows.
            if (k == 2 || k == 11)
            {
                EXPECT_TRUE (hit != &left && hit != &rightControl);
            }
            else
            {
                EXPECT_EQ (hit, right ? &rightControl : &left);
            }
        }

        // Buttons 2 and 3 step lamps 14 and 23 of the left channel, 4 and 5 step lamps 26 and 35
        // of the right, so they must change places with them.
        EXPECT_EQ (f.panel->pushButton (2).isVisible(), ! right);
        EXPECT_EQ (f.panel->pushButton (3).isVisible(), ! right);
        EXPECT_EQ (f.panel->pushButton (4).isVisible(), right);
        EXPECT_EQ (f.panel->pushButton (5).isVisible(), right);
    };

    // getComponentAt() finds nothing in an invisible component, so the panel must be visible for
    // the hit tests even though it is on no desktop.
    f.panel->setVisible (true);
    EXPECT_FALSE (f.panel->viewSwitch().getToggleState());
    shown (false);
    saveArtefact (renderComponent (*f.panel), "PDL1-left.png");

    f.click (f.panel->viewSwitch());
    shown (true);
    saveArtefact (renderComponent (*f.panel), "PDL1-right.png");
    EXPECT_TRUE (f.sent().empty());  // the view is no control

    f.click (f.panel->viewSwitch());
    shown (false);

    // A new panel starts on the Left channel whatever the last one showed.
    f.click (f.panel->viewSwitch());
    // The new panel is built before the assignment destroys the old one, so for a moment both
    // exist on the same session while the old one still shows the right channel.
    f.panel = build<PDL1> (f.fixture, "PDL1_1", "PDL1");
    f.panel->setVisible (true);
    shown (false);
}

TEST (Pdl1, hiddenControlsFollowTheirLinkedPartnerAndShowItWhenTheViewChanges)
{
    PdlFixture f;
    f.panel->setLinkMode (2);
    settle();

    // Control 15 is on the shown left channel; its partner is 15 + 12 = 27, which stays hidden
    // throughout this step.
    moveTo (&f.control (15), 0.9);  // "DB Left Drive 1"
    settle();
    EXPECT_FALSE (f.control (27).isVisible());
    EXPECT_NEAR (f.value (27), 0.9, 1e-6);  // "DB Right Drive 1", hidden

    // The button steps lamp 14, and the link must carry that on to lamp 26 as if the lamp itself
    // had been moved.
    f.click (f.panel->pushButton (2));  // dbLEngage1
    EXPECT_EQ (f.value (14), 1.0);
    EXPECT_EQ (f.value (26), 1.0);

    moveTo (&f.control (17), 1.0);  // "DB Left Select" drags its partner switch
    settle();
    EXPECT_EQ (f.value (29), 1.0);

    // Automation reaches a hidden control too, and the view then shows it.
    f.params[33]->setValueNotifyingHost (0.25f);  // "DB Right Drive 2"
    settle();
    f.click (f.panel->viewSwitch());
    EXPECT_TRUE (f.control (33).isVisible());
    EXPECT_NEAR (f.value (33), 0.25, 1e-6);

    const auto sent = f.sent();

    // Looks each pair up instead of comparing the whole list, because the moved left controls are
    // in the same batch. All four indices belong to the right channel, so being hidden must not
    // keep a change from being sent.
    for (int index : { 27, 26, 29, 33 })
        EXPECT_NE (std::find (sent.begin(), sent.end(), std::make_pair (unitNumber, index)), sent.end()) << index;
}

TEST (Pdl1, tempoBoxesCarryBpmLabelsAboveThem)
{
    PdlFixture f;

    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        // The cast to a reference throws when the control is no slider, so a wrong index fails the
        // test at once.
        auto& box = dynamic_cast<juce::Slider&> (f.control (k == 0 ? 43 : 54));
        auto& label = f.panel->bpmLabel (k);
        EXPECT_EQ (label.getText(), "BPM");
        EXPECT_EQ (label.getParentComponent(), f.panel.get());
        EXPECT_TRUE (label.isVisible());
        EXPECT_EQ (label.getX(), box.getX());
        EXPECT_EQ (label.getWidth(), box.getWidth());
        // The label's lower edge touches the box's upper edge, with no gap or overlap.
        EXPECT_EQ (label.getBottom(), box.getY());
        EXPECT_EQ (box.getWidth(), 35);
        EXPECT_EQ (box.getHeight(), 20);
        EXPECT_EQ (box.getMinimum(), 50.0);
        EXPECT_EQ (box.getMaximum(), 220.0);
        EXPECT_EQ (box.getValue(), 120.0);
        EXPECT_EQ (box.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xff000000));
        EXPECT_EQ (box.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0xffffffff));
    }
}
