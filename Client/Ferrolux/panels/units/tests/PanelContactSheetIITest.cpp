/*
 * Builds each listed panel through the panel factory function, feeds it fixed meter values,
 * renders it to an image and saves that image alone and on a shared sheet. Panels that draw from
 * timers have their callbacks called by hand, so the pictures do not depend on elapsed time. The
 * session's channel names are set before the loop, because the mixer panel shows them.
 */
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/RND_SUM.h"
#include "panels/units/TELE_M15.h"
#include "panels/units/tests/PanelTestSupport.h"
#include "session/Session.h"

#include <gtest/gtest.h>

/*  The second run's panels rendered headless with meter readings, one PNG each and one
    contact sheet, in the test-artefact folder. The mixer shows paired channel names, the
    tape machine runs towards its auto-rewind point with its reels turned a little.
*/

TEST (PanelContactSheetII, everySecondRunPanelRendersWithMeterReadings)
{
    SessionFixture fixture;
    MyLookAndFeel lookAndFeel;
    const double readings[] = { 0.72, 5.0, 1.0, 7.0, 0.45, 0.9, 0.3, 0.6 };
    const std::pair<const char*, const char*> units[] = {
        { "AD_HAM2", "AD_HAM2_1" },     { "EAR_825Q", "EAR_825Q_1" },   { "MAS_MEA2", "MAS_MEA2_1" },
        { "MAS_MLA2", "MAS_MLA2_1" },   { "IC_EE", "IC_EE_1" },         { "RND_MBT", "RND_MBT_1" },
        { "RND_NEWT", "RND_NEWT_1" },   { "RND_5254", "RND_5254_1" },   { "ELY_XFILT", "ELY_XFILT_1" },
        { "TEG_CREME", "TEG_CREME_1" }, { "TEG_MAG2", "TEG_MAG2_1" },   { "HA_ZULU", "HA_ZULU_1" },
        { "AS_XL305R", "AS_XL305R_1" }, { "AS_BCOMP", "AS_BCOMP_1" },   { "MA_ELOPP", "MA_ELOPP_1" },
        { "RND_542", "RND_542_2" },     { "ELY_XMAX", "ELY_XMAX_1" },   { "UA_2_1176", "UA_2_1176_1" },
        { "RND_SUM", "RND_SUM_1" },     { "WESA_NG", "WESA_NG_1" },     { "GR_MAQ2NV", "GR_MAQ2NV_1" },
        { "PDL1", "PDL1_1" },           { "TELE_M15", "TELE_M15_1" },
    };
    const double tapeRunning[] = { 3000.0, 3600.0, 0.0, 1.0 };  // position, length, -, running

    // Names 0 and 1 match, as do 4 and 5, while 6 is empty. The two equal names at 7 and 8 start
    // on an odd index, unlike the other pairs.
    fixture.session().setChannelNames ({ "Mix/Drums/Kick.wav", "Mix/Drums/Kick.wav", "DAW", "Bass",
                                         "Takes/LongFileName1.wav", "Takes/LongFileName1.wav", "", "Vox",
                                         "Vox" });

    std::vector<std::pair<juce::String, juce::Image>> shots;

    for (const auto& [model, unitName] : units)
    {
        SCOPED_TRACE (model);
        auto unit = SessionFixture::makeUnit (unitName, model, 5, 8);

        // The test for i < 4 keeps the index inside the four tape values. The tape machine
        // therefore gets 3000, 3600, 0, 1 and then 0.45, 0.9, 0.3, 0.6 from the common readings.
        for (int i = 0; i < 8; ++i)
            unit->meterValues.set (i, i < 4 && juce::String (model) == "TELE_M15" ? tapeRunning[i] : readings[i]);

        // Declared before the panel, so it is still there when the panel is destroyed at the end
        // of the pass.
        LogCapture log;  // the red button's report stays out of the test output
        auto panel = createUnitPanel (model, fixture.session(), unit, fixture.session().getEquipParams (unitName));
        ASSERT_NE (panel, nullptr);
        // typeid looks at the object's real class, so a plain EquipComp returned in place of the
        // model's own class fails here.
        EXPECT_NE (typeid (*panel), typeid (EquipComp));
        panel->setLookAndFeel (&lookAndFeel);
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        panel->refreshMeters();

        if (auto* mixer = dynamic_cast<RND_SUM*> (panel.get()))
            mixer->timerCallback (RND_SUM::namesTimer);

        if (auto* tape = dynamic_cast<TELE_M15*> (panel.get()))
        {
            for (int tick = 0; tick < 12; ++tick)
                tape->timerCallback (TELE_M15::reelTimer);

            // The tape stands at 3000 of 3600. That leaves 600, and the announced 510 is 90 less.
            EXPECT_EQ (tape->statusLine.getText(), "Auto-rewind will occur in 510 seconds");
        }

        auto image = renderComponent (*panel);
        EXPECT_TRUE (saveArtefact (image, juce::String ("panel_ii_") + model + ".png"));
        // juce::Image is a counted handle to its pixels, so the picture outlives the panel, which
        // goes at the end of this pass.
        shots.emplace_back (model, image);
        panel->setLookAndFeel (nullptr);
    }

    EXPECT_TRUE (saveContactSheet (shots, "panels_ii_contact_sheet.png"));
}
