#include "ImageList.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/framework/tests/TestFixtures.h"

#include "panels/units/UA_1176.h"

#include <gtest/gtest.h>

#include <set>

/*  Every panel class on the real catalogue, one row each: it builds headless, its rows bind
    the catalogue's controls by name, each bound widget reaches the server, a short list
    fails cleanly, every child lies inside the panel, every image is in the stand-in list
    with the row's frame count, and the linkable lists hold the right controls in order.
*/

namespace
{
    struct PanelCase
    {
        const char* model;
        const char* unitName;              // the catalogue's instance name
        std::vector<PanelWidgets*> (*engines) (EquipComp&);
        const char* names;                 // control names in parameter order, "|" between
        std::vector<int> linkableSliders;  // parameter indices, in link order
        std::vector<int> linkableButtons;
    };

    const PanelCase cases[] = {
        { "UA_1176", "UA_1176_1", &enginesOf<UA_1176>,
          "Input|Output|Attack|Release|Ratio 20|Ratio 12|Ratio 8|Ratio 4|Meter GR|Meter 8dB|Meter 4dB|Meter Off",
          { 0, 1, 2, 3 }, { 4, 5, 6, 7, 8, 9, 10, 11 } },
    };

    std::string caseName (const ::testing::TestParamInfo<PanelCase>& info)
    {
        return info.param.model;
    }

    bool isTwoHalves (const PanelControl& c)
    {
        return c.kind == PanelWidgetKind::twoState || c.kind == PanelWidgetKind::led || c.kind == PanelWidgetKind::stepButton;
    }

    /** Every visible child lies inside its parent, all the way down. */
    void expectChildrenInside (const juce::Component& parent, const juce::String& path)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            const auto where = path + "/" + child->getName() + "#" + juce::String (parent.getIndexOfChildComponent (child));
            EXPECT_TRUE (parent.getLocalBounds().contains (child->getBounds()))
                << where << " at " << child->getBounds().toString() << " outside " << parent.getLocalBounds().toString();
            expectChildrenInside (*child, where);
        }
    }

    struct AllPanels : public ::testing::TestWithParam<PanelCase>
    {
        AllPanels() { fixture.setState (2); }

        const PanelClass& panelClass() const
        {
            const auto* c = findPanelClass (GetParam().model);
            EXPECT_NE (c, nullptr);
            return *c;
        }

        AudioParameter::ParamList& params() { return fixture.session().getEquipParams (GetParam().unitName); }

        std::unique_ptr<EquipComp> build()
        {
            auto panel = panelClass().create (fixture.session(), unit, params());
            panel->setSize (panel->getImageWidth(), panel->getImageHeight());
            return panel;
        }

        juce::StringArray names() const { return juce::StringArray::fromTokens (GetParam().names, "|", ""); }

        SessionFixture fixture;
        std::shared_ptr<Equip> unit = SessionFixture::makeUnit (GetParam().unitName, GetParam().model, 23, 8);
    };
}

TEST_P (AllPanels, buildsHeadlessWithEveryChildInsideThePanel)
{
    auto panel = build();
    ASSERT_GT (panel->getWidth(), 0);
    ASSERT_GT (panel->getHeight(), 0);
    EXPECT_EQ (panel->getBackground().isValid(), true);
    expectChildrenInside (*panel, GetParam().model);

    const auto image = renderComponent (*panel);
    EXPECT_EQ (image.getWidth(), panel->getWidth());
}

TEST_P (AllPanels, rowsBindTheCatalogueControlsByNameAndEachReachesTheServer)
{
    auto panel = build();
    const auto expected = names();
    ASSERT_EQ ((int) params().size(), expected.size());
    std::set<int> moved;
    panel->sendPendingControls();  // what building the widgets marked

    for (auto* engine : GetParam().engines (*panel))
    {
        for (int r = 0; r < engine->getNumRows(); ++r)
        {
            const auto& row = *engine->getRow (r);

            if (! PanelWidgets::isBound (row))
                continue;

            const auto index = std::get<PanelControl> (row).index;
            SCOPED_TRACE (juce::String (GetParam().model) + " row " + juce::String (r) + ", control " + juce::String (index));
            ASSERT_TRUE (juce::isPositiveAndBelow (index, expected.size()));
            EXPECT_EQ (params()[(size_t) index]->getName (256).fromFirstOccurrenceOf (": ", false, false), expected[index]);
            EXPECT_EQ (parameterIndexOf (*panel, engine->getWidget (r)), index);

            if (! moved.insert (index).second)
                continue;  // a lamp bound to a control already moved

            fixture.sink->clear();
            moveWidget (*engine->getWidget (r));
            panel->sendPendingControls();
            const auto sent = sentControls (*fixture.sink);
            EXPECT_NE (std::find (sent.begin(), sent.end(), std::make_pair (23, index)), sent.end());
        }
    }
}

TEST_P (AllPanels, aListEndingBeforeTheHighestBoundControlThrowsAndLeavesNothingBound)
{
    int highest = -1;

    {
        auto panel = build();

        for (auto* engine : GetParam().engines (*panel))
            for (int r = 0; r < engine->getNumRows(); ++r)
                if (PanelWidgets::isBound (*engine->getRow (r)))
                    highest = std::max (highest, std::get<PanelControl> (*engine->getRow (r)).index);
    }

    ASSERT_GE (highest, 0);
    const AudioParameter::ParamList shortList (params().begin(), params().begin() + highest);
    EXPECT_THROW (panelClass().create (fixture.session(), unit, shortList), std::out_of_range);

    // Nothing of the failed panel listens any more: a change sends nothing.
    fixture.sink->clear();
    auto* parameter = params()[(size_t) highest];
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    pumpMessages (150);
    EXPECT_TRUE (sentControls (*fixture.sink).empty());
}

TEST_P (AllPanels, everyImageIsInTheStandInListWithTheRowsFrameCount)
{
    juce::StringArray errors;
    const auto entries = readImageLists (juce::File (FERROLUX_IMAGE_LISTS_DIR), errors);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    auto panel = build();
    auto check = [&] (const char* image, int frames, bool anyCount)
    {
        SCOPED_TRACE (image);
        const auto* entry = findImageEntry (entries, juce::String ("Images/Equipment/") + image);
        ASSERT_NE (entry, nullptr);

        if (! anyCount)
        {
            EXPECT_EQ (entry->frames, frames);
        }
    };

    check (panelClass().background, 1, false);

    for (auto* engine : GetParam().engines (*panel))
    {
        for (int r = 0; r < engine->getNumRows(); ++r)
        {
            if (const auto* control = std::get_if<PanelControl> (engine->getRow (r)))
            {
                // A text box draws no image; a hidden control is never drawn, so one image
                // may serve several counts.
                if (control->kind != PanelWidgetKind::textBox)
                {
                    check (control->image, isTwoHalves (*control) ? 2 : control->frames, (control->flags & PanelFlag::hidden) != 0);
                }
            }
            else
            {
                const auto& meter = std::get<PanelMeter> (*engine->getRow (r));
                check (meter.image, meter.frames, false);
            }
        }
    }
}

TEST_P (AllPanels, linkableListsHoldTheControlsInLinkOrder)
{
    auto panel = build();

    auto indices = [&] (const std::vector<juce::Component*>& list)
    {
        std::vector<int> found;

        for (auto* c : list)
            found.push_back (parameterIndexOf (*panel, c));

        return found;
    };

    EXPECT_EQ (indices (panel->getLinkableSliders()), GetParam().linkableSliders);
    EXPECT_EQ (indices (panel->getLinkableButtons()), GetParam().linkableButtons);

    for (auto* c : panel->getLinkableSliders())
        EXPECT_NE (dynamic_cast<juce::Slider*> (c), nullptr);

    for (auto* c : panel->getLinkableButtons())
        EXPECT_NE (dynamic_cast<juce::Button*> (c), nullptr);
}

TEST_P (AllPanels, theGuardedCreationBuildsTheRealPanel)
{
    LogCapture log;
    auto panel = createUnitPanel (GetParam().model, fixture.session(), unit, params());
    ASSERT_NE (panel, nullptr);
    EXPECT_NE (typeid (*panel), typeid (EquipComp));
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Panels, AllPanels, ::testing::ValuesIn (cases), caseName);

TEST (PanelClassList, everyClassHasARowInThisTest)
{
    std::set<std::string> tested;

    for (const auto& c : cases)
        tested.insert (c.model);

    for (const auto& c : panelClasses())
        EXPECT_EQ (tested.count (c.model), 1u) << c.model;
}
