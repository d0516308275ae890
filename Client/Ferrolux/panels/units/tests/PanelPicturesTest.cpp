/*
 * Builds each panel of a table in its own session, feeds it meter values, checks its layout and
 * renders it to an image. The images are kept after their panels are gone and are stacked at the
 * end into a single sheet. The look and feel is shared by the panels, so each one is given it
 * before drawing and lets go of it before being destroyed.
 */
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/tests/PanelTestSupport.h"

#include "panels/framework/MyLookAndFeel.h"
#include "panels/units/ALT_1567A.h"
#include "panels/units/ALT_RS124.h"
#include "panels/units/CHAND_LTD2.h"
#include "panels/units/DA_COMP2.h"
#include "panels/units/DA_FET3.h"
#include "panels/units/DBX_165A.h"
#include "panels/units/HD_BG2.h"
#include "panels/units/IA_LH95.h"
#include "panels/units/LTL_SB.h"
#include "panels/units/NEVE_1057.h"
#include "panels/units/NEVE_1058.h"
#include "panels/units/NEVE_1064.h"
#include "panels/units/NEVE_2057.h"
#include "panels/units/NEVE_33609N.h"
#include "panels/units/PYE_LIM.h"
#include "panels/units/RND_MBP.h"
#include "panels/units/SM_C2.h"
#include "panels/units/SPL_VIT.h"
#include "panels/units/SSL_FUSION.h"
#include "panels/units/SSL_GCOMP.h"
#include "panels/units/STR_1660.h"
#include "panels/units/TT_CL1B.h"
#include "panels/units/UA_LA2A.h"
#include "panels/units/WA_EQPWA.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    // One row of the table. The model doubles as the trace label and the file name of the picture;
    // build makes the panel from a fixture and a list of meter values, and an empty list means the
    // test passes a single 0.0 instead.
    struct Picture
    {
        const char* model;
        Builder build;
        std::vector<double> meterValues;
    };
}

// Draws every panel with some meter values into the test-artefact folder, one picture per
// panel and one sheet of all, and checks that every child shows inside its panel.
TEST (PanelPictures, everyPanelDrawsItsChildrenInsideItsPicture)
{
    // The values differ in scale from row to row: some meters are given fractions such as 0.6,
    // others whole numbers such as 0x1fff or 65535. A new panel needs its include above and a row
    // here.
    const Picture pictures[] = {
        { "SSL_GCOMP", builder<SSL_GCOMP> ("SSL_GCOMP_1", "SSL_GCOMP"), { 0.6 } },
        { "SM_C2", builder<SM_C2> ("SM_C2_1", "SM_C2"), { 0.2, 0.8 } },
        { "SSL_FUSION", builder<SSL_FUSION> ("SSL_FUSION_1", "SSL_FUSION"), { 0x7f, 0x1fff, 1.0, 0.5 } },
        { "NEVE_33609N", builder<NEVE_33609N> ("NEVE_33609N_1", "NEVE_33609N"), { 0.5, 0.9 } },
        { "LTL_SB", builder<LTL_SB> ("LTL_SB_1", "LTL_SB"), { 512.0, 524288.0 } },
        { "UA_LA2A", builder<UA_LA2A> ("UA_LA2A_1", "UA_LA2A"), { 0.7 } },
        { "HD_BG2", builder<HD_BG2> ("HD_BG2_1", "HD_BG2"), { 0.4 } },
        { "DBX_165A", builder<DBX_165A> ("DBX_165A_1", "DBX_165A"), { 0.5 } },
        { "DA_FET3", builder<DA_FET3> ("DA_FET3_1", "DA_FET3"), { 0.3, 0.9 } },
        { "WA_EQPWA", builder<WA_EQPWA> ("WA_EQPWA_1", "WA_EQPWA"), {} },
        { "RND_MBP", builder<RND_MBP> ("RND_MBP_1", "RND_MBP"), { 1.0, 255.0, 4096.0, 65535.0 } },
        { "NEVE_1057", builder<NEVE_1057> ("NEVE_1057_1", "NEVE_1057"), {} },
        { "NEVE_1058", builder<NEVE_1058> ("NEVE_1058_1", "NEVE_1058"), {} },
        { "NEVE_1064", builder<NEVE_1064> ("NEVE_1064_1", "NEVE_1064"), {} },
        { "NEVE_2057", builder<NEVE_2057> ("NEVE_2057_1", "NEVE_2057"), {} },
        { "DA_COMP2", builder<DA_COMP2> ("DA_COMP2_1", "DA_COMP2"), { 0.5, 0.25 } },
        { "PYE_LIM", builder<PYE_LIM> ("PYE_LIM_1", "PYE_LIM"), { 0.1, 0.6 } },
        { "STR_1660", builder<STR_1660> ("STR_1660_1", "STR_1660"), { 0.8, 0.3 } },
        { "CHAND_LTD2", builder<CHAND_LTD2> ("CHAND_LTD2_1", "CHAND_LTD2"), { 0.65 } },
        { "ALT_RS124", builder<ALT_RS124> ("ALT_RS124_1", "ALT_RS124"), { 0.35 } },
        { "TT_CL1B", builder<TT_CL1B> ("TT_CL1B_1", "TT_CL1B"), { 0.5 } },
        { "SPL_VIT", builder<SPL_VIT> ("SPL_VIT_1", "SPL_VIT"), { 0.5, 0.75 } },
        { "IA_LH95", builder<IA_LH95> ("IA_LH95_1", "IA_LH95"), {} },
        { "ALT_1567A", builder<ALT_1567A> ("ALT_1567A_1", "ALT_1567A"), {} },
    };

    // Declared outside the loop so that it outlives every panel that points to it.
    MyLookAndFeel lookAndFeel;
    std::vector<juce::Image> drawn;

    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.model);
        // A new session for each panel keeps parameter changes of one from showing in the next. It
        // is declared before built and so outlives the panel.
        SessionFixture fixture;
        auto built = p.build (fixture, p.meterValues.empty() ? std::vector<double> { 0.0 } : p.meterValues);
        auto& panel = *built.panel;
        panel.setLookAndFeel (&lookAndFeel);
        // Brings the meter values into the widgets before the layout is checked and the picture
        // taken.
        panel.refreshMeters();

        // A width of zero ends the whole test here, so no sheet is written; the checks after it
        // only record a failure and go on.
        ASSERT_GT (panel.getWidth(), 0);
        EXPECT_LE (panel.getWidth(), 960);

        for (auto* child : panel.getChildren())
        {
            EXPECT_FALSE (child->getBounds().isEmpty()) << child->getBounds().toString();
            // A child may touch the panel's edge but not cross it. Together with the check for
            // empty bounds this catches a child that was never laid out.
            EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();
        }

        auto image = renderComponent (panel);
        EXPECT_TRUE (savePicture (image, juce::String (p.model) + ".png"));
        // A juce::Image is a counted handle to its pixels, so keeping it costs no copy and it
        // stays valid after the panel is destroyed.
        drawn.push_back (image);
        panel.setLookAndFeel (nullptr);
    }

    // The sheet is as wide as the widest picture and as high as all of them plus 8 pixels each.
    // Two pictures 100 and 50 high give 166.
    int width = 0, height = 0;

    for (auto& image : drawn)
    {
        width = juce::jmax (width, image.getWidth());
        height += image.getHeight() + 8;
    }

    juce::Image sheet (juce::Image::RGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff222222));
    int y = 0;

    // Advances by the same height + 8 as the sum above; the two must agree or the last pictures
    // fall off the sheet. In that example they start at y = 0 and y = 108.
    for (auto& image : drawn)
    {
        g.drawImageAt (image, 0, y);
        y += image.getHeight() + 8;
    }

    EXPECT_TRUE (savePicture (sheet, "sheet.png"));
}
