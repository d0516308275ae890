/*
 * Checks one compressor panel at two levels. The enable and visibility rules are evaluated from
 * plain inputs against a table, while a live panel is driven by clicks, host parameter changes and
 * loaded states. Its results are read back from its widgets, the session's parameters, its log and
 * the messages it sends. The live tests share a session whose parameters outlive any one panel: a
 * value set before a panel is built decides how it opens, and a loop that builds several must
 * reset what an earlier pass changed. triggerClick() only posts the click, so settle() has to run
 * before the outcome is read.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/SSL_BUSPLUS.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace unitpanels;
using R = SslBusPlusRules;

/*  The bus compressor: its mode rules as a table over the pure function, then the real panel
    on the catalogue with a recording sink for what it sends.
*/

namespace
{
    // One row of the rules table. A row checks only the elements it lists, so an element missing
    // from it is not covered by that row.
    struct RuleCase
    {
        const char* what;
        R::Inputs in;
        std::vector<std::pair<int, std::optional<bool>>> enabled; // element, expected (none: untouched)
        // True only in the mode 3 rows; modeLamp is true only in the rows for modes 0 and 1.
        bool solosVisible;
        bool modeLamp;
    };

    // Builds the inputs for a row from the defaults of R::Inputs, so a row names only what differs
    // from them. The change runs after the mode is set and could therefore replace that too.
    R::Inputs inputs (double mode, std::function<void (R::Inputs&)> change = {})
    {
        R::Inputs in;
        in.mode = mode;

        // Calling an empty std::function throws, and rows without a change pass none.
        if (change)
            change (in);

        return in;
    }

    const std::vector<RuleCase>& ruleCases()
    {
        // Built on the first call and kept for the run; the lambdas have already been applied by
        // then, so rows hold plain values. Several rows show which rule wins. With CH 1 In off,
        // element 20 is expected off although hfDeqL is true, so the channel switch outranks the
        // band switch. In the last row Mid Solo turns Dist Mode L and its label off again, but
        // R::distPlusL keeps the true it got from the Dist Mode L override.
        static const std::vector<RuleCase> cases {
            { "mode 0: right channel, CH2 In and the right Dist buttons off; Side Solo left alone",
              inputs (0.0),
              { { 18, true }, { R::modeButton, true }, { 26, false }, { 1, true }, { 13, false }, { 20, false },
                { R::distModeL, true }, { R::distMinusL, false }, { R::distLabelL, true }, { 19, true },
                { 37, false }, { 28, false }, { R::distModeR, false }, { R::distMinusR, false }, { R::distPlusR, false },
                { 27, std::nullopt }, { 25, std::nullopt } },
              false, true },
            { "mode 1 with HF DEQ L and HF Fast Auto L: HF Fast L off, the rest of the band on",
              inputs (1.0, [] (auto& i) { i.hfDeqL = true; i.hfFastAutoL = true; }),
              { { 20, true }, { 21, false }, { 22, true }, { 23, false }, { 24, false }, { 36, false } },
              false, true },
            { "mode 0 with CH 1 In off: the whole left channel, its label and Dist Mode L off",
              inputs (0.0, [] (auto& i) { i.ch1In = false; i.hfDeqL = true; i.distModeL = false; }),
              { { 1, false }, { 20, false }, { R::distLabelL, false }, { R::distModeL, false }, { 19, false },
                { 18, true }, { R::modeButton, true } },
              false, true },
            { "mode 2: the right channel by CH2 In and its own rules, solos hidden, lamp dark",
              inputs (2.0, [] (auto& i) { i.hfDeqR = true; i.lfDeqR = true; i.lfFastAutoR = true; }),
              { { 26, true }, { 37, true }, { 28, true }, { 29, true }, { 30, true }, { 31, false }, { 32, true },
                { 39, true }, { R::distModeR, true }, { R::distMinusR, false }, { 27, true }, { 13, false } },
              false, false },
            { "mode 3 with CH2 In off: solos shown, the right channel and Side Solo off",
              inputs (3.0, [] (auto& i) { i.ch2In = false; i.hfDeqR = true; }),
              { { 26, true }, { 37, false }, { 28, false }, { R::distLabelR, false }, { 27, false }, { 19, true } },
              true, false },
            { "mode 3, Mid Solo on: only Mid Solo (and the untouched Mode display) enabled",
              inputs (3.0, [] (auto& i) { i.midSolo = true; i.hfDeqL = true; }),
              { { 19, true }, { 27, false }, { 18, false }, { 26, false }, { R::modeButton, false }, { 1, false },
                { 20, false }, { 37, false }, { R::distModeL, false }, { R::distLabelR, false }, { R::distMinusL, false },
                { 25, std::nullopt } },
              true, false },
            { "mode 3, Side Solo on: only Side Solo",
              inputs (3.0, [] (auto& i) { i.sideSolo = true; }),
              { { 27, true }, { 19, false }, { 18, false }, { 48, false } },
              true, false },
            { "mode 2, Dist Mode L on: only the left Dist section",
              inputs (2.0, [] (auto& i) { i.distModeL = true; }),
              { { R::distModeL, true }, { R::distLabelL, true }, { R::distMinusL, true }, { R::distPlusL, true },
                { 4, false }, { 18, false }, { 19, false }, { 27, false }, { R::distModeR, false }, { R::distPlusR, false } },
              false, false },
            { "mode 0, Dist Mode R on: only the right Dist section, though the mode keeps it off otherwise",
              inputs (0.0, [] (auto& i) { i.distModeR = true; }),
              { { R::distModeR, true }, { R::distLabelR, true }, { R::distMinusR, true }, { R::distPlusR, true },
                { R::distModeL, false }, { 1, false }, { 19, false }, { 27, false } },
              false, true },
            { "mode 2, Dist Mode L and Mid Solo on: the later override wins, but the Dist steps are in no enable set",
              inputs (2.0, [] (auto& i) { i.distModeL = true; i.midSolo = true; }),
              { { 19, true }, { R::distModeL, false }, { R::distLabelL, false }, { R::distPlusL, true }, { 27, false } },
              false, false },
        };

        return cases;
    }

    juce::Button* switchOf (const SSL_BUSPLUS& panel, int control) { return panel.widgets.getButton (control); }
    juce::Slider* sliderOf (const SSL_BUSPLUS& panel, int control)
    {
        // Gives null for a control that is not a slider, and callers use the result unchecked, so
        // pass slider indices only. It also finds sliders that are not children of the panel, such
        // as R::distL.
        return dynamic_cast<juce::Slider*> (panel.widgets.getControlForIndex (control));
    }

    /** The (index, value) of every SET_CONTROL the sink recorded, in order. */
    std::vector<std::pair<int, float>> sentValues (const RecordingSink& sink)
    {
        std::vector<std::pair<int, float>> sent;

        // Filtering by id first means that every record read here carries a set_control part.
        // Recording order is kept because the Dist Mode test compares sequences.
        for (const auto& r : sink.withId (ClientAudio::msg_base::SET_CONTROL))
            sent.emplace_back ((int) r.msg->set_control().index(), r.msg->set_control().value());

        return sent;
    }

    // GoogleTest creates a new object of this type for each test, so parameters and recorded
    // messages do not carry over between tests, only between panels built within one test.
    struct SslPanel : public ::testing::Test
    {
        SslPanel() { fixture.setState (2); }

        // Takes six meter readings. Positions 0, 1, 3 and 4 feed the four lamps, and positions 2
        // and 5 feed the two meters.
        std::unique_ptr<SSL_BUSPLUS> make (std::vector<double> meters = std::vector<double> (6, 0.0))
        {
            auto p = build<SSL_BUSPLUS> (fixture, "SSL_BUSPLUS_1", "SSL_BUSPLUS", meters);
            // Drops whatever building the panel sent, so a test sees only what its own steps
            // cause. A test about messages sent on opening has to call build() itself.
            fixture.sink->clear();
            return p;
        }

        // Sets a parameter as the host would, with the value in the parameter's own units.
        // Listeners are told during the call, so an open panel can be checked straight afterwards
        // without settle().
        void host (const juce::String& control, float realValue)
        {
            auto& p = fixture.param ("SSL_BP: " + control);
            // setValueNotifyingHost() takes a normalised value from 0 to 1, hence the conversion.
            p.setValueNotifyingHost (p.convertTo0to1 (realValue));
        }

        // Panels are locals of the test bodies, so they are destroyed before the session they use.
        SessionFixture fixture;
    };
}

TEST (SslBusPlusRulesTable, eachModeAndOverrideSetsWhatTheFrontShows)
{
    for (const auto& c : ruleCases())
    {
        SCOPED_TRACE (c.what);
        const auto result = R::evaluate (c.in);

        // isEnabled() returns an optional, so a row expecting nullopt fails if the rules set the
        // element to either true or false.
        for (const auto& [element, expected] : c.enabled)
            EXPECT_EQ (result.isEnabled (element), expected) << "element " << element;

        EXPECT_EQ (result.solosVisible, c.solosVisible);
        EXPECT_EQ (result.modeLamp, c.modeLamp);
    }
}

// Guards against an element that is placed on the panel but forgotten by the rules. Only the
// presence of a value matters here, not whether it is on or off; mode 0 stands for the linked
// modes and mode 2 for the free ones.
TEST (SslBusPlusRulesTable, everyPlacedElementIsSetInTheLinkedAndFreeModes)
{
    for (const auto mode : { 0.0, 2.0 })
    {
        const auto result = R::evaluate (inputs (mode));

        for (const auto list : { R::topControls, R::leftChanControls, R::rightChanControls })
            for (const auto& p : list)
                EXPECT_TRUE (result.isEnabled (p.element).has_value()) << "mode " << mode << ", element " << p.element;
    }
}

TEST_F (SslPanel, theRulesWriteTheirLinesInOrderToTheSessionLog)
{
    host ("Mode", 1.0f);
    auto panel = make();
    juce::StringArray lines;
    fixture.session().getLogger().setTap ([&lines] (const juce::String& line)
    {
        // Keeps the text after the first closing bracket and before the line end, which removes
        // the log's prefix. The space that ends each message stays, and so appears in the expected
        // text.
        lines.add (line.fromFirstOccurrenceOf ("]", false, false).upToLastOccurrenceOf ("\r\n", false, false));
    });

    panel->modeButton.triggerClick();
    settle();
    // The tap holds a reference to the local list, so it must be removed before the list goes out
    // of scope.
    fixture.session().getLogger().setTap ({});

    EXPECT_EQ (sliderOf (*panel, R::mode)->getValue(), 2.0);
    // Comparing the whole joined text also proves that one click ran the rules once: a second run
    // would repeat the lines.
    EXPECT_EQ (lines.joinIntoString ("|"),
               "Refresh UI - current mode: 2 |EnableControl: 1 |EnableLeftChan: 1 |EnableMidSide: 0 |EnableRightChan: 1 ");
}

TEST_F (SslPanel, modeStepsWrapToZeroTurningTheSolosOffAndLightingTheLamp)
{
    // A solo that is on disables the Mode button, so the solos are off whenever it can be clicked.
    host ("Mode", 3.0f);
    // Set before the panel is built, so this also checks that the rules are applied to the values
    // found on opening.
    host ("Mid Solo", 1.0f);
    auto panel = make();
    EXPECT_FALSE (panel->modeButton.isEnabled());
    host ("Mid Solo", 0.0f);
    EXPECT_TRUE (panel->modeButton.isEnabled());
    EXPECT_TRUE (switchOf (*panel, 19)->isVisible());
    EXPECT_FALSE (panel->isModeLampLit());

    // The mode steps from 3 past the end to 0, a linked mode in which the right channel's controls
    // are off.
    panel->modeButton.triggerClick();
    settle();

    EXPECT_EQ (sliderOf (*panel, R::mode)->getValue(), 0.0);
    EXPECT_EQ (fixture.param ("SSL_BP: Mode").getValue(), 0.0f);
    EXPECT_FALSE (switchOf (*panel, 19)->getToggleState());
    EXPECT_FALSE (switchOf (*panel, 19)->isVisible());
    EXPECT_FALSE (switchOf (*panel, 27)->isVisible());
    EXPECT_FALSE (switchOf (*panel, 26)->isEnabled());
    EXPECT_FALSE (switchOf (*panel, 48)->isEnabled());
    EXPECT_TRUE (panel->isModeLampLit());
}

// Turning Dist Mode L on first switches on the 4K switch, control 4, and in a linked mode its
// right counterpart, control 44, and only then sends its own control, 53.
TEST_F (SslPanel, distModeLSendsItsControlsDirectlyInOrder)
{
    struct Case { float mode; std::vector<std::pair<int, float>> sent; };
    const Case cases[] = {
        { 2.0f, { { 4, 1.0f }, { 53, 1.0f } } },
        { 0.0f, { { 4, 1.0f }, { 44, 1.0f }, { 53, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        host ("Mode", c.mode);
        // Parameters outlive the panel and the first pass leaves the 4K switch on, so without this
        // reset the second pass would not start from off.
        host ("4K Mode L", 0.0f);
        host ("4K Mode R", 0.0f);
        auto panel = make();

        panel->distModeL.triggerClick();
        settle();

        EXPECT_TRUE (panel->distModeL.getToggleState());
        const auto sent = sentValues (*fixture.sink);
        // Makes sure the range taken below exists. Only the start of the list is compared, because
        // other messages may follow the direct ones.
        ASSERT_GE (sent.size(), c.sent.size());
        EXPECT_EQ (std::vector (sent.begin(), sent.begin() + (long) c.sent.size()), c.sent);
        EXPECT_TRUE (switchOf (*panel, 4)->getToggleState());
        EXPECT_EQ (switchOf (*panel, 44)->getToggleState(), c.mode < 2.0f);

        // Everything is off but the left Dist section (and the Mode display).
        EXPECT_FALSE (sliderOf (*panel, 1)->isEnabled());
        EXPECT_FALSE (switchOf (*panel, 18)->isEnabled());
        EXPECT_TRUE (panel->distMinusL.isEnabled());
        EXPECT_TRUE (panel->distLabelL.isEnabled());
        EXPECT_TRUE (sliderOf (*panel, R::mode)->isEnabled());

        // Off again: only control 53 goes, and the 4K switch stays on.
        fixture.sink->clear();
        // Flushes changes still waiting from the first click, then discards them, so that the
        // exact comparison below sees the second click alone.
        panel->sendPendingControls();
        fixture.sink->clear();
        panel->distModeL.triggerClick();
        settle();
        EXPECT_EQ (sentValues (*fixture.sink), (std::vector<std::pair<int, float>> { { 53, 0.0f } }));
        EXPECT_TRUE (switchOf (*panel, 4)->getToggleState());
    }
}

TEST_F (SslPanel, distButtonsStepBothValuesInTheLinkedModesWithoutRunningTheRules)
{
    host ("Mode", 1.0f);
    host ("Dist L", 8.0f);
    host ("Dist R", 3.0f);
    auto panel = make();
    EXPECT_EQ (panel->distLabelL.getText(), "8");
    EXPECT_FALSE (panel->distPlusL.isEnabled());  // until Dist Mode L is on
    panel->distModeL.triggerClick();
    settle();
    // A disabled button ignores triggerClick(), so the test stops here rather than blaming the
    // stepping for a click that was never taken.
    ASSERT_TRUE (panel->distPlusL.isEnabled());

    juce::StringArray lines;
    fixture.session().getLogger().setTap ([&lines] (const juce::String& line) { lines.add (line); });
    panel->distPlusL.triggerClick();
    settle();
    fixture.session().getLogger().setTap ({});

    // Each value is stepped and limited on its own: the left one stays at 8 while the right one
    // goes from 3 to 4.
    EXPECT_EQ (sliderOf (*panel, R::distL)->getValue(), 8.0);
    EXPECT_EQ (sliderOf (*panel, R::distR)->getValue(), 4.0);
    EXPECT_EQ (panel->distLabelL.getText(), "8");
    EXPECT_EQ (panel->distLabelR.getText(), "4");
    // The rules write to the log whenever they run, so an empty log shows that stepping did not
    // run them.
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("");

    // The right buttons step the right value alone; minus stops at 0.
    panel->distModeL.triggerClick();
    // A linked mode keeps Dist Mode R disabled, so the free mode is needed before its click can
    // count.
    host ("Mode", 2.0f);
    panel->distModeR.triggerClick();
    // The two posted clicks are handled in order. Dist Mode L goes off first, which enables the
    // Dist Mode R button, and only then is the click on that button taken.
    settle();
    ASSERT_TRUE (panel->distMinusR.isEnabled());

    // The right value is 4 here, so the last two of the six clicks find it already at 0.
    for (int i = 0; i < 6; ++i)
        panel->distMinusR.triggerClick();
    settle();
    EXPECT_EQ (sliderOf (*panel, R::distR)->getValue(), 0.0);
    EXPECT_EQ (sliderOf (*panel, R::distL)->getValue(), 8.0);
    EXPECT_EQ (panel->distLabelR.getText(), "0");
}

TEST_F (SslPanel, leftSwitchesAreCopiedRightOnlyInTheLinkedModes)
{
    for (const auto mode : { 0.0f, 2.0f })
    {
        SCOPED_TRACE (mode);
        host ("Mode", mode);
        // The first pass leaves both DEQ switches on, and the free mode can show that nothing was
        // copied only if the right one starts off.
        host ("HF DEQ L", 0.0f);
        host ("HF DEQ R", 0.0f);
        auto panel = make();

        // Control 17 is HF DEQ L and 36 its right counterpart. Control 20 belongs to the left band
        // and becomes enabled in both modes.
        moveTo (switchOf (*panel, 17), 1.0);

        EXPECT_EQ (switchOf (*panel, 36)->getToggleState(), mode == 0.0f);
        EXPECT_TRUE (switchOf (*panel, 20)->isEnabled());
        EXPECT_FALSE (switchOf (*panel, 28)->isEnabled());  // linked: the right side is off; free: its DEQ stayed off

        // A right switch never goes left.
        moveTo (switchOf (*panel, 48), 1.0);
        EXPECT_FALSE (switchOf (*panel, 0)->getToggleState());
    }
}

TEST_F (SslPanel, theSolosStayExclusiveWhateverTurnsThemOn)
{
    host ("Mode", 3.0f);
    auto panel = make();

    moveTo (switchOf (*panel, 19), 1.0);
    EXPECT_FALSE (switchOf (*panel, 27)->isEnabled());
    EXPECT_FALSE (sliderOf (*panel, 1)->isEnabled());

    // The Side Solo button is disabled at this point, but the host can still set its parameter.
    // The newer solo wins, and the older one is cleared on the panel and in the session.
    host ("Side Solo", 1.0f);
    EXPECT_TRUE (switchOf (*panel, 27)->getToggleState());
    EXPECT_FALSE (switchOf (*panel, 19)->getToggleState());
    EXPECT_EQ (fixture.param ("SSL_BP: Mid Solo").getValue(), 0.0f);
    EXPECT_TRUE (switchOf (*panel, 27)->isEnabled());
    EXPECT_FALSE (switchOf (*panel, 19)->isEnabled());
}

TEST_F (SslPanel, loadSendsOneControlsMessageAndTheDistModeButtonsFollowTheirControls)
{
    host ("Mode", 2.0f);
    auto panel = make();
    panel->distModeL.triggerClick();
    settle();
    panel->sendPendingControls();
    fixture.sink->clear();

    juce::XmlElement preset ("Preset");
    // Of these five entries three reach the message, in this order. 99 and -1 are dropped because
    // they name no control, and the value nan for control 2 is sent as 0.
    const std::pair<const char*, const char*> children[] = { { "17", "1" }, { "53", "0" }, { "99", "1" }, { "-1", "1" }, { "2", "nan" } };

    for (const auto& [id, value] : children)
    {
        auto* child = preset.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }

    panel->loadState (&preset);

    const auto controls = fixture.sink->withId (ClientAudio::msg_base::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    const auto& msg = controls[0].msg->controls();
    EXPECT_EQ (msg.equip_id(), 7);
    ASSERT_EQ (msg.controls_size(), 3);
    EXPECT_EQ (msg.controls (0).index(), 17);
    EXPECT_EQ (msg.controls (0).value(), 1.0f);
    EXPECT_EQ (msg.controls (1).index(), 53);
    EXPECT_EQ (msg.controls (1).value(), 0.0f);
    EXPECT_EQ (msg.controls (2).index(), 2);
    EXPECT_EQ (msg.controls (2).value(), 0.0f);

    // The state turned Dist Mode L off; the message says so, nothing went directly.
    EXPECT_FALSE (panel->distModeL.getToggleState());
    EXPECT_TRUE (switchOf (*panel, 17)->getToggleState());
    EXPECT_TRUE (switchOf (*panel, 20)->isEnabled());  // the rules ran after the load
    // Dist Mode L had this knob disabled, so its being enabled shows that the override was lifted
    // by the load.
    EXPECT_TRUE (sliderOf (*panel, 1)->isEnabled());

    // Nothing is left to go out as SET_CONTROL, and the panel still sends what moves next.
    panel->timerCallback (0);
    // Gives a delayed send time to arrive, so that the empty result below means something.
    pumpMessages (150);
    EXPECT_TRUE (fixture.sink->withId (ClientAudio::msg_base::SET_CONTROL).empty());
    moveTo (switchOf (*panel, 0), 1.0);
    panel->sendPendingControls();
    EXPECT_EQ (sentValues (*fixture.sink), (std::vector<std::pair<int, float>> { { 0, 1.0f } }));
}

TEST_F (SslPanel, theDistModeSettingSurvivesSavingRecallingAndReopening)
{
    host ("Mode", 2.0f);
    auto panel = make();
    panel->distModeR.triggerClick();
    settle();
    EXPECT_EQ (fixture.param ("SSL_BP: Dist Mode R").getValue(), 1.0f);

    // Reopened: the button shows the unit's setting, and the rules follow it; opening sends
    // nothing directly.
    panel.reset();
    fixture.sink->clear();
    // Uses build() directly, because make() empties the sink and would hide a message sent on
    // opening.
    panel = build<SSL_BUSPLUS> (fixture, "SSL_BUSPLUS_1", "SSL_BUSPLUS", std::vector<double> (6, 0.0));
    EXPECT_TRUE (panel->distModeR.getToggleState());
    EXPECT_FALSE (panel->distModeL.getToggleState());
    EXPECT_TRUE (panel->distMinusR.isEnabled());
    EXPECT_FALSE (sliderOf (*panel, 1)->isEnabled());
    EXPECT_TRUE (fixture.sink->withId (ClientAudio::msg_base::SET_CONTROL).empty());

    // Recalled: the rack state holds it and the unit is told it in the one message.
    juce::XmlElement rack ("Equip");
    // Saved while Dist Mode R is on. It is then switched off, so the recall has something to
    // change.
    panel->saveEquipState (rack);
    panel->distModeR.triggerClick();
    settle();
    ASSERT_FALSE (panel->distModeR.getToggleState());
    panel->sendPendingControls();
    fixture.sink->clear();
    panel->loadState (&rack);
    EXPECT_TRUE (panel->distModeR.getToggleState());
    const auto controls = fixture.sink->withId (ClientAudio::msg_base::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    // This reads the entry at position 54, not the one whose index is 54. The two agree as long as
    // the saved state lists its controls in index order from 0.
    EXPECT_EQ (controls[0].msg->controls().controls (54).value(), 1.0f);
    EXPECT_TRUE (fixture.sink->withId (ClientAudio::msg_base::SET_CONTROL).empty());

    // Saved with the project and restored into a new instance.
    juce::MemoryBlock state;
    fixture.processor->getStateInformation (state);
    // A separate session with its own parameters, so the setting can reach it only through the
    // state block. The state is restored before the panel is built, which therefore opens with it.
    SessionFixture restored;
    restored.processor->setStateInformation (state.getData(), (int) state.getSize());
    auto again = build<SSL_BUSPLUS> (restored, "SSL_BUSPLUS_1", "SSL_BUSPLUS", std::vector<double> (6, 0.0));
    EXPECT_TRUE (again->distModeR.getToggleState());
    EXPECT_TRUE (again->distPlusR.isEnabled());
}

TEST_F (SslPanel, metersAndLampsShowTheirValuesAndTheLampsStartTransparent)
{
    // The lamps take positions 0, 1, 3 and 4 as whole numbers holding a colour. The other two
    // positions are meter levels, the second deliberately not a number.
    auto panel = make ({ 16711680.0, 65280.0, 0.5, 255.9, -1.0, std::nan ("") });
    EXPECT_EQ (panel->getLamp (0).colour.getARGB(), 0u);

    panel->refreshMeters();
    EXPECT_EQ (panel->getLamp (0).colour.getARGB(), 0xffff0000u);
    EXPECT_EQ (panel->getLamp (1).colour.getARGB(), 0xff00ff00u);
    // 255.9 is cut to 255, which is pure blue, and the alpha is made opaque.
    EXPECT_EQ (panel->getLamp (2).colour.getARGB(), 0xff0000ffu);
    // -1 has every bit set, which gives opaque white.
    EXPECT_EQ (panel->getLamp (3).colour.getARGB(), 0xffffffffu);
    EXPECT_EQ (panel->widgets.getMeter (0)->getCurrentFrame(), 45);
    // A reading that is not a number shows as frame 0, while 0.5 lands on frame 45.
    EXPECT_EQ (panel->widgets.getMeter (1)->getCurrentFrame(), 0);
}

TEST_F (SslPanel, controlsSitInTheirBoxesInPlacingOrder)
{
    auto panel = make();
    EXPECT_EQ (sliderOf (*panel, 1)->getBounds(), juce::Rectangle<int> (14, 95, 40, 40));
    EXPECT_EQ (sliderOf (*panel, R::mode)->getBounds(), juce::Rectangle<int> (415, 58, 160, 10));
    EXPECT_EQ (panel->distModeL.getBounds().getPosition(), juce::Point<int> (40, 250));
    EXPECT_EQ (panel->distLabelR.getBounds(), juce::Rectangle<int> (741, 245, 40, 40));
    // This slider only holds the value and is not on the panel; the label shows it and the buttons
    // step it.
    EXPECT_EQ (sliderOf (*panel, R::distL)->getParentComponent(), nullptr);

    // Fast Auto lies over Fast where their boxes overlap.
    EXPECT_GT (panel->getIndexOfChildComponent (switchOf (*panel, 22)), panel->getIndexOfChildComponent (switchOf (*panel, 21)));
    // JUCE paints children in index order, so the higher index ends up in front. This is the
    // right-hand pair, matching 22 over 21 on the left.
    EXPECT_GT (panel->getIndexOfChildComponent (switchOf (*panel, 30)), panel->getIndexOfChildComponent (switchOf (*panel, 29)));
}

TEST_F (SslPanel, picturesInModesZeroAndThreeAndWithDistModeL)
{
    // Declared before the panels, so it outlives each of them.
    MyLookAndFeel lookAndFeel;
    const std::vector<double> meters { 16711680.0, 65280.0, 0.6, 255.0, 16776960.0, 0.3 };
    struct Shot { const char* name; float mode; bool distL; };

    // The Dist Mode L picture comes last because that setting stays in the session and would
    // disable most controls in any picture taken after it.
    for (const auto& shot : { Shot { "mode0", 0.0f, false }, Shot { "mode3", 3.0f, false }, Shot { "distModeL", 2.0f, true } })
    {
        host ("Mode", shot.mode);
        host ("LF DEQ L", 1.0f);
        auto panel = make (meters);
        panel->setLookAndFeel (&lookAndFeel);

        if (shot.distL)
        {
            panel->distModeL.triggerClick();
            settle();
        }

        // The lamps stay transparent until the first refresh, so without this they would be
        // missing from the picture.
        panel->refreshMeters();
        // Only the saving is checked; the picture is not compared with anything and is there to be
        // looked at.
        EXPECT_TRUE (saveArtefact (renderComponent (*panel), juce::String ("panel_SSL_BUSPLUS_") + shot.name + ".png"));
        panel->setLookAndFeel (nullptr);
    }
}
