/*
 * Checks how meter values from a unit's record turn into needle frames, lit bar segments and lamp
 * brightness. The first test is a table of panels, each with its values and the frames expected
 * right after building and after one refresh. The second follows a single panel in more depth,
 * reading both its internal masks and the pixels it draws. Awkward input such as NaN, negative,
 * oversized or absent values is part of both tests, since a meter must still land on a valid
 * picture.
 */
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/units/ALT_RS124.h"
#include "panels/units/CHAND_LTD2.h"
#include "panels/units/DA_COMP2.h"
#include "panels/units/DA_FET3.h"
#include "panels/units/DBX_165A.h"
#include "panels/units/HD_BG2.h"
#include "panels/units/LTL_SB.h"
#include "panels/units/PYE_LIM.h"
#include "panels/units/RND_MBP.h"
#include "panels/units/SM_C2.h"
#include "panels/units/SPL_VIT.h"
#include "panels/units/SSL_FUSION.h"
#include "panels/units/SSL_GCOMP.h"
#include "panels/units/STR_1660.h"
#include "panels/units/TT_CL1B.h"
#include "panels/units/UA_LA2A.h"

#include "panels/framework/tests/TestFixtures.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

using namespace unitpanels;

// The record holds the values when the panel is built; the frames show right after
// construction and after the first refresh.
TEST (PanelMeters, levelNeedlesShowTheirValuesAtBuildOrFromTheFirstRefresh)
{
    // A row gives the description, builder, record values, frames at build and frames after the
    // first refresh. Needles scale the value to the last frame and round: 0.2 of 89 is 17.8, so
    // frame 18, and 0.8 of 89 is 71.2, so frame 71. RND_MBP drops the fraction and reads bits: 2.9
    // becomes 2, whose highest bit is 1, which gives frame 2. In LTL_SB bit 9 gives frame 10, but
    // bits 10 and 19 give frames 10 and 19.
    const MeterCase cases[] = {
        { "DBX_165A rests at frame 0 until the first refresh", builder<DBX_165A> ("DBX_165A_1", "DBX_165A"), { 0.5 }, { 0 }, { 45 } },
        { "ALT_RS124 rests at frame 0 until the first refresh", builder<ALT_RS124> ("ALT_RS124_1", "ALT_RS124"), { 1.0 }, { 0 }, { 89 } },
        { "CHAND_LTD2 shows the value at once", builder<CHAND_LTD2> ("CHAND_LTD2_1", "CHAND_LTD2"), { 1.0 }, { 89 }, { 89 } },
        { "DA_FET3 shows both values at once", builder<DA_FET3> ("DA_FET3_1", "DA_FET3"), { 0.2, 0.8 }, { 18, 71 }, { 18, 71 } },
        { "SM_C2: each needle reads its own index", builder<SM_C2> ("SM_C2_1", "SM_C2"), { 0.2, 0.8 }, { 18, 71 }, { 18, 71 } },
        { "SM_C2: a record of one value leaves the right needle at rest", builder<SM_C2> ("SM_C2_1", "SM_C2"), { 0.8 }, { 71, 0 }, { 71, 0 } },
        { "SSL_GCOMP pins the needle above 1", builder<SSL_GCOMP> ("SSL_GCOMP_1", "SSL_GCOMP"), { 1.2 }, { 89 }, { 89 } },
        { "TT_CL1B: a half is frame 45", builder<TT_CL1B> ("TT_CL1B_1", "TT_CL1B"), { 0.5 }, { 45 }, { 45 } },
        { "SPL_VIT: a half is frame 90, halves away from zero", builder<SPL_VIT> ("SPL_VIT_1", "SPL_VIT"), { 0.5, 0.0 }, { 90, 0 }, { 90, 0 } },
        { "UA_LA2A: full scale is frame 179", builder<UA_LA2A> ("UA_LA2A_1", "UA_LA2A"), { 1.0 }, { 179 }, { 179 } },
        { "HD_BG2: full scale is frame 159, below zero frame 0", builder<HD_BG2> ("HD_BG2_1", "HD_BG2"), { 1.0, -1.0 }, { 159 }, { 159 } },
        { "STR_1660: 0.5, 1.7", builder<STR_1660> ("STR_1660_1", "STR_1660"), { 0.5, 1.7 }, { 45, 89 }, { 45, 89 } },
        { "DA_COMP2: -0.2 and NaN show frame 0", builder<DA_COMP2> ("DA_COMP2_1", "DA_COMP2"), { -0.2, std::nan ("") }, { 0, 0 }, { 0, 0 } },
        { "RND_MBP: the highest of bits 0..15 decides; 2.9 is 2", builder<RND_MBP> ("RND_MBP_1", "RND_MBP"), { 2.9, 65535.0, 65536.0, 0.9 }, { 2, 16, 0, 0 }, { 2, 16, 0, 0 } },
        { "RND_MBP: 1, 3, 32768; -1 has every bit", builder<RND_MBP> ("RND_MBP_1", "RND_MBP"), { 1.0, 3.0, 32768.0, -1.0 }, { 1, 2, 16, 16 }, { 1, 2, 16, 16 } },
        { "RND_MBP: a record of two values leaves meters 2 and 3 at rest", builder<RND_MBP> ("RND_MBP_1", "RND_MBP"), { 1.0, 1.0e300 }, { 1, 16, 0, 0 }, { 1, 16, 0, 0 } },
        { "LTL_SB stacks: bits 9 and 10 both show frame 10", builder<LTL_SB> ("LTL_SB_1", "LTL_SB"), { 512.0, 1024.0 }, { 10, 10, 0 }, { 10, 10, 0 } },
        { "LTL_SB stacks: bit 19 is the top, bit 20 alone nothing", builder<LTL_SB> ("LTL_SB_1", "LTL_SB"), { 524288.0, 1048576.0 }, { 19, 0, 0 }, { 19, 0, 0 } },
        { "LTL_SB stacks: 1, 3; NaN shows nothing", builder<LTL_SB> ("LTL_SB_1", "LTL_SB"), { 3.0, std::nan ("") }, { 2, 0, 0 }, { 2, 0, 0 } },
        { "PYE_LIM: infinity is the last frame", builder<PYE_LIM> ("PYE_LIM_1", "PYE_LIM"), { 1.0e300, -1.0e300 }, { 89, 0 }, { 89, 0 } },
    };

    for (const auto& c : cases)
        checkMeterCase (c);
}

TEST (PanelMeters, sslFusionBarsShowTheirMasksAndItsLampsGlowFromTheFirstRefresh)
{
    SessionFixture fixture;
    auto panel = build<SSL_FUSION> (fixture, "SSL_FUSION_1", "SSL_FUSION", { 32767.0, 5.9, 1.0, 0.5 });
    // A reference to the panel's own unit, so values written through it later are what the next
    // refresh reads.
    auto& unit = *panel->getUnit();

    // At once: the bars; the lamps wait for the first refresh.
    EXPECT_EQ (panel->bar0.mask, 0x7fff);
    // 5.9 loses its fraction and becomes 5, which is binary 101. Bits 0 and 2 are set and bit 1 is
    // clear, as the pixel checks below expect.
    EXPECT_EQ (panel->bar1.mask, 5);
    EXPECT_EQ (panel->lamp2.alpha, 0);
    EXPECT_EQ (panel->lamp3.alpha, 0);

    // Segment k from the bottom of a bar shows bit k; a segment shows 10 pixels of its 16.
    const juce::Colour green (0xff60a229u), red (0xffdc2718u);
    auto segmentColour = [&] (const juce::Image& image, const FillBitMapIndicator& bar, int k)
    {
        // Segments are 7 pixels apart and counted from the bottom, so k = 14 is sampled 3 pixels
        // below the bar's top and k = 0 is sampled 101 below it.
        return image.getPixelAt (bar.getX() + 8, bar.getY() + 1 + 7 * (14 - k) + 2);
    };

    auto image = renderComponent (*panel);
    EXPECT_EQ (segmentColour (image, panel->bar0, 0), green);
    EXPECT_EQ (segmentColour (image, panel->bar0, 14), red);
    EXPECT_EQ (segmentColour (image, panel->bar1, 0), green);
    EXPECT_EQ (segmentColour (image, panel->bar1, 2), green);
    EXPECT_NE (segmentColour (image, panel->bar1, 1), green);

    panel->refreshMeters();
    EXPECT_EQ (panel->lamp2.alpha, 255);
    // Half of 255 is 127.5. The lamp drops the fraction, where the needles above would round up.
    EXPECT_EQ (panel->lamp3.alpha, 127);

    // Bits above 14 show nothing; -1 has every bit; lamps clamp to 0..1.
    const struct { double bar, lamp; int mask; int alpha; } values[] = {
        { 32768.0, 1.2, 0x8000, 255 },
        { -1.0, -0.5, -1, 0 },
        { 4294967296.0 + 3.0, 0.0, 3, 0 },
        { std::nan (""), std::nan (""), 0, 0 },
    };

    // The third row is 2 to the power 32 plus 3 and must leave 3, so only the low 32 bits count.
    // NaN has to give an empty mask and a dark lamp.
    for (const auto& v : values)
    {
        unit.meterValues.set (0, v.bar);
        unit.meterValues.set (2, v.lamp);
        panel->refreshMeters();
        EXPECT_EQ (panel->bar0.mask, v.mask) << v.bar;
        EXPECT_EQ (panel->lamp2.alpha, v.alpha) << v.lamp;
    }

    // 32768 sets bit 15 alone, one above the highest of the 15 segments, so the mask is not zero
    // and yet no segment may light.
    unit.meterValues.set (0, 32768.0);
    panel->refreshMeters();
    image = renderComponent (*panel);

    for (int k = 0; k < 15; ++k)
        EXPECT_NE (segmentColour (image, panel->bar0, k), red) << k;

    // The LEDs under the lamps stay on and dimmed.
    EXPECT_TRUE (panel->led2.getState() && panel->led3.getState());
    // JUCE keeps a component's alpha in 8 bits, so the value read back is compared with a small
    // tolerance.
    EXPECT_NEAR (panel->led2.getAlpha(), 0.4f, 0.01f);
}
