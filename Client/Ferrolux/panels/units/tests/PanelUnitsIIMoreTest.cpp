/*
 * Drives eight unit panels over a session fixture and checks what they show and what they send.
 * Most tests use the local Fixture, which builds a panel, flushes what building marked and empties
 * the sink, so later reads hold only the test's own changes. A change comes from a click, a direct
 * move or the host's side of a parameter; settle() then lets queued messages run before widgets,
 * lamps and parameters are read. The meter and link tests are tables handed to shared checkers,
 * and the last test renders the panels to pictures.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/framework/LED.h"
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/SliderCustom.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/API_2500P.h"
#include "panels/units/AS_ECOMP.h"
#include "panels/units/BIN_603M.h"
#include "panels/units/CHAND_CB.h"
#include "panels/units/LOOP_SA.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/RND_5057.h"
#include "panels/units/RND_OPFET.h"
#include "panels/units/WA_T805.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

/*  The eight table panels of the second run: their meters and lamps on real readings, the
    switch lamps and the Grit rule of the two-stage compressor, the step buttons, the
    Echo/Rec group, the left/right pairs, the hidden "Mid/Side:" chooser, and a contact sheet.
*/

using namespace unitpanels;

namespace
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    // Link modes by number, as the rows of the link table hold them.
    constexpr int none = 1, absolute = 2, relative = 3;

    /** A panel on the real catalogue with the SET_CONTROLs of its building already sent. */
    struct Fixture
    {
        // Set before a panel exists: in state 1 a moved control sends nothing, and the lists of
        // sent controls would stay empty.
        Fixture() { fixture.setState (2); }

        template <class Panel>
        std::unique_ptr<Panel> build (const juce::String& unitName, const juce::String& model)
        {
            // The namespace has to be written out, because inside this struct the plain name finds
            // the member itself.
            auto panel = unitpanels::build<Panel> (fixture, unitName, model);
            panel->setVisible (true);
            // Sending first and clearing second matters: a control still pending here would go out
            // with the test's first batch and look like part of its result.
            panel->sendPendingControls();
            fixture.sink->clear();
            return panel;
        }

        // Takes the value in the parameter's own range and goes through the host's path, which
        // works in 0 to 1.
        void set (const juce::String& name, float realValue)
        {
            auto& p = fixture.param (name);
            p.setValueNotifyingHost (p.convertTo0to1 (realValue));
        }

        // The inverse of set(): a four-position control on its last step reads 3, not 1.
        float value (const juce::String& name)
        {
            auto& p = fixture.param (name);
            return p.convertFrom0to1 (p.getValue());
        }

        // Sends the pending batch at once instead of waiting for its timer, and empties the sink,
        // so each call returns only what changed since the one before. A test may also call it
        // just to start from nothing.
        std::vector<std::pair<int, int>> sent (EquipComp& panel)
        {
            panel.sendPendingControls();
            auto controls = sentControls (*fixture.sink);
            fixture.sink->clear();
            return controls;
        }

        SessionFixture fixture;
    };
}

// Each row gives the readings, then the frames expected right after building, then those after a
// refresh. AS_ECOMP has the same frames in both lists because its needle shows at once; the other
// panels rest at 0 until they are refreshed. Needles have 90 frames: 0.5 x 89 = 44.5 gives 45,
// 0.0056 x 89 = 0.498 gives 0, and 0.0057 x 89 = 0.507 gives 1.
TEST (PanelsIIMore, metersShowTheirRulesAtBuildOrFromTheFirstRefresh)
{
    // Strips read a value as a bit mask, cut to a whole number, and show the highest set bit plus
    // one. On BIN_603M 5.9 becomes 5, bits 0 and 2, so frame 3. Bits above the strip are ignored:
    // 256 is bit 8 and leaves an eight-step bar at 0, while -1 has all bits set and fills it.
    // RND_5057 reads a colour, and red wins over green: 24575 is 0x5FFF with green 95, still dark,
    // and 24576 is 0x6000 with green 96, lit.
    const MeterCase cases[] = {
        { "AS_ECOMP shows its needle at once: 0.5 is 44.5, away from zero", builder<AS_ECOMP> ("AS_ECOMP_1", "AS_ECOMP"), { 0.5 }, { 45 }, { 45 } },
        { "AS_ECOMP: 0.0056 stays at frame 0", builder<AS_ECOMP> ("AS_ECOMP_1", "AS_ECOMP"), { 0.0056 }, { 0 }, { 0 } },
        { "AS_ECOMP: 0.0057 reaches frame 1", builder<AS_ECOMP> ("AS_ECOMP_1", "AS_ECOMP"), { 0.0057 }, { 1 }, { 1 } },
        { "AS_ECOMP without meter values rests", builder<AS_ECOMP> ("AS_ECOMP_1", "AS_ECOMP"), {}, { 0 }, { 0 } },
        { "AS_ECOMP: NaN rests", builder<AS_ECOMP> ("AS_ECOMP_1", "AS_ECOMP"), { notANumber }, { 0 }, { 0 } },
        { "AS_ECOMP: beyond 1 pins", builder<AS_ECOMP> ("AS_ECOMP_1", "AS_ECOMP"), { 1e300 }, { 89 }, { 89 } },
        { "RND_OPFET bars 3, 128, 256; lamp exactly 0.95 is still level 1", builder<RND_OPFET> ("RND_OPFET_1", "RND_OPFET"), { 3.0, 128.0, 256.0, 0.95 }, { 0, 0, 0, 0 }, { 2, 8, 0, 1 } },
        { "RND_OPFET bars 2.9, -1, NaN; lamp 0.96", builder<RND_OPFET> ("RND_OPFET_2", "RND_OPFET"), { 2.9, -1.0, notANumber, 0.96 }, { 0, 0, 0, 0 }, { 2, 8, 0, 2 } },
        { "RND_OPFET with three values leaves the lamp dark", builder<RND_OPFET> ("RND_OPFET_1", "RND_OPFET"), { 1.0, 1e300, -INFINITY }, { 0, 0, 0, 0 }, { 1, 0, 0, 0 } },
        { "LOOP_SA lamps: 0.48 dark, 0.49 lit, 0.95 and 1.0 capped at the lit frame", builder<LOOP_SA> ("LOOP_SA_1", "LOOP_SA"), { 0.48, 0.49, 0.95, 1.0 }, { 0, 0, 0, 0 }, { 0, 1, 1, 1 } },
        { "LOOP_SA: negative and NaN dark; two values leave lamps 2 and 3 dark", builder<LOOP_SA> ("LOOP_SA_1", "LOOP_SA"), { -0.7, notANumber }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { "API_2500P needles: 0.5 and above 1", builder<API_2500P> ("API_2500P_1", "API_2500P"), { 0.5, 1.7 }, { 0, 0 }, { 45, 89 } },
        { "API_2500P with one value rests its second needle", builder<API_2500P> ("API_2500P_1", "API_2500P"), { -0.5 }, { 0, 0 }, { 0, 0 } },
        { "WA_T805 strips: 6 (bits 1, 2) and 16 (bit 4 only)", builder<WA_T805> ("WA_T805_1", "WA_T805"), { 6.0, 16.0 }, { 0, 0 }, { 3, 0 } },
        { "WA_T805 strips: -1 and 15 light the top", builder<WA_T805> ("WA_T805_1", "WA_T805"), { -1.0, 15.0 }, { 0, 0 }, { 4, 4 } },
        { "WA_T805 with one value rests its second strip", builder<WA_T805> ("WA_T805_1", "WA_T805"), { 0.9 }, { 0, 0 }, { 0, 0 } },
        { "BIN_603M: bits 19 and 20 show the top", builder<BIN_603M> ("BIN_603M_1", "BIN_603M"), { 1572864.0 }, { 0 }, { 20 } },
        { "BIN_603M: bit 20 alone shows nothing", builder<BIN_603M> ("BIN_603M_1", "BIN_603M"), { 1048576.0 }, { 0 }, { 0 } },
        { "BIN_603M: 5.9 is 5", builder<BIN_603M> ("BIN_603M_1", "BIN_603M"), { 5.9 }, { 0 }, { 3 } },
        { "RND_5057 lamps: white is red's, green is green's", builder<RND_5057> ("RND_5057_1", "RND_5057"), { (double) 0xFFFFFF, (double) 0x00FF00 }, { 0, 0 }, { 2, 1 } },
        { "RND_5057: 24575.9 truncates to green 95", builder<RND_5057> ("RND_5057_1", "RND_5057"), { 24575.9, 24576.0 }, { 0, 0 }, { 0, 1 } },
        { "RND_5057 with one value drives lamp A only", builder<RND_5057> ("RND_5057_1", "RND_5057"), { 224.0 * 65536.0 }, { 0, 0 }, { 2, 0 } },
    };

    for (const auto& c : cases)
        checkMeterCase (c);
}

// Two of the eight lamps light for each combination, one in each half. Counting a switch as 0 or
// 1, the first is 2 x crossover + flip and the second is 4 + 2 x crossover + (1 - flip). Crossover
// on with flip off gives 2 and 4 + 2 + 1 = 7.
TEST (PanelsIIMore, rndOpfetLampsShowTheSwitchCombinationWhicheverWayItIsSet)
{
    const struct
    {
        bool crossover;
        bool flip;
        std::vector<int> lit;
    } cases[] = {
        { false, false, { 0, 5 } },
        { true, false, { 2, 7 } },
        { false, true, { 1, 4 } },
        { true, true, { 3, 6 } },
    };

    // Both routes run through the same rows, each with a new session, so the host pass does not
    // start from what the clicks left behind.
    for (const bool byHost : { false, true })
    {
        Fixture f;
        auto panel = f.build<RND_OPFET> ("RND_OPFET_1", "RND_OPFET");

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (byHost ? "host " : "click ") + (c.crossover ? "on/" : "off/") + (c.flip ? "on" : "off"));

            if (byHost)
            {
                f.set ("RND_OPFET_1: X Over In", c.crossover ? 1.0f : 0.0f);
                f.set ("RND_OPFET_1: Flip", c.flip ? 1.0f : 0.0f);
            }
            else
            {
                moveTo (panel->widgets.getControlForIndex (RND_OPFET::crossoverIndex), c.crossover ? 1.0 : 0.0);
                moveTo (panel->widgets.getControlForIndex (RND_OPFET::flipIndex), c.flip ? 1.0 : 0.0);
            }

            settle();
            std::vector<int> lit;

            // All eight lamps are collected, not just the expected two. The panel is kept from row
            // to row, so a lamp that failed to go out would show up here.
            for (int i = 0; i < 8; ++i)
                if (panel->lamp (i).getState())
                    lit.push_back (i);

            EXPECT_EQ (lit, c.lit);
        }
    }
}

TEST (PanelsIIMore, rndOpfetFetGritDisablesOnlyTheFetFilterSwitchAlsoWhenBuiltWithGritOn)
{
    Fixture f;
    // Grit is on before the panel exists, so there is no change to react to: the panel has to
    // apply the rule while it is being built.
    f.set ("RND_OPFET_2: FET Grit", 1.0f);
    auto panel = f.build<RND_OPFET> ("RND_OPFET_2", "RND_OPFET");
    auto* fetFilter = panel->widgets.getButton (RND_OPFET::scHpfIndex);
    auto* optoFilter = panel->widgets.getButton (16);
    EXPECT_FALSE (fetFilter->isEnabled());

    // A disabled switch ignores the mouse, but still follows its parameter.
    clickComponent (*fetFilter);
    settle();
    EXPECT_FALSE (fetFilter->getToggleState());
    f.set ("RND_OPFET_2: FET SC HPF", 1.0f);
    EXPECT_TRUE (fetFilter->getToggleState());

    f.set ("RND_OPFET_2: FET Grit", 0.0f);
    EXPECT_TRUE (fetFilter->isEnabled());

    // The rule has no counterpart on the other side: with this control on, both filter switches
    // stay enabled.
    moveTo (panel->widgets.getControlForIndex (20), 1.0);  // Opto Grit
    settle();
    EXPECT_TRUE (optoFilter->isEnabled());
    EXPECT_TRUE (fetFilter->isEnabled());
}

// Checks the buttons in two ways: one click at a time through all positions of each control, then
// several clicks inside one batch.
TEST (PanelsIIMore, api2500pStepButtonsWrapAtTheLastPositionAndABurstSendsOnce)
{
    Fixture f;
    auto panel = f.build<API_2500P> ("API_2500P_1", "API_2500P");

    // Step buttons in row order, each with the control it steps and its positions.
    struct Step { juce::ImageButton* button; int index; int positions; };
    std::vector<Step> steps;

    // The buttons are found through the panel's row table. A row that holds something other than a
    // PanelControl gives null from get_if and is passed over, and the row's frame count serves as
    // its number of positions.
    for (int row = 0; row < panel->widgets.getNumRows(); ++row)
        if (const auto* c = std::get_if<PanelControl> (panel->widgets.getRow (row)); c != nullptr && c->kind == PanelWidgetKind::stepButton)
            steps.push_back ({ dynamic_cast<juce::ImageButton*> (panel->widgets.getWidget (row)), c->index, c->frames });

    // Stops the test on a wrong count, because the loop below uses the same index for the expected
    // list.
    ASSERT_EQ (steps.size(), 6u);
    const std::pair<int, int> expected[] = { { 5, 3 }, { 6, 3 }, { 7, 2 }, { 9, 4 }, { 13, 3 }, { 15, 3 } };

    for (size_t k = 0; k < steps.size(); ++k)
    {
        const auto& s = steps[k];
        SCOPED_TRACE (s.index);
        ASSERT_NE (s.button, nullptr);
        EXPECT_EQ (std::make_pair (s.index, s.positions), expected[k]);
        auto* control = panel->widgets.getSlider (s.index);
        // Starting at 0, whatever the parameter's default is, makes the expected sequence the same
        // for each button: with 4 positions the clicks must give 1, 2, 3, 0.
        control->setValue (0.0, juce::sendNotificationSync);

        std::vector<double> seen;

        for (int click = 0; click < s.positions; ++click)
        {
            s.button->triggerClick();
            settle();
            seen.push_back (control->getValue());
        }

        std::vector<double> wanted;

        for (int v = 1; v < s.positions; ++v)
            wanted.push_back (v);

        wanted.push_back (0.0);
        EXPECT_EQ (seen, wanted);
        EXPECT_EQ (control->getShownFrame(), 0);
    }

    // Three clicks within one batch: one SET_CONTROL, carrying the last value.
    f.sent (*panel);
    // The fourth button steps control 9, which has 4 positions and was left at 0 by the loop, so
    // three clicks end on 3 without wrapping. The clicks are only queued here and run in settle().
    steps[3].button->triggerClick();
    steps[3].button->triggerClick();
    steps[3].button->triggerClick();
    settle();
    EXPECT_EQ (f.sent (*panel), (std::vector<std::pair<int, int>> { { 7, 9 } }));
    // The list of sent controls holds the unit and index but no value, so the final position is
    // read from the parameter.
    EXPECT_EQ (f.value ("API_2500P_1: Shape"), 3.0f);
}

TEST (PanelsIIMore, bin603mEchoAndRecAreOneFixedRadioGroup)
{
    {
        Fixture f;
        auto panel = f.build<BIN_603M> ("BIN_603M_1", "BIN_603M");
        auto* echo = panel->widgets.getButton (4);
        auto* rec = panel->widgets.getButton (5);
        // In JUCE, group 0 means no group at all, so two equal ids prove a shared group only when
        // they are not 0.
        EXPECT_NE (echo->getRadioGroupId(), 0);
        EXPECT_EQ (echo->getRadioGroupId(), rec->getRadioGroupId());
        EXPECT_TRUE (echo->getToggleState());
        EXPECT_FALSE (rec->getToggleState());
        // Lit at the same time as "Echo", which two members of one radio group could not be.
        EXPECT_TRUE (panel->widgets.getButton (1)->getToggleState());  // Playhead 2

        // A click on "Rec" moves the lit one; both changes go out in one batch.
        clickComponent (*rec);
        settle();
        EXPECT_TRUE (rec->getToggleState());
        EXPECT_FALSE (echo->getToggleState());
        EXPECT_EQ (f.sent (*panel), (std::vector<std::pair<int, int>> { { 7, 4 }, { 7, 5 } }));

        // Clicking the lit one leaves it lit.
        clickComponent (*rec);
        settle();
        EXPECT_TRUE (rec->getToggleState());

        // The host lights "Echo": "Rec" goes out with its parameter. The host darkening the
        // lit one leaves both dark.
        f.set ("BIN_603M_1: Echo", 1.0f);
        settle();
        EXPECT_FALSE (rec->getToggleState());
        // The group darkens the other button through its parameter as well, so host and panel
        // agree.
        EXPECT_EQ (f.value ("BIN_603M_1: Rec"), 0.0f);
        f.set ("BIN_603M_1: Echo", 0.0f);
        settle();
        EXPECT_FALSE (echo->getToggleState());
        EXPECT_FALSE (rec->getToggleState());
    }

    {
        // Built with both on: "Rec" joining the group turns "Echo" off, and that is sent.
        Fixture f;
        f.set ("BIN_603M_1: Echo", 1.0f);
        f.set ("BIN_603M_1: Rec", 1.0f);
        // Built without the fixture's own build(), which would send the pending controls and clear
        // the sink, and with them the very change this block looks for.
        auto panel = unitpanels::build<BIN_603M> (f.fixture, "BIN_603M_1", "BIN_603M");
        settle();
        EXPECT_FALSE (panel->widgets.getButton (4)->getToggleState());
        EXPECT_TRUE (panel->widgets.getButton (5)->getToggleState());
        EXPECT_EQ (f.value ("BIN_603M_1: Echo"), 0.0f);
        const auto sent = f.sent (*panel);
        // Searches for the one entry instead of comparing the whole list, because building can
        // mark other controls too.
        EXPECT_NE (std::find (sent.begin(), sent.end(), std::make_pair (7, 4)), sent.end());
    }
}

// Each row gives the start values, the link mode, the control to move and the partners expected to
// follow. Absolute copies the value. Relative keeps the difference: with Drive at 0.2 and 0.5,
// moving the left to 0.4 takes the right to 0.7. For two switches, keeping the difference means
// that one goes off as the other goes on. The unlinked rows expect no follower.
TEST (PanelsIIMore, leftRightPairsLinkInAbsoluteAndRelativeModes)
{
    const LinkCase cases[] = {
        { "CHAND_CB absolute: Bass Gain L takes Bass Gain R along", builder<CHAND_CB> ("CHAND_CB_1", "CHAND_CB"), {}, absolute, { 4, 15.0 }, { { 22, 15.0 } } },
        { "CHAND_CB absolute: Output R takes Output L along", builder<CHAND_CB> ("CHAND_CB_1", "CHAND_CB"), {}, absolute, { 20, 3.0 }, { { 16, 3.0 } } },
        { "CHAND_CB absolute: In R switches In L", builder<CHAND_CB> ("CHAND_CB_1", "CHAND_CB"), {}, absolute, { 18, 0.0 }, { { 17, 0.0 } } },
        { "CHAND_CB absolute: Treble Shelf/Bell L switches its right partner", builder<CHAND_CB> ("CHAND_CB_1", "CHAND_CB"), {}, absolute, { 15, 1.0 }, { { 33, 1.0 } } },
        { "CHAND_CB relative: Bass Q keeps its distance", builder<CHAND_CB> ("CHAND_CB_1", "CHAND_CB"), { { 5, 0.0 }, { 23, 1.0 } }, relative, { 5, 1.0 }, { { 23, 2.0 } } },
        { "CHAND_CB relative: Bass Shelf/Bell switches that differed stay opposite", builder<CHAND_CB> ("CHAND_CB_1", "CHAND_CB"), { { 19, 1.0 } }, relative, { 2, 1.0 }, { { 19, 0.0 } } },
        { "CHAND_CB none: High Pass L moves alone", builder<CHAND_CB> ("CHAND_CB_1", "CHAND_CB"), {}, none, { 0, 4.0 }, {} },
        { "LOOP_SA absolute: Wet Right takes Wet Left along", builder<LOOP_SA> ("LOOP_SA_1", "LOOP_SA"), {}, absolute, { 11, 0.9 }, { { 5, 0.9 } } },
        { "LOOP_SA absolute: Lo Safe Left switches Lo Safe Right", builder<LOOP_SA> ("LOOP_SA_1", "LOOP_SA"), {}, absolute, { 2, 1.0 }, { { 8, 1.0 } } },
        { "LOOP_SA relative: Drive Left keeps its distance", builder<LOOP_SA> ("LOOP_SA_1", "LOOP_SA"), { { 0, 0.2 }, { 6, 0.5 } }, relative, { 0, 0.4 }, { { 6, 0.7 } } },
        { "LOOP_SA none: Process Left moves alone", builder<LOOP_SA> ("LOOP_SA_1", "LOOP_SA"), {}, none, { 1, 1.0 }, {} },
        { "WA_T805 absolute: Out L takes Out R along", builder<WA_T805> ("WA_T805_1", "WA_T805"), {}, absolute, { 3, 0.8 }, { { 7, 0.8 } } },
        { "WA_T805 relative: Bias R keeps its distance to Bias L", builder<WA_T805> ("WA_T805_1", "WA_T805"), { { 1, 0.1 }, { 5, 0.3 } }, relative, { 5, 0.6 }, { { 1, 0.4 } } },
    };

    for (const auto& c : cases)
        checkLinkCase (c, { 0.0 });
}

// The two numbers in a row are the slider pairs and button pairs the panel must declare. Zeros
// matter as much as the rest: a single-channel panel that declared a pair would have two unrelated
// controls move together under linking.
TEST (PanelsIIMore, onlyTheTwoChannelPanelsDeclarePairsAndEachPairIsLeftFirst)
{
    SessionFixture fixture;
    const struct { const char* model; const char* unitName; size_t sliders; size_t buttons; } cases[] = {
        { "AS_ECOMP", "AS_ECOMP_1", 0, 0 }, { "RND_OPFET", "RND_OPFET_1", 0, 0 }, { "API_2500P", "API_2500P_1", 0, 0 },
        { "BIN_603M", "BIN_603M_1", 0, 0 }, { "RND_5057", "RND_5057_1", 0, 0 },  { "LOOP_SA", "LOOP_SA_1", 3, 3 },
        { "WA_T805", "WA_T805_1", 4, 0 },   { "CHAND_CB", "CHAND_CB_1", 15, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        auto unit = SessionFixture::makeUnit (c.unitName, c.model, 7, 4);
        auto panel = findPanelClass (c.model)->create (fixture.session(), unit, fixture.session().getEquipParams (c.unitName));
        EXPECT_EQ (panel->sliderPairs.size(), c.sliders);
        EXPECT_EQ (panel->buttonPairs.size(), c.buttons);

        // Left member first, and the two differ only in their channel: "L"/"R" or "Left"/"Right".
        auto expectLeftFirst = [] (juce::Component* left, juce::Component* right)
        {
            const auto l = parameterIdOf (left), r = parameterIdOf (right);
            EXPECT_TRUE (l.endsWith ("_L") || l.endsWith ("_Left")) << l;
            // Both endings are shortened to one letter and that letter is dropped, so the rest of
            // the ids must match: "X_Left" becomes "X_L" and then "X_", and "X_Right" becomes
            // "X_R" and then "X_".
            EXPECT_EQ (l.replace ("_Left", "_L").dropLastCharacters (1), r.replace ("_Right", "_R").dropLastCharacters (1)) << l << " " << r;
        };

        for (const auto& p : panel->sliderPairs)
            expectLeftFirst (p.left, p.right);

        for (const auto& p : panel->buttonPairs)
            expectLeftFirst (p.left, p.right);
    }
}

TEST (PanelsIIMore, rnd5057HidesTheMidSideChooserOnEveryLayout)
{
    SessionFixture fixture;
    // Declared ahead of the panel, which gets only its address, so the chooser outlives it.
    juce::ComboBox midSide;
    midSide.setVisible (true);
    auto unit = SessionFixture::makeUnit ("RND_5057_1", "RND_5057", 7, 2);

    {
        RND_5057 panel (fixture.session(), unit, &midSide, fixture.session().getEquipParams ("RND_5057_1"));
        panel.setSize (panel.getImageWidth(), panel.getImageHeight());
        EXPECT_FALSE (midSide.isVisible());

        midSide.setVisible (true);  // the title strip shows it again
        // Called directly, because setting the size the panel already has would not trigger a new
        // layout.
        panel.resized();
        EXPECT_FALSE (midSide.isVisible());
    }

    // The chooser is the strip's: the panel leaves it alone when it goes.
    midSide.setVisible (true);
    EXPECT_TRUE (midSide.isVisible());
}

// Two panels of one model live in the same session here, so a control bound by model instead of by
// unit would show itself. Ids carry an underscore after the colon where the names used with set()
// have a space.
TEST (PanelsIIMore, rndOpfetBindsEachUnitsOwnParameters)
{
    Fixture f;
    auto first = f.build<RND_OPFET> ("RND_OPFET_1", "RND_OPFET");
    auto second = f.build<RND_OPFET> ("RND_OPFET_2", "RND_OPFET");

    for (int i = 0; i < 23; ++i)
    {
        EXPECT_TRUE (parameterIdOf (first->widgets.getControlForIndex (i)).startsWith ("RND_OPFET_1:_")) << i;
        EXPECT_TRUE (parameterIdOf (second->widgets.getControlForIndex (i)).startsWith ("RND_OPFET_2:_")) << i;
    }

    // One unit's Flip leaves the other's lamps alone.
    f.set ("RND_OPFET_2: Flip", 1.0f);
    settle();
    // With the crossover off on both units, lamp 0 stands for Flip off and lamp 1 for Flip on, so
    // the first panel must still show its old state.
    EXPECT_TRUE (first->lamp (0).getState());
    EXPECT_TRUE (second->lamp (1).getState());
}

// Mainly makes pictures for a person to look at; the checks cover just the panel's type and the
// writing of the files.
TEST (PanelsIIMore, contactSheetOfTheEightPanelsWithReadings)
{
    SessionFixture fixture;
    MyLookAndFeel lookAndFeel;
    const double readings[] = { 0.72, 5.0, 1.0, 0.97, 0.45, 0.9, 0.3, 0.6 };
    const std::pair<const char*, const char*> units[] = {
        { "AS_ECOMP", "AS_ECOMP_1" }, { "RND_OPFET", "RND_OPFET_1" }, { "LOOP_SA", "LOOP_SA_1" },
        { "API_2500P", "API_2500P_1" }, { "WA_T805", "WA_T805_1" }, { "CHAND_CB", "CHAND_CB_1" },
        { "BIN_603M", "BIN_603M_1" }, { "RND_5057", "RND_5057_1" },
    };

    // Show a switch or two on, so both halves of the two-state images are seen.
    fixture.param ("RND_OPFET_1: X Over In").setValueNotifyingHost (1.0f);
    fixture.param ("RND_OPFET_1: FET Grit").setValueNotifyingHost (1.0f);
    fixture.param ("LOOP_SA_1: Process Left").setValueNotifyingHost (1.0f);
    fixture.param ("RND_5057_1: Mono 3/4").setValueNotifyingHost (1.0f);

    std::vector<std::pair<juce::String, juce::Image>> shots;

    for (const auto& [model, unitName] : units)
    {
        SCOPED_TRACE (model);
        auto unit = SessionFixture::makeUnit (unitName, model, 5, 8);

        for (int i = 0; i < 8; ++i)
            unit->meterValues.set (i, readings[i]);

        // Masks and colours where a panel reads its values so.
        const std::map<juce::String, std::vector<double>> ownReadings {
            { "RND_OPFET", { 255.0, 7.0, 1.0, 0.97 } },
            { "WA_T805", { 6.0, 1.0 } },
            { "BIN_603M", { 4095.0 } },
            { "RND_5057", { (double) 0xF02010, (double) 0x10A010 } },
        };

        // Replaces only as many readings as the panel's own list has: BIN_603M gets a new first
        // value and keeps the common ones after it. The mask 4095 has bits 0 to 11 set and so
        // shows frame 12, where the common 0.72 would be cut to 0 and leave the strip dark.
        if (const auto own = ownReadings.find (model); own != ownReadings.end())
            for (size_t i = 0; i < own->second.size(); ++i)
                unit->meterValues.set ((int) i, own->second[i]);

        auto panel = createUnitPanel (model, fixture.session(), unit, fixture.session().getEquipParams (unitName));
        ASSERT_NE (panel, nullptr);
        // Compares the object's real type, so a plain EquipComp returned in place of the unit's
        // own class fails even though it would render.
        EXPECT_NE (typeid (*panel), typeid (EquipComp));
        panel->setLookAndFeel (&lookAndFeel);
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        // Needed before rendering, because most of these meters rest at frame 0 until the first
        // refresh.
        panel->refreshMeters();

        auto image = renderComponent (*panel);
        EXPECT_TRUE (saveArtefact (image, juce::String ("panel_ii_more_") + model + ".png"));
        shots.emplace_back (model, image);
        // Detached in the same pass, so no component still refers to the look and feel when it is
        // destroyed at the end of the test.
        panel->setLookAndFeel (nullptr);
    }

    EXPECT_TRUE (saveContactSheet (shots, "panels_ii_more_contact_sheet.png"));
}
