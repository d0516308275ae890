#include "ImageList.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/framework/tests/TestFixtures.h"

#include "panels/units/API_5500.h"
#include "panels/units/BB_HG2.h"
#include "panels/units/BM_PEQ.h"
#include "panels/units/EL_DIST.h"
#include "panels/units/MA_MAPA.h"
#include "panels/units/MA_VAMU.h"
#include "panels/units/PU_EQP1A.h"
#include "panels/units/SSL_4000.h"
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

    std::vector<PanelWidgets*> enginesOfSsl4000 (EquipComp& panel)
    {
        auto& p = dynamic_cast<SSL_4000&> (panel);
        return { &p.leftWidgets, &p.rightWidgets };
    }

    const PanelCase cases[] = {
        { "UA_1176", "UA_1176_1", &enginesOf<UA_1176>,
          "Input|Output|Attack|Release|Ratio 20|Ratio 12|Ratio 8|Ratio 4|Meter GR|Meter 8dB|Meter 4dB|Meter Off",
          { 0, 1, 2, 3 }, { 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "API_5500", "API_5500_1", &enginesOf<API_5500>,
          "Lo Freq Left|Lo Gain Left|Lo Shelf Left|Lo Mid Freq Left|Lo Mid Gain Left|Hi Mid Freq Left|Hi Mid Gain Left|"
          "Hi Shelf Left|Hi Freq Left|Hi Gain Left|Range Left|Range Right|Lo Freq Right|Lo Gain Right|Lo Shelf Right|"
          "Lo Mid Freq Right|Lo Mid Gain Right|Hi Mid Freq Right|Hi Mid Gain Right|Hi Shelf Right|Hi Freq Right|Hi Gain Right",
          {}, {} },
        { "BB_HG2", "BB_HG2_1", &enginesOf<BB_HG2>,
          "Saturation In/Out|Saturation Freq|Saturation|Alt Tube|Pentode|Meter Select|Triode|Air|Trim|Output|Bypass",
          {}, {} },
        { "EL_DIST", "EL_DIST_1", &enginesOf<EL_DIST>,
          "Ratio|Detector|Audio|Input|Link|Attack|British Mode|Release|Output",
          { 0, 1, 2, 3, 5, 7, 8 }, { 4, 6 } },
        { "MA_VAMU", "MA_VAMU_1", &enginesOf<MA_VAMU>,
          "Bypass Left|Limit/Compress Left|Recovery Left|Threshold Left|Output Left|Attack Left|Dual Input|Link|Unused|"
          "Output Right|Attack Right|Recovery Right|Threshold Right|Limit/Compress Right|Bypass Right",
          {}, {} },
        { "PU_EQP1A", "PU_EQP1A_1", &enginesOf<PU_EQP1A>,
          "Low Boost|Low Freq|Low Atten|Bandwidth|High Boost|High Boost Freq|High Atten|High Atten Freq",
          { 0, 1, 2, 3, 4, 5, 6, 7 }, {} },
        { "BM_PEQ", "BM_PEQ_1", &enginesOf<BM_PEQ>,
          "Low Boost L|Low Freq L|Low Cut L|High Boost Curve L|High Boost Freq L|High Boost L|High Cut L|High Cut Freq L|"
          "Output Gain L|Engage L|Low Boost R|Low Freq R|Low Cut R|High Boost Curve R|High Boost Freq R|High Boost R|"
          "High Cut R|High Cut Freq R|Output Gain R|Engage R",
          {}, {} },
        { "MA_MAPA", "MA_MAPA_1", &enginesOf<MA_MAPA>,
          "Low Boost/Cut L|Low Gain L|Low Bandwidth L|Low Freq L|Low Shelf/Bell L|LowMid Boost/Cut L|LowMid Gain L|"
          "LowMid Bandwidth L|LowMid Freq L|LowMid Shelf/Bell L|HiMid Boost/Cut L|HiMid Gain L|HiMid Bandwidth L|HiMid Freq L|"
          "HiMid Shelf/Bell L|Hi Boost/Cut L|Hi Gain L|Hi Bandwidth L|Hi Freq L|Hi Shelf/Bell L|In L|Gain L|Low Pass Freq L|"
          "High Pass Freq L|In R|Gain R|Low Pass Freq R|High Pass Freq R|Low Boost/Cut R|Low Gain R|Low Bandwidth R|Low Freq R|"
          "Low Shelf/Bell R|LowMid Boost/Cut R|LowMid Gain R|LowMid Bandwidth R|Low Mid Freq R|LowMid Shelf/Bell R|"
          "HiMid Boost/Cut R|HiMid Gain R|HiMid Bandwidth R|HiMid Freq R|HiMid Shelf/Bell R|Hi Boost/Cut R|Hi Gain R|"
          "Hi Bandwidth R|Hi Freq R|Hi Shelf/Bell R",
          {}, {} },
        { "SSL_4000", "SSL_4000_1", &enginesOfSsl4000,
          "OutputLevel L|OutputLevel R|FLT DYN SC L|FLT DYN SC R|LF Gain L|LF Gain R|LF Freq L|LF Freq R|LMF Q L|LMF Q R|"
          "LMF Freq L|LMF Freq R|LMF Gain L|LMF Gain R|HMF Q L|HMF Q R|HMF Freq L|HMF Freq R|HMF Gain L|HMF Gain R|"
          "HF Freq L|HF Freq R|HF Gain L|HF Gain R|HP Filter L|HP Filter R|LP Filter L|LP Filter R|Ch In L|Ch Out L|"
          "Ch In R|Ch Out R|Exp Release L|Exp Release R|Exp Range L|Exp Range R|Exp Thresh L|Exp Thresh R|"
          "Comp Release L|Comp Release R|Comp Thresh L|Comp Thresh R|Comp Ratio L|Comp Ratio R|Input Gain L|Input Gain R",
          {}, {} },
    };

    // Test lists and failures name the model, not the row's bytes.
    [[maybe_unused]] void PrintTo (const PanelCase& c, std::ostream* os)
    {
        *os << c.model;
    }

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

    // With no parameters at all, the rack gets the background alone and one log line.
    const AudioParameter::ParamList none;
    auto fallback = createUnitPanel (GetParam().model, fixture.session(), unit, none);
    ASSERT_NE (fallback, nullptr);
    EXPECT_EQ (typeid (*fallback), typeid (EquipComp));
    EXPECT_EQ (fallback->getNumChildComponents(), 0);
    EXPECT_EQ (fallback->getBackground().getWidth(), panel->getBackground().getWidth());
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].startsWith (" panel, could not build " + juce::String (GetParam().model) + ": ")) << log.lines[0];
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
