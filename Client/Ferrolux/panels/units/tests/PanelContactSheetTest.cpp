#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

/*  Every panel class rendered headless with some meter readings, one PNG each and all of them
    on one contact sheet in the test-artefact folder, for people to look at.
*/

TEST (PanelContactSheet, everyPanelRendersWithMeterReadings)
{
    SessionFixture fixture;
    MyLookAndFeel lookAndFeel;
    const double readings[] = { 0.72, 5.0, 1.0, 7.0, 0.45, 0.9, 0.3, 0.6 };

    std::vector<std::pair<juce::String, juce::Image>> shots;

    for (const auto& c : panelClasses())
    {
        SCOPED_TRACE (c.model);
        const auto name = juce::String (c.model) + "_1";
        auto unit = SessionFixture::makeUnit (name, c.model, 5, 8);

        for (int i = 0; i < 8; ++i)
            unit->meterValues.set (i, readings[i]);

        auto panel = createUnitPanel (c.model, fixture.session(), unit, fixture.session().getEquipParams (name));
        ASSERT_NE (panel, nullptr);
        panel->setLookAndFeel (&lookAndFeel);
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        panel->refreshMeters();

        auto image = renderComponent (*panel);
        EXPECT_EQ (image.getWidth(), panel->getWidth());
        EXPECT_TRUE (saveArtefact (image, juce::String ("panel_") + c.model + ".png"));
        shots.emplace_back (c.model, image);
        panel->setLookAndFeel (nullptr);
    }

    EXPECT_TRUE (saveContactSheet (shots, "panels_contact_sheet.png"));
}
