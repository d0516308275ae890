#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/units/ALT_RS124.h"
#include "panels/units/CHAND_LTD2.h"
#include "panels/units/DA_COMP2.h"
#include "panels/units/DA_FET3.h"
#include "panels/units/DBX_165A.h"
#include "panels/units/HD_BG2.h"
#include "panels/units/PYE_LIM.h"
#include "panels/units/SM_C2.h"
#include "panels/units/SPL_VIT.h"
#include "panels/units/SSL_GCOMP.h"
#include "panels/units/STR_1660.h"
#include "panels/units/TT_CL1B.h"
#include "panels/units/UA_LA2A.h"

#include "session/Equip.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    std::vector<int> framesOf (const PanelWidgets& widgets)
    {
        std::vector<int> frames;

        for (int row = 0; row < widgets.getNumMeters(); ++row)
            frames.push_back (widgets.getMeter (row)->getCurrentFrame());

        return frames;
    }

    /** The record holds the values when the panel is built; the frames show right after
        construction and after the first refresh. */
    struct MeterCase
    {
        const char* what;
        Builder build;
        std::vector<double> values;
        std::vector<int> atBuild;
        std::vector<int> afterRefresh;
    };
}

TEST (PanelMeters, levelNeedlesShowTheirValuesAtBuildOrFromTheFirstRefresh)
{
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
        { "PYE_LIM: infinity is the last frame", builder<PYE_LIM> ("PYE_LIM_1", "PYE_LIM"), { 1.0e300, -1.0e300 }, { 89, 0 }, { 89, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SessionFixture fixture;
        auto built = c.build (fixture, c.values);
        EXPECT_EQ (framesOf (*built.widgets), c.atBuild);

        built.panel->refreshMeters();
        EXPECT_EQ (framesOf (*built.widgets), c.afterRefresh);
    }
}
