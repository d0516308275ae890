/*
 * Drives RackModel over an in-memory rack and checks, mostly from case tables, what each choice
 * number does to it. Rack ties one model to a position tree, two stored-rack elements and a
 * configured tree, while TableLookup answers the model's questions about units and chains from
 * fixed tables. A test fills the tree, calls apply() with a choice and a position, then compares
 * the layout() text, the selected slot and the returned Outcome. Choices 1 to 6 are commands, 1000
 * + id inserts a unit, 20000 + key a chain, 30000 and 31000 upwards go through findPreset, and
 * 32000 upwards name dual-mono pairs. A filled rack ends in a trailing position 200/200 that is
 * not a unit; an empty rack has no children.
 */
#include "editor/RackModel.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    /** Units 5 to 14 (unit 9 mono); chain 3 = units 20, 21, 22; chain 4 = units 23, 24. */
    struct TableLookup : RackModel::Lookup
    {
        // Not const, because a test clears it to play a stored rack whose units no longer exist.
        // Id 99 is absent on purpose, so a preset can name a unit that is not there.
        std::set<int> units { 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24 };
        // The ids of the two chains are consecutive, so both can stand side by side in one rack
        // with no gap in the numbers to tell them apart.
        std::map<int, std::vector<std::pair<int, int>>> chains { { 3, { { 20, 20 }, { 21, 21 }, { 22, 22 } } },
                                                                 { 4, { { 23, 23 }, { 24, 24 } } } };

        bool hasUnit (int id) const override { return units.count (id) > 0; }
        bool isChainUnit (int id) const override { return id >= 20 && id <= 24; }
        // The only boundary between adjacent chains: in 20 21 22 23 24 a new chain begins at 23,
        // although all five are chain units.
        bool startsChain (int id) const override { return id == 20 || id == 23; }

        // An unknown key gives nullopt rather than an empty list; choice 20009 asks for key 9 and
        // must then leave the rack unchanged.
        std::optional<std::vector<std::pair<int, int>>> getChainRows (int key) const override
        {
            const auto it = chains.find (key);
            return it == chains.end() ? std::nullopt : std::optional (it->second);
        }

        juce::ValueTree makePosition (int left, int right) const override
        {
            juce::ValueTree p ("position");
            p.setProperty ("left", left, nullptr);
            p.setProperty ("right", right, nullptr);
            // The && terms bind before the ?:, so just 9/9 gets link 1. A pair such as 8/9 and the
            // trailing 200/200 get 2.
            p.setProperty ("link", left != 200 && left == right && left == 9 ? 1 : 2, nullptr);
            p.setProperty ("mid_side", 1, nullptr);
            p.setProperty ("gain_left", 0, nullptr);
            p.setProperty ("gain_right", 0, nullptr);
            p.setProperty ("gain_link", true, nullptr);
            p.setProperty ("mix", 1, nullptr);
            p.setProperty ("in", true, nullptr);
            p.setProperty ("bypass", false, nullptr);
            p.setProperty ("analog", false, nullptr);
            p.setProperty ("initialized", false, nullptr);
            return p;
        }
    };

    // Replaces the process-wide logger for its own lifetime. Create it after the setup of a case,
    // so that only the lines of the call under test are counted.
    struct CapturingLogger : juce::Logger
    {
        // The old logger is read before this one is installed; the other way round, the destructor
        // would put back a pointer to the dying object.
        CapturingLogger() { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
        juce::Logger* previous = nullptr;
    };

    struct Rack
    {
        Rack()
        {
            // Both elements must exist before choices 4 and 5 are used, as the tests look the
            // stored racks up by these names.
            top.createNewChildElement ("RackA");
            top.createNewChildElement ("RackB");
            // The callback holds this, so a Rack must stay where it was built and not be copied or
            // moved.
            model.onRackChanged = [this] (int slot) { rackChanged.push_back (slot); };
        }

        /** Positions as "l/r" texts, the trailing one as "T". */
        juce::String layout() const
        {
            juce::StringArray parts;

            for (const auto& p : tree)
            {
                const int l = p["left"], r = p["right"];
                // Id 200 on both sides marks the trailing position. With units 5 and 6/7 the text
                // is "5/5 6/7 T"; a tree without children gives an empty text.
                parts.add (l == 200 && r == 200 ? juce::String ("T") : juce::String (l) + "/" + juce::String (r));
            }

            return parts.joinIntoString (" ");
        }

        /** Builds a rack of these units (pairs as l/r) through the model itself. */
        void fill (std::initializer_list<std::pair<int, int>> units)
        {
            // Appends straight to the tree, without apply(), so no selection is made and
            // rackChanged stays empty. It adds to what is there: clear the tree first when filling
            // a rack a second time.
            for (auto [l, r] : units)
                tree.appendChild (lookup.makePosition (l, r), nullptr);

            // An empty list adds no trailing position either, which is the form the model itself
            // leaves an emptied rack in.
            if (tree.getNumChildren() > 0)
                tree.appendChild (lookup.makePosition (200, 200), nullptr);
        }

        RackModel::Outcome apply (int choice, int position)
        {
            // The last argument is the number of slots without the trailing position: three
            // children give 2. For an empty tree the subtraction gives -1, which jmax raises to 0.
            return model.apply (choice, position, juce::jmax (0, tree.getNumChildren() - 1));
        }

        // The model is constructed from the lookup, the trees and the top element, so these are
        // declared before it and are destroyed after it.
        TableLookup lookup;
        juce::ValueTree tree { "rack" }, configured { "rack" };
        juce::XmlElement top { "top" };
        RackModel model { tree, top, configured, lookup };
        std::vector<int> rackChanged;
    };
}

//==============================================================================
TEST (RackModel, InsertsUnitsChainsAndPairsWhereAsked)
{
    struct Case
    {
        const char* name;
        // The braced list lives as long as the cases array it initialises. A Case copied to
        // somewhere that outlives the array would point at freed elements.
        std::initializer_list<std::pair<int, int>> before;
        int choice, position;
        const char* after;
        int selected;
    };

    // In "5/5 T" position 40 comes down to 1 and -3 goes up to 0. Choice 20004 at position 1 puts
    // 23/23 and 24/24 into slots 1 and 2 and selects the first of them. Where nothing changes, the
    // selection stays at the -1 of a new model.
    const Case cases[] = {
        { "unit into an empty rack", {}, 1005, 0, "5/5 T", 0 },
        { "unit in front of the trailing position", { { 5, 5 } }, 1007, 1, "5/5 7/7 T", 1 },
        { "unit at the front", { { 5, 5 } }, 1007, 0, "7/7 5/5 T", 0 },
        { "position past the rack stays in front of the trailing one", { { 5, 5 } }, 1007, 40, "5/5 7/7 T", 1 },
        { "negative position goes to the front", { { 5, 5 } }, 1007, -3, "7/7 5/5 T", 0 },
        { "chain into an empty rack", {}, 20003, 0, "20/20 21/21 22/22 T", 0 },
        { "chain between units", { { 5, 5 }, { 6, 6 } }, 20004, 1, "5/5 23/23 24/24 6/6 T", 1 },
        { "unknown chain key changes nothing", { { 5, 5 } }, 20009, 1, "5/5 T", -1 },
        { "dual-mono pair", { { 7, 7 } }, 32000, 1, "7/7 5/6 T", 1 },
        { "unknown pair id changes nothing", { { 7, 7 } }, 32001, 1, "7/7 T", -1 },
        { "an id below 1000 other than 1 to 6 changes nothing", { { 7, 7 } }, 17, 0, "7/7 T", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rack rack;
        rack.fill (c.before);
        // Registered for every case, so 32001 fails because that id is missing and not because the
        // map is empty.
        rack.model.dualMonoPairs[32000] = { 5, 6 };

        const auto outcome = rack.apply (c.choice, c.position);

        EXPECT_FALSE (outcome.refused);
        EXPECT_EQ (rack.layout(), juce::String (c.after));
        EXPECT_EQ (rack.model.getSelectedSlot(), c.selected);
        // The selection is mirrored in the top element. The default of -1 also covers the cases
        // that never write the attribute.
        EXPECT_EQ (rack.top.getIntAttribute ("selected", -1), c.selected);
    }
}

TEST (RackModel, FinalStepsRunForEveryChangeButRefusalsSaveAndIdsThatNameNothing)
{
    struct Case
    {
        const char* name;
        int choice, position;
        // True also for commands that find nothing to do, such as removing slot 7 of a two-unit
        // rack. It is false for an insert that was refused or whose id names nothing, and for
        // save, which has to ask first.
        bool finalSteps;
        RackModel::PresetAction preset;
    };

    using PA = RackModel::PresetAction;
    const Case cases[] = {
        { "unit keeps the selected preset", 1010, 1, true, PA::keep },
        { "chain clears it", 20004, 1, true, PA::clear },
        { "pair clears it", 32000, 1, true, PA::clear },
        { "clear", 1, 0, true, PA::clear },
        { "remove of a plain slot keeps it", 2, 0, true, PA::keep },
        { "remove outside the slots still rebuilds", 2, 7, true, PA::keep },
        { "an unknown small id still rebuilds", 9, 0, true, PA::keep },
        { "switch to rack B", 5, 0, true, PA::clear },
        { "take-over", 6, 0, true, PA::clear },
        { "save asks instead", 3, 0, false, PA::keep },
        { "refused unit", 1005, 1, false, PA::keep },
        { "gone chain", 20009, 1, false, PA::keep },
        { "gone pair", 32005, 1, false, PA::keep },
        { "preset id without a resolver", 30000, 1, false, PA::keep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rack rack;
        rack.fill ({ { 5, 5 }, { 7, 7 } });
        // Neither 8 nor 9 is in the rack of 5 and 7, so the pair is inserted and not refused.
        rack.model.dualMonoPairs[32000] = { 8, 9 };

        const auto outcome = rack.apply (c.choice, c.position);

        EXPECT_EQ (outcome.runFinalSteps, c.finalSteps);
        EXPECT_EQ (outcome.presetAction, c.preset);
        EXPECT_EQ (outcome.askOverwrite, c.choice == 3);
    }
}

TEST (RackModel, InsertBeforeTheTrailingPositionTakesOverItsLinkAndGains)
{
    Rack rack;
    rack.fill ({ { 5, 5 } });
    // A ValueTree is a handle to a shared node, so setting properties here changes the rack
    // itself.
    auto trailing = rack.tree.getChild (1);
    trailing.setProperty ("link", 1, nullptr);
    trailing.setProperty ("gain_left", 2.5, nullptr);
    trailing.setProperty ("gain_right", -3.0, nullptr);

    rack.apply (1007, 1);

    const auto added = rack.tree.getChild (1);
    EXPECT_EQ ((int) added["link"], 1);
    EXPECT_DOUBLE_EQ ((double) added["gain_left"], 2.5);
    EXPECT_DOUBLE_EQ ((double) added["gain_right"], -3.0);

    // The insert moved the trailing position from index 1 to 2. Its link and gains went to the new
    // unit, so it must be back at the defaults, ready for the next append.
    trailing = rack.tree.getChild (2);
    // Comparing the value alone would also accept a "2" stored as text, so the type is checked
    // first.
    EXPECT_TRUE (trailing["link"].isInt());
    EXPECT_EQ ((int) trailing["link"], 2);
    EXPECT_EQ ((double) trailing["gain_left"], 0.0);
    EXPECT_EQ ((double) trailing["gain_right"], 0.0);

    // In front of another unit the trailing position is left alone.
    trailing.setProperty ("gain_left", 4.0, nullptr);
    // The rack is now 8 5 7 T, which puts the trailing position at index 3.
    rack.apply (1008, 0);
    EXPECT_EQ ((double) rack.tree.getChild (3)["gain_left"], 4.0);
}

TEST (RackModel, RefusesUnitsAlreadyInTheRackWithOneLogLine)
{
    struct Case
    {
        const char* name;
        int choice;
    };

    const Case cases[] = {
        { "the left unit", 1005 },
        { "the right unit of a pair", 1006 },
        { "a chain with one unit in the rack", 20003 },
        { "a pair with one unit in the rack", 32000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rack rack;
        // Holds one side of each clash: 6 as the right unit of a pair and 21 from the middle of
        // chain 3. One unit already present must refuse the whole insert.
        rack.fill ({ { 5, 6 }, { 21, 21 } });
        // Unit 11 is free, so only 6 can be the reason for the refusal.
        rack.model.dualMonoPairs[32000] = { 6, 11 };
        rack.model.setSelectedSlot (1);
        CapturingLogger log;

        const auto outcome = rack.apply (c.choice, 1);

        EXPECT_TRUE (outcome.refused);
        EXPECT_FALSE (outcome.runFinalSteps);
        EXPECT_EQ (rack.layout(), "5/6 21/21 T");
        EXPECT_EQ (rack.model.getSelectedSlot(), 1);
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_EQ (log.lines[0], " insert ignored, device already in rack, choice: " + juce::String (c.choice));
    }

    Rack rack;
    rack.fill ({ { 5, 5 } });
    // 1200 stands for id 200, which equals both sides of the trailing position. A plain comparison
    // of ids over all children would report it as present.
    EXPECT_FALSE (rack.model.isAlreadyInRack (1200)) << "the trailing position never matches";
}

TEST (RackModel, RemovesSlotsAndChains)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<int, int>> before;
        int selectedBefore, slot;
        const char* after;
        int selected;
    };

    // The selection is an index, not a unit. Removing slot 0 of three units leaves two, so index 2
    // would now mean the trailing position and becomes 0, while index 1 stays and now means unit
    // 7. Removing a chain clears the selection. Slot 3 of 5 6 20 21 22 is unit 21, and slots 2 to
    // 4 all go.
    const Case cases[] = {
        { "the only unit empties the rack", { { 5, 5 } }, 0, 0, "", -1 },
        { "a selection at the trailing position goes to 0", { { 5, 5 }, { 6, 6 }, { 7, 7 } }, 2, 0, "6/6 7/7 T", 0 },
        { "a selection before it stays", { { 5, 5 }, { 6, 6 }, { 7, 7 } }, 0, 2, "5/5 6/6 T", 0 },
        { "a selection in range stays", { { 5, 5 }, { 6, 6 }, { 7, 7 } }, 1, 0, "6/6 7/7 T", 1 },
        { "a chain slot takes its whole chain", { { 5, 5 }, { 6, 6 }, { 20, 20 }, { 21, 21 }, { 22, 22 } }, 1, 3,
          "5/5 6/6 T", -1 },
        { "only its own chain, not the adjacent one after it", { { 20, 20 }, { 21, 21 }, { 22, 22 }, { 23, 23 }, { 24, 24 } },
          0, 1, "23/23 24/24 T", -1 },
        { "only its own chain, not the adjacent one before it", { { 20, 20 }, { 21, 21 }, { 22, 22 }, { 23, 23 }, { 24, 24 } },
          0, 4, "20/20 21/21 22/22 T", -1 },
        { "a rack of only a chain empties", { { 23, 23 }, { 24, 24 } }, 0, 0, "", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rack rack;
        rack.fill (c.before);
        rack.model.setSelectedSlot (c.selectedBefore);

        rack.apply (2, c.slot);

        EXPECT_EQ (rack.layout(), juce::String (c.after));
        EXPECT_EQ (rack.model.getSelectedSlot(), c.selected);
        // Read as text without a default: a missing attribute gives an empty string and fails, so
        // -1 has to be written out as well.
        EXPECT_EQ (rack.top.getStringAttribute ("selected"), juce::String (c.selected));
        EXPECT_FALSE (rack.rackChanged.empty()) << "the strips are told before the rack changes";
    }
}

TEST (RackModel, SwitchesBetweenStoredRacksAndCopiesThem)
{
    Rack rack;
    rack.fill ({ { 5, 5 }, { 6, 7 } });
    rack.tree.getChild (1).setProperty ("gain_left", 3.5, nullptr);
    // Slot 2 is the trailing position, whose values must survive the store and the switch too.
    rack.tree.getChild (2).setProperty ("mix", 0.25, nullptr);

    // Store A as the tab does: a state per slot, then "Audio" per position.
    auto* a = rack.top.getChildByName ("RackA");
    a->createNewChildElement ("Single")->setAttribute ("id", 5);
    auto* dual = a->createNewChildElement ("Dual");
    dual->createNewChildElement ("Single")->setAttribute ("id", 6);
    dual->createNewChildElement ("Single")->setAttribute ("id", 7);
    // Goes after the unit states. The values are matched to positions by order, so the tree must
    // still have the layout those states describe.
    RackModel::appendAudio (rack.tree, *a);

    // B was never filled: an empty rack, no trailing position, nothing selected.
    auto outcome = rack.apply (5, 0);
    EXPECT_EQ (rack.layout(), "");
    EXPECT_EQ (rack.model.getSelectedSlot(), -1);
    EXPECT_TRUE (outcome.runFinalSteps);
    // Compares pointers: the outcome refers to the element inside top, not to a copy.
    EXPECT_EQ (outcome.stored, rack.top.getChildByName ("RackB"));

    outcome = rack.apply (4, 0);
    EXPECT_EQ (rack.layout(), "5/5 6/7 T");
    EXPECT_EQ (rack.model.getSelectedSlot(), 0);
    EXPECT_EQ ((double) rack.tree.getChild (1)["gain_left"], 3.5) << "\"Audio\" applies by position";
    EXPECT_EQ ((double) rack.tree.getChild (2)["mix"], 0.25) << "the trailing position's too";
    EXPECT_EQ (outcome.stored, a);

    rack.model.copyStoredRack ("RackA", "RackB");
    auto* b = rack.top.getChildByName ("RackB");
    ASSERT_EQ (b->getNumChildElements(), a->getNumChildElements());

    // The false makes the order of attributes count, so the copy has to match exactly.
    for (int i = 0; i < a->getNumChildElements(); ++i)
        EXPECT_TRUE (b->getChildElement (i)->isEquivalentTo (a->getChildElement (i), false));

    // A stored rack whose units are all gone gives an empty rack without a trailing position.
    rack.lookup.units.clear();
    rack.apply (5, 0);
    EXPECT_EQ (rack.layout(), "");
}

TEST (RackModel, TakesOverTheConfiguredRackThenEmptiesIt)
{
    Rack rack;
    rack.fill ({ { 5, 5 } });
    rack.configured.appendChild (rack.lookup.makePosition (8, 8), nullptr);
    rack.configured.appendChild (rack.lookup.makePosition (10, 11), nullptr);
    // The configured rack brings its own trailing position, yet the result must hold one T and not
    // two.
    rack.configured.appendChild (rack.lookup.makePosition (200, 200), nullptr);

    const auto outcome = rack.apply (6, 0);

    EXPECT_EQ (rack.layout(), "8/8 10/11 T");
    EXPECT_EQ (rack.configured.getNumChildren(), 0);
    // Unlike a switch to a filled stored rack, which selects slot 0, the take-over leaves nothing
    // selected.
    EXPECT_EQ (rack.model.getSelectedSlot(), -1);
    EXPECT_TRUE (outcome.runFinalSteps);

    rack.apply (6, 0);
    EXPECT_EQ (rack.layout(), "") << "an empty configuration leaves the rack empty";
}

TEST (RackModel, StoredAudioKeepsValuesOfMissingAttributes)
{
    Rack rack;
    rack.fill ({ { 5, 5 } });
    auto position = rack.tree.getChild (0);
    position.setProperty ("gain_left", 2.0, nullptr);
    position.setProperty ("link", 2, nullptr);

    // "Audio" children are counted among themselves, so <Other/> does not shift them: the first
    // goes to unit 5, the second to the trailing position, and the third finds no position.
    const auto xml = juce::parseXML (R"(<R><Other/><Audio gain_right="-1.5" analog="1" in="0"/><Audio mix="0.5"/>
                                        <Audio mix="0.1"/></R>)");
    RackModel::applyStoredAudio (rack.tree, xml.get());

    EXPECT_EQ ((double) position["gain_left"], 2.0);
    EXPECT_EQ ((int) position["link"], 2);
    EXPECT_EQ ((double) position["gain_right"], -1.5);
    EXPECT_TRUE ((bool) position["analog"]);
    EXPECT_FALSE ((bool) position["in"]);
    EXPECT_EQ ((double) rack.tree.getChild (1)["mix"], 0.5);
    EXPECT_EQ (rack.tree.getNumChildren(), 2) << "extra \"Audio\" children change nothing";

    // A missing element must be accepted; the step passes by returning.
    RackModel::applyStoredAudio (rack.tree, nullptr);
}

TEST (RackModel, PresetsRebuildTheRackFromTheirExistingUnits)
{
    Rack rack;
    rack.fill ({ { 5, 5 } });
    // Only 7/7 and 8/9 can come out of this. Unit 99 does not exist, one Single has no id, one
    // Dual has a single unit, and unit 11 exists but sits under a tag that is not read.
    const auto preset = juce::parseXML (R"(<Preset name="Mix Bus"><Single id="7"/><Single id="99"/><Single/>
        <Dual><Single id="8"/><Single id="9"/></Dual><Dual><Single id="10"/></Dual><Unknown id="11"/>
        <Audio gain_left="1.5"/></Preset>)");
    juce::XmlElement level ("RackPresets");
    const auto empty = juce::parseXML ("<Preset name=\"Empty\"/>");

    // The flag in the target tells a preset level, which opens the dialog, from a preset to load.
    // The default {} means that the choice names nothing.
    rack.model.findPreset = [&] (int choice) -> RackModel::PresetTarget
    {
        switch (choice)
        {
            case 30000: return { preset.get(), false };
            case 30001: return { empty.get(), false };
            case 31000: return { &level, true };
            case 31001: return { preset.get(), false };
            case 31002: return { empty.get(), false };
            default:    return {};
        }
    };

    struct Case
    {
        int choice;
        const char* after;
        int selected;
        RackModel::PresetAction action;
        bool finalSteps;
    };

    using PA = RackModel::PresetAction;
    // Loading from 30000 upwards clears the selected preset, from 31000 upwards it selects one.
    // With an empty preset the two also differ in the slot: 30001 gives 0 and 31002 gives -1.
    const Case cases[] = {
        { 30000, "7/7 8/9 T", 0, PA::clear, true },
        { 30001, "", 0, PA::clear, true },
        { 31001, "7/7 8/9 T", 0, PA::select, true },
        { 31002, "", -1, PA::select, true },
        { 31000, "5/5 T", 4, PA::openDialog, false },
        { 31500, "5/5 T", 4, PA::keep, false },   // stale: names nothing any longer
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice);
        rack.tree.removeAllChildren (nullptr);
        rack.fill ({ { 5, 5 } });
        // Slot 4 does not exist in a rack of one unit. It serves as a marker: reading 4 back shows
        // that the selection was not touched.
        rack.model.setSelectedSlot (4);

        const auto outcome = rack.apply (c.choice, 1);

        EXPECT_EQ (rack.layout(), juce::String (c.after));
        EXPECT_EQ (rack.model.getSelectedSlot(), c.selected);
        EXPECT_EQ (outcome.presetAction, c.action);
        EXPECT_EQ (outcome.runFinalSteps, c.finalSteps);
    }

    rack.tree.removeAllChildren (nullptr);
    rack.apply (30000, 0);
    EXPECT_EQ ((double) rack.tree.getChild (0)["gain_left"], 1.5);
}

TEST (RackModel, FreeSlotsAndAppendPosition)
{
    struct Case
    {
        int positions, free, append;
    };

    // The count includes the trailing position: 5 positions are 4 units, which leaves 4 of 8 slots
    // free and appends at index 4. With 11 positions the free count stops at 0 instead of going to
    // -2, while the append index still follows the units to 10.
    const Case cases[] = { { 0, 8, 0 }, { 2, 7, 1 }, { 5, 4, 4 }, { 9, 0, 8 }, { 11, 0, 10 } };

    for (const auto& c : cases)
    {
        juce::ValueTree rack ("rack");

        for (int i = 0; i < c.positions; ++i)
            rack.appendChild (juce::ValueTree ("position"), nullptr);

        EXPECT_EQ (RackModel::getFreeSlotCount (rack), c.free) << c.positions;
        EXPECT_EQ (RackModel::getAppendPosition (rack), c.append) << c.positions;
    }

    // An invalid tree has no children and counts as an empty rack.
    EXPECT_EQ (RackModel::getFreeSlotCount (juce::ValueTree()), 8);
}
