/*
 * Builds unit panels on a test session, feeds them meter values or moves their controls, and
 * checks what the widgets then show. Meter tests write values into the unit, call refreshMeters()
 * and compare indicator frames, lamp alphas or glow alphas, with separate checks for what is
 * visible before the first refresh. Control tests go through parameters or simulated clicks, then
 * call settle() before reading the result. Where outgoing traffic matters, the sink is cleared
 * first and sendPendingControls() is called, so only the new batch is examined. Linking is tested
 * by moving one control of a pair and comparing its partner and some unpaired controls.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/framework/LED.h"
#include "panels/units/AS_BCOMP.h"
#include "panels/units/AS_XL305R.h"
#include "panels/units/ELY_XFILT.h"
#include "panels/units/ELY_XMAX.h"
#include "panels/units/HA_ZULU.h"
#include "panels/units/MAS_MEA2.h"
#include "panels/units/MAS_MLA2.h"
#include "panels/units/MA_ELOPP.h"
#include "panels/units/RND_5254.h"
#include "panels/units/RND_542.h"
#include "panels/units/RND_MBT.h"
#include "panels/units/RND_NEWT.h"
#include "panels/units/TEG_CREME.h"
#include "panels/units/TEG_MAG2.h"
#include "panels/units/UA_2_1176.h"

#include "panels/framework/tests/TestFixtures.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace unitpanels;

namespace
{
    // NaN compares false with everything, so range checks may not catch it. The cases below expect
    // it to act like the lowest reading: needles and segments at 0, glows and lamps at their
    // floor.
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    // One past the largest unsigned 32-bit number, so its low 32 bits are zero. It lights nothing
    // on a segment meter, while adding 1 leaves just bit 0 and gives frame 1.
    constexpr double twoTo32 = 4294967296.0;
}

TEST (PanelsII, metersShowTheirRulesAtBuildOrFromTheFirstRefresh)
{
    // Each row gives a label, a builder, the meter values, the frames expected right after the
    // build and those expected after a refresh. Needles run from frame 0 to 89. Most segment
    // meters show the position of the highest set bit plus one: 5 is binary 101, so bit 2 gives
    // frame 3. Bits above the meter's width are ignored, so 256 shows 0 on an eight-segment meter,
    // and -1 counts as having its bits set and shows 8. ELY_XMAX instead shares frames between
    // neighbouring bits, as 8 and 16 both giving 4 shows.
    const MeterCase cases[] = {
        { "MAS_MLA2 shows its needles at once; 1.5 pins, below 0 rests", builder<MAS_MLA2> ("MAS_MLA2_1", "MAS_MLA2"), { 1.5, -0.3 }, { 89, 0 }, { 89, 0 } },
        { "MAS_MLA2 with one value leaves the right needle at rest", builder<MAS_MLA2> ("MAS_MLA2_1", "MAS_MLA2"), { 0.5 }, { 45, 0 }, { 45, 0 } },
        { "UA_2_1176: 0.5 is frame 45 at once", builder<UA_2_1176> ("UA_2_1176_1", "UA_2_1176"), { 0.5, 2.0 }, { 45, 89 }, { 45, 89 } },
        { "AS_BCOMP shows its needle at once", builder<AS_BCOMP> ("AS_BCOMP_2", "AS_BCOMP"), { 1.0 }, { 89 }, { 89 } },
        { "MA_ELOPP shows its needles at once", builder<MA_ELOPP> ("MA_ELOPP_1", "MA_ELOPP"), { 0.5, notANumber }, { 45, 0 }, { 45, 0 } },
        { "TEG_CREME rests until the first refresh", builder<TEG_CREME> ("TEG_CREME_2", "TEG_CREME"), { 1.0 }, { 0 }, { 89 } },
        { "TEG_MAG2: bit 9 is the top segment, bit 10 alone nothing", builder<TEG_MAG2> ("TEG_MAG2_1", "TEG_MAG2"), { 512.0, 1.0 }, { 0, 0 }, { 10, 89 } },
        { "TEG_MAG2: 1023, 1024", builder<TEG_MAG2> ("TEG_MAG2_1", "TEG_MAG2"), { 1023.0 }, { 0, 0 }, { 10, 0 } },
        { "TEG_MAG2: 1024 alone shows nothing", builder<TEG_MAG2> ("TEG_MAG2_1", "TEG_MAG2"), { 1024.0 }, { 0, 0 }, { 0, 0 } },
        { "RND_NEWT: 5 is frame 3, -1 every bit", builder<RND_NEWT> ("RND_NEWT_2", "RND_NEWT"), { 5.0, -1.0 }, { 0, 0 }, { 3, 8 } },
        { "RND_NEWT: 256 is nothing, 2^32 + 1 is bit 0", builder<RND_NEWT> ("RND_NEWT_1", "RND_NEWT"), { 256.0, twoTo32 + 1.0 }, { 0, 0 }, { 0, 1 } },
        { "RND_NEWT: 2^32 and NaN light nothing", builder<RND_NEWT> ("RND_NEWT_1", "RND_NEWT"), { twoTo32, notANumber }, { 0, 0 }, { 0, 0 } },
        { "RND_5254: needles and peak lamps", builder<RND_5254> ("RND_5254_1", "RND_5254"), { 0.5, 1.0, 1.0, 0.2 }, { 0, 0, 0, 0 }, { 45, 1, 89, 0 } },
        { "RND_542: 0, 1, 5, 255", builder<RND_542> ("RND_542_2", "RND_542"), { 0.0, 1.0, 5.0, 255.0 }, { 0, 0, 0, 0 }, { 0, 1, 3, 8 } },
        { "RND_542: 256, -1; two values leave the right meters at rest", builder<RND_542> ("RND_542_2", "RND_542"), { 256.0, -1.0 }, { 0, 0, 0, 0 }, { 0, 8, 0, 0 } },
        { "RND_542: 1e300 and -infinity light nothing", builder<RND_542> ("RND_542_2", "RND_542"), { 1.0e300, -INFINITY }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { "ELY_XMAX: bits 3 and 4 both show frame 4; 128, 255 frame 7", builder<ELY_XMAX> ("ELY_XMAX_1", "ELY_XMAX"), { 8.0, 16.0, 128.0, 255.0, 1.0, 4.0 }, { 0, 0, 0, 0, 0, 0 }, { 4, 4, 7, 7, 1, 2 } },
        { "ELY_XMAX: thirds 2 and 7", builder<ELY_XMAX> ("ELY_XMAX_1", "ELY_XMAX"), { 0.0, 0.0, 0.0, 0.0, 2.0, 7.0 }, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 1, 2 } },
        { "AS_XL305R segment meters show at once: 5, 256", builder<AS_XL305R> ("AS_XL305R_1", "AS_XL305R"), { 0.0, 0.0, 5.0, 256.0 }, { 3, 0 }, { 3, 0 } },
        { "AS_XL305R: 255, -1", builder<AS_XL305R> ("AS_XL305R_1", "AS_XL305R"), { 0.0, 0.0, 255.0, -1.0 }, { 8, 8 }, { 8, 8 } },
    };

    for (const auto& c : cases)
        checkMeterCase (c);
}

TEST (PanelsII, rndMbtLampsFollowColoursAndLevelsAndItsSegmentMetersShowAtOnce)
{
    SessionFixture fixture;
    // The six values are two lamp colours, two lamp levels and two segment words. 255 has bit 7 on
    // top and gives frame 8; 32768 is bit 15 and gives frame 16.
    auto panel = build<RND_MBT> (fixture, "RND_MBT_2", "RND_MBT", { 0xE00000, 0xE00000, 0.0, 0.0, 255.0, 32768.0 });
    auto& unit = *panel->getUnit();
    // getWidget() takes a widget row, whereas getControlForIndex() takes a control index. The two
    // numberings can differ, so a number from one call must not be reused in the other. The
    // reference cast throws if the row holds something other than an LED.
    auto& green = dynamic_cast<LED&> (*panel->widgets.getWidget (27));
    auto& red = dynamic_cast<LED&> (*panel->widgets.getWidget (28));

    // Before the first refresh: colour lamps dark, both lamps lit at 0.4, segments shown.
    EXPECT_EQ (framesOf (panel->widgets), (std::vector<int> { 0, 0, 8, 16 }));
    EXPECT_TRUE (green.getState());
    EXPECT_TRUE (red.getState());
    // An exact float comparison works here because 0.4 is a whole 8-bit step, 102 of 255.
    EXPECT_FLOAT_EQ (green.getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (red.getAlpha(), 0.4f);

    // "Bypass" lies in front of everything.
    EXPECT_EQ (panel->getChildren().getLast(), panel->widgets.getControlForIndex (24));

    struct Case { double first, second, greenLevel, redLevel, segments; int firstFrame, secondFrame; float greenAlpha, redAlpha; int segmentFrame; };
    // The two colour lamps have different thresholds. Red 0xE0 already gives the first lamp frame
    // 2 but leaves the second dark until 0xE1. Green 0x61 gives the first lamp frame 1, and red
    // wins when both are high, as in 0xFF6100. The level lamps never go fully dark: at level 0 or
    // NaN green stays at 0.4 and red at 0.2, and 1.5 is held at 1.0.
    const Case cases[] = {
        { 0xE00000, 0xE00000, 0.0, 0.0, 6.0,       2, 0, 0.4f, 0.2f, 3 },
        { 0xE10000, 0xE10000, 0.6, 0.5, 65536.0,   2, 2, 1.0f, 0.5f, 0 },
        { 0x006100, 0x006000, 1.5, 1.5, -1.0,      1, 0, 1.0f, 1.0f, 16 },
        { 0xFF6100, 0xFF6100, notANumber, notANumber, twoTo32,   2, 2, 0.4f, 0.2f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        unit.meterValues.set (0, c.first);
        unit.meterValues.set (1, c.second);
        unit.meterValues.set (2, c.greenLevel);
        unit.meterValues.set (3, c.redLevel);
        // Value 5 is left alone in this loop, so the second segment meter has to stay at the 16 it
        // was built with.
        unit.meterValues.set (4, c.segments);
        panel->refreshMeters();
        EXPECT_EQ (framesOf (panel->widgets), (std::vector<int> { c.firstFrame, c.secondFrame, c.segmentFrame, 16 }));
        // JUCE keeps a component's alpha in 8 bits, so 0.5 can read back as 128/255. The tolerance
        // is one such step.
        EXPECT_NEAR (green.getAlpha(), c.greenAlpha, 1.0f / 255.0f);
        EXPECT_NEAR (red.getAlpha(), c.redAlpha, 1.0f / 255.0f);
    }

    // Either "Ratio In" switch toggles the one parameter; the other follows.
    auto* first = dynamic_cast<juce::Button*> (panel->widgets.getWidget (12));
    auto* second = dynamic_cast<juce::Button*> (panel->widgets.getWidget (13));
    // The starting state is recorded rather than assumed, so the check holds whatever the
    // parameter's default is.
    const auto before = first->getToggleState();
    second->triggerClick();
    // JUCE delivers triggerClick() through a posted message, so nothing has changed until the
    // queue has been run.
    settle();
    EXPECT_NE (first->getToggleState(), before);
    EXPECT_EQ (second->getToggleState(), first->getToggleState());
}

TEST (PanelsII, asXl305rGlowsFloorAt102AndLieOverBulbsThatNeverLight)
{
    SessionFixture fixture;
    auto panel = build<AS_XL305R> (fixture, "AS_XL305R_1", "AS_XL305R", { 0.0 });  // one value only
    // Unlike the segment meters on this panel, the glows stay invisible until the first refresh.
    EXPECT_EQ (panel->leftGlow.alpha, 0);
    EXPECT_TRUE (panel->leftGlow.isAlwaysOnTop());
    // The last child is the front one in JUCE, and always-on-top children are kept in front of the
    // ordinary ones.
    EXPECT_EQ (panel->getChildren().getLast()->isAlwaysOnTop(), true);

    panel->refreshMeters();
    EXPECT_EQ (panel->leftGlow.alpha, 102);
    EXPECT_EQ (panel->rightGlow.alpha, 102);  // missing value

    // Alpha is the value times 255 with the fraction dropped, held between 102 and 255. So 0.5
    // gives 127.5 and shows 127, 0.4 lands exactly on the floor of 102, and 0.2 would be 51 but is
    // raised to it.
    const struct { double value; int alpha; } cases[] = { { 0.2, 102 }, { 0.4, 102 }, { 0.5, 127 }, { 1.0, 255 }, { 1.01, 255 }, { notANumber, 102 }, { -1.0e300, 102 } };

    for (const auto& c : cases)
    {
        panel->getUnit()->meterValues.set (0, c.value);
        panel->refreshMeters();
        EXPECT_EQ (panel->leftGlow.alpha, c.alpha) << c.value;
    }

    for (auto row : { 16, 17 })
    {
        auto& bulb = dynamic_cast<LED&> (*panel->widgets.getWidget (row));
        EXPECT_FALSE (bulb.getState());
        EXPECT_NEAR (bulb.getAlpha(), 0.9f, 1.0f / 255.0f);
    }
}

TEST (PanelsII, elyXfiltLampsFollowTheirSwitchesWhateverMovesThem)
{
    SessionFixture fixture;
    fixture.setState (2);
    auto& params = fixture.session().getEquipParams ("ELY_XFILT_1");
    // Set before the build on purpose: no change arrives afterwards, so the panel has to read the
    // current value while opening for meter 4 to show frame 1.
    params[9]->setValueNotifyingHost (1.0f);  // "Passive Massage" on before the panel opens
    auto panel = build<ELY_XFILT> (fixture, "ELY_XFILT_1", "ELY_XFILT");
    EXPECT_EQ (framesOf (panel->widgets), (std::vector<int> { 0, 0, 0, 0, 1 }));

    params[8]->setValueNotifyingHost (1.0f);  // automation: "High Cut"
    settle();
    EXPECT_EQ (panel->widgets.getMeter (3)->getCurrentFrame(), 1);

    panel->widgets.getButton (8)->triggerClick();  // and a click turns it off
    settle();
    EXPECT_EQ (panel->widgets.getMeter (3)->getCurrentFrame(), 0);

    // "Hit It" has no widget but still leaves with the next batch.
    EXPECT_EQ (panel->widgets.getControlForIndex (4), nullptr);
    // Drops what earlier steps sent, so a match below can only come from this batch.
    fixture.sink->clear();
    params[4]->setValueNotifyingHost (1.0f);
    panel->sendPendingControls();
    const auto sent = sentControls (*fixture.sink);
    // The batch is searched rather than compared whole, because it may carry other controls too.
    EXPECT_NE (std::find (sent.begin(), sent.end(), std::make_pair (7, 4)), sent.end());
}

TEST (PanelsII, rndNewtPhaseShowsOffAndItsRedButtonTogglesItsPictureAlone)
{
    SessionFixture fixture;
    auto& params = fixture.session().getEquipParams ("RND_NEWT_1");
    // The parameter is on before the panel exists, yet the button is expected to open switched off
    // and disabled.
    params[1]->setValueNotifyingHost (1.0f);

    // Must exist before the build, since the expected line is logged while the panel is being
    // made.
    LogCapture log;
    auto panel = build<RND_NEWT> (fixture, "RND_NEWT_1", "RND_NEWT");
    // An ASSERT, because the next line indexes the first entry and must not run on an empty list.
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_EQ (log.lines[0], " normal: 28, down: 28");

    auto* phase = panel->widgets.getButton (1);
    EXPECT_FALSE (phase->isEnabled());
    EXPECT_FALSE (phase->getToggleState());

    // It shows its parameter again once that changes elsewhere.
    params[1]->setValueNotifyingHost (0.0f);
    // The parameter was already at 1, so it goes to 0 and back to produce a real change for the
    // button to follow.
    params[1]->setValueNotifyingHost (1.0f);
    settle();
    EXPECT_TRUE (phase->getToggleState());

    auto& red = panel->redButton();
    EXPECT_EQ (red.getBounds(), juce::Rectangle<int> (2, 54, 28, 56));
    fixture.sink->clear();
    red.triggerClick();
    settle();
    EXPECT_TRUE (red.getToggleState());
    panel->sendPendingControls();
    // The red button is tied to no control: its toggle state flips, but the batch stays empty.
    EXPECT_TRUE (sentControls (*fixture.sink).empty());
    red.triggerClick();
    settle();
    EXPECT_FALSE (red.getToggleState());
}

TEST (PanelsII, rnd5254InactiveButtonsIgnoreClicksAndSayInactive)
{
    SessionFixture fixture;
    auto panel = build<RND_5254> (fixture, "RND_5254_1", "RND_5254");

    // These are widget rows. Row 15 is an inactive button here, while control index 15 on the same
    // unit is the Ratio partner in the linking test below.
    for (auto row : { 2, 15 })
    {
        auto& button = dynamic_cast<juce::ImageButton&> (*panel->widgets.getWidget (row));
        // A disabled JUCE button ignores clicks, so this check stands for the ignored click
        // itself.
        EXPECT_FALSE (button.isEnabled());
        EXPECT_EQ (button.getTooltip(), "Inactive");
        EXPECT_EQ (button.getWidth(), 25);
        EXPECT_EQ (button.getHeight(), 25);
    }

    auto* link = dynamic_cast<juce::SettableTooltipClient*> (panel->widgets.getButton (10));
    // The cast gives null if the button has no tooltip interface, and the test must stop before
    // using it.
    ASSERT_NE (link, nullptr);
    EXPECT_TRUE (link->getTooltip().startsWith ("This button links the compression threshold"));
}

TEST (PanelsII, linkedPairsMoveTogetherAndUnpairedControlsAlone)
{
    // moved and partner are control indices that should end at the same value. alone lists
    // controls that must keep theirs, and may be empty.
    struct Case { const char* what; Builder build; int moved; double value; int partner; std::vector<int> alone; };
    const Case cases[] = {
        { "HA_ZULU Bias", builder<HA_ZULU> ("HA_ZULU_1", "HA_ZULU"), 1, 5.0, 5, {} },
        { "HA_ZULU Tape", builder<HA_ZULU> ("HA_ZULU_1", "HA_ZULU"), 8, 2.0, 9, {} },
        { "RND_5254 Ratio", builder<RND_5254> ("RND_5254_1", "RND_5254"), 3, 4.0, 15, { 8, 10 } },
        { "RND_5254 Meter Sel", builder<RND_5254> ("RND_5254_1", "RND_5254"), 9, 0.0, 11, { 8, 10 } },
        { "MAS_MEA2 channel enables", builder<MAS_MEA2> ("MAS_MEA2_1", "MAS_MEA2"), 12, 1.0, 13, { 26, 27 } },
        { "RND_542 Tape Effect", builder<RND_542> ("RND_542_2", "RND_542"), 12, 0.0, 13, {} },
        { "RND_542 Silk", builder<RND_542> ("RND_542_2", "RND_542"), 4, 2.0, 10, {} },
        { "AS_XL305R Input", builder<AS_XL305R> ("AS_XL305R_1", "AS_XL305R"), 0, 0.25, 1, { 14, 15 } },
        { "MA_ELOPP Comp/Limit", builder<MA_ELOPP> ("MA_ELOPP_1", "MA_ELOPP"), 3, 1.0, 6, { 4, 5 } },
        { "UA_2_1176 Ratio", builder<UA_2_1176> ("UA_2_1176_1", "UA_2_1176"), 5, 3.0, 12, { 6 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new session for each case, so values moved for one unit cannot carry over to the next.
        SessionFixture fixture;
        auto built = c.build (fixture, std::vector<double> (4, 0.0));
        // Linking must be on before the move, because the partner is expected to follow the change
        // as it happens.
        built.panel->setLinkMode (2);
        std::vector<double> aloneBefore;

        // Unpaired controls are compared with their own earlier values, so the table needs no
        // defaults.
        for (auto index : c.alone)
            aloneBefore.push_back (valueOf (built.widgets->getControlForIndex (index)));

        auto* moved = built.widgets->getControlForIndex (c.moved);
        moveTo (moved, c.value);
        settle();
        // Checked as well as the partner: if the moved control had refused the value, both could
        // agree on a wrong one.
        EXPECT_EQ (valueOf (moved), c.value);
        EXPECT_EQ (valueOf (built.widgets->getControlForIndex (c.partner)), c.value);

        for (size_t k = 0; k < c.alone.size(); ++k)
            EXPECT_EQ (valueOf (built.widgets->getControlForIndex (c.alone[k])), aloneBefore[k]) << c.alone[k];
    }
}
