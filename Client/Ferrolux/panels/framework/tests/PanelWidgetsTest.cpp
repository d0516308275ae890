/*
 * Tests the engine that builds an equipment panel from constant tables. PanelWidgets reads rows of
 * controls and meters, creates a widget for each, adds it to the panel unless the row is hidden,
 * and binds it to the unit's parameters. From then on the panel calls layout() when resized and
 * refreshMeters() when meter values change. Two small panel classes and one bare EquipComp run
 * this against the real parameter tree of a SessionFixture, and the step button test follows a
 * click through to the recorded message.
 */
#include "panels/framework/EquipComp.h"
#include "ImageList.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/PanelWidgets.h"
#include "testing/SessionFixture.h"
#include "panels/framework/SliderCustom.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

namespace
{
    // The first column is the control's number in the unit's parameter list, not its row: row 2 is
    // control 4. The second row ends in flags, width and height, which replace the image's 48 by
    // 48 frame by 40 by 40. Two-state rows leave the frame count at 0.
    constexpr PanelControl controls[] = {
        //  #  widget                              image                             frames    x    y
        { 0, PanelWidgetKind::continuous,     "TEST_UNIT/test_knob_90f.png",     90,      75,  31 },
        { 1, PanelWidgetKind::continuous,     "TEST_UNIT/test_knob_90f.png",     90,     263,  31, 0, 40, 40 },
        { 4, PanelWidgetKind::twoState,       "TEST_UNIT/test_button.png",        0,     357,  31 },
        { 5, PanelWidgetKind::twoState,       "TEST_UNIT/test_button.png",        0,     357,  60 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "TEST_UNIT/test_needle_17f.png", 17, 200, 90 },
        { 9, "TEST_UNIT/test_needle_17f.png", 17, 300, 90 },  // beyond the unit's four meter values
    };

    /** A model class as the tables make it: EquipComp, one engine member, nothing else. */
    class TablePanel : public EquipComp
    {
    public:
        // The widgets are built after the EquipComp base, whose parameter list and unit they need.
        // Refreshing the meters here gives the needles a frame from the unit's values before the
        // first update arrives.
        TablePanel (Session& s, std::shared_ptr<Equip> e)
            : EquipComp (s, e, "TEST_UNIT/test_unit_bg.png"),
              widgets (*this, s, getParams(), controls, meters)
        {
            widgets.refreshMeters (*unit);
        }

        void resized() override { widgets.layout(); }
        void refreshMeters() override { widgets.refreshMeters (*unit); }

        PanelWidgets widgets;
    };
}

TEST (PanelEngine, buildsTheTablesWidgetsAtTheirPositions)
{
    SessionFixture fixture;
    auto unit = SessionFixture::makeUnit ("UA_1176_1", "UA_1176", 7);
    TablePanel panel (fixture.session(), unit);
    // The constructor sets no size, so this call is what runs resized() and with it layout(); the
    // bounds below depend on it.
    panel.setSize (panel.getImageWidth(), panel.getImageHeight());

    ASSERT_EQ (panel.getNumChildComponents(), 6);
    // getWidget counts table rows and getMeter counts meters alone, while getSlider and getButton
    // take the control number. So getWidget (3) and getButton (5) are the same button.
    EXPECT_EQ (panel.widgets.getWidget (0)->getBounds(), juce::Rectangle<int> (75, 31, 48, 48));
    EXPECT_EQ (panel.widgets.getWidget (1)->getBounds(), juce::Rectangle<int> (263, 31, 40, 40));
    EXPECT_EQ (panel.widgets.getWidget (3)->getBounds(), juce::Rectangle<int> (357, 60, 36, 20));
    EXPECT_EQ (panel.widgets.getMeter (0)->getBounds(), juce::Rectangle<int> (200, 90, 80, 48));
    EXPECT_EQ (panel.getChildComponent (5), panel.widgets.getMeter (1));  // meters are added last

    // Each widget is bound to its row's parameter.
    panel.widgets.getSlider (1)->setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.param ("UA_1176_1: Output").getValue(), 0.8f);
    panel.widgets.getButton (5)->setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.param ("UA_1176_1: Ratio 12").getValue(), 1.0f);

    // The panel reads the same Equip object that the test holds, so the new values reach it
    // through refreshMeters() without being passed along.
    unit->meterValues.set (0, 7.0);
    unit->meterValues.set (1, 0.5);
    panel.refreshMeters();
    EXPECT_EQ (panel.widgets.getMeter (0)->getCurrentFrame(), 16);  // above 1: the last frame
    EXPECT_EQ (panel.widgets.getMeter (1)->getCurrentFrame(), 0);   // missing value reads 0
    unit->meterValues.set (0, -2.0);
    panel.refreshMeters();
    EXPECT_EQ (panel.widgets.getMeter (0)->getCurrentFrame(), 0);
}

// The table asks for control 5, which this model's parameter list does not reach. The exception
// leaves the constructor, and its type is one that createPanelGuarded turns into a plain
// background panel.
TEST (PanelEngine, aParameterListTooShortFailsBeforeAnythingIsAdded)
{
    SessionFixture fixture;
    auto unit = SessionFixture::makeUnit ("MY_ADDA_1", "MY_ADDA", 12);
    EXPECT_THROW (TablePanel (fixture.session(), unit), std::out_of_range);
}

// Keeps the tables in step with the image lists on disk, so that a changed frame count shows up
// here and not as a wrongly cut picture.
TEST (PanelEngine, tableImagesAndFrameCountsMatchTheStandInList)
{
    juce::StringArray errors;
    const auto entries = readImageLists (juce::File (FERROLUX_IMAGE_LISTS_DIR), errors);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    // The ASSERT inside leaves just this lambda, so one missing image does not keep the remaining
    // rows from being checked. A two-state row has 0 in the table but its image holds two frames,
    // so the list must say 2.
    auto check = [&] (const char* image, int frames, bool twoState)
    {
        SCOPED_TRACE (image);
        const auto* entry = findImageEntry (entries, juce::String ("Images/Equipment/") + image);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->frames, twoState ? 2 : frames);
    };

    for (const auto& row : controls)
        check (row.image, row.frames, row.kind == PanelWidgetKind::twoState);

    for (const auto& row : meters)
        check (row.image, row.frames, false);
}

namespace
{
    using enum PanelWidgetKind;

    // On a unit with a three-step selector at 5, two-position switches at 0 and 3 and a
    // stepped knob at 1: every row kind and flag of the engine.
    constexpr PanelRow kindRows[] = {
        PanelControl { 5, stepButton, "TEST_UNIT/test_button.png",     3,  10, 10 },
        PanelControl { 5, discrete,   "TEST_UNIT/test_switch_3f.png",  3,   0,  0, PanelFlag::hidden },
        PanelControl { 1, discrete,   "TEST_UNIT/test_switch_3f.png",  3,  60, 10, PanelFlag::ignoresMouse },
        PanelControl { 0, twoState,   "TEST_UNIT/test_button.png",     0, 100, 10 },
        PanelControl { -1, led,       "TEST_UNIT/test_lamp.png",       0, 140, 10 },
        PanelMeter   { 6, "TEST_UNIT/test_lamp.png",    2, 160, 10, PanelMeterRule::level, 0 },
        PanelMeter   { 7, "TEST_UNIT/test_lamp.png",    2, 180, 10, PanelMeterRule::level, 0, true },
        PanelMeter   { 1, "TEST_UNIT/test_needle_17f.png", 17, 200, 10, PanelMeterRule::segmentMaskSingle },
        PanelMeter   { 2, "TEST_UNIT/no_such_image.png", 17, 300, 10 },
        PanelControl { 3, twoState,   "TEST_UNIT/no_such_image.png",   0, 320, 10 },
    };

    // Takes controls and meters from one mixed table, whose order is also the order of the
    // children. It does not refresh meters by itself, so tests call widgets.refreshMeters().
    class KindsPanel : public EquipComp
    {
    public:
        KindsPanel (Session& s, std::shared_ptr<Equip> e)
            : EquipComp (s, e, "TEST_UNIT/test_unit_bg.png"),
              widgets (*this, s, getParams(), kindRows)
        {
            // Needs the finished widgets, because it runs resized() and so layout() straight away.
            setSize (getImageWidth(), getImageHeight());
        }

        void resized() override { widgets.layout(); }

        PanelWidgets widgets;
    };
}

TEST (PanelEngine, everyRowKindTakesItsNaturalSizeAndHiddenRowsStayOffThePanel)
{
    SessionFixture fixture;
    KindsPanel panel (fixture.session(), SessionFixture::makeUnit ("BB_HG2_1", "BB_HG2", 3));

    EXPECT_EQ (panel.getNumChildComponents(), 9);  // all but the hidden selector, in row order
    EXPECT_EQ (panel.getChildComponent (0), panel.widgets.getWidget (0));
    EXPECT_EQ (panel.getChildComponent (1), panel.widgets.getWidget (2));
    // A hidden row still gets its widget, so row numbers stay aligned with the table, but the
    // widget has no parent and layout() gives it no bounds. The next child of the panel is
    // therefore row 2.
    EXPECT_EQ (panel.widgets.getWidget (1)->getParentComponent(), nullptr);
    EXPECT_TRUE (panel.widgets.getWidget (1)->getBounds().isEmpty());

    // One rectangle per table row, with an empty one for the hidden row 1. The loop below runs to
    // getNumRows(), so a row added to the table needs its rectangle here too.
    const juce::Rectangle<int> expected[] = {
        { 10, 10, 36, 20 }, {}, { 60, 10, 34, 34 }, { 100, 10, 36, 20 }, { 140, 10, 12, 12 },
        { 160, 10, 12, 12 }, { 180, 10, 12, 12 }, { 200, 10, 80, 48 },
        { 300, 10, 0, 0 }, { 320, 10, 0, 0 },  // missing images: nothing to draw, the panel still builds
    };

    for (int r = 0; r < panel.widgets.getNumRows(); ++r)
        EXPECT_EQ (panel.widgets.getWidget (r)->getBounds(), expected[r]) << "row " << r;

    EXPECT_EQ (panel.widgets.getWidget (0)->getName(), "Meter Select");  // named as the control it steps
    // JUCE keeps separate flags for a component and its children. False therefore means that
    // neither takes clicks, as the ignoresMouse row requires.
    auto intercepts = [] (juce::Component* c)
    {
        bool self = false, children = false;
        c->getInterceptsMouseClicks (self, children);
        return self || children;
    };
    EXPECT_FALSE (intercepts (panel.widgets.getWidget (2)));
    EXPECT_TRUE (intercepts (panel.widgets.getWidget (3)));
}

TEST (PanelEngine, aStepButtonAdvancesItsControlAndWrapsFromTheTop)
{
    SessionFixture fixture;
    fixture.setState (2);
    KindsPanel panel (fixture.session(), SessionFixture::makeUnit ("BB_HG2_1", "BB_HG2", 3));
    auto& step = dynamic_cast<juce::Button&> (*panel.widgets.getWidget (0));
    auto& selector = fixture.param ("BB_HG2_1: Meter Select");
    // Flushes what construction left pending; otherwise the first click's messages would include
    // it and the count of one would not hold.
    panel.sendPendingControls();  // what building the widgets marked

    for (const auto expected : { 1, 2, 0 })
    {
        fixture.sink->clear();
        // triggerClick only posts a message, so the click happens while pumpMessages runs. The
        // changed control then waits until sendPendingControls() hands it to the sink.
        step.triggerClick();
        pumpMessages (20);
        panel.sendPendingControls();
        // getValue() is normalised to 0..1 and has to be converted back to a position. The
        // message, in contrast, carries the position itself.
        EXPECT_EQ (juce::roundToInt (selector.convertFrom0to1 (selector.getValue())), expected);

        const auto sent = fixture.sink->withId (ClientAudio::msg_base::SET_CONTROL);
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].msg->set_control().index(), 5);
        EXPECT_FLOAT_EQ (sent[0].msg->set_control().value(), (float) expected);
    }
}

TEST (PanelEngine, metersFollowTheirControlOrTheirRuleAndLeaveTheRestAlone)
{
    SessionFixture fixture;
    // Eight meter values, so that meters 6 and 7 exist and the test can show that the followed
    // lamps ignore them.
    auto unit = SessionFixture::makeUnit ("BB_HG2_1", "BB_HG2", 3, 8);
    KindsPanel panel (fixture.session(), unit);
    auto* lamp = panel.widgets.getMeter (0);
    auto* inverse = panel.widgets.getMeter (1);
    auto* row = panel.widgets.getMeter (2);

    // No refresh has run yet: the lamps already show control 0, which is off, and the second one
    // shows its inverse.
    EXPECT_EQ (lamp->getCurrentFrame(), 0);
    EXPECT_EQ (inverse->getCurrentFrame(), 1);

    // Whatever moves the switch (here the host), its lamps follow without a meter refresh.
    fixture.param ("BB_HG2_1: Saturation In/Out").setValueNotifyingHost (1.0f);
    // Checked with no message pump in between, so the lamps must follow within the call that
    // changes the parameter.
    EXPECT_EQ (lamp->getCurrentFrame(), 1);
    EXPECT_EQ (inverse->getCurrentFrame(), 0);

    unit->meterValues.set (6, 0.0);  // the followed lamps' own meter values are never read
    unit->meterValues.set (7, 1.0);
    unit->meterValues.set (1, 5.0);
    panel.widgets.refreshMeters (*unit);
    EXPECT_EQ (lamp->getCurrentFrame(), 1);
    EXPECT_EQ (inverse->getCurrentFrame(), 0);
    // 5.0 is binary 101; its highest set bit is bit 2, which gives frame 3.
    EXPECT_EQ (row->getCurrentFrame(), 3);
}

TEST (PanelEngine, linkPairsAreRegisteredAndUndoneBeforeTheWidgetsGo)
{
    // The pairs name control numbers, not rows: slider 2 goes with 4 and button 0 with 3.
    constexpr PanelPair sliderPairs[] = { { 2, 4 } };
    constexpr PanelPair buttonPairs[] = { { 0, 3 } };
    constexpr PanelRow pairRows[] = {
        PanelControl { 2, continuous, "TEST_UNIT/test_knob_90f.png", 90, 0, 0 },
        PanelControl { 4, continuous, "TEST_UNIT/test_knob_90f.png", 90, 50, 0 },
        PanelControl { 0, twoState, "TEST_UNIT/test_button.png", 0, 100, 0 },
        PanelControl { 3, twoState, "TEST_UNIT/test_button.png", 0, 150, 0 },
    };

    SessionFixture fixture;
    // A bare EquipComp, so that the widgets can be destroyed while the panel lives on. In a panel
    // class they are a member and both would go together.
    EquipComp panel (fixture.session(), SessionFixture::makeUnit ("BB_HG2_1", "BB_HG2", 3), "TEST_UNIT/test_unit_bg.png");

    {
        PanelWidgets widgets (panel, fixture.session(), panel.getParams(), pairRows);
        widgets.addLinkPairs (panel, sliderPairs, buttonPairs);
        ASSERT_EQ (panel.sliderPairs.size(), 1u);
        ASSERT_EQ (panel.buttonPairs.size(), 1u);
        EXPECT_EQ (panel.sliderPairs[0].left, widgets.getSlider (2));
        EXPECT_EQ (panel.buttonPairs[0].right, widgets.getButton (3));

        // In this link mode a change to the left button must carry over to the right one.
        panel.setLinkMode (2);
        widgets.getButton (0)->setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (widgets.getButton (3)->getToggleState());
    }

    // The pairs hold pointers to the widgets. Had the PanelWidgets destructor not removed them,
    // the panel would now keep pointers to destroyed sliders and buttons.
    EXPECT_TRUE (panel.sliderPairs.empty());
    EXPECT_TRUE (panel.buttonPairs.empty());
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}
