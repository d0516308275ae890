/*
 * Drives a BRIC_M7 panel without hardware: the tests move knobs, automate parameters or pass menu
 * results to the handlers, then run timer ticks and inspect the MIDI and control messages the
 * session's sink has captured. A new panel has two blocks waiting, the parameter block and the
 * program dump, and each tick sends at most one of them, the parameter block first. Tests that
 * look at later edits therefore call drainConstructionBlocks before they start. Time comes from a
 * clock the tests advance themselves, and rebuilding the panel with makePanel shows which settings
 * survive in the session.
 */
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/reverbs/BRIC_M7.h"
#include "panels/units/reverbs/BricM7Programs.h"
#include "panels/units/reverbs/BricM7Tables.h"
#include "panels/units/reverbs/tests/ReverbPanelTestSupport.h"

#include <functional>

using namespace reverbtest;

namespace
{
    constexpr int unitNumber = 7;

    // An unknown name fails the test but does not stop it; the search returns an empty field and
    // the checks that follow run on.
    BricField fieldOf (const char* parameterName)
    {
        for (const auto& s : bricProgramParameters)
            if (juce::String (s.parameterName) == parameterName)
                return s.field;

        ADD_FAILURE() << parameterName;
        return {};
    }

    // The 0 returned for an unknown label is a row number like any other, so only the recorded
    // failure tells the two apart.
    int levelRow (const juce::String& label)
    {
        for (size_t i = 0; i < bricLevelLabels.size(); ++i)
            if (bricLevelLabels[i].label == label)
                return (int) i;

        ADD_FAILURE() << label;
        return 0;
    }

    class BricM7Panel : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The state has to be set before the ticks: with state 1 a tick brings no MIDI to the
            // sink, as the last test shows.
            f.setState (2);
            panel = makePanel();
        }

        // When a test assigns the result to panel, the new panel is built before the old one is
        // destroyed, so for a moment both exist on the same session and unit.
        std::unique_ptr<BRIC_M7> makePanel()
        {
            return std::make_unique<BRIC_M7> (f.session(), unit, f.session().getEquipParams ("BRIC_M7_1"));
        }

        // Returns what this one tick produced for the unit. The messages are taken out of the
        // sink, so the next tick starts from an empty list.
        std::vector<Bytes> tick()
        {
            tickBric (*panel, clock);
            return takeMidi (f, unitNumber);
        }

        // Two ticks are needed because the parameter block and the dump leave on separate ticks.
        void drainConstructionBlocks()
        {
            tick();
            tick();
            f.sink->clear();
        }

        // Members are destroyed in reverse order, so the panel goes first, while its unit, the
        // session and the clock still exist. Keep panel last.
        ScopedBricClock clock;
        SessionFixture f;
        std::shared_ptr<Equip> unit = SessionFixture::makeUnit ("BRIC_M7_1", "BRIC_M7", unitNumber);
        std::unique_ptr<BRIC_M7> panel;
    };
}

TEST_F (BricM7Panel, sendsNothingBeforeTheFirstTickThenTheParameterBlockThenTheDump)
{
    // Construction only marks the blocks for sending; nothing leaves until the timer runs.
    EXPECT_TRUE (f.sink->all().empty());

    // Clicks before the first tick reach no listener: no menu opens.
    clickComponent (panel->getButton (BRIC_M7::ButtonId::factoryProgram));
    // dismissAllActiveMenus returns true only when a menu was open, so it doubles as the test for
    // one.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // Apart from the four bytes set below, the first block must equal the template.
    auto block = bytesOf (bricParamBlockTemplate);
    block[72] = 0x07; block[73] = 0x07; block[74] = 0x02; block[75] = 0x0E;
    EXPECT_EQ (tick(), std::vector<Bytes> { block });

    // Entry 0 holds the parameters' defaults, so the dump goes out exactly as stored.
    EXPECT_EQ (tick(), std::vector<Bytes> { bytesOf (bricFactoryPrograms[0].dump) });
    // Both blocks are out and nothing has changed since, so a third tick has nothing to send.
    EXPECT_TRUE (tick().empty());

    clickComponent (panel->getButton (BRIC_M7::ButtonId::factoryProgram));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Menu results arrive through the message loop; pumping it lets the dismissal reach the panel
    // before the check that it sends nothing.
    pumpMessages (20);
    EXPECT_TRUE (f.sink->all().empty());
}

TEST_F (BricM7Panel, theFirstTickWaitsAFullIntervalFromTheTimersStart)
{
    // JUCE's timer thread fires a new timer early when it was busy as the timer started.
    clock.advance (BRIC_M7::sendIntervalMs - 176);
    // The callback is called directly, not through tick(), because the test needs control over how
    // much time has passed.
    panel->timerCallback (BRIC_M7::sendTimerId);
    EXPECT_FALSE (panel->areButtonsListening());
    EXPECT_TRUE (takeMidi (f, unitNumber).empty());
    // The early call sets the timer to the time still missing: with all but 176 ms of the interval
    // gone, 176 remain. The later call puts the full interval back.
    EXPECT_EQ (panel->getTimerInterval (BRIC_M7::sendTimerId), 176);

    clock.advance (176);
    panel->timerCallback (BRIC_M7::sendTimerId);
    EXPECT_TRUE (panel->areButtonsListening());
    // One message, not two: the dump waits for the next interval even though the first tick came
    // late.
    EXPECT_EQ (takeMidi (f, unitNumber).size(), 1u);
    EXPECT_EQ (panel->getTimerInterval (BRIC_M7::sendTimerId), BRIC_M7::sendIntervalMs);
}

TEST_F (BricM7Panel, editsBetweenTwoTicksLeaveAsOneBlockWithTheLatestValues)
{
    drainConstructionBlocks();

    // The two bytes carry the level in halves of four bits: 06 0D is 6 * 16 + 13 = 109, the number
    // the dry level field reads further down for the same "-6.0 dB".
    struct Case { const char* wet; std::uint8_t high, low; };
    const Case cases[] = { { "-6.0 dB", 0x06, 0x0D }, { "Full", 0x07, 0x09 }, { "Off", 0x00, 0x00 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wet);
        // The first value is there to be overtaken. A single block that carries the second value
        // proves that edits are merged and not queued.
        panel->getKnob (0).setValue (10.0, juce::sendNotificationSync);
        panel->getKnob (0).setValue (levelRow (c.wet), juce::sendNotificationSync);
        EXPECT_EQ (panel->getKnob (0).getLabel().getText(), c.wet);

        const auto sent = tick();
        ASSERT_EQ (sent.size(), 1u);
        ASSERT_EQ (sent[0].size(), bricParamBlockSize);
        EXPECT_EQ (sent[0][8], c.high);
        EXPECT_EQ (sent[0][9], c.low);
        // The checksum covers the edited bytes, so it has to be computed anew for each block that
        // goes out.
        EXPECT_EQ (storedBricChecksum (sent[0]), computeBricChecksum (sent[0]));
        EXPECT_EQ (valueOf (f, "BRIC_M7_1: Wet Mix    "), levelRow (c.wet));
    }

    // Both blocks changed within one interval: the parameter block first, the dump next.
    panel->getKnob (1).setValue (levelRow ("-6.0 dB"), juce::sendNotificationSync);
    panel->getKnob (6).setValue (22.0, juce::sendNotificationSync);   // Size
    // These two calls must stay separate statements in this order, since each one runs a tick and
    // the first has to yield the parameter block.
    auto first = tick();
    auto second = tick();
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (first[0].size(), bricParamBlockSize);
    EXPECT_EQ (readBricField (first[0], bricDryLevelField), 109);
    EXPECT_EQ (second[0].size(), bricProgramDumpSize);
    EXPECT_EQ (readBricField (second[0], fieldOf ("BRIC_M7_1: Size")), 22);
    EXPECT_EQ (storedBricChecksum (second[0]), computeBricChecksum (second[0]));
    EXPECT_TRUE (tick().empty());
}

TEST_F (BricM7Panel, automationMovesKnobsIntoTheDumpButLeavesTheMenuSettingsAlone)
{
    drainConstructionBlocks();

    automate (f, "BRIC_M7_1: Size", 20.0f);
    EXPECT_EQ (panel->getKnob (6).getValue(), 20.0);
    EXPECT_EQ (panel->getKnob (6).getLabel().getText(), bricSizeLabels[20]);
    auto sent = tick();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (readBricField (sent[0], fieldOf ("BRIC_M7_1: Size")), 20);

    // Gathers the texts of the five menu buttons so that they can be compared in one go before and
    // after the automation.
    auto buttonTexts = [this]
    {
        juce::StringArray texts;

        for (auto id : { BRIC_M7::ButtonId::reverbTime, BRIC_M7::ButtonId::preDelay, BRIC_M7::ButtonId::delayTime,
                         BRIC_M7::ButtonId::audioFormat, BRIC_M7::ButtonId::factoryProgram })
            texts.add (panel->getButton (id).getButtonText());

        return texts;
    };

    // const auto copies even where a getter returns a reference, so the later comparisons are
    // against the old contents and not against themselves.
    const auto textsBefore = buttonTexts();
    const auto dumpBefore = panel->getProgramDump();
    const auto blockBefore = panel->getParamBlock();

    automate (f, "BRIC_M7_1: Reverb Time", 40.0f);
    automate (f, "BRIC_M7_1: Pre Delay", 30.0f);
    automate (f, "BRIC_M7_1: Delay Time", 12.0f);
    automate (f, "BRIC_M7_1: Audio Format", 2.0f);
    automate (f, "BRIC_M7_1: Factory Preset", 37.0f);

    EXPECT_EQ (buttonTexts(), textsBefore);
    EXPECT_EQ (panel->getProgramDump(), dumpBefore);
    EXPECT_EQ (panel->getParamBlock(), blockBefore);
    // The parameters now differ from what the panel shows, yet neither block was marked, so there
    // is nothing to send.
    EXPECT_TRUE (tick().empty());
}

// The construction blocks are not drained here. The test never advances the clock, so they stay
// unsent and the MIDI check at the end finds nothing.
TEST_F (BricM7Panel, everyInputKnobChangeSendsOneSetControlAtOnce)
{
    panel->getInputKnob().setValue (5.0, juce::sendNotificationSync);
    automate (f, "BRIC_M7_1: Input Gain", 7.0f);

    // The base's 100 ms batching sends nothing more for this unit.
    pumpMessages (150);

    const auto sent = f.sink->withId (ClientAudio::msg_base::SET_CONTROL);
    ASSERT_EQ (sent.size(), 2u);

    for (size_t i = 0; i < sent.size(); ++i)
    {
        const auto& m = sent[i].msg->set_control();
        EXPECT_EQ (m.equip_id(), unitNumber);
        EXPECT_EQ (m.index(), 0);
        // The knob edit comes first and the automation second, each as its own message: unlike the
        // blocks, these are not merged.
        EXPECT_EQ (m.value(), i == 0 ? 5.0f : 7.0f);
    }

    EXPECT_TRUE (panel->getInputKnob().isVisible());
    EXPECT_TRUE (f.sink->withId (ClientAudio::msg_base::MIDI_CMD).empty());
}

TEST_F (BricM7Panel, aFactoryProgramChoiceLoadsTheProgramAndSendsItsDump)
{
    drainConstructionBlocks();
    sessiontest::LogCapture log (f.session().getLogger());

    // Item ids start at 1 because JUCE reports a dismissed menu as 0, so result 38 stands for
    // entry 37. The parameter and the log line hold the entry number.
    panel->handleFactoryPresetResult (38);

    const auto& entry = bricFactoryPrograms[37];
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::factoryProgram).getButtonText(), entry.displayName);
    EXPECT_EQ (valueOf (f, "BRIC_M7_1: Factory Preset"), 37);
    EXPECT_TRUE (log.contains (" Set new preset to 37"));

    for (const auto& s : bricProgramParameters)
    {
        SCOPED_TRACE (s.parameterName);
        EXPECT_EQ (valueOf (f, s.parameterName), readBricField (entry.dump, s.field));
    }

    EXPECT_EQ (panel->getKnob (6).getValue(), readBricField (entry.dump, fieldOf ("BRIC_M7_1: Size")));
    // The reverb time field counts from 0 and indexes the text list directly, without the offset
    // of 1 that menu results have.
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::reverbTime).getButtonText(),
               panel->getReverbTimeTexts()[readBricField (entry.dump, fieldOf ("BRIC_M7_1: Reverb Time"))]);

    // The choice marks the dump alone, which must match the stored program byte for byte, and no
    // parameter block follows it.
    EXPECT_EQ (tick(), std::vector<Bytes> { bytesOf (entry.dump) });
    EXPECT_TRUE (tick().empty());
}

TEST_F (BricM7Panel, menuResultsOutsideTheListsAndDismissalsChangeNothing)
{
    drainConstructionBlocks();
    const auto dumpBefore = panel->getProgramDump();
    const auto blockBefore = panel->getParamBlock();

    using Handler = void (BRIC_M7::*) (int);
    // Pairs each handler with the button whose text it has to restore, so that one loop can cover
    // all five menus.
    const std::pair<Handler, BRIC_M7::ButtonId> menus[] = {
        { &BRIC_M7::handleFactoryPresetResult, BRIC_M7::ButtonId::factoryProgram },
        { &BRIC_M7::handleReverbTimeResult, BRIC_M7::ButtonId::reverbTime },
        { &BRIC_M7::handlePreDelayResult, BRIC_M7::ButtonId::preDelay },
        { &BRIC_M7::handleDelayTimeResult, BRIC_M7::ButtonId::delayTime },
        { &BRIC_M7::handleAudioFormatResult, BRIC_M7::ButtonId::audioFormat },
    };

    for (const auto& [handler, buttonId] : menus)
    {
        auto& button = panel->getButton (buttonId);
        const auto text = button.getButtonText();

        // 0 is a dismissed menu, -1 lies below the first item id and 237 is expected to lie beyond
        // the end of each list.
        for (const int result : { 0, -1, 237 })
        {
            SCOPED_TRACE (text + " " + juce::String (result));
            // Without the overwritten text, a handler that did nothing at all would pass; now the
            // old text can only come back if the handler writes it.
            button.setButtonText ("?");
            (panel.get()->*handler) (result);
            EXPECT_EQ (button.getButtonText(), text);
        }
    }

    EXPECT_EQ (valueOf (f, "BRIC_M7_1: Factory Preset"), 0);
    EXPECT_EQ (panel->getProgramDump(), dumpBefore);
    EXPECT_EQ (panel->getParamBlock(), blockBefore);
    // Clear flags mean that the next tick would send nothing either.
    EXPECT_FALSE (panel->isBlockDirty() || panel->isDumpDirty());
}

TEST_F (BricM7Panel, timeAndFormatChoicesWriteTheirFieldsAndParameters)
{
    drainConstructionBlocks();
    const auto reverbField = fieldOf ("BRIC_M7_1: Reverb Time");

    // The last reverb time lies one step beyond the parameter's range: the parameter stands
    // at its maximum, 135, and holds the step 136 the dump takes.
    panel->handleReverbTimeResult (137);
    // Result 137 is step 136. Two ways of reading the parameter differ on purpose here: valueOf
    // gives the limited 135, while the panel's getParamValue gives the step that was chosen.
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::reverbTime).getButtonText(), "30.00 Sec ");
    EXPECT_EQ (readBricField (panel->getProgramDump(), reverbField), 136);
    EXPECT_EQ (valueOf (f, "BRIC_M7_1: Reverb Time"), 135);
    EXPECT_EQ (panel->getParamValue ("BRIC_M7_1: Reverb Time"), 136);

    panel->handlePreDelayResult (4);
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::preDelay).getButtonText(), "  6 mSec");
    EXPECT_EQ (valueOf (f, "BRIC_M7_1: Pre Delay"), 3);

    // The reverb time and the pre delay both live in the dump, so the two choices leave together
    // in one message.
    const auto sent = tick();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (readBricField (sent[0], reverbField), 136);
    EXPECT_EQ (readBricField (sent[0], fieldOf ("BRIC_M7_1: Pre Delay")), 3);

    panel->handleAudioFormatResult (2);
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::audioFormat).getButtonText(), "Mono L");
    EXPECT_EQ (valueOf (f, "BRIC_M7_1: Audio Format"), 1);
    // The audio format belongs to the parameter block. The dump went out on the tick before, so
    // this block is alone.
    const auto block = tick();
    ASSERT_EQ (block.size(), 1u);
    EXPECT_EQ (block[0][13], 1);

    // A new panel shows and sends the step that was chosen.
    panel = makePanel();
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::reverbTime).getButtonText(), "30.00 Sec ");
    EXPECT_EQ (readBricField (panel->getProgramDump(), reverbField), 136);
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::audioFormat).getButtonText(), "Mono L");

    // Any step inside the range drops the one above it.
    panel->handleReverbTimeResult (136);
    // Step 135 is the parameter's own maximum, and step 136 left the parameter at 135 too. Only a
    // new panel shows that the extra step was really forgotten.
    panel = makePanel();
    EXPECT_EQ (panel->getButton (BRIC_M7::ButtonId::reverbTime).getButtonText(), "29.00 Sec ");
    EXPECT_EQ (readBricField (panel->getProgramDump(), reverbField), 135);
}

TEST_F (BricM7Panel, theModulationKnobsTopStepStaysWhereverItComesFrom)
{
    const auto modulationField = fieldOf ("BRIC_M7_1: Modulation");
    // The knob reaches one step further than its parameter, whose maximum is 10; the checks below
    // rely on that gap.
    ASSERT_EQ (panel->getKnob (2).getMaximum(), 11.0);

    struct Case
    {
        const char* what;
        std::function<void()> choose;
    };

    // The lambdas capture the fixture and not the panel, so the second case acts on the panel that
    // the first one built at its end.
    const Case cases[] = {
        { "dragged to the top", [this] { panel->getKnob (2).setValue (11.0, juce::sendNotificationSync); } },
        { "set as a factory program sets it", [this]
          {
              // Setting the parameter alone is not enough; restoreFactoryPreset then makes the
              // panel take the values up.
              panel->setParamValue ("BRIC_M7_1: Modulation", 11);
              panel->restoreFactoryPreset();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A JUCE slider reports nothing when it is set to the value it already has, so each case
        // starts well away from 11.
        panel->getKnob (2).setValue (3.0, juce::sendNotificationSync);
        drainConstructionBlocks();
        c.choose();
        pumpMessages (20);

        EXPECT_EQ (panel->getKnob (2).getLabel().getText(), "High");
        EXPECT_EQ (readBricField (panel->getProgramDump(), modulationField), 11);
        // The parameter stops at 10 while the knob and the dump stand at 11.
        EXPECT_EQ (valueOf (f, "BRIC_M7_1: Modulation"), 10);

        // The base's resend of the unit's state moves every knob to its parameter again.
        panel->loadState (nullptr);
        pumpMessages (20);
        EXPECT_EQ (panel->getKnob (2).getValue(), 11.0);

        panel = makePanel();
        pumpMessages (20);
        EXPECT_EQ (panel->getKnob (2).getLabel().getText(), "High");
        EXPECT_EQ (readBricField (panel->getProgramDump(), modulationField), 11);
        // The rebuilt panel has its own two blocks waiting; they are removed so that they do not
        // run into the next case.
        drainConstructionBlocks();
    }

    // A device preset saved on the top step brings it back.
    panel->saveUserPreset ("top");
    // Moving to 4 drops the top step first, so the 11 seen after loading must come from the
    // preset.
    panel->getKnob (2).setValue (4.0, juce::sendNotificationSync);
    panel->loadUserPreset ("top");
    pumpMessages (20);
    EXPECT_EQ (panel->getKnob (2).getValue(), 11.0);
    EXPECT_EQ (readBricField (panel->getProgramDump(), modulationField), 11);

    // One step down from the top is the parameter's maximum again.
    panel->getKnob (2).setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (readBricField (panel->getProgramDump(), modulationField), 10);
    panel = makePanel();
    // Step 10 is labelled "9" and step 11 "High". The parameter holds 10 in both situations, so a
    // wrongly kept extra step would show as "High" here.
    EXPECT_EQ (panel->getKnob (2).getLabel().getText(), "9");
}

TEST_F (BricM7Panel, menuItemIdsNameTheEntriesTheHandlersChoose)
{
    const auto programs = menuItems (BRIC_M7::makeFactoryPresetMenu());
    ASSERT_EQ (programs.size(), bricFactoryPrograms.size());

    for (size_t i = 0; i < programs.size(); ++i)
    {
        // This offset of 1 is what the handlers take off again, so the menus and the handlers have
        // to change together.
        EXPECT_EQ (programs[i].first, (int) i + 1);
        // The display name has more in front of the item's text, so only its end is compared,
        // without regard to case or trailing blanks.
        EXPECT_TRUE (bricFactoryPrograms[i].displayName.trimEnd().endsWithIgnoreCase (": " + programs[i].second.trimEnd())) << i;
    }

    // Item 37 is the program that result 38 chooses in the factory program test.
    EXPECT_EQ (programs[37].second.trimEnd(), "Large Hall");

    const std::pair<juce::PopupMenu, const juce::StringArray*> timeMenus[] = {
        { panel->makePreDelayMenu(), &panel->getPreDelayTexts() },
        { panel->makeReverbTimeMenu(), &panel->getReverbTimeTexts() },
        { panel->makeDelayTimeMenu(), &panel->getDelayTimeTexts() },
    };

    for (const auto& [menu, texts] : timeMenus)
    {
        const auto items = menuItems (menu);
        ASSERT_EQ ((int) items.size(), texts->size());

        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].first, (int) i + 1);
            EXPECT_EQ (items[i].second, (*texts)[(int) i]);
        }
    }

    EXPECT_EQ (panel->getPreDelayTexts().size(), 86);
    // The last item id is therefore 137, which chooses step 136, the one beyond the parameter's
    // range.
    EXPECT_EQ (panel->getReverbTimeTexts().size(), 137);
    EXPECT_EQ (panel->getDelayTimeTexts().size(), 113);
}

TEST_F (BricM7Panel, aMenuStillOpenWhenItsPanelGoesIsDroppedOnDismissal)
{
    drainConstructionBlocks();
    juce::Component holder;
    holder.setSize (1000, 400);
    holder.addAndMakeVisible (*panel);

    panel->showFactoryPresetMenu();
    panel->showAudioFormatMenu();
    // The panel goes while its menus are open, so their results come in after it no longer exists.
    panel.reset();

    // True shows that a menu did outlive the panel; otherwise the rest of the test would prove
    // nothing.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The result of a dismissed menu is delivered here, and it must not reach the destroyed panel.
    pumpMessages (50);
    EXPECT_TRUE (f.sink->all().empty());
}

TEST_F (BricM7Panel, aShortParameterListMakesNoPanel)
{
    auto params = f.session().getEquipParams ("BRIC_M7_1");
    // The assertion makes sure that the list was complete, so that the exception is due to the one
    // parameter removed below.
    ASSERT_EQ (params.size(), 23u);
    params.pop_back();
    EXPECT_THROW (BRIC_M7 (f.session(), unit, params), std::out_of_range);
}

TEST_F (BricM7Panel, blocksMarkedWhileNotGrantedGoOutOnlyWithTheirNextEdit)
{
    f.setState (1);
    // The tick uses up the block's mark although nothing reaches the sink. Two ticks do this for
    // both construction blocks.
    EXPECT_TRUE (tick().empty());
    EXPECT_TRUE (tick().empty());

    f.setState (2);
    // Returning to state 2 does not bring the lost blocks back.
    EXPECT_TRUE (tick().empty());

    panel->getKnob (6).setValue (7.0, juce::sendNotificationSync);   // Size
    auto expected = bytesOf (bricFactoryPrograms[0].dump);
    writeBricField (expected, fieldOf ("BRIC_M7_1: Size"), 7);
    // Sealing has to follow the write, because the stored checksum must match the changed field.
    sealBricBlock (expected);
    // The edit marks only the dump, so the parameter block stays unsent until one of its own
    // settings changes.
    EXPECT_EQ (tick(), std::vector<Bytes> { expected });
}
