/*
 * Checks which controls follow when one control of a panel is moved, for each of the three link
 * modes. The cases form a table: each row builds a panel, sets starting values, moves one control
 * and names the controls that should follow with their new values. A single test walks through the
 * table and hands each row to the shared checker. Panels without pairs have rows as well, so a
 * link that appears where none belongs is noticed. Covering a new panel or pair takes only a new
 * row.
 */
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/units/ALT_1567A.h"
#include "panels/units/DA_COMP2.h"
#include "panels/units/DA_FET3.h"
#include "panels/units/IA_LH95.h"
#include "panels/units/NEVE_1064.h"
#include "panels/units/NEVE_33609N.h"
#include "panels/units/PYE_LIM.h"
#include "panels/units/RND_MBP.h"
#include "panels/units/SM_C2.h"
#include "panels/units/SPL_VIT.h"
#include "panels/units/SSL_GCOMP.h"
#include "panels/units/STR_1660.h"
#include "panels/units/TT_CL1B.h"
#include "panels/units/WA_EQPWA.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    // These are the numbers a panel's link mode takes, so they cannot be renumbered freely. In the
    // rows below, none leaves the partner alone, absolute gives it the same value, and relative
    // shifts it by the same amount.
    constexpr int none = 1, absolute = 2, relative = 3;

    // The table is a local static: it is built on the first call and lives until the program ends,
    // so the returned reference stays valid and the builders are set up once.
    const std::vector<LinkCase>& linkCases()
    {
        // A row holds its description, the panel builder, starting values, the link mode, the
        // control to move with its new value, and the partners expected to follow. An empty last
        // list means that nothing follows. In the relative DA_FET3 row, control 5 starts at 0.2
        // and control 14 at 0.5. Moving 14 to 0.7 adds 0.2, so 5 must end at 0.4. For switches,
        // relative keeps the two opposite: in DA_COMP2, control 11 starts at 1 and drops to 0 when
        // control 4 goes to 1.
        static const std::vector<LinkCase> cases {
            { "DA_FET3 absolute: Ratio Left to its fourth position takes Ratio Right along",
              builder<DA_FET3> ("DA_FET3_1", "DA_FET3"), {}, absolute, { 2, 3.0 }, { { 11, 3.0 } } },
            { "DA_FET3 absolute: the Link knob belongs to no pair",
              builder<DA_FET3> ("DA_FET3_1", "DA_FET3"), {}, absolute, { 7, 0.9 }, {} },
            { "DA_FET3 none: the meter controls move alone",
              builder<DA_FET3> ("DA_FET3_1", "DA_FET3"), {}, none, { 6, 2.0 }, {} },
            { "DA_FET3 relative: Gain Right takes Gain Left along, keeping their distance",
              builder<DA_FET3> ("DA_FET3_1", "DA_FET3"), { { 5, 0.2 }, { 14, 0.5 } }, relative, { 14, 0.7 }, { { 5, 0.4 } } },
            { "DA_COMP2 absolute: Attack Left switches Attack Right",
              builder<DA_COMP2> ("DA_COMP2_1", "DA_COMP2"), {}, absolute, { 3, 1.0 }, { { 10, 1.0 } } },
            { "DA_COMP2 absolute: Meter Select moves nothing else",
              builder<DA_COMP2> ("DA_COMP2_1", "DA_COMP2"), {}, absolute, { 5, 1.0 }, {} },
            { "DA_COMP2 absolute: Link moves nothing else",
              builder<DA_COMP2> ("DA_COMP2_1", "DA_COMP2"), {}, absolute, { 6, 1.0 }, {} },
            { "DA_COMP2 relative: switches that differed stay opposite",
              builder<DA_COMP2> ("DA_COMP2_1", "DA_COMP2"), { { 11, 1.0 } }, relative, { 4, 1.0 }, { { 11, 0.0 } } },
            { "DA_COMP2 none: Comp Left moves alone",
              builder<DA_COMP2> ("DA_COMP2_1", "DA_COMP2"), {}, none, { 0, 0.9 }, {} },
            { "PYE_LIM absolute: Threshold Right takes Threshold Left along",
              builder<PYE_LIM> ("PYE_LIM_1", "PYE_LIM"), {}, absolute, { 7, 12.0 }, { { 2, 12.0 } } },
            { "PYE_LIM absolute: the Link switch belongs to no pair",
              builder<PYE_LIM> ("PYE_LIM_1", "PYE_LIM"), {}, absolute, { 4, 1.0 }, {} },
            { "STR_1660 relative: Time Left moves Time Right by the same amount",
              builder<STR_1660> ("STR_1660_1", "STR_1660"), { { 3, 1.0 }, { 6, 3.0 } }, relative, { 3, 2.0 }, { { 6, 4.0 } } },
            { "STR_1660 relative: Sensitivity Right moves Sensitivity Left",
              builder<STR_1660> ("STR_1660_1", "STR_1660"), { { 0, 0.2 }, { 9, 0.5 } }, relative, { 9, 0.7 }, { { 0, 0.4 } } },
            { "STR_1660 none: every control moves alone",
              builder<STR_1660> ("STR_1660_1", "STR_1660"), {}, none, { 4, 5.0 }, {} },
            { "NEVE_33609N absolute: Comp Gain L takes Comp Gain R along",
              builder<NEVE_33609N> ("NEVE_33609N_1", "NEVE_33609N"), {}, absolute, { 12, 7.0 }, { { 13, 7.0 } } },
            { "NEVE_33609N absolute: Bypass L switches Bypass R",
              builder<NEVE_33609N> ("NEVE_33609N_1", "NEVE_33609N"), {}, absolute, { 20, 1.0 }, { { 21, 1.0 } } },
            { "NEVE_33609N absolute: Stereo/Mono belongs to no pair",
              builder<NEVE_33609N> ("NEVE_33609N_1", "NEVE_33609N"), {}, absolute, { 22, 1.0 }, {} },
            { "NEVE_33609N none: Bypass L moves alone",
              builder<NEVE_33609N> ("NEVE_33609N_1", "NEVE_33609N"), {}, none, { 20, 1.0 }, {} },
            { "IA_LH95 absolute: High Pass Right switches High Pass Left",
              builder<IA_LH95> ("IA_LH95_1", "IA_LH95"), {}, absolute, { 9, 1.0 }, { { 3, 1.0 } } },
            { "IA_LH95 absolute: Mid Freq Left takes Mid Freq Right along",
              builder<IA_LH95> ("IA_LH95_1", "IA_LH95"), {}, absolute, { 4, 4.0 }, { { 10, 4.0 } } },
            { "IA_LH95 relative: Low Gain Right keeps its distance to Low Gain Left",
              builder<IA_LH95> ("IA_LH95_1", "IA_LH95"), { { 0, 2.0 }, { 6, 5.0 } }, relative, { 0, 4.0 }, { { 6, 7.0 } } },
            { "RND_MBP absolute: Gain Left leaves Gain Right where it is",
              builder<RND_MBP> ("RND_MBP_1", "RND_MBP"), {}, absolute, { 0, 0.9 }, {} },
            { "RND_MBP relative: the unit's own Link switch is an ordinary control",
              builder<RND_MBP> ("RND_MBP_1", "RND_MBP"), {}, relative, { 12, 1.0 }, {} },
            { "NEVE_1064 absolute: a mono unit links nothing inside its panel",
              builder<NEVE_1064> ("NEVE_1064_1", "NEVE_1064"), {}, absolute, { 6, 3.0 }, {} },
            { "SPL_VIT absolute: Atten Left never moves Atten Right",
              builder<SPL_VIT> ("SPL_VIT_1", "SPL_VIT"), {}, absolute, { 11, 0.9 }, {} },
            { "SPL_VIT relative: Limit/Atten Left moves alone",
              builder<SPL_VIT> ("SPL_VIT_1", "SPL_VIT"), {}, relative, { 12, 1.0 }, {} },
            { "SSL_GCOMP absolute: no pairs",
              builder<SSL_GCOMP> ("SSL_GCOMP_1", "SSL_GCOMP"), {}, absolute, { 0, 0.9 }, {} },
            { "SM_C2 relative: no pairs",
              builder<SM_C2> ("SM_C2_1", "SM_C2"), {}, relative, { 2, 4.0 }, {} },
            { "TT_CL1B absolute: no pairs",
              builder<TT_CL1B> ("TT_CL1B_1", "TT_CL1B"), {}, absolute, { 5, 2.0 }, {} },
            { "WA_EQPWA relative: no pairs",
              builder<WA_EQPWA> ("WA_EQPWA_1", "WA_EQPWA"), {}, relative, { 1, 6.0 }, {} },
            { "ALT_1567A absolute: no pairs",
              builder<ALT_1567A> ("ALT_1567A_1", "ALT_1567A"), {}, absolute, { 0, 0.9 }, {} },
        };

        return cases;
    }
}

// Partner indices follow no common rule, so each panel needs its own rows. IA_LH95 pairs lie 6
// apart (0 and 6, 3 and 9), NEVE_33609N pairs are neighbours (12 and 13), and STR_1660 pairs
// mirror each other (0 and 9, 3 and 6). Some rows move the right member and others the left,
// because a link has to work from both ends.
TEST (PanelLinkPairs, eachPanelLinksExactlyItsPairsInTheChosenMode)
{
    // A fatal assertion inside the checker returns only from the checker, so the loop still goes
    // on to the remaining rows.
    for (const auto& c : linkCases())
        checkLinkCase (c, { 0.0, 0.0 });
}
