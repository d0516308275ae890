/*
 * Runs RackPresets against real files in a temporary folder, with the factory presets.xml under
 * "common" and the user's under "user". Each test first puts the files in a certain state or
 * leaves them out; all but the last then load a server by name and check the trees, the saved text
 * or the log. Where the saved content matters, a second RackPresets reads the folders again, so
 * the checks see what reached the disk and not the tree in memory.
 */
#include "infra/tests/InfraTestSupport.h"
#include "infra/RackPresets.h"

using namespace infra_test;

namespace
{
    // Built so that a wrong search shows: "Vocal" is both a category and a preset, "Deep" appears
    // at two depths, the server "Other" stands first, and one Preset has no name.
    const char* factoryXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Factory>
  <Server name="Other"><RackPresets><Preset name="Vocal"/></RackPresets></Server>
  <Server name="Halvorin">
    <RackPresets>
      <Category name="Mix">
        <Category name="Vocal"><Preset name="Deep"/></Category>
        <Preset name="Vocal"/>
      </Category>
      <Preset name="Deep"/>
    </RackPresets>
    <DualMono><Pair left="5" right="6"/></DualMono>
  </Server>
  <Equipment>
    <Equip name="UA_1176"><Preset name="Fast"/><Preset/><Preset name="Slow"/></Equip>
  </Equipment>
</Factory>
)";

    struct PresetsTest : ::testing::Test
    {
        juce::File common() const { return tmp.child ("common"); }
        juce::File user() const { return tmp.child ("user"); }

        TempFolder tmp;
        LogCapture log;
    };
}

TEST_F (PresetsTest, missingFilesGiveEmptyTreesThatCanBeFilledAndSaved)
{
    RackPresets presets (common(), user());
    presets.load ("Halvorin");

    // Without a factory file the server and its rack presets are null, while DualMono and
    // Equipment still come back as elements, so callers have to test the first two only.
    EXPECT_EQ (presets.getFactoryServer(), nullptr);
    EXPECT_EQ (presets.getFactoryRackPresets(), nullptr);
    ASSERT_NE (presets.getFactoryDualMono(), nullptr);
    EXPECT_EQ (presets.getFactoryDualMono()->getNumChildElements(), 0);
    ASSERT_NE (presets.getFactoryEquipment(), nullptr);

    ASSERT_NE (presets.getUserRoot(), nullptr);
    EXPECT_EQ (presets.getUserRoot()->getTagName(), "Presets");
    EXPECT_EQ (presets.getUserFile(), user().getChildFile ("presets.xml"));

    auto* preset = presets.getUserRackPresets()->createNewChildElement ("Preset");
    preset->setAttribute ("name", "Mine");
    preset->createNewChildElement ("Audio")->setAttribute ("mix", 0.5);
    RackPresets::getOrCreateEquipElement (presets.getUserEquipment(), "UA_1176")
        ->createNewChildElement ("Preset")->setAttribute ("name", "Punchy");

    ASSERT_TRUE (presets.saveUser());
    EXPECT_FALSE (common().getChildFile ("presets.xml").exists()) << "the factory file is never written";

    const auto text = presets.getUserFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    RackPresets reread (common(), user());
    reread.load ("Halvorin");
    auto* found = RackPresets::findPreset (reread.getUserRackPresets(), "Mine");
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getChildByName ("Audio")->getStringAttribute ("mix"), "0.5");

    juce::StringArray names;
    RackPresets::getEquipPresetNames (names, reread.getUserEquipment(), "UA_1176");
    EXPECT_EQ (names, juce::StringArray ("Punchy"));
    EXPECT_EQ (reread.getUserServer()->getStringAttribute ("name"), "Halvorin");
}

TEST_F (PresetsTest, theCurrentServerSelectsTheFactoryElementsAndSearchesGoDepthFirst)
{
    common().createDirectory();
    common().getChildFile ("presets.xml").replaceWithText (factoryXml);

    RackPresets presets (common(), user());
    EXPECT_EQ (presets.getFactoryServer(), nullptr) << "no server before the first grant";

    presets.load ("Halvorin");
    ASSERT_NE (presets.getFactoryServer(), nullptr);
    EXPECT_EQ (presets.getServerName(), "Halvorin");
    EXPECT_EQ (presets.getFactoryDualMono()->getChildElement (0)->getIntAttribute ("right"), 6);

    // An element's own name comes before its children: the category "Vocal" is found
    // before the preset "Vocal" that follows it, and the nested "Deep" before the later one.
    auto* vocal = RackPresets::findPreset (presets.getFactoryRackPresets(), "Vocal");
    ASSERT_NE (vocal, nullptr);
    EXPECT_EQ (vocal->getTagName(), "Category");

    auto* deep = RackPresets::findPreset (presets.getFactoryRackPresets(), "Deep");
    ASSERT_NE (deep, nullptr);
    // Compares pointers and not names, because both "Deep" presets would look the same by name.
    EXPECT_EQ (vocal->getChildElement (0), deep);
    EXPECT_EQ (RackPresets::findPreset (presets.getFactoryRackPresets(), "None"), nullptr);
    EXPECT_EQ (RackPresets::findPreset (nullptr, "Deep"), nullptr);

    juce::StringArray names;
    RackPresets::getEquipPresetNames (names, presets.getFactoryEquipment(), "UA_1176");
    // The preset without a name is listed as an empty string, so the list keeps one entry for each
    // Preset element.
    EXPECT_EQ (names, juce::StringArray ("Fast", "", "Slow"));

    EXPECT_NE (RackPresets::findEquipPreset (presets.getFactoryEquipment(), "UA_1176", "Slow"), nullptr);
    // This failed lookup has a side effect that the next check depends on: factoryXml holds no
    // LA2A, and the lookup adds an element for it to the tree in memory.
    EXPECT_EQ (RackPresets::findEquipPreset (presets.getFactoryEquipment(), "LA2A", "Slow"), nullptr);
    EXPECT_NE (presets.getFactoryEquipment()->getChildByAttribute ("name", "LA2A"), nullptr)
        << "looking a model up creates its element";

    presets.setSelected (vocal);
    EXPECT_EQ (presets.getSelectedName(), "Vocal");
    presets.setSelected (nullptr);
    EXPECT_EQ (presets.getSelectedName(), "");

    // Both servers are in the same file, but only "Halvorin" has a "Deep", so the null shows that
    // load moved the search to the other server's part.
    presets.load ("Other");
    EXPECT_EQ (RackPresets::findPreset (presets.getFactoryRackPresets(), "Deep"), nullptr);
}

TEST_F (PresetsTest, filesWithDeclarationsOrBrokenTextAreTreatedAsMissing)
{
    user().createDirectory();
    user().getChildFile ("presets.xml").replaceWithText (
        "<!DOCTYPE x [<!ENTITY big \"aaaa\">]><Top><Server name=\"Halvorin\"/></Top>");
    common().createDirectory();
    common().getChildFile ("presets.xml").replaceWithText ("<Top><Server");

    RackPresets presets (common(), user());
    presets.load ("Halvorin");

    // Had the user text been accepted, the root would be "Top" with one child. The tag name and
    // the count of 0 show that a fresh tree took its place.
    EXPECT_EQ (presets.getUserRoot()->getTagName(), "Presets");
    EXPECT_EQ (presets.getUserRoot()->getNumChildElements(), 0);
    EXPECT_EQ (presets.getFactoryServer(), nullptr);
}

TEST_F (PresetsTest, anUnreadableUserFileIsKeptAsideAndTheNextSaveStartsAFreshOne)
{
    // Three presets, the file cut short in the third.
    const juce::String cutShort = R"(<Presets><Server name="Halvorin"><RackPresets>
<Preset name="One"><Single id="5"/></Preset><Preset name="Two"><Single id="6"/></Preset>
<Preset name="Three"><Sin)";
    user().createDirectory();
    const auto file = user().getChildFile ("presets.xml");
    // JUCE writes "\r\n" line ends by default. Passing "\n" makes the file hold cutShort
    // unchanged, which the later comparisons with the kept file need.
    file.replaceWithText (cutShort, false, false, "\n");

    RackPresets presets (common(), user());
    presets.load ("Halvorin");
    // The two complete presets are not salvaged into the tree; the kept file is where they
    // survive.
    EXPECT_EQ (presets.getUserRoot()->getNumChildElements(), 0);

    const auto kept = user().getChildFile ("presets.xml.unreadable");
    EXPECT_EQ (presets.takeKeptAsideFile(), kept);
    EXPECT_EQ (presets.takeKeptAsideFile(), juce::File()) << "told once";
    EXPECT_TRUE (log.contains (" rack presets, warning, unreadable file kept as presets.xml.unreadable\r\n"));

    // The user tree can be filled straight after the failed read, and saving it creates a new
    // presets.xml beside the kept file.
    presets.getUserRackPresets()->createNewChildElement ("Preset")->setAttribute ("name", "New");
    ASSERT_TRUE (presets.saveUser());
    EXPECT_EQ (kept.loadFileAsString(), cutShort) << "what the user had is kept as it was";

    RackPresets reread (common(), user());
    reread.load ("Halvorin");
    EXPECT_NE (RackPresets::findPreset (reread.getUserRackPresets(), "New"), nullptr);
    EXPECT_EQ (reread.takeKeptAsideFile(), juce::File()) << "the fresh file reads";

    // A later unreadable file takes the next free name.
    file.replaceWithText ("<!DOCTYPE x><Presets/>");
    reread.load ("Halvorin");
    // The first name is taken, so "(2)" goes in before the suffix. The same object loads a second
    // time here and reports the new file, although its earlier report was empty.
    EXPECT_EQ (reread.takeKeptAsideFile(), user().getChildFile ("presets.xml (2).unreadable"));
    EXPECT_EQ (kept.loadFileAsString(), cutShort);
}

TEST_F (PresetsTest, aFailedWriteIsLogged)
{
    // A plain file named "user" stands where the folder would be, so presets.xml cannot be created
    // below it and saveUser has to return false. No load comes before the save.
    tmp.child ("user").replaceWithText ("a file where the folder should be");

    RackPresets presets (common(), user());
    EXPECT_FALSE (presets.saveUser());
    EXPECT_TRUE (log.contains (" rack presets, error, could not write to file\r\n"));
}
