#include "panels/framework/EquipComp.h"
#include "ImageList.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/PanelWidgets.h"
#include "testing/SessionFixture.h"
#include "panels/framework/SliderCustom.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

namespace
{
    constexpr PanelControl controls[] = {
        //  #  widget                              image                             frames    x    y
        { 0, PanelWidgetKind::continuous,     "TEST_UNIT/test_knob_90f.png",     90,      75,  31 },
        { 1, PanelWidgetKind::continuous,     "TEST_UNIT/test_knob_90f.png",     90,     263,  31, 40, 40 },
        { 4, PanelWidgetKind::twoState,       "TEST_UNIT/test_button.png",        0,     357,  31 },
        { 5, PanelWidgetKind::twoState,       "TEST_UNIT/test_button.png",        0,     357,  60 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "TEST_UNIT/test_needle_17f.png", 17, 200, 90 },
        { 9, "TEST_UNIT/test_needle_17f.png", 17, 300, 90 },  // beyond the unit's four meter values
    };

    /** A model class as the tables make it: EquipComp, one engine member, nothing else. */
    class TablePanel : public EquipComp
    {
    public:
        TablePanel (Session& s, std::shared_ptr<Equip> e)
            : EquipComp (s, e, "TEST_UNIT/test_unit_bg.png"),
              widgets (*this, s, getParams(), controls, meters)
        {
            widgets.refreshMeters (*unit);
        }

        void resized() override { widgets.layout(); }
        void refreshMeters() override { widgets.refreshMeters (*unit); }

        PanelWidgets widgets;
    };
}

TEST (PanelEngine, buildsTheTablesWidgetsAtTheirPositions)
{
    SessionFixture fixture;
    auto unit = SessionFixture::makeUnit ("UA_1176_1", "UA_1176", 7);
    TablePanel panel (fixture.session(), unit);
    panel.setSize (panel.getImageWidth(), panel.getImageHeight());

    ASSERT_EQ (panel.getNumChildComponents(), 6);
    EXPECT_EQ (panel.widgets.getControl (0)->getBounds(), juce::Rectangle<int> (75, 31, 48, 48));
    EXPECT_EQ (panel.widgets.getControl (1)->getBounds(), juce::Rectangle<int> (263, 31, 40, 40));
    EXPECT_EQ (panel.widgets.getControl (3)->getBounds(), juce::Rectangle<int> (357, 60, 36, 20));
    EXPECT_EQ (panel.widgets.getMeter (0)->getBounds(), juce::Rectangle<int> (200, 90, 80, 48));
    EXPECT_EQ (panel.getChildComponent (5), panel.widgets.getMeter (1));  // meters are added last

    // Each widget is bound to its row's parameter.
    panel.widgets.getSlider (1)->setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.param ("UA_1176_1: Output").getValue(), 0.8f);
    panel.widgets.getButton (5)->setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.param ("UA_1176_1: Ratio 12").getValue(), 1.0f);

    unit->meterValues.set (0, 7.0);
    unit->meterValues.set (1, 0.5);
    panel.refreshMeters();
    EXPECT_EQ (panel.widgets.getMeter (0)->getCurrentFrame(), 16);  // above 1: the last frame
    EXPECT_EQ (panel.widgets.getMeter (1)->getCurrentFrame(), 0);   // missing value reads 0
    unit->meterValues.set (0, -2.0);
    panel.refreshMeters();
    EXPECT_EQ (panel.widgets.getMeter (0)->getCurrentFrame(), 0);
}

TEST (PanelEngine, aParameterListTooShortFailsBeforeAnythingIsAdded)
{
    SessionFixture fixture;
    auto unit = SessionFixture::makeUnit ("MY_ADDA_1", "MY_ADDA", 12);
    EXPECT_THROW (TablePanel (fixture.session(), unit), std::out_of_range);
}

TEST (PanelEngine, tableImagesAndFrameCountsMatchTheStandInList)
{
    juce::StringArray errors;
    const auto entries = readImageLists (juce::File (FERROLUX_IMAGE_LISTS_DIR), errors);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    auto check = [&] (const char* image, int frames, bool twoState)
    {
        SCOPED_TRACE (image);
        const auto* entry = findImageEntry (entries, juce::String ("Images/Equipment/") + image);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->frames, twoState ? 2 : frames);
    };

    for (const auto& row : controls)
        check (row.image, row.frames, row.kind == PanelWidgetKind::twoState);

    for (const auto& row : meters)
        check (row.image, row.frames, false);
}
