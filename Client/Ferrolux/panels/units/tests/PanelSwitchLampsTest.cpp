#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/units/LTL_SB.h"
#include "panels/units/NEVE_33609N.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    /** The lit state of NEVE_33609N's six lamps (meter rows 2 to 7), as "101001". */
    std::string lampsOf (const NEVE_33609N& panel)
    {
        std::string lit;

        for (int k = 2; k < 8; ++k)
            lit += panel.widgets.getMeter (k)->getCurrentFrame() == 1 ? '1' : '0';

        return lit;
    }

    std::string mojoLampsOf (const LTL_SB& panel)
    {
        std::string lit;

        for (int i = 0; i < 3; ++i)
            lit += panel.isMojoLampLit (i) ? '1' : '0';

        return lit;
    }

    void setParameter (SessionFixture& fixture, const juce::String& name, float normalised)
    {
        fixture.param (name).setValueNotifyingHost (normalised);
    }

    std::unique_ptr<juce::XmlElement> presetOf (std::initializer_list<std::pair<int, double>> values)
    {
        auto preset = std::make_unique<juce::XmlElement> ("Preset");

        for (const auto& [index, value] : values)
        {
            auto* param = preset->createNewChildElement ("PARAM");
            param->setAttribute ("id", index);
            param->setAttribute ("value", value);
        }

        return preset;
    }
}

TEST (PanelSwitchLamps, neve33609nLampPairsFollowTheirSwitchesWhateverMovesThem)
{
    SessionFixture fixture;
    setParameter (fixture, "NEVE_33609N: Bypass L", 1.0f);
    setParameter (fixture, "NEVE_33609N: Stereo/Mono", 0.0f);
    auto panel = build<NEVE_33609N> (fixture, "NEVE_33609N_1", "NEVE_33609N", { 1.0, -0.5 });

    // Built: each pair shows its switch (on lights the first lamp, off the second).
    EXPECT_EQ (lampsOf (*panel), "100101");
    EXPECT_EQ (panel->widgets.getMeter (0)->getCurrentFrame(), 119);
    EXPECT_EQ (panel->widgets.getMeter (1)->getCurrentFrame(), 0);

    // A preset turns Bypass R on and Bypass L off: no click, and the lamps follow.
    panel->loadState (presetOf ({ { 20, 0.0 }, { 21, 1.0 } }).get());
    EXPECT_EQ (lampsOf (*panel), "011001");

    // The host moves Stereo/Mono.
    setParameter (fixture, "NEVE_33609N: Stereo/Mono", 1.0f);
    EXPECT_EQ (lampsOf (*panel), "011010");

    // Linked absolutely, a click on Bypass L takes Bypass R along, and both pairs follow.
    panel->setLinkMode (2);
    moveTo (panel->widgets.getControlForIndex (20), 1.0);
    EXPECT_EQ (lampsOf (*panel), "101010");
    moveTo (panel->widgets.getControlForIndex (20), 0.0);
    EXPECT_EQ (lampsOf (*panel), "010110");

    // Unlinked, each bypass and its lamps move alone.
    panel->setLinkMode (1);
    moveTo (panel->widgets.getControlForIndex (21), 1.0);
    EXPECT_EQ (lampsOf (*panel), "011010");

    // A meter refresh never touches the lamps, whatever the record holds at their indices.
    for (int i = 2; i < 8; ++i)
        panel->getUnit()->meterValues.set (i, 1.0);

    panel->refreshMeters();
    EXPECT_EQ (lampsOf (*panel), "011010");
}

TEST (PanelSwitchLamps, ltlSbMojoLampsShowTheMojoTypeWhileTheStageIsIn)
{
    SessionFixture fixture;
    setParameter (fixture, "LTL_SB_1: Mojo In/Out", 1.0f);
    setParameter (fixture, "LTL_SB_1: Mojo Type", 2.0f / 3.0f);
    setParameter (fixture, "LTL_SB_1: Tone", 1.0f);
    auto panel = build<LTL_SB> (fixture, "LTL_SB_1", "LTL_SB");
    auto* mojoType = panel->widgets.getControlForIndex (0);
    auto* mojoInOut = panel->widgets.getControlForIndex (1);
    auto* toneLamp = panel->widgets.getMeter (2);

    EXPECT_EQ (mojoLampsOf (*panel), "101");
    EXPECT_EQ (toneLamp->getCurrentFrame(), 1);

    // The pattern of each Mojo Type while the stage is in.
    const std::pair<double, const char*> patterns[] = { { 0.0, "100" }, { 1.0, "001" }, { 2.0, "101" }, { 3.0, "111" } };

    for (const auto& [type, lit] : patterns)
    {
        moveTo (mojoType, type);
        EXPECT_EQ (mojoLampsOf (*panel), lit) << type;
    }

    // Out: dark, also while the type moves; in again: the pattern is back.
    moveTo (mojoInOut, 0.0);
    EXPECT_EQ (mojoLampsOf (*panel), "000");
    moveTo (mojoType, 1.0);
    EXPECT_EQ (mojoLampsOf (*panel), "000");
    moveTo (mojoInOut, 1.0);
    EXPECT_EQ (mojoLampsOf (*panel), "001");

    // Values beyond the table leave the lamps as they are.
    panel->setMojoLamps (4);
    panel->setMojoLamps (-1);
    EXPECT_EQ (mojoLampsOf (*panel), "001");

    // A preset that changes the Mojo Type updates the lamps without a click.
    panel->loadState (presetOf ({ { 0, 1.0 } }).get());
    EXPECT_EQ (mojoLampsOf (*panel), "111");

    // The Tone lamp follows the Tone switch.
    moveTo (panel->widgets.getControlForIndex (7), 0.0);
    EXPECT_EQ (toneLamp->getCurrentFrame(), 0);
    setParameter (fixture, "LTL_SB_1: Tone", 1.0f);
    EXPECT_EQ (toneLamp->getCurrentFrame(), 1);
}
