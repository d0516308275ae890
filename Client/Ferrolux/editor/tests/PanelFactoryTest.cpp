/*
 * Asks a title strip to turn units into editor panels and checks what comes back: the dynamic
 * class, the background, the child components and the parameters the knobs follow. Units are
 * either made on the spot from a model and instance number or taken from the fixture's session by
 * id. The log capture acts as a second result: a failed build leaves a line there, while an
 * unmatched model yields null and no line.
 */
#include "editor/PanelFactory.h"
#include "editor/SingleTitleComp.h"
#include "editor/tests/StripTestSupport.h"

#include <cxxabi.h>

#include <set>

namespace
{
    // The catalogue lists no parameters for these: their constructors throw, and the guarded
    // creation gives their image-only fallback.
    const std::set<juce::String> modelsWithoutParameters { "LG_AR1", "CH_KOMP" };

    // Expected names are bare, such as "EquipComp", so a panel class moved into a namespace would
    // no longer match.
    juce::String dynamicTypeName (const EquipComp& panel)
    {
        int status = 0;
        // The demangler returns a malloc'd buffer, so the pointer must release it with std::free,
        // not delete.
        std::unique_ptr<char, void (*) (void*)> name (abi::__cxa_demangle (typeid (panel).name(), nullptr, nullptr, &status),
                                                      std::free);
        return status == 0 ? juce::String (name.get()) : juce::String (typeid (panel).name());
    }

    std::shared_ptr<Equip> unitOf (const juce::String& model, int id, int instance = 1)
    {
        return SessionFixture::makeUnit (model + "_" + juce::String (instance), model, id);
    }

    struct FactoryTest : ::testing::Test
    {
        EditorLook look;
        GrantedSession fx;
        // Must stay below fx: members are built in declaration order and destroyed in reverse, so
        // the session outlives the strip that uses it.
        SingleTitleComp strip { 0, fx.session(), fx.unit (5), false };

        /** A unit of the model under the first instance name the catalogue lists (1 when none). */
        std::shared_ptr<Equip> catalogued (const juce::String& model, int id)
        {
            for (int instance = 1; instance <= 8; ++instance)
                if (fx.session().isKnownEquip (model + "_" + juce::String (instance), {}))
                    return unitOf (model, id, instance);

            return unitOf (model, id);
        }
    };
}

TEST_F (FactoryTest, EveryListedModelBuildsItsOwnClass)
{
    sessiontest::LogCapture log (fx.session().getLogger());
    // Adding or removing a model means changing this count; with the duplicate check below it pins
    // 97 distinct ids.
    ASSERT_EQ (PanelFactory::modelIds.size(), 97u);
    std::set<juce::String> seen;
    int id = 100;

    for (const char* model : PanelFactory::modelIds)
    {
        EXPECT_TRUE (seen.insert (model).second) << model << " listed twice";
        auto panel = strip.createEquipPanel (fx.session(), catalogued (model, id++));

        ASSERT_NE (panel, nullptr) << model;
        EXPECT_EQ (panel->getUnit()->getModel(), model);

        if (modelsWithoutParameters.count (model) > 0)
        {
            EXPECT_EQ (dynamicTypeName (*panel), "EquipComp") << model;
            EXPECT_TRUE (log.contains (" panel, could not build " + juce::String (model))) << model;
            EXPECT_TRUE (panel->getBackground().isValid()) << model;   // the model's own picture
        }
        else
        {
            EXPECT_EQ (dynamicTypeName (*panel), model) << model;
        }
    }

    // Only the models without parameters were reported.
    int reports = 0;
    // Counts lines across the whole run, so an unexpected fallback for a third model would give 3
    // against the expected 2.
    for (const auto& line : log.get())
        reports += line.contains (" panel, could not build ") ? 1 : 0;

    EXPECT_EQ (reports, (int) modelsWithoutParameters.size());
}

TEST_F (FactoryTest, OnlyAnExactModelIdMatches)
{
    sessiontest::LogCapture log (fx.session().getLogger());

    // Covers wrong case, a trailing space, an unknown model and an empty id.
    for (const char* model : { "ua_1176", "UA_1176 ", "FOO_NEW", "" })
        EXPECT_EQ (strip.createEquipPanel (fx.session(), unitOf (model, 40)), nullptr) << model;

    EXPECT_EQ (strip.createEquipPanel (fx.session(), nullptr), nullptr);
    EXPECT_TRUE (log.get().isEmpty());
}

TEST_F (FactoryTest, ImageOnlyModelsShowTheirPictureAndNothingElse)
{
    for (const char* model : { "LYNX_LOOP", "AA_LOOP", "AA_ORION", "AA_GAL", "EU_LOOP", "FR_LOOP", "MY_ADDA",
                               "WAVES_L2", "PAC_MICRO", "DOL_A361" })
    {
        EXPECT_TRUE (PanelFactory::isImageOnly (model));
        auto panel = strip.createEquipPanel (fx.session(), unitOf (model, 50));
        ASSERT_NE (panel, nullptr) << model;
        EXPECT_EQ (panel->getNumChildComponents(), 0) << model;
        EXPECT_TRUE (panel->getBackground().isValid()) << model;
        EXPECT_EQ (panel->getImageWidth(), panel->getBackground().getWidth()) << model;
        EXPECT_FALSE (panel->hasOwnPresets());
        EXPECT_TRUE (panel->getLinkableSliders().empty());
    }
}

TEST_F (FactoryTest, TwoUnitsOfOneModelBindTheirOwnParameterLists)
{
    // Same model but different instances, so a panel bound by model alone would move both knobs.
    auto first = strip.createEquipPanel (fx.session(), fx.unit (5));    // UA_1176_1
    auto second = strip.createEquipPanel (fx.session(), fx.unit (6));   // UA_1176_2
    auto* firstKnob = dynamic_cast<juce::Slider*> (first->getLinkableSliders().at (0));
    auto* secondKnob = dynamic_cast<juce::Slider*> (second->getLinkableSliders().at (0));
    ASSERT_NE (firstKnob, nullptr);
    ASSERT_NE (secondKnob, nullptr);

    const auto before = firstKnob->getValue();
    auto& secondParam = *fx.session().getEquipParams ("UA_1176_2")[0];
    // Jumps to the far side of the range, for example 0.7 to 0.1 or 0.3 to 0.9, so the value
    // shifts by at least 0.4 and an unmoved knob cannot pass.
    secondParam.setValueNotifyingHost (secondParam.getValue() > 0.5f ? 0.1f : 0.9f);
    pumpMessages (10);

    EXPECT_DOUBLE_EQ (firstKnob->getValue(), before);
    // The slider works in its own units, so its value is converted to a 0 to 1 proportion before
    // comparing with the normalised parameter.
    EXPECT_NEAR (secondKnob->valueToProportionOfLength (secondKnob->getValue()), secondParam.getValue(), 0.02);
}

TEST_F (FactoryTest, SummingUnitsTakeTheStripsChoosers)
{
    SingleTitleComp summing (0, fx.session(), fx.unit (10), false);   // RND_SUM
    ASSERT_EQ (dynamicTypeName (*summing.panel), "RND_SUM");
    // Shown first, so that the final check proves the layout hid it rather than that it started
    // hidden.
    summing.midSideChooser.setVisible (true);

    summing.setSize (1280, 440);
    summing.resized();

    EXPECT_FALSE (summing.midSideChooser.isVisible());
}
