/*
 * Drives the strip that shows one rack position, holding one unit or a left and right pair, and
 * checks what it exchanges with the rack, the presets and the server. A test adds rack positions
 * first and then builds a strip, whose first argument is the index of its position. Control
 * changes are made with synchronous notifications, while delayed work is run by calling the timer
 * callback or pumping messages. Outgoing messages are read from the recording sink, which many
 * tests clear just before the step they check.
 */
#include "editor/DualTitleComp.h"
#include "editor/SingleTitleComp.h"
#include "editor/tests/StripTestSupport.h"
#include "infra/RackPresets.h"
#include "panels/framework/MeterGainComp.h"

using Msg = ClientAudio::msg_base;

namespace
{
    // GoogleTest builds a new fixture for every test, so rack positions, presets and recorded
    // messages do not carry over from one test to the next.
    struct StripTest : ::testing::Test
    {
        // Declared before the session, so it outlives the session as well as the strips made in
        // test bodies.
        EditorLook look;
        GrantedSession fx;

        Session& session() { return fx.session(); }

        // Appends to the model's element if there is one already. An empty name still creates a
        // "Preset" element, which the numbering test needs.
        void addUnitPresets (juce::XmlElement* equipment, const juce::String& model, juce::StringArray names)
        {
            auto* e = RackPresets::getOrCreateEquipElement (equipment, model);

            for (auto& n : names)
                e->createNewChildElement ("Preset")->setAttribute ("name", n);
        }

        // Text and id of each entry in list order. JUCE leaves headings and separators out of this
        // count, so they never appear in the result.
        std::vector<std::pair<juce::String, int>> items (juce::ComboBox& box)
        {
            std::vector<std::pair<juce::String, int>> out;

            for (int i = 0; i < box.getNumItems(); ++i)
                out.emplace_back (box.getItemText (i), box.getItemId (i));

            return out;
        }
    };

    using Items = std::vector<std::pair<juce::String, int>>;
}

//==============================================================================
TEST_F (StripTest, MeterColumnsServeTheSlotOrTheWholeRackForAChain)
{
    // Ten positions make 9 the last index, which the chain strip below must reach.
    for (int i = 0; i < 10; ++i)
        fx.addPosition (5, 5);

    // A unit's strip meters its own slot on the left and the next one on the right: index 2 gives
    // columns 2 and 3.
    SingleTitleComp unitStrip (2, session(), fx.unit (5), false);
    EXPECT_EQ (unitStrip.leftMeterIndex, 2);
    EXPECT_EQ (unitStrip.rightMeterIndex, 3);
    EXPECT_TRUE (unitStrip.mixSlider.isVisible());

    // The last argument makes this a chain strip. It ignores its own index 2 and meters from the
    // first slot, 0, to the last, 9, and it has no mix control.
    SingleTitleComp chainStrip (2, session(), fx.unit (11), true);
    EXPECT_EQ (chainStrip.leftMeterIndex, 0);
    EXPECT_EQ (chainStrip.rightMeterIndex, 9);
    EXPECT_FALSE (chainStrip.mixSlider.isVisible());
    EXPECT_FALSE (chainStrip.mixLabel.isVisible());
}

TEST_F (StripTest, PresetListNumbersFactoryAndUserPresetsAndSkipsEmptyNames)
{
    // Factory presets count from 1001 and user presets from 2001, by place in their list. A preset
    // without a name is left out but still uses up its number, so "B" after an empty name is 1002,
    // not 1001. The id therefore still leads to the right element.
    struct Case { juce::StringArray factory, user; Items expected; };
    const Case cases[] = {
        { { "A", "B" }, { "C" }, { { "A", 1001 }, { "B", 1002 }, { "C", 2001 } } },
        { { "", "B" }, {}, { { "B", 1002 } } },
        { {}, {}, {} },
    };

    auto& presets = session().getRackPresets();

    for (const auto& c : cases)
    {
        // The session is shared by all rows, so the presets of the previous row must go first.
        presets.getFactoryEquipment()->deleteAllChildElements();
        presets.getUserEquipment()->deleteAllChildElements();
        addUnitPresets (presets.getFactoryEquipment(), "UA_1176", c.factory);
        addUnitPresets (presets.getUserEquipment(), "UA_1176", c.user);

        // Built anew for each row, after the presets are in place, because the strip fills its
        // list on construction.
        SingleTitleComp strip (0, session(), fx.unit (5), false);
        EXPECT_EQ (items (strip.presetChooser), c.expected) << c.factory.joinIntoString (",");
        EXPECT_EQ (strip.presetChooser.getText(), "");
        EXPECT_EQ (strip.presetChooser.getTextWhenNothingSelected(), "<Equipment Presets>");
    }
}

TEST_F (StripTest, ChoosingAPresetLoadsItByNameAndLogsTheChoice)
{
    auto& presets = session().getRackPresets();
    addUnitPresets (presets.getFactoryEquipment(), "UA_1176", { "A" });
    addUnitPresets (presets.getUserEquipment(), "UA_1176", { "C" });
    auto* c = RackPresets::findEquipPreset (presets.getUserEquipment(), "UA_1176", "C");
    // Only the user preset carries a parameter value. The factory preset "A" has none, so for that
    // one just the log line is checked.
    auto* param = c->createNewChildElement ("PARAM");
    param->setAttribute ("id", 0);
    param->setAttribute ("value", 0.25);

    // State 2 is set before any choice is made, as the test expects the preset to go out as a
    // message.
    fx.setState (2);
    sessiontest::LogCapture log (session().getLogger());
    SingleTitleComp strip (0, session(), fx.unit (5), false);

    strip.presetChooser.setSelectedId (2001, juce::sendNotificationSync);

    EXPECT_TRUE (log.contains (" user preset selected: C"));
    const auto controls = fx.sent (Msg::CONTROLS);
    // Loading a preset sends the unit's controls as one message, not one for each parameter.
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0].msg->controls().equip_id(), 5);
    EXPECT_NEAR ((*session().getEquipParams ("UA_1176_1")[0]).getValue(), 0.25f, 1e-6);

    strip.presetChooser.setSelectedId (1001, juce::sendNotificationSync);
    EXPECT_TRUE (log.contains (" factory preset selected: A"));
}

TEST_F (StripTest, NewUserPresetIsSavedOnlyWithAName)
{
    SingleTitleComp strip (0, session(), fx.unit (5), false);
    strip.setSize (1280, 440);

    // The empty name comes first. Both rounds must close and clear the name field, but only the
    // second may leave a preset behind.
    for (const auto& name : { juce::String(), juce::String ("Mine") })
    {
        click (strip.addPresetButton);
        EXPECT_TRUE (strip.presetNameLabel.isVisible());
        typeInto (strip.presetNameLabel, name);
        EXPECT_FALSE (strip.presetNameLabel.isVisible());
        EXPECT_EQ (strip.presetNameLabel.getText(), "");
    }

    // "Mine" has the first user number, 2001, which shows that the empty round saved nothing.
    EXPECT_EQ (items (strip.presetChooser), (Items { { "Mine", 2001 } }));

    // Selected without a notification so that the preset is not loaded. Deleting needs only the
    // current selection.
    strip.presetChooser.setSelectedId (2001, juce::dontSendNotification);
    click (strip.deletePresetButton);
    EXPECT_TRUE (items (strip.presetChooser).empty());
}

TEST_F (StripTest, StatusTimerShowsPreviewFillAndTimeBank)
{
    SingleTitleComp strip (0, session(), fx.unit (5), false);
    auto unit = fx.unit (5);

    // The fill is the remaining preview time over 45000: 22500 gives 0.5. A remainder of 1 still
    // shows the bar, and 0 hides it.
    struct Preview { int time; bool shown; double fill; };
    for (const auto& p : { Preview { 0, false, 0.0 }, Preview { 22500, true, 0.5 }, Preview { 1, true, 1.0 / 45000.0 } })
    {
        unit->previewTime = p.time;
        strip.timerCallback (TitleComp::statusTimer);
        EXPECT_EQ (strip.previewBar.isVisible(), p.shown) << p.time;
        EXPECT_NEAR (strip.previewProgress, p.fill, 1e-9) << p.time;
    }

    // Here the minutes have two decimals, unlike the one decimal in the preferences tab. An
    // overdrawn bank keeps its sign, so -30 seconds reads -0.50, and 500000 is again shown as
    // unlimited.
    struct Bank { int seconds; const char* text; };
    for (const auto& b : { Bank { 0, "Time Bank: 0.00 min" }, Bank { 90, "Time Bank: 1.50 min" },
                           Bank { -30, "Time Bank: -0.50 min" }, Bank { 500000, "Time Bank: Unlimited" } })
    {
        unit->timeBankSecs = b.seconds;
        strip.timerCallback (TitleComp::statusTimer);
        EXPECT_EQ (strip.timeBankLabel.getText(), b.text);
    }
}

TEST_F (StripTest, MixBurstIsSentOnceWithTheValueStoredWhenTheTimerFires)
{
    auto position = fx.addPosition (5, 5);
    fx.addPosition (200, 200);
    fx.setState (2);
    SingleTitleComp strip (0, session(), fx.unit (5), false);
    fx.sink->clear();

    // Each step stores its value in the rack position at once but leaves the sending to the timer.
    // Messages are not pumped in this test, so the real timer cannot fire between the steps.
    for (auto v : { 0.1, 0.2, 0.3, 0.4, 0.5 })
        strip.mixSlider.setValue (v, juce::sendNotificationSync);

    EXPECT_TRUE (strip.isTimerRunning (TitleComp::mixTimer));
    EXPECT_TRUE (fx.sent (Msg::SET_AUDIO_LINK).empty());
    EXPECT_DOUBLE_EQ ((double) position.getProperty ("mix"), 0.5);

    // Stands for the timer firing. The callback has to stop the timer itself, otherwise the same
    // mix would be sent again at every interval.
    strip.timerCallback (TitleComp::mixTimer);

    EXPECT_FALSE (strip.isTimerRunning (TitleComp::mixTimer));
    const auto sent = fx.sent (Msg::SET_AUDIO_LINK);
    // Five changes end in one message, which carries the last stored value, 0.5, and the index of
    // the slot.
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].msg->set_audio_link().index(), 0);
    EXPECT_FLOAT_EQ (sent[0].msg->set_audio_link().mix(), 0.5f);
}

TEST_F (StripTest, LinkAndMidSideAreStoredInTheirPositionAndMidSideIsSentAtOnce)
{
    auto position = fx.addPosition (7, 7);
    fx.addPosition (200, 200);
    fx.setState (2);
    SingleTitleComp strip (0, session(), fx.unit (7), false);
    // The rack has only two positions, so index 5 points past its end. Changes made in this strip
    // must be neither stored nor sent.
    SingleTitleComp stray (5, session(), fx.unit (7), false);   // no position 5
    fx.sink->clear();

    strip.midSideChooser.setSelectedId (2, juce::sendNotificationSync);
    strip.linkChooser.setSelectedId (3, juce::sendNotificationSync);
    stray.midSideChooser.setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ ((int) position.getProperty ("mid_side"), 2);
    EXPECT_EQ ((int) position.getProperty ("link"), 3);
    const auto sent = fx.sent (Msg::SET_AUDIO_LINK);
    // Three choices lead to one message. The link mode is only stored in the rack, and the stray
    // strip sends nothing, which leaves the mid/side choice, where id 2 goes out as true.
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].msg->set_audio_link().mid_side());
}

TEST_F (StripTest, StoredValuesAreShownAndWrittenBackOnce)
{
    auto position = fx.addPosition (7, 7);
    // Set before the strip is built, as the strip takes its starting values from the position.
    position.setProperty ("link", 3, nullptr);
    position.setProperty ("mid_side", 2, nullptr);
    position.setProperty ("mix", 0.5, nullptr);
    fx.addPosition (200, 200);
    fx.setState (2);

    SingleTitleComp strip (0, session(), fx.unit (7), false);
    // Drops whatever construction sent, so the message awaited below comes from the deferred
    // callbacks.
    fx.sink->clear();
    EXPECT_EQ (strip.linkChooser.getSelectedId(), 3);
    EXPECT_EQ (strip.midSideChooser.getSelectedId(), 2);
    EXPECT_DOUBLE_EQ (strip.mixSlider.getValue(), 0.5);

    // The deferred change callbacks write the same values back and send the slot's state.
    ASSERT_TRUE (pumpUntil ([&] { return ! fx.sent (Msg::SET_AUDIO_LINK).empty(); }, 5000));
    // Copied by value, because the vector returned by sent() lives only until the end of this
    // statement.
    const auto first = fx.sent (Msg::SET_AUDIO_LINK).front().msg->set_audio_link();
    EXPECT_EQ (first.index(), 0);
    EXPECT_TRUE (first.mid_side());
    EXPECT_FLOAT_EQ (first.mix(), 0.5f);
    // The callbacks must not replace stored values with defaults on their way through.
    EXPECT_EQ ((int) position.getProperty ("link"), 3);
    EXPECT_DOUBLE_EQ ((double) position.getProperty ("mix"), 0.5);
}

//==============================================================================
TEST_F (StripTest, SingleStripFitsItsColumnsAndChoosersToTheUnit)
{
    // Each unit stands for one combination. Mono units get mono meter columns and no mid/side
    // chooser, a unit with programs of its own hides the preset controls, and in a single strip
    // the link chooser is enabled only for the unit with left/right pairs on its panel.
    struct Case { std::shared_ptr<Equip> unit; bool mono, midSide, presets, linkEnabled; };
    const Case cases[] = {
        { fx.unit (5), true, false, true, false },     // mono unit
        { fx.unit (7), false, true, true, false },     // stereo, not a chain unit
        { fx.unit (8), false, false, false, false },   // programs of its own
        { fx.unit (11), false, false, true, true },    // unit of a server chain; L/R pairs on its panel
    };

    for (const auto& c : cases)
    {
        SingleTitleComp strip (0, session(), c.unit, false);
        const auto name = c.unit->getName();
        ASSERT_NE (strip.panel, nullptr) << name;
        // The column's class is the only sign of the choice, so it is tested by cast. The strip
        // must build both sides as the same kind.
        EXPECT_EQ (dynamic_cast<MonoMeterGainComp*> (strip.leftMeterColumn.get()) != nullptr, c.mono) << name;
        EXPECT_EQ (dynamic_cast<MonoMeterGainComp*> (strip.rightMeterColumn.get()) != nullptr, c.mono) << name;
        EXPECT_EQ (dynamic_cast<StereoMeterGainComp*> (strip.leftMeterColumn.get()) != nullptr, ! c.mono) << name;
        EXPECT_EQ (strip.midSideChooser.isVisible(), c.midSide) << name;
        EXPECT_EQ (strip.presetChooser.isVisible(), c.presets) << name;
        EXPECT_EQ (strip.addPresetButton.isVisible(), c.presets) << name;
        EXPECT_EQ (strip.linkChooser.isEnabled(), c.linkEnabled) << name;
        EXPECT_EQ (strip.titleLabel.getText(), c.unit->getLongName());
        EXPECT_EQ (strip.panel->getParentComponent(), &strip);
    }
}

TEST_F (StripTest, UnknownModelGivesAStripWithoutPanelThatStillWorks)
{
    fx.addPosition (13, 13);
    fx.addPosition (200, 200);
    SingleTitleComp strip (0, session(), fx.unit (13), false);   // "FOO_NEW": no panel class
    strip.setSize (1280, 440);

    EXPECT_EQ (strip.panel, nullptr);
    EXPECT_EQ (strip.titleLabel.getText(), "Prototype Unit");
    EXPECT_NE (strip.leftMeterColumn, nullptr);

    // Every call from here to the delete click could reach for the missing panel. The test passes
    // if each of them copes with a null panel, and loading with a null state as well.
    strip.timerCallback (TitleComp::statusTimer);
    strip.refreshMeters();
    strip.rackChanged();
    strip.loadPanelState (nullptr);
    // The list has no item 1001 here, so this selects nothing.
    strip.presetChooser.setSelectedId (1001, juce::sendNotificationSync);
    click (strip.deletePresetButton);

    juce::XmlElement parent ("Slots");
    // Saving still writes an element with the unit's id, so the slot does not lose its unit when
    // no panel can be shown.
    strip.savePanelState (&parent);
    ASSERT_NE (parent.getChildByName ("Single"), nullptr);
    EXPECT_EQ (parent.getChildByName ("Single")->getIntAttribute ("id"), 13);
}

TEST_F (StripTest, SingleStateRoundTrip)
{
    fx.setState (2);
    SingleTitleComp strip (0, session(), fx.unit (5), false);
    auto& first = *session().getEquipParams ("UA_1176_1")[0];
    first.setValueNotifyingHost (0.75f);

    juce::XmlElement parent ("Slots");
    strip.savePanelState (&parent);
    auto* single = parent.getChildByName ("Single");
    ASSERT_NE (single, nullptr);
    EXPECT_EQ (single->getStringAttribute ("name"), "UA_1176_1");
    EXPECT_EQ (single->getIntAttribute ("id"), 5);

    // Moves the value away from the saved 0.75. Without this step a load that did nothing would
    // pass too.
    first.setValueNotifyingHost (0.1f);
    fx.sink->clear();
    strip.loadPanelState (single);

    EXPECT_NEAR (first.getValue(), 0.75f, 1e-6);
    // The whole state goes out as one message, sent by the load itself, since the sink was cleared
    // after the change to 0.1.
    EXPECT_EQ (fx.sent (Msg::CONTROLS).size(), 1u);
}

//==============================================================================
namespace
{
    // Puts a pair of units at index 0, so every dual test starts from a strip that has a rack
    // position to write to. The position is added before the strip is built.
    struct DualTest : StripTest
    {
        DualTest()
        {
            position = fx.addPosition (5, 6);
            fx.addPosition (200, 200);
            dual = std::make_unique<DualTitleComp> (0, session(), fx.unit (5), fx.unit (6), false);
            dual->setSize (1280, 440);
        }

        /** Value at a fraction of a slider's range. */
        static double at (juce::Slider& s, double fraction)
        {
            // Tests work in fractions because the sliders of a panel have different ranges: on a
            // slider from 10 to 50, a fraction of 0.5 is the value 30.
            return s.getMinimum() + fraction * (s.getMaximum() - s.getMinimum());
        }

        // The inverse of at(). It needs a slider whose maximum differs from its minimum.
        static double fractionOf (juce::Slider& s)
        {
            return (s.getValue() - s.getMinimum()) / (s.getMaximum() - s.getMinimum());
        }

        // A ValueTree is a handle to shared data, so this sees what the strip writes to the rack.
        juce::ValueTree position;
        // Belongs to the derived fixture and is therefore destroyed before the session in the
        // base.
        std::unique_ptr<DualTitleComp> dual;
    };
}

TEST_F (DualTest, PairsTheLinkableControlsOfBothPanelsInOrder)
{
    ASSERT_NE (dual->leftPanel, nullptr);
    ASSERT_NE (dual->rightPanel, nullptr);
    const auto leftSliders = dual->leftPanel->getLinkableSliders();
    const auto rightSliders = dual->rightPanel->getLinkableSliders();
    // There is a pair for each slider on the left. Pairs are made by place, so both panels must
    // list their linkable controls in the same order; a different order would tie unrelated
    // controls together.
    ASSERT_EQ (dual->sliderPairs.size(), leftSliders.size());
    ASSERT_FALSE (dual->sliderPairs.empty());
    EXPECT_EQ (dual->buttonPairs.size(), dual->leftPanel->getLinkableButtons().size());

    for (size_t i = 0; i < dual->sliderPairs.size(); ++i)
    {
        EXPECT_EQ (dual->sliderPairs[i].leftControl, leftSliders[i]);
        EXPECT_EQ (dual->sliderPairs[i].rightControl, rightSliders[i]);
    }

    EXPECT_EQ (dual->titleLabel.getText(), "Bus Compressor");   // "Bus Compressor (#1)" cut before " (#"
    EXPECT_EQ (dual->leftButton.getBounds(), juce::Rectangle<int> (357, 399, 45, 25));
}

TEST_F (DualTest, LinkModesMoveThePartnerControl)
{
    auto& pair = dual->sliderPairs.front();
    auto& left = *pair.leftControl;
    auto& right = *pair.rightControl;
    // Knobs snap to steps, so a slider may land slightly beside the requested fraction.
    const auto tolerance = 0.011;   // knob steps
    // Unlinked at first, so the two sides can be set to different values below.
    dual->linkChooser.setSelectedId (1, juce::sendNotificationSync);

    // Relative: the distance is kept in both directions.
    left.setValue (at (left, 0.2), juce::sendNotificationSync);
    // Left at 0.2 and right at 0.5 are 0.3 apart. Turning the relative link on moves nothing. Left
    // to 0.4 then takes right to 0.7, and right to 0.9 takes left to 0.6.
    right.setValue (at (right, 0.5), juce::sendNotificationSync);
    dual->linkChooser.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_NEAR (fractionOf (right), 0.5, tolerance);
    left.setValue (at (left, 0.4), juce::sendNotificationSync);
    EXPECT_NEAR (fractionOf (right), 0.7, tolerance);
    right.setValue (at (right, 0.9), juce::sendNotificationSync);
    EXPECT_NEAR (fractionOf (left), 0.6, tolerance);
    EXPECT_EQ ((int) position.getProperty ("link"), 3);

    // None: nothing moves along.
    dual->linkChooser.setSelectedId (1, juce::sendNotificationSync);
    // Left goes to 0.1 while right stays at 0.9. This gap is what makes the copy in the next step
    // visible.
    left.setValue (at (left, 0.1), juce::sendNotificationSync);
    EXPECT_NEAR (fractionOf (right), 0.9, tolerance);

    // Absolute: choosing it copies left over right; then both move together.
    dual->linkChooser.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_NEAR (fractionOf (right), 0.1, tolerance);
    right.setValue (at (right, 0.3), juce::sendNotificationSync);
    EXPECT_NEAR (fractionOf (left), 0.3, tolerance);

    auto& buttons = dual->buttonPairs.front();
    // The absolute link is still on, so the partner button takes over the new state.
    buttons.leftControl->setToggleState (! buttons.leftControl->getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (buttons.rightControl->getToggleState(), buttons.leftControl->getToggleState());
    pumpMessages (20);
}

TEST_F (DualTest, LeftAndRightBringTheirPanelToTheFront)
{
    // Gives the chooser a selection that the switch of sides must clear. It is made silently so
    // that no preset is loaded.
    dual->presetChooser.addItem ("x", 1001);
    dual->presetChooser.setSelectedId (1001, juce::dontSendNotification);

    click (dual->rightButton);
    EXPECT_EQ (dual->panel, dual->rightPanel);
    EXPECT_EQ (dual->presetChooser.getSelectedId(), 0);
    // JUCE draws children with a higher index later, so the panel with the higher index lies on
    // top.
    EXPECT_GT (dual->getIndexOfChildComponent (dual->rightPanel.get()), dual->getIndexOfChildComponent (dual->leftPanel.get()));
    EXPECT_FALSE (dual->leftButton.getToggleState());

    click (dual->leftButton);
    EXPECT_EQ (dual->panel, dual->leftPanel);
    EXPECT_GT (dual->getIndexOfChildComponent (dual->leftPanel.get()), dual->getIndexOfChildComponent (dual->rightPanel.get()));
}

TEST_F (DualTest, SavesADualElementWithBothPanels)
{
    struct Case { double mix; int link, midSide; const char* mixText; };
    for (const auto& c : { Case { 0.5, 3, 2, "0.5" }, Case { 1.0, 2, 1, "1.0" } })
    {
        // Set without notifications, so the values exist only in the controls. Saving must read
        // them from there and not from the rack position.
        dual->mixSlider.setValue (c.mix, juce::dontSendNotification);
        dual->linkChooser.setSelectedId (c.link, juce::dontSendNotification);
        dual->midSideChooser.setSelectedId (c.midSide, juce::dontSendNotification);

        juce::XmlElement parent ("Slots");
        dual->savePanelState (&parent);
        auto* e = parent.getChildByName ("Dual");
        ASSERT_NE (e, nullptr);
        // The order of the attributes is checked as well: the mix comes first.
        EXPECT_EQ (e->getAttributeName (0), "mix");
        EXPECT_EQ (e->getStringAttribute ("mix"), c.mixText);
        EXPECT_EQ (e->getStringAttribute ("link"), juce::String (c.link));
        EXPECT_EQ (e->getStringAttribute ("mid_side"), juce::String (c.midSide));
        // The left unit must be the first child and the right unit the second, as the children are
        // told apart by place when loaded.
        ASSERT_EQ (e->getNumChildElements(), 2);
        EXPECT_EQ (e->getChildElement (0)->getStringAttribute ("name"), "UA_1176_1");
        EXPECT_EQ (e->getChildElement (1)->getStringAttribute ("name"), "UA_1176_2");
    }
}

TEST_F (DualTest, LoadingKeepsEachPanelsValuesAndTakesDefaultsForMissingAttributes)
{
    fx.setState (2);
    auto& leftParam = *session().getEquipParams ("UA_1176_1")[0];
    auto& rightParam = *session().getEquipParams ("UA_1176_2")[0];
    // The absolute link is on before loading, which is the case that could go wrong: were it
    // active during the load, the left value 0.2 would be copied over the right one, 0.8.
    dual->linkChooser.setSelectedId (2, juce::sendNotificationSync);

    // Has no attributes of its own, so mix, link and mid/side must take their defaults of 1.0, 2
    // and 1.
    juce::XmlElement dualState ("Dual");
    for (auto [name, value] : { std::pair ("UA_1176_1", 0.2), std::pair ("UA_1176_2", 0.8) })
    {
        auto* single = dualState.createNewChildElement ("Single");
        single->setAttribute ("name", name);
        auto* p = single->createNewChildElement ("PARAM");
        p->setAttribute ("id", 0);
        p->setAttribute ("value", value);
    }

    fx.sink->clear();
    dual->loadPanelState (&dualState);
    // Lets deferred control callbacks run before the checks, because a late one could still carry
    // a value across the link.
    pumpMessages (50);

    EXPECT_NEAR (leftParam.getValue(), 0.2f, 1e-6);
    EXPECT_NEAR (rightParam.getValue(), 0.8f, 1e-6);   // not overwritten through the absolute link
    EXPECT_DOUBLE_EQ (dual->mixSlider.getValue(), 1.0);
    EXPECT_EQ (dual->linkChooser.getSelectedId(), 2);
    EXPECT_EQ (dual->midSideChooser.getSelectedId(), 1);
    EXPECT_EQ ((int) position.getProperty ("link"), 2);
    EXPECT_EQ ((int) position.getProperty ("mid_side"), 1);
    // One message for each of the two units.
    EXPECT_EQ (fx.sent (Msg::CONTROLS).size(), 2u);
    EXPECT_FALSE (fx.sent (Msg::SET_AUDIO_LINK).empty());

    // Afterwards the link works again from the loaded values.
    auto& left = *dual->sliderPairs.front().leftControl;
    left.setValue (left.getValue(), juce::sendNotificationSync);
    left.setValue (at (left, 0.5), juce::sendNotificationSync);
    EXPECT_NEAR (fractionOf (*dual->sliderPairs.front().rightControl), 0.5, 0.011);
}

TEST_F (DualTest, StoredValuesOutsideTheChoicesTakeTheDefaults)
{
    // A value outside its choices is replaced by the default, not moved to the nearest limit: a
    // mix of -0.5 becomes 1.0 and not 0. Text that is no number is treated the same way. The
    // accepted row comes first, so each default then has to replace a different value left in the
    // same strip.
    struct Case { const char* mix; const char* link; const char* midSide; double expectedMix; int expectedLink, expectedMidSide; };
    const Case cases[] = {
        { "0.25", "3", "2", 0.25, 3, 2 },
        { "7", "9", "-1", 1.0, 2, 1 },
        { "nan", "abc", "", 1.0, 2, 1 },
        { "-0.5", "0", "3", 1.0, 2, 1 },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement dualState ("Dual");
        dualState.setAttribute ("mix", c.mix);
        dualState.setAttribute ("link", c.link);
        dualState.setAttribute ("mid_side", c.midSide);
        // Two children are needed for the attributes to be read at all. The second one names a
        // parameter that does not exist, which loading must pass over.
        dualState.createNewChildElement ("Single");
        dualState.createNewChildElement ("Single")->createNewChildElement ("PARAM")->setAttribute ("id", 99999);

        dual->loadPanelState (&dualState);
        EXPECT_DOUBLE_EQ (dual->mixSlider.getValue(), c.expectedMix) << c.mix;
        EXPECT_EQ (dual->linkChooser.getSelectedId(), c.expectedLink) << c.link;
        EXPECT_EQ (dual->midSideChooser.getSelectedId(), c.expectedMidSide) << c.midSide;
        EXPECT_EQ ((int) position.getProperty ("link"), c.expectedLink);
    }
}

TEST_F (DualTest, AbsoluteLinkCarriesAttackToTheRightUnitAndItsServerControl)
{
    fx.setState (2);
    dual->linkChooser.setSelectedId (2, juce::sendNotificationSync);
    // Lets callbacks from choosing the link finish, so they cannot mix with the change made below.
    pumpMessages (20);

    // Parameters are addressed by index, and the name checks make sure that 2 is the attack on
    // both units.
    auto& leftAttack = *session().getEquipParams ("UA_1176_1")[2];
    auto& rightAttack = *session().getEquipParams ("UA_1176_2")[2];
    ASSERT_TRUE (leftAttack.getName (100).endsWith ("Attack"));
    ASSERT_TRUE (rightAttack.getName (100).endsWith ("Attack"));

    fx.sink->clear();
    // The change enters at the left unit's parameter, as from the host. It must travel through the
    // left control and its linked partner to the right unit's parameter, which takes some turns of
    // the message loop. The tolerance allows for knob steps.
    leftAttack.setValueNotifyingHost (0.8f);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (rightAttack.getValue() - 0.8f) < 0.02f; }, 5000));

    // Sends what the right panel has collected now, without waiting for its own timing.
    dual->rightPanel->sendPendingControls();
    bool rightAttackSent = false;
    // Other controls may be sent too, so the search is for at least one message for unit 6 with
    // index 2.
    for (const auto& r : fx.sent (Msg::SET_CONTROL))
        rightAttackSent = rightAttackSent || (r.msg->set_control().equip_id() == 6 && r.msg->set_control().index() == 2);
    EXPECT_TRUE (rightAttackSent);
}

TEST_F (DualTest, ADualElementWithOneChildOnlyMakesBothPanelsResend)
{
    fx.setState (2);
    dual->mixSlider.setValue (0.3, juce::dontSendNotification);
    juce::XmlElement dualState ("Dual");
    dualState.setAttribute ("mix", 0.9);
    dualState.createNewChildElement ("Single");

    fx.sink->clear();
    // With a single child, or with no element, nothing is loaded and the mix of 0.9 is ignored.
    // Both panels send their current controls instead, so the two calls give 2 x 2 = 4 messages.
    dual->loadPanelState (&dualState);
    dual->loadPanelState (nullptr);

    EXPECT_DOUBLE_EQ (dual->mixSlider.getValue(), 0.3);
    EXPECT_EQ (fx.sent (Msg::CONTROLS).size(), 4u);
}

TEST (TitleText, CutBeforeTheFirstNumberMark)
{
    // The cut is made at the first " (#", whatever follows it: "A (#1) (#2)" becomes "A", and an
    // unfinished mark is cut as well. A name without the mark, or an empty one, stays as it is.
    struct Case { const char* name; const char* title; };
    for (const auto& c : { Case { "Comp (#2)", "Comp" }, Case { "Comp", "Comp" }, Case { "A (#1) (#2)", "A" },
                           Case { "Odd (#", "Odd" }, Case { "", "" } })
        EXPECT_EQ (TitleComp::shortTitle (c.name), c.title);
}
