// The SCHEDULE tab's two pick lists on a real session: the rows they build, the units they
// return and the ticked rows kept in the "schedule" element.

#include "editor/EquipFilter.h"
#include "editor/FilterSelection.h"
#include "editor/PresetFilter.h"
#include "editor/tests/EditorTestSupport.h"
#include "editor/tests/ScheduleTestSupport.h"
#include "panels/framework/MyLookAndFeel.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Works for both filters because each exposes rows that hold a toggle. The texts come back in
    // row order, so the comparisons below pin the sorting as well.
    template <typename Filter>
    juce::StringArray texts (const Filter& f)
    {
        juce::StringArray t;

        for (const auto& row : f.getRows())
            t.add (row.toggle->getButtonText());

        return t;
    }

    // A null unit becomes -1 instead of being dropped, which keeps a chain with a missing first
    // unit visible as an entry of its own in the expected lists.
    std::vector<int> ids (const std::vector<std::shared_ptr<Equip>>& units)
    {
        std::vector<int> out;

        for (const auto& u : units)
            out.push_back (u != nullptr ? u->equipId : -1);

        return out;
    }

    // Malformed XML gives a null pointer. Callers release the result into addChildElement or
    // replaceChildElement, which take over ownership of the raw pointer.
    std::unique_ptr<juce::XmlElement> parse (const char* xml) { return juce::parseXML (juce::String (xml)); }
}

//==============================================================================
TEST (FilterSelection, readsStoredIndicesAsTheListsAlwaysHave)
{
    constexpr int most = std::numeric_limits<int>::max();

    struct Case { const char* stored; std::set<int> numbers; };
    // The text is split at colons and an empty token between them still yields a number: "2::7"
    // has the tokens 2, empty and 7 and gives 0, 2 and 7. A wholly empty string gives no number.
    // The set makes order and duplicates irrelevant.
    const Case cases[] =
    {
        { "",                     {} },
        { "0:3",                  { 0, 3 } },
        { "2::7",                 { 0, 2, 7 } },       // the empty token counts as 0
        { "3:",                   { 0, 3 } },
        { " 4:+5",                { 4, 5 } },
        { "-1",                   { -1 } },
        { "x:3x",                 { 0, 3 } },          // no digits gives 0; trailing text is dropped
        { "4294967296",           { most } },          // a huge number never wraps onto a real row
        { "99999999999999999999", { most } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FilterSelection::parse (c.stored), c.numbers) << c.stored;

    EXPECT_EQ (FilterSelection::format ({}), "");
    EXPECT_EQ (FilterSelection::format ({ false, false }), "");
    // The other direction takes one flag per row and writes the positions of the set ones, here 0
    // and 3 out of four.
    EXPECT_EQ (FilterSelection::format ({ true, false, false, true }), "0:3");
}

//==============================================================================
TEST (EquipFilter, listsChainsFirstThenUnitsWithoutChainMembersOrPlaceholders)
{
    ScheduleSession s;
    EquipFilter filter (s.session());

    // Ticks are stored by row position, so this order decides what a stored index means. Units
    // that share a name are told apart by a number.
    EXPECT_EQ (texts (filter), juce::StringArray ({ "Console Chain", "Missing Chain",
                                                    "Bus Compressor (#1)", "Bus Compressor (#2)", "Console Bus Processor",
                                                    "Hall Reverb", "Patch Switcher", "Plate Reverb", "Prototype Unit",
                                                    "Summing Mixer" }));

    // A chain stands for its first unit; one whose first unit is missing for nothing.
    for (int i : { 0, 1, 2, 9 })
        filter.getRows()[(size_t) i].toggle->setToggleState (true, juce::dontSendNotification);

    // Rows 0, 1, 2 and 9 are the two chains, the first compressor and the mixer. The missing chain
    // keeps its place as a null entry, so code that walks this list has to expect null.
    EXPECT_EQ (ids (filter.getSelectedEquipment()), (std::vector<int> { 11, -1, 5, 10 }));

    filter.setSize (250, 600);
    EXPECT_EQ (filter.getRows()[2].toggle->getBounds(), juce::Rectangle<int> (10, 65, 230, 30)) << "inside the list, 10 from each side";

    filter.deselectAll();
    EXPECT_TRUE (filter.getSelectedEquipment().empty());
}

TEST (EquipFilter, aNameTooLongForItsRowIsCutOnOneLineAndWholeInTheTooltip)
{
    EditorLook look;
    const juce::String longName = "Stereo Valve Programme Equaliser with Passive Tone Stack and Transformer Output";
    ScheduleSession s (longName.toRawUTF8());
    EquipFilter filter (s.session());
    filter.setSize (249, 400);

    for (const auto& row : filter.getRows())
    {
        SCOPED_TRACE (row.toggle->getButtonText());
        EXPECT_TRUE ((bool) row.toggle->getProperties()[MyLookAndFeel::singleLineToggle]);
        EXPECT_LE (row.toggle->getRight(), filter.getWidth());
        EXPECT_EQ (row.toggle->getTooltip(), row.toggle->getButtonText() == longName ? longName : juce::String());
    }

    // Without this check the loop above would also pass if the long name had not been listed.
    ASSERT_TRUE (texts (filter).contains (longName));
    renderToArtefact (filter, "schedule_equipment_long_name.png");
}

TEST (PresetFilter, listsBothRacksThenTheUserPresetsDepthFirst)
{
    ScheduleSession s;
    auto& top = *s.session().uiState;
    // The old rack element is deleted and the tree owns the new one. Inside the Dual a unit counts
    // by its id whatever its tag. Id 11 is the chain's first unit and counts, while 12 belongs to
    // the chain further on and does not.
    top.replaceChildElement (top.getChildByName ("RackA"), parse (
        "<RackA><Single id=\"5\"/><Dual><Single id=\"6\"/><Anything id=\"7\"/></Dual>"
        "<Single/><Single id=\"999\"/><Single id=\"12\"/><Single id=\"11\"/><Audio id=\"8\"/></RackA>").release());
    top.removeChildElement (top.getChildByName ("RackB"), true);

    auto* user = s.session().getRackPresets().getUserRackPresets();
    user->addChildElement (parse ("<Category name=\"Mix\"><Preset name=\"Alpha\"><Single id=\"5\"/></Preset>"
                                  "<Category name=\"Deep\"><Preset name=\"Beta\"><Single id=\"15\"/></Preset></Category></Category>").release());
    // A preset without a name still gets a row, with an empty text, while the Note below gets
    // none.
    user->addChildElement (parse ("<Preset><Single id=\"8\"/></Preset>").release());
    user->addChildElement (parse ("<Note name=\"ignored\"/>").release());
    user->addChildElement (parse ("<Preset name=\"Empty\"/>").release());

    PresetFilter filter (s.session());
    ASSERT_EQ (texts (filter), juce::StringArray ({ "Chain A", "Chain B", "Alpha", "Beta", "", "Empty" }));

    const auto& rows = filter.getRows();
    // Unknown ids, a Single without id and a chain unit other than the chain's first add nothing.
    EXPECT_EQ (ids (rows[0].units), (std::vector<int> { 5, 6, 7, 11 }));
    EXPECT_TRUE (rows[1].units.empty());                 // no "RackB" at all
    EXPECT_EQ (ids (rows[3].units), (std::vector<int> { 15 }));   // a "TBD" unit still counts in a preset
    EXPECT_TRUE (rows[5].units.empty());

    rows[0].toggle->setToggleState (true, juce::dontSendNotification);
    rows[2].toggle->setToggleState (true, juce::dontSendNotification);
    // Unit 5 is in both Chain A and Alpha and comes back twice: the ticked rows are joined in row
    // order without removing duplicates.
    EXPECT_EQ (ids (filter.getSelectedEquipment()), (std::vector<int> { 5, 6, 7, 11, 5 }));
}

TEST (ListFilters, offlineOfferOnlyTheRacksAndPresetsWithoutUnits)
{
    SessionFixture fixture;
    fixture.session().getRackPresets().getUserRackPresets()->addChildElement (
        parse ("<Preset name=\"Alpha\"><Single id=\"5\"/></Preset>").release());

    EquipFilter equip (fixture.session());
    PresetFilter presets (fixture.session());

    EXPECT_TRUE (equip.getRows().empty());
    EXPECT_EQ (texts (presets), juce::StringArray ({ "Chain A", "Chain B", "Alpha" }));

    // Offline there are no units to match the stored ids against, so even Alpha, which names unit
    // 5, is listed with nothing in it.
    for (const auto& row : presets.getRows())
        EXPECT_TRUE (row.units.empty());
}

//==============================================================================
TEST (ListFilters, restoreTheTickedRowsByPositionAndWriteThemBackOnClosing)
{
    ScheduleSession s;
    auto* user = s.session().getRackPresets().getUserRackPresets();

    for (auto name : { "One", "Two", "Three" })
        user->addChildElement (parse ((juce::String ("<Preset name=\"") + name + "\"/>").toRawUTF8()).release());

    // Parsed as 0, 2 and 7. Index 7 lies past the five rows (two chains and three presets) and
    // ticks nothing.
    s.schedule().setAttribute ("preset_list_indices", "2::7");              // five rows: 0 and 2
    // The huge number becomes the largest int and -1 lies before the first row, so both miss and
    // row 1 is the sole tick.
    s.schedule().setAttribute ("equip_list_indices", "4294967296:1:-1");    // only row 1

    {
        // The filters read the stored ticks when built and write them back when destroyed, so the
        // end of this block produces the attributes checked after it.
        PresetFilter presets (s.session());
        EquipFilter equip (s.session());
        ASSERT_EQ (presets.getRows().size(), 5u);

        juce::Array<bool> ticked;
        for (const auto& row : presets.getRows())
            ticked.add (row.toggle->getToggleState());

        EXPECT_EQ (ticked, juce::Array<bool> ({ true, false, true, false, false }));
        EXPECT_EQ (ids (equip.getSelectedEquipment()), (std::vector<int> { -1 }));   // row 1, the missing chain

        presets.getRows()[2].toggle->setToggleState (false, juce::dontSendNotification);
        presets.getRows()[4].toggle->setToggleState (true, juce::dontSendNotification);
        equip.deselectAll();
    }

    // Row 2 was unticked and row 4 ticked, which leaves 0 and 4. The stale 7 is gone because the
    // attribute is written anew from the rows.
    EXPECT_EQ (s.schedule().getStringAttribute ("preset_list_indices"), "0:4");
    EXPECT_EQ (s.schedule().getStringAttribute ("equip_list_indices"), "");
}

TEST (ListFilters, withoutAScheduleElementNeitherRestoreNorWrite)
{
    ScheduleSession s;
    auto& top = *s.session().uiState;
    top.removeChildElement (top.getChildByName ("schedule"), true);
    // The whole tree is compared as text, so a schedule element created anew on closing would show
    // up as a difference.
    const auto before = top.toString();

    {
        EquipFilter equip (s.session());
        PresetFilter presets (s.session());
        EXPECT_TRUE (equip.getSelectedEquipment().empty());
        equip.getRows()[3].toggle->setToggleState (true, juce::dontSendNotification);
        presets.getRows()[0].toggle->setToggleState (true, juce::dontSendNotification);
    }

    EXPECT_EQ (top.toString(), before);
}
