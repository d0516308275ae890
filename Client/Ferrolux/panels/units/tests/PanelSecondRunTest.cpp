/*
 * Checks what panels show for given meter values, switch positions and layouts. The pure rules
 * that turn a value into a frame or colour are tested first from a table, then the same rules are
 * seen through real panels built on a session. Values handed to a panel at build time mostly wait
 * for refreshMeters(), whereas lamps tied to a switch change with the switch and ignore the
 * meters. The last two tests walk a list of panels, one to compare layouts and resting states, the
 * other to draw a contact sheet.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/FillLEDIndicator.h"
#include "panels/framework/FrameMaths.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/LEDArray.h"
#include "panels/framework/RGBIndicator.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/FA_TMEQ.h"
#include "panels/units/FR_315.h"
#include "panels/units/MAAG_K.h"
#include "panels/units/OVER_3706.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/RND_MBC.h"
#include "panels/units/SSL_BUSPLUS.h"
#include "panels/framework/MyLookAndFeel.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace unitpanels;

/*  The second run's meter rules with the examples their fronts are drawn from, lamps that
    follow switches, RND_MBC's covered Silk switch, and two checks for every panel class:
    a second layout moves nothing, and with no meter values every meter and lamp is at rest.
*/

namespace
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const auto notANumber = std::nan ("");

    // One line of the rule table. The expected value is an ARGB colour, an alpha or a frame number
    // depending on the rule. The number of frames matters only to "segment" and "level" and is 0
    // for the rest.
    struct MeterRuleCase
    {
        const char* rule;
        double value;
        int frames;
        std::uint32_t expected;
    };

    // Picks the function under test by the rule's name, and widens each result to 32 bits so that
    // one table can hold them all.
    std::uint32_t apply (const MeterRuleCase& c)
    {
        const juce::String rule (c.rule);

        if (rule == "red")     return redLampFromValue (c.value);
        if (rule == "rgb")     return colourFromValue (c.value);
        if (rule == "fill")    return fillAlpha (c.value);
        if (rule == "segment") return (std::uint32_t) frameForSegmentMask (c.value, c.frames);
        if (rule == "level")   return (std::uint32_t) frameForMeterLevel (c.value, c.frames);
        // No row expects this number, so a misspelt rule name fails instead of passing unnoticed.
        return 0xdeadbeef;
    }

    /** Every component below a parent, depth first. */
    void collect (juce::Component& parent, std::vector<juce::Component*>& all)
    {
        // A parent is listed before its children. The pointers are borrowed from the panel and
        // last only as long as its components do.
        for (auto* c : parent.getChildren())
        {
            all.push_back (c);
            collect (*c, all);
        }
    }

    // Sets the parameter the way a host does, with a value in 0..1 and listeners told.
    void setParameter (SessionFixture& fixture, const juce::String& name, float normalised)
    {
        fixture.param (name).setValueNotifyingHost (normalised);
    }
}

TEST (SecondRunMeterRules, theFrontsExamplesAndServerNonsense)
{
    // Worked examples: 8519680 is 0x820000, whose red byte 130 is above 128 and is kept; 8454143
    // is 0x80ffff, whose red byte is just 128 and whose green and blue are dropped. Mask 6 has
    // bits 1 and 2 set, giving frame 3, while 16 has only bit 4, which five frames do not reach.
    // The levels fit value x (frames - 1), rounded: 0.5 x 119 = 59.5 gives 60, and 0.49 x 1 gives
    // 0.
    const MeterRuleCase cases[] = {
        // FR_315's red lamp: the red byte when above 128, else 128; opaque, no green or blue.
        { "red", 16711680.0, 0, 0xffff0000u }, { "red", 0.0, 0, 0xff800000u }, { "red", 8454143.0, 0, 0xff800000u },
        { "red", 8519680.0, 0, 0xff820000u }, { "red", notANumber, 0, 0xff800000u }, { "red", inf, 0, 0xffff0000u },
        { "red", -inf, 0, 0xff800000u }, { "red", 1.0e300, 0, 0xffff0000u },
        // RGB lamps: 0xRRGGBB of the integer part, opaque.
        { "rgb", 16711680.0, 0, 0xffff0000u }, { "rgb", 65280.0, 0, 0xff00ff00u }, { "rgb", 255.9, 0, 0xff0000ffu },
        { "rgb", 16777216.0, 0, 0xff000000u }, { "rgb", -1.0, 0, 0xffffffffu }, { "rgb", notANumber, 0, 0xff000000u },
        // Filled lamps: v x 255 truncated, clamped so a value just over 1 stays lit.
        { "fill", 0.5, 0, 127 }, { "fill", 1.0, 0, 255 }, { "fill", 1.01, 0, 255 }, { "fill", notANumber, 0, 0 },
        { "fill", -3.0, 0, 0 }, { "fill", inf, 0, 255 },
        // Segment masks: 1 + the highest lit bit among bits 0..N-2.
        { "segment", 6.0, 5, 3 }, { "segment", 15.0, 5, 4 }, { "segment", 16.0, 5, 0 },
        { "segment", 3.0, 9, 2 }, { "segment", 128.0, 9, 8 }, { "segment", 256.0, 9, 0 }, { "segment", 0.9, 9, 0 },
        { "segment", 3.9, 17, 2 }, { "segment", 32768.0, 17, 16 }, { "segment", 65536.0, 17, 0 },
        { "segment", notANumber, 17, 0 }, { "segment", 1.0e300, 9, 8 }, { "segment", -inf, 9, 0 },  // saturating at the int range
        // Levels: halves away from zero; a two-frame lamp lights from 0.5.
        { "level", 0.5, 120, 60 }, { "level", 0.5, 90, 45 }, { "level", -2.0, 120, 0 }, { "level", 7.0, 120, 119 },
        { "level", 0.49, 2, 0 }, { "level", 0.5, 2, 1 }, { "level", notANumber, 2, 0 },
    };

    // The failure text names the rule, value and frames, as the loop itself would not tell which
    // row failed.
    for (const auto& c : cases)
        EXPECT_EQ (apply (c), c.expected) << c.rule << " " << c.value << " (" << c.frames << " frames)";
}

TEST (SecondRunMeterRules, rndMbcLampRowsLightOneLampPerBit)
{
    SessionFixture fixture;
    // The text lists the lamps from the left, lowest bit first: 5 is binary 101 and lights lamps 0
    // and 2. The sign is dropped, so -5 looks the same. 3145728 has bits 20 and 21 set, the last
    // two of the 22 lamps.
    const std::pair<double, std::string> cases[] = {
        { 5.0, "1010000000000000000000" },
        { -5.0, "1010000000000000000000" },
        { 3145728.0, "0000000000000000000011" },
        { 4194304.0, "0000000000000000000000" },  // bit 22: beyond the row
        { notANumber, "0000000000000000000000" },
    };

    for (const auto& [value, lit] : cases)
    {
        // The value is given at positions 0 and 2 with zeros between, and both lamp rows must show
        // it.
        auto panel = build<RND_MBC> (fixture, "RND_MBC_1", "RND_MBC", { value, 0.0, value, 0.0 });
        EXPECT_EQ (panel->leftLamps.getLed (0)->getState(), false);  // dark until the first refresh
        panel->refreshMeters();

        for (auto* row : { &panel->leftLamps, &panel->rightLamps })
        {
            std::string shown;

            for (int i = 0; i < row->getNumLeds(); ++i)
                shown += row->getLed (i)->getState() ? '1' : '0';

            EXPECT_EQ (shown, lit) << value;
        }
    }
}

TEST (SecondRunLamps, lampsFollowTheirSwitchWhateverMovesIt)
{
    // (panel, switch name, lamp row, lit while the switch is on)
    struct Case
    {
        const char* model;
        const char* switchName;
        int controlIndex;
        int meterRow;  // the lamp's position among the panel's meter rows
        bool litWhenOn;
    };

    // The control index serves twice: it finds the switch among the widgets and is the id of the
    // PARAM element in the preset. MAAG_K's control 8 drives two lamps in opposite senses, so one
    // of them is lit in either position.
    const Case cases[] = {
        { "MAAG_K", "MAAG_K_1: FB FF", 8, 0, false },
        { "MAAG_K", "MAAG_K_1: FB FF", 8, 1, true },
        { "MAAG_K", "MAAG_K_1: LMF Q", 14, 4, false },
        { "MAAG_K", "MAAG_K_1: Air In", 16, 6, true },
        { "MAAG_K", "MAAG_K_1: Engage", 20, 8, true },
        { "OVER_3706", "OVER_3706_1: Engage", 0, 0, true },
        { "FA_TMEQ", "FA_TMEQ_1: Bypass", 24, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " / " + c.switchName + " lamp " + juce::String (c.meterRow));
        SessionFixture fixture;
        // Set before the panel exists, so that the first check shows what a lamp takes from the
        // parameter at construction.
        setParameter (fixture, c.switchName, 0.0f);
        const auto name = juce::String (c.model) + "_1";
        auto unit = SessionFixture::makeUnit (name, c.model, 7, 4);
        auto panel = createUnitPanel (c.model, fixture.session(), unit, fixture.session().getEquipParams (name));
        // createUnitPanel() returns a common base, while widgets belongs to the concrete class, so
        // each model in the table needs a cast here. A model without one yields null and stops the
        // test at the assertion below.
        auto* widgets = [&]() -> PanelWidgets*
        {
            if (auto* p = dynamic_cast<MAAG_K*> (panel.get())) return &p->widgets;
            if (auto* p = dynamic_cast<OVER_3706*> (panel.get())) return &p->widgets;
            if (auto* p = dynamic_cast<FA_TMEQ*> (panel.get())) return &p->widgets;
            return nullptr;
        }();
        ASSERT_NE (widgets, nullptr);
        // These lamps have frame 0 for dark and frame 1 for lit.
        auto lit = [&] { return widgets->getMeter (c.meterRow)->getCurrentFrame() == 1; };

        EXPECT_EQ (lit(), ! c.litWhenOn) << "built with the switch off";

        // The three routes alternate on, off, on, so each has to flip the lamp and none can pass
        // on what the one before left behind.
        moveTo (widgets->getControlForIndex (c.controlIndex), 1.0);                        // a click
        EXPECT_EQ (lit(), c.litWhenOn) << "clicked on";

        // No message is dispatched before the check, so the lamp has to follow within the call
        // itself.
        setParameter (fixture, c.switchName, 0.0f);                                        // the host
        EXPECT_EQ (lit(), ! c.litWhenOn) << "host off";

        juce::XmlElement preset ("Preset");                                                 // a preset
        auto* child = preset.createNewChildElement ("PARAM");
        child->setAttribute ("id", c.controlIndex);
        child->setAttribute ("value", 1.0);
        // The preset holds this one control only, under its index and with the value for on.
        panel->loadState (&preset);
        EXPECT_EQ (lit(), c.litWhenOn) << "preset on";

        panel->refreshMeters();  // meter values never reach a lamp that follows a switch
        EXPECT_EQ (lit(), c.litWhenOn);
    }
}

TEST (SecondRunLamps, maagKFilledLampsStartLitAndFollowMetersZeroToFour)
{
    SessionFixture fixture;
    auto panel = build<MAAG_K> (fixture, "MAAG_K_1", "MAAG_K", { 0.5, 1.0, 1.01, notANumber, -1.0 });

    // Fully lit before any refresh, although the values given above would make some of them dark.
    for (auto* lamp : panel->filledLamps())
        EXPECT_EQ (lamp->alpha, 255);

    panel->refreshMeters();
    // 0.5 x 255 = 127.5 is cut to 127 and 1.01 is held at 255; the value that is no number and the
    // negative one both come out dark.
    EXPECT_EQ (panel->lamp0.alpha, 127);
    EXPECT_EQ (panel->lamp1.alpha, 255);
    EXPECT_EQ (panel->lamp2.alpha, 255);
    EXPECT_EQ (panel->lamp3.alpha, 0);
    EXPECT_EQ (panel->lamp4.alpha, 0);

    // The five fixed lamps never light.
    for (int r = 0; r < panel->widgets.getNumRows(); ++r)
    {
        // The rows hold several types: get_if gives null for a row that is no PanelControl, and of
        // the rest only those of the kind led are looked at.
        if (auto* c = std::get_if<PanelControl> (panel->widgets.getRow (r)); c != nullptr && c->kind == PanelWidgetKind::led)
        {
            EXPECT_FALSE (dynamic_cast<LED*> (panel->widgets.getWidget (r))->getState());
        }
    }
}

TEST (SecondRunLamps, over3706ShowsTheMetersItIsBuiltWith)
{
    SessionFixture fixture;
    auto panel = build<OVER_3706> (fixture, "OVER_3706_1", "OVER_3706", { 3.0, 128.0 });
    // Read without a refresh in between. 3.0 has bits 0 and 1 set and gives frame 2, 128.0 has bit
    // 7 and gives frame 8. Row 0 is the lamp that follows the Engage switch, so the meters start
    // at row 1.
    EXPECT_EQ (panel->widgets.getMeter (1)->getCurrentFrame(), 2);
    EXPECT_EQ (panel->widgets.getMeter (2)->getCurrentFrame(), 8);
}

TEST (SecondRunLamps, fr315LampsAreTransparentUntilTheFirstRefreshThenAtLeastHalfRed)
{
    SessionFixture fixture;
    // Only one value is given, so the right lamp has none to read and shows what the rule makes of
    // a missing one.
    auto panel = build<FR_315> (fixture, "FR_315_1", "FR_315", { 8519680.0 });
    // Zero in all four bytes, alpha included: nothing is drawn, unlike the opaque dark red after
    // the refresh.
    EXPECT_EQ (panel->leftLamp.colour.getARGB(), 0u);
    panel->refreshMeters();
    EXPECT_EQ (panel->leftLamp.colour.getARGB(), 0xff820000u);
    EXPECT_EQ (panel->rightLamp.colour.getARGB(), 0xff800000u);  // no value: half red
}

TEST (SecondRunSilk, rndMbcSilkIsCoveredAndDisabledWhileTransformerIsOff)
{
    SessionFixture fixture;
    // Turned off before the build, so the cover must already be there when the panel is made,
    // without any change to trigger it.
    setParameter (fixture, "RND_MBC_1: Transformer", 0.0f);
    auto panel = build<RND_MBC> (fixture, "RND_MBC_1", "RND_MBC");
    auto* silk = panel->widgets.getControlForIndex (8);
    auto* transformer = panel->widgets.getControlForIndex (6);

    // Renders the whole panel anew on each call and reads one pixel 18 pixels in from the switch's
    // corner, so it sees what is really painted there and not just a flag.
    const auto silkCorner = [&]
    {
        return renderComponent (*panel).getPixelAt (RND_MBC::silkX + 18, RND_MBC::silkY + 18);
    };

    EXPECT_FALSE (silk->isEnabled());
    // The covered colour is taken from the panel itself and serves as the reference for the two
    // later comparisons.
    const auto covered = silkCorner();

    moveTo (transformer, 1.0);
    EXPECT_TRUE (silk->isEnabled());
    EXPECT_NE (silkCorner(), covered);

    setParameter (fixture, "RND_MBC_1: Transformer", 0.0f);  // the host turns it off again
    EXPECT_FALSE (silk->isEnabled());
    // The same pixel as at the start: the cover has to come back, not merely the disabled state.
    EXPECT_EQ (silkCorner(), covered);

    // Linked absolutely, Transformer moves nothing else; SC HPF takes its partner along.
    panel->setLinkMode (2);
    // Read after linking and just before the move, so any difference afterwards can only come from
    // Transformer.
    const auto silkValue = valueOf (silk);
    moveTo (transformer, 1.0);
    EXPECT_EQ (valueOf (silk), silkValue);
    moveTo (panel->widgets.getControlForIndex (0), 1.0);
    // Control 0 has its partner at index 10, which shows that the link is active and that
    // Transformer's lack of effect is not due to linking being off.
    EXPECT_EQ (valueOf (panel->widgets.getControlForIndex (10)), 1.0);
}

TEST (EveryPanelClass, aSecondLayoutMovesNothingAndNoMeterValuesLeaveEveryMeterAtRest)
{
    // One session serves all the panels, which are built and destroyed one after another.
    SessionFixture fixture;

    for (const auto& c : panelClasses())
    {
        SCOPED_TRACE (c.model);
        const auto name = juce::String (c.model) + "_1";
        // The unit is made with no meter values, so the refresh below has nothing to read for any
        // meter.
        auto unit = SessionFixture::makeUnit (name, c.model, 5, 0);
        auto panel = createUnitPanel (c.model, fixture.session(), unit, fixture.session().getEquipParams (name));
        ASSERT_NE (panel, nullptr);
        // This is the first layout; the explicit resized() below is the second one at the same
        // size, so any movement means that the layout builds on its own earlier result.
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());

        std::vector<juce::Component*> all;
        collect (*panel, all);
        std::vector<juce::Rectangle<int>> before;

        // Kept in the same order as all, so index i names the same component in both lists. Nested
        // components are included, not just the panel's own children.
        for (auto* child : all)
            before.push_back (child->getBounds());

        panel->resized();

        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ (all[i]->getBounds(), before[i]) << all[i]->getName();

        panel->refreshMeters();

        // AS_XL305R's glows never go below their floor of 102: that is their rest.
        const auto restAlpha = juce::String (c.model) == "AS_XL305R" ? 102 : 0;

        for (auto* child : all)
        {
            // Indicators that follow a parameter are left out, as their frame depends on the
            // switch: one that is lit while its switch is off would not be at frame 0.
            if (auto* meter = dynamic_cast<Indicator*> (child); meter != nullptr && ! meter->followsParameter())
            {
                EXPECT_EQ (meter->getCurrentFrame(), 0);
            }

            if (auto* lamp = dynamic_cast<FillLEDIndicator*> (child))
            {
                EXPECT_EQ (lamp->alpha, restAlpha);
            }

            if (auto* row = dynamic_cast<LEDArray*> (child))
            {
                for (int i = 0; i < row->getNumLeds(); ++i)
                    EXPECT_FALSE (row->getLed (i)->getState());
            }
        }
    }
}

TEST (SecondRunPictures, contactSheetOfTheSecondRunWithTheBusCompressorInThreeStates)
{
    SessionFixture fixture;
    MyLookAndFeel lookAndFeel;
    // A mixed set for all the models: fractions for level meters, 5.0 as a mask with bits 0 and 2,
    // and 16711680, which is 0xff0000, for coloured lamps.
    const std::vector<double> readings { 0.72, 5.0, 0.6, 16711680.0, 0.45, 0.9, 0.3, 0.6 };
    const char* models[] = { "MAAG_K", "INFRA_CON", "INFRA_TRANS", "DANG_BAX", "MA_VAMSTR", "ETEC_DK", "GT_GLORY",
                             "OVER_3706", "SSL_BUSPLUS", "ELY_ALPHA", "RND_MBC", "GYRAF_G24", "FR_315", "FA_TMEQ",
                             "TC_CV", "CS_HEDD", "MA_VAMU_V9", "AV_VT737SP" };
    std::vector<std::pair<juce::String, juce::Image>> shots;

    // Refreshes before drawing so that the readings show, and takes the shared look and feel off
    // again because the panel lives on after the shot.
    auto shoot = [&] (const juce::String& caption, EquipComp& panel)
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.refreshMeters();
        shots.emplace_back (caption, renderComponent (panel));
        panel.setLookAndFeel (nullptr);
    };

    for (const auto* model : models)
    {
        SCOPED_TRACE (model);
        const auto name = juce::String (model) + "_1";
        auto unit = SessionFixture::makeUnit (name, model, 5, (int) readings.size());

        // The readings are stored in the unit before the panel is created from it; the panel picks
        // them up when shoot() refreshes it.
        for (size_t i = 0; i < readings.size(); ++i)
            unit->meterValues.set ((int) i, readings[i]);

        // This model is shot three times, with a panel built anew for each state, and then skips
        // the common path below. The 18 models therefore give 17 + 3 = 20 pictures.
        if (juce::String (model) == "SSL_BUSPLUS")
        {
            struct State { const char* caption; float mode; bool distL; };

            for (const auto& s : { State { "SSL_BUSPLUS, mode 0", 0.0f, false }, State { "SSL_BUSPLUS, mode 3", 3.0f, false },
                                   State { "SSL_BUSPLUS, Dist Mode L on", 2.0f, true } })
            {
                auto& mode = fixture.param ("SSL_BP: Mode");
                // The state holds the mode in the parameter's own units, while the call expects
                // 0..1, hence the conversion. It is set for each state since the parameter lives
                // in the shared session and would keep the last one.
                mode.setValueNotifyingHost (mode.convertTo0to1 (s.mode));
                auto panel = build<SSL_BUSPLUS> (fixture, name, model, readings);

                // Sent synchronously, so the panel has reacted to the button before it is drawn.
                if (s.distL)
                    panel->distModeL.setToggleState (true, juce::sendNotificationSync);

                shoot (s.caption, *panel);
            }

            continue;
        }

        auto panel = createUnitPanel (model, fixture.session(), unit, fixture.session().getEquipParams (name));
        ASSERT_NE (panel, nullptr);
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        shoot (model, *panel);
    }

    // The pictures go in the order in which they were shot, with the model or the state as
    // caption.
    EXPECT_TRUE (saveContactSheet (shots, "panels_second_run_contact_sheet.png"));
}
