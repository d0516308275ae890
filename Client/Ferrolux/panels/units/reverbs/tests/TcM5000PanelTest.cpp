/*
 * Drives a TC_M5000 panel through its knobs, program menu, host parameters and timer, and compares
 * the recorded MIDI, texts and image frames with expected ones. Knob and host changes wait for the
 * send timer, while construction and a program choice send at once. Reading the recording also
 * empties it, so most tests tick once and discard what came before they act. The last test checks
 * the program menu without a panel.
 */
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/reverbs/TC_M5000.h"
#include "panels/units/reverbs/tests/ReverbPanelTestSupport.h"

#include <limits>

using namespace reverbtest;

namespace
{
    constexpr int unitNumber = 9;

    Bytes paramMessage (int knob, int value)
    {
        return bytesOf (makeM5000ParamMessage (m5000ParamNumberBase + knob, value));
    }

    // Gives the values a program choice should leave in the parameters. Parameter k belongs to
    // knob k, and a stored value outside its range is pulled to the nearest legal one, so a Mix of
    // 329 becomes 100.
    std::array<int, m5000KnobCount> limitedValues (SessionFixture& f, const M5000Program& program)
    {
        std::array<int, m5000KnobCount> values {};
        auto& params = f.session().getEquipParams ("TC_M5000_1");

        for (size_t k = 0; k < values.size(); ++k)
        {
            const auto& range = params[k]->getNormalisableRange();
            values[k] = (int) range.snapToLegalValue ((float) program.values[k]);
        }

        return values;
    }

    class TcM5000Panel : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            f.setState (2);
        }

        // Left to each test instead of SetUp, because construction already sends MIDI and reads
        // the parameters, and one test has to change a parameter first.
        std::unique_ptr<TC_M5000> makePanel()
        {
            return std::make_unique<TC_M5000> (f.session(), unit, f.session().getEquipParams ("TC_M5000_1"));
        }

        // Returns everything recorded since the last read, not just what this tick sent, so
        // earlier messages must be taken out beforehand.
        std::vector<Bytes> tick (TC_M5000& panel)
        {
            panel.timerCallback (TC_M5000::sendTimerId);
            return takeMidi (f, unitNumber);
        }

        SessionFixture f;
        std::shared_ptr<Equip> unit = SessionFixture::makeUnit ("TC_M5000_1", "TC_M5000", unitNumber, 2);
    };
}

TEST_F (TcM5000Panel, constructionSendsTheStoredProgramsKnobsAndTheFirstTickOnlyArmsTheButton)
{
    auto panel = makePanel();

    // The default program is "Church 1" of the first algorithm: knobs 0 to 18, nothing else.
    std::vector<Bytes> expected;

    // The expected values come from the parameters' defaults, turned from the normalised 0 to 1
    // form back into knob values.
    for (int k = 0; k < m5000FirstAlgorithm2Knob; ++k)
        expected.push_back (paramMessage (k, (int) f.session().getEquipParams ("TC_M5000_1")[(size_t) k]->convertFrom0to1 (
                                                  f.session().getEquipParams ("TC_M5000_1")[(size_t) k]->getDefaultValue())));

    EXPECT_EQ (takeMidi (f, unitNumber), expected);
    EXPECT_EQ (panel->getProgramButton().getButtonText(), "Alg: Reverb 1:  Prog: Church 1      ");
    EXPECT_FALSE (panel->getKnob (19).isVisible());
    EXPECT_TRUE (panel->getKnob (18).isVisible());

    // Before the first tick a click must open no menu; dismissAllActiveMenus returns whether there
    // was one to close.
    clickComponent (panel->getProgramButton());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    EXPECT_TRUE (tick (*panel).empty());
    EXPECT_TRUE (panel->isButtonListening());

    clickComponent (panel->getProgramButton());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The menu reports its dismissal through the message loop, so the loop has to run before the
    // absence of MIDI proves anything.
    pumpMessages (20);
    EXPECT_TRUE (takeMidi (f, unitNumber).empty());
}

// A knob with a narrower range than its parameter would clip a host value and show something other
// than what is stored.
TEST_F (TcM5000Panel, everyKnobSpansItsParametersRangeSoItShowsWhatTheParameterHolds)
{
    auto panel = makePanel();
    const auto& params = f.session().getEquipParams ("TC_M5000_1");

    for (int k = 0; k < m5000KnobCount; ++k)
    {
        const auto& range = params[(size_t) k]->getNormalisableRange();
        EXPECT_EQ (panel->getKnob (k).getMinimum(), range.start) << k;
        EXPECT_EQ (panel->getKnob (k).getMaximum(), range.end) << k;
    }

    tick (*panel);
    takeMidi (f, unitNumber);

    // X High at the top of its parameter's range (above the front's 2.00).
    automate (f, "TC_M5000_1: X High", 250.0f);
    EXPECT_EQ (panel->getKnob (5).getValue(), 250.0);
    EXPECT_EQ (tick (*panel), std::vector<Bytes> { paramMessage (5, 250) });
}

// Changes are collected per knob until the tick. They go out in knob order, not in the order they
// were made: knobs 3, 9, 0 and 17 are moved, but 0, 3, 9 and 17 are sent.
TEST_F (TcM5000Panel, aTickSendsEachChangedKnobOnceWithItsLastValue)
{
    auto panel = makePanel();
    tick (*panel);
    takeMidi (f, unitNumber);

    panel->getKnob (3).setValue (100.0, juce::sendNotificationSync);   // Decay
    panel->getKnob (3).setValue (600.0, juce::sendNotificationSync);
    panel->getKnob (9).setValue (2000.0, juce::sendNotificationSync);  // Pre Delay
    // Mix ends on its starting value of 25 and is still sent, since a knob counts as changed once
    // it has been moved.
    panel->getKnob (0).setValue (30.0, juce::sendNotificationSync);    // Mix, back where it was
    panel->getKnob (0).setValue (25.0, juce::sendNotificationSync);
    automate (f, "TC_M5000_1: R Width", 50.0f);

    // The sixth byte is the knob, and the last two hold the value in 7-bit groups: 600 is 4 * 128
    // + 88, giving 0x04 0x58.
    const std::vector<Bytes> expected = {
        { 0x33, 0x01, 0x01, 0x00, 0x20, 0x00, 0x00, 0x19 },
        { 0x33, 0x01, 0x01, 0x00, 0x20, 0x03, 0x04, 0x58 },
        { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 0x0F, 0x50 },
        { 0x33, 0x01, 0x01, 0x00, 0x20, 0x11, 0x00, 0x32 },
    };
    EXPECT_EQ (tick (*panel), expected);
    EXPECT_TRUE (tick (*panel).empty());
}

TEST_F (TcM5000Panel, aProgramChoiceSendsEveryKnobOfItsAlgorithmOnceThenTheProgram)
{
    // The cases go to the second algorithm, back to the first and to the second again, so the four
    // extra knobs must appear, vanish and reappear.
    struct Case { int id; int knobs; bool extraKnobsShown; std::uint8_t code; const char* text; };
    const Case cases[] = {
        { 257, 23, true, 0x11, "Alg: Reverb 2:  Prog: Stone Wall     " },
        { 1, 19, false, 0x01, "Alg: Reverb 1:  Prog: Church 1      " },
        { 256, 23, true, 0x10, "Alg: Reverb 2:  Prog: Wood Fir       " },
    };

    auto panel = makePanel();
    tick (*panel);
    takeMidi (f, unitNumber);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        panel->handleProgramMenuResult (c.id);

        // Read after the choice, but it depends only on the program table and the parameter
        // ranges, not on what the panel stored.
        const auto values = limitedValues (f, *findM5000Program (c.id));
        std::vector<Bytes> expected;

        for (int k = 0; k < c.knobs; ++k)
            expected.push_back (paramMessage (k, values[(size_t) k]));

        expected.push_back ({ 0x33, 0x01, 0x01, 0x02, 0x20, c.code });

        EXPECT_EQ (takeMidi (f, unitNumber), expected);
        EXPECT_EQ (panel->getKnob (19).isVisible(), c.extraKnobsShown);
        EXPECT_EQ (panel->getKnob (22).isVisible(), c.extraKnobsShown);
        EXPECT_EQ (panel->getProgramButton().getButtonText(), c.text);
        EXPECT_EQ (valueOf (f, "TC_M5000_1: Factory Preset"), c.id);
        EXPECT_EQ (panel->getKnob (3).getValue(), values[3]);
        // The choice moves the knobs as well, yet those moves must not be left pending, or the
        // next tick would send them all a second time.
        EXPECT_TRUE (tick (*panel).empty());
    }

    // "Vocal Wet" stores Mix 329: the parameter and the message take 100.
    panel->handleProgramMenuResult (5);
    EXPECT_EQ (valueOf (f, "TC_M5000_1: Mix"), 100);
    EXPECT_EQ (takeMidi (f, unitNumber).front(), paramMessage (0, 100));
}

TEST_F (TcM5000Panel, aDismissedMenuOrAnIdNamingNoProgramSendsNothing)
{
    auto panel = makePanel();
    tick (*panel);
    takeMidi (f, unitNumber);

    // 0 is a dismissed menu; 16 and 280 lie one past the last entry of each algorithm. 64 is
    // different: the table lookup does find the placeholder entry for it, so a null check on the
    // lookup alone would not reject it.
    for (const int result : { 0, 16, 280, 64 })
    {
        SCOPED_TRACE (result);
        // A marker text shows that the handler rewrites the button even when it chooses nothing.
        panel->getProgramButton().setButtonText ("?");
        panel->handleProgramMenuResult (result);
        EXPECT_EQ (panel->getProgramButton().getButtonText(), "Alg: Reverb 1:  Prog: Church 1      ");
    }

    EXPECT_TRUE (takeMidi (f, unitNumber).empty());
    EXPECT_EQ (valueOf (f, "TC_M5000_1: Factory Preset"), 1);
    EXPECT_EQ (valueOf (f, "TC_M5000_1: Mix"), 25);
}

TEST_F (TcM5000Panel, aStoredIdNamingNoEntryShowsTheFallbackTexts)
{
    // 319 is 256 + 63: the second algorithm exists, but its 24 entries end at 279. The algorithm's
    // name and its 23 knobs are therefore still used, while the program name stays empty and the
    // digits show code 1.
    automate (f, "TC_M5000_1: Factory Preset", 319.0f);
    auto panel = makePanel();

    EXPECT_EQ (panel->getProgramButton().getButtonText(), "Alg: Reverb 2:  Prog: ");
    EXPECT_EQ (panel->getCodeDigit (0).getCurrentFrame(), 17);
    EXPECT_EQ (panel->getCodeDigit (1).getCurrentFrame(), 16);
    EXPECT_EQ (panel->getCodeDigit (2).getCurrentFrame(), 16);
    EXPECT_EQ (takeMidi (f, unitNumber).size(), 23u);
}

TEST_F (TcM5000Panel, metersDigitsAndValueTextsShowWhatTheirValuesCallFor)
{
    auto panel = makePanel();

    struct MeterCase { double value; int frame; };
    // The frame is the position of the highest set bit among the low ten: 5 is binary 101 and
    // gives 3, and 1024 has none of those bits and gives 0. Fractions are cut off, NaN and
    // negative infinity give 0, and huge values give the full 10.
    const MeterCase meters[] = {
        { 0.0, 0 }, { 1.0, 1 }, { 5.0, 3 }, { 1023.0, 10 }, { 1024.0, 0 }, { 2.7, 2 },
        { std::numeric_limits<double>::quiet_NaN(), 0 }, { -std::numeric_limits<double>::infinity(), 0 },
        { std::numeric_limits<double>::infinity(), 10 }, { 1.0e300, 10 },
    };

    for (const auto& c : meters)
    {
        SCOPED_TRACE (c.value);
        unit->meterValues.set (1, c.value);
        // Timer 0 refreshes the meters and is separate from the send timer.
        panel->timerCallback (0);
        EXPECT_EQ (panel->getMeter (1).getCurrentFrame(), c.frame);
        EXPECT_EQ (m5000MeterFrame (c.value), c.frame);
    }

    // "Ambience" has the code 39.
    panel->handleProgramMenuResult (m5000ProgramId (1, 23));
    // Digit 0 is the units place, and digit n is drawn by frame 16 + n: 9 gives 25, 3 gives 19 and
    // the leading 0 gives 16.
    EXPECT_EQ (panel->getCodeDigit (0).getCurrentFrame(), 25);
    EXPECT_EQ (panel->getCodeDigit (1).getCurrentFrame(), 19);
    EXPECT_EQ (panel->getCodeDigit (2).getCurrentFrame(), 16);

    struct TextCase { int knob; double value; const char* text; };
    // Knob values are whole numbers in the parameter's own step, so 42 reads as 4.2 seconds, 70 as
    // a factor of 0.7 and 300 as 30 ms. Others are looked up as rows of a label list.
    const TextCase texts[] = {
        { 3, 42, "4.2 Sec" }, { 4, 70, "0.7 X Mult" }, { 9, 300, "30 ms" }, { 0, 25, "25 %" },
        { 6, 11, "11 " }, { 7, 3, "Horseshoe" }, { 11, 30, "Flat" }, { 1, 98, "-1.0 dB" }, { 18, 1, "On" },
    };

    for (const auto& c : texts)
    {
        SCOPED_TRACE (c.text);
        panel->getKnob (c.knob).setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (panel->getKnob (c.knob).getValueLabel().getText(), c.text);
    }
}

// The placeholder has id 0, which a JUCE menu uses to report a dismissal, so it can't be offered.
// That leaves 15 of the first algorithm's 16 entries.
TEST (TcM5000Menu, offersEveryProgramButThePlaceholderUnderItsProgramId)
{
    const auto items = menuItems (TC_M5000::makeProgramMenu());
    ASSERT_EQ (items.size(), 15u + 24u);

    for (const auto& [id, text] : items)
    {
        const auto* program = findM5000Program (id);
        ASSERT_NE (program, nullptr) << id;
        EXPECT_NE (id, 0);
        EXPECT_EQ (text, findM5000Algorithm (id)->name + program->name);
    }

    // With the placeholder gone, the second algorithm starts at position 15, so a position in the
    // menu is not a program id.
    EXPECT_EQ (items[15].first, 256);
    EXPECT_EQ (items[15].second, "Reverb 2: Wood Fir       ");
}
