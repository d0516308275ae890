/*
 * Constructs panels that read their parameters by position, first with an empty list and then with
 * one borrowed from another unit. With the empty list, create() lets std::out_of_range through,
 * while createUnitPanel() turns the same failure into a plain EquipComp that has a background but
 * no children. With a borrowed list the panel classes are constructed directly, which makes their
 * child order, meter frames and button placement open to checking. The tests share no state, as
 * they make their own SessionFixture.
 */
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/CH_KOMP.h"
#include "panels/units/LG_AR1.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/tests/PanelTestSupport.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

using namespace unitpanels;

/*  The catalogue holds no controls for LG_AR1 and CH_KOMP. Their panels fail at their first
    row, and the guarded creation shows their pictures alone; given a list of the right
    length (here another unit's), they build as their tables say.
*/

namespace
{
    struct Unbuildable
    {
        const char* model;
        const char* unitName;
        const char* background;
    };

    const Unbuildable unbuildable[] = {
        { "LG_AR1", "LG_AR1_1", LG_AR1::backgroundFile },
        { "CH_KOMP", "CH_KOMP_1", CH_KOMP::backgroundFile },
    };
}

TEST (PanelBorrowedList, unitsWithoutCatalogueControlsThrowAndBecomeTheirPictureWithOneLogLine)
{
    for (const auto& u : unbuildable)
    {
        SCOPED_TRACE (u.model);
        SessionFixture fixture;
        fixture.setState (2);
        auto unit = SessionFixture::makeUnit (u.unitName, u.model, 31, 2);
        auto& params = fixture.session().getEquipParams (u.unitName);
        // The rest of the loop depends on this: with entries in the list, the exception expected
        // below would no longer follow from an empty one.
        ASSERT_TRUE (params.empty());

        const auto* panelClass = findPanelClass (u.model);
        ASSERT_NE (panelClass, nullptr);
        EXPECT_THROW (panelClass->create (fixture.session(), unit, params), std::out_of_range);

        // Capturing starts after the direct create() above, so the single line counted below can
        // come from the guarded creation alone.
        LogCapture log;
        std::unique_ptr<EquipComp> panel;
        EXPECT_NO_THROW (panel = createUnitPanel (u.model, fixture.session(), unit, params));
        ASSERT_NE (panel, nullptr);
        // typeid on the dereferenced pointer compares the exact dynamic type. A dynamic_cast to
        // EquipComp would also accept a half-working unit panel, since those derive from it.
        EXPECT_EQ (typeid (*panel), typeid (EquipComp));
        EXPECT_EQ (panel->getNumChildComponents(), 0);
        EXPECT_TRUE (panel->getBackground().isValid());
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].startsWith (" panel, could not build " + juce::String (u.model) + ": ")) << log.lines[0];

        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        // There are no meters to update here, and the refresh must still pass without harm.
        panel->refreshMeters();
        EXPECT_TRUE (savePicture (renderComponent (*panel), juce::String (u.model) + "_fallback.png"));
    }
}

TEST (PanelBorrowedList, chKompLooksUpAndAddsItsControlsInItsOwnOrder)
{
    SessionFixture fixture;
    auto unit = SessionFixture::makeUnit ("CH_KOMP_1", "CH_KOMP", 31, 2);
    const auto& borrowed = fixture.session().getEquipParams ("DA_COMP2_1");
    // The order table below reaches index 11, so a shorter borrowed list would be read past its
    // end.
    ASSERT_EQ (borrowed.size(), 12u);

    // Its first lookup is parameter 2: a list of two entries fails before any widget exists.
    const AudioParameter::ParamList twoEntries (borrowed.begin(), borrowed.begin() + 2);
    EXPECT_THROW (CH_KOMP (fixture.session(), unit, twoEntries), std::out_of_range);

    CH_KOMP panel (fixture.session(), unit, borrowed);
    // Entry k names the parameter behind the k-th widget: widget 0 belongs to parameter 2 and
    // parameter 0 comes sixth, at k = 5. Widget numbers therefore follow the order of adding, and
    // using one as a parameter index would reach the wrong control.
    const int order[] = { 2, 1, 5, 4, 3, 0, 6, 10, 9, 7, 11, 8 };

    for (int k = 0; k < 12; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (panel.getChildComponent (k), panel.widgets.getWidget (k));
        EXPECT_EQ (parameterIdOf (panel.getChildComponent (k)), borrowed[(size_t) order[k]]->getParameterID());
    }

    // The meters are added after the twelve controls, so they take child positions 12 and 13.
    EXPECT_EQ (panel.getChildComponent (12), panel.widgets.getMeter (0));
    EXPECT_EQ (panel.getChildComponent (13), panel.widgets.getMeter (1));
}

TEST (PanelBorrowedList, lgAr1sNeedleRestsUntilTheFirstRefresh)
{
    SessionFixture fixture;
    auto unit = SessionFixture::makeUnit ("LG_AR1_1", "LG_AR1", 31, 1);
    // Set before the panel is constructed, so a needle still at frame 0 shows that construction
    // does not read the meter values.
    unit->meterValues.set (0, 0.7);
    LG_AR1 panel (fixture.session(), unit, fixture.session().getEquipParams ("ALT_1567A_1"));
    panel.setSize (panel.getImageWidth(), panel.getImageHeight());

    EXPECT_EQ (panel.widgets.getMeter (0)->getCurrentFrame(), 0);
    panel.refreshMeters();
    // 0.7 x 89 = 62.3, which agrees with frame 62.
    EXPECT_EQ (panel.widgets.getMeter (0)->getCurrentFrame(), 62);

    // The "Buy" button lies on top of everything, where its table puts it.
    EXPECT_EQ (panel.getChildComponent (panel.getNumChildComponents() - 1), &panel.buyButton);
    EXPECT_EQ (panel.buyButton.getBounds(), juce::Rectangle<int> (840, 75, 45, 20));
    EXPECT_EQ (panel.buyButton.getButtonText(), "Buy");
    EXPECT_TRUE (savePicture (renderComponent (panel), "LG_AR1_borrowed.png"));
}
