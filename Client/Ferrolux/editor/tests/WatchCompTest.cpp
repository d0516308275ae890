/*
 * Checks WatchComp on a fixture session that has no socket behind it. The tests choose favourites
 * through the menu handlers, change units by hand, call refresh, and read back the tiles, the
 * stored settings and the broadcast actions. Actions travel through the message queue, so messages
 * are pumped before the recorder is read. Google Test builds a new fixture object for each test,
 * so favourites and the alert counter start afresh.
 */
#include "editor/WatchComp.h"
#include "editor/tests/StripTestSupport.h"
#include "infra/UserSettings.h"
#include "session/Chain.h"

namespace
{
    enum class State { unavailable, free, reserved, available, repair, inRack };

    // Writes the usage and status pair that a tile shows as the given state. Usage 1 reads as
    // Unavailable and 2 as In Rack, although both carry status 6, which reads as Available when
    // usage is 0. With usage 0 the status tells the rest apart: 5 Free, 4 Reserved, 7 Out For
    // Repair.
    void setState (Equip& unit, State s)
    {
        unit.usage = s == State::unavailable ? 1 : s == State::inRack ? 2 : 0;
        unit.status = s == State::free ? 5 : s == State::reserved ? 4 : s == State::repair ? 7 : 6;
        // Set alike for every state, so that only usage and status differ between the cases.
        unit.selectableWithoutCredits = true;
    }

    struct WatchTest : ::testing::Test
    {
        WatchTest()
        {
            list.setSize (1288, 105);
            list.alertHook = [this] { ++alerts; };
            list.addActionListener (&actions);
        }

        // Members are destroyed in reverse order, so actions goes before list; without this call
        // the list would be left with a pointer to a dead listener.
        ~WatchTest() override { list.removeActionListener (&actions); }

        Session& session() { return fx.session(); }

        // Passes menu item ids straight to the handler, as if they had been picked from the add
        // menu. Unit ids are offset by 1000 and chain ids by 20000, so 1005 is unit 5 and 20003 is
        // chain 3.
        void addFavourites (std::initializer_list<int> ids)
        {
            for (int id : ids)
                list.handleAddMenuResult (id, session().getEquipMap(), session().getChainMap());
        }

        // Builds an event in the list's own coordinates with a chosen click count. The same point
        // serves as position and mouse-down position, so the event does not look like a drag.
        juce::MouseEvent mouseAt (juce::Point<int> p, int clicks, juce::ModifierKeys mods = {})
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                     &list, &list, now, p.toFloat(), now, clicks, false };
        }

        // Reads through a second UserSettings object on the same folder, so the checks cover what
        // was saved and not just what the session's own object holds.
        std::vector<WatchedEquip> stored()
        {
            return UserSettings (fx.userDir.getFile()).getWatchedEquipment ("Halvorin");
        }

        EditorLook look;
        // Has to be declared before list, which is built from its session and must be destroyed
        // first.
        GrantedSession fx;
        WatchComp list { fx.session() };
        sessiontest::ActionRecorder actions;
        int alerts = 0;
    };
}

TEST_F (WatchTest, FavouritesAreStoredPerServerAndComeBackOnConnect)
{
    addFavourites ({ 1005, 20003, 1005, 1099, 20042 });   // unit 99 and chain 42 do not exist

    ASSERT_EQ (list.getTiles().size(), 3u);   // a second choice of unit 5 shows, but is stored once
    EXPECT_EQ (list.getTiles()[1]->nameLabel.getText(), "Console Chain");
    EXPECT_EQ (list.getTiles()[1]->unit->equipId, 11);

    const auto entries = stored();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].equipId, 5);
    // A plain unit is stored with an empty name, a chain with its own name and the id of its unit,
    // here 11.
    EXPECT_EQ (entries[0].name, "");
    EXPECT_EQ (entries[1].equipId, 11);
    EXPECT_EQ (entries[1].name, "Console Chain");
    EXPECT_TRUE (UserSettings (fx.userDir.getFile()).getWatchedEquipment ("Other Server").empty());

    // A unit the server no longer lists is not shown but stays stored.
    session().getUserSettings().addWatchedEquipment ("Halvorin", 77, {});

    // A second component that was given no favourites of its own, so its tiles can come from the
    // settings alone.
    WatchComp fresh (session());
    EXPECT_TRUE (fresh.getTiles().empty());   // the fixture's link has no socket
    fresh.actionListenerCallback ("server connected");
    ASSERT_EQ (fresh.getTiles().size(), 2u);
    EXPECT_EQ (fresh.getTiles()[0]->nameLabel.getText(), "Bus Compressor (#1)");
    EXPECT_EQ (fresh.getTiles()[1]->nameLabel.getText(), "Console Chain");
    EXPECT_EQ (stored().size(), 3u);

    fresh.actionListenerCallback ("server disconnected");
    EXPECT_TRUE (fresh.getTiles().empty());
    EXPECT_EQ (fresh.getNumChildComponents(), 1);   // only "+"
}

TEST_F (WatchTest, AlertSoundsOnlyWhenAFavouriteLeavesUnavailable)
{
    struct Case { const char* what; std::vector<State> states; int expected; };
    // Leaving Unavailable counts even when the unit goes to repair, where it still cannot be
    // added.
    const Case cases[] = {
        { "unavailable to free", { State::unavailable, State::free }, 1 },
        { "reserved to free", { State::reserved, State::free }, 0 },
        { "unavailable to repair", { State::unavailable, State::repair }, 1 },
        { "stays unavailable", { State::unavailable, State::unavailable, State::unavailable }, 0 },
        { "unavailable when added", { State::unavailable }, 0 },
    };

    addFavourites ({ 1005 });
    auto unit = session().getEquip (5);
    session().getUserSettings().setValue ("watchAudioAlert", "yes");

    for (const auto& c : cases)
    {
        // Puts back the remembered text, so that a case does not depend on the state the one
        // before it ended in.
        list.getTiles()[0]->lastAvailability = "Available";
        alerts = 0;

        for (auto s : c.states)
        {
            setState (*unit, s);
            list.refresh (session());
        }

        EXPECT_EQ (alerts, c.expected) << c.what;
    }

    // Two favourites leaving "Unavailable" in one refresh sound once each.
    addFavourites ({ 1007 });
    // The first pass brings both units to Unavailable in silence, the second moves both to
    // Available. The counter is not reset here, as the last case above ends at 0.
    auto other = session().getEquip (7);
    for (auto s : { State::unavailable, State::available })
    {
        setState (*unit, s);
        setState (*other, s);
        list.refresh (session());
    }
    EXPECT_EQ (alerts, 2);

    // Off: nothing sounds, and switching it on later does not sound for what happened meanwhile.
    session().getUserSettings().setValue ("watchAudioAlert", "no");
    alerts = 0;
    setState (*unit, State::unavailable);
    list.refresh (session());
    setState (*unit, State::free);
    list.refresh (session());
    // The refreshes made while the alert was off must have updated the remembered availability.
    // Had it stayed at Unavailable, the next refresh would see a change to Free and sound.
    session().getUserSettings().setValue ("watchAudioAlert", "yes");
    list.refresh (session());
    EXPECT_EQ (alerts, 0);
    EXPECT_EQ (list.getTiles()[0]->availabilityLabel.getText(), "Free");
}

TEST_F (WatchTest, OnlyAddableTilesOfferAddToChainAndReactToADoubleClick)
{
    struct Case { State state; const char* text; bool addable; };
    const Case cases[] = {
        { State::free, "Free", true },           { State::reserved, "Reserved", true },
        { State::available, "Available", true }, { State::unavailable, "Unavailable", false },
        { State::repair, "Out For Repair", false }, { State::inRack, "In Rack", false },
    };

    addFavourites ({ 1005 });
    auto unit = session().getEquip (5);
    // This reference is kept across all the refreshes below, so refresh has to update a tile in
    // place and not rebuild it.
    auto& tile = *list.getTiles()[0];
    const auto centre = tile.getBounds().getCentre();

    for (const auto& c : cases)
    {
        setState (*unit, c.state);
        list.refresh (session());
        ASSERT_EQ (tile.availabilityLabel.getText(), c.text);
        // Result 1 removes the favourite and is offered in every state; result 2 appends the unit
        // and is there for addable tiles alone.
        EXPECT_EQ (WatchComp::buildItemMenu (tile).getNumItems(), c.addable ? 2 : 1) << c.text;

        actions.texts.clear();
        // Just the call with a count of 2 may append. A triple click reports 3 in the end, and
        // must not insert the unit a second time.
        for (int clicks : { 1, 2, 3 })
            list.mouseDoubleClick (mouseAt (centre, clicks));
        list.mouseDoubleClick (mouseAt ({ 5, 5 }, 2));   // beside every tile
        pumpMessages (10);

        EXPECT_EQ (actions.texts, c.addable ? juce::StringArray ("append equip 5") : juce::StringArray()) << c.text;
    }

    // A summing unit reads "First Device Only" while the rack holds anything.
    addFavourites ({ 1010 });
    fx.addPosition (5, 5);
    list.refresh (session());
    EXPECT_EQ (list.getTiles()[1]->availabilityLabel.getText(), "First Device Only");
}

// Menu results carry a unit id and not a tile position, so a choice still finds its unit when
// tiles have moved while the menu was open.
TEST_F (WatchTest, TileMenuResultsActOnTheCapturedUnit)
{
    addFavourites ({ 1005, 20003 });
    actions.texts.clear();

    list.handleItemMenu (2, 11);    // the chain's tile
    list.handleItemMenu (2, 5);
    list.handleItemMenu (0, 5);     // dismissed
    // A result that the tile menu does not offer.
    list.handleItemMenu (3, 5);
    list.handleItemMenu (2, 42);    // no such tile
    pumpMessages (10);
    EXPECT_EQ (actions.texts, juce::StringArray ({ "append chain 3", "append equip 5" }));

    // Removing unit 5 drops both its tile and its stored entry, and the chain's tile moves up to
    // the first slot at x 13.
    list.handleItemMenu (1, 5);
    ASSERT_EQ (list.getTiles().size(), 1u);
    EXPECT_EQ (list.getTiles()[0]->unit->equipId, 11);
    EXPECT_EQ (stored().size(), 1u);
    EXPECT_EQ (list.getTiles()[0]->getX(), 13);
}

TEST_F (WatchTest, AChainThatHasGoneInsertsNothing)
{
    addFavourites ({ 20003 });
    actions.texts.clear();

    // The server's next list holds the unit but no chain.
    SessionTestAccess access (session());
    auto grant = sessiontest::fixtureGrant();
    grant->mutable_conn_rsp()->clear_chain_list();
    access.forceConnectionState (1);
    access.deliver (grant);
    pumpMessages (20);

    list.handleItemMenu (2, 11);
    pumpMessages (10);
    EXPECT_TRUE (actions.texts.isEmpty());
}

TEST_F (WatchTest, AddMenuSortsUnitsByTheWordsOfTheirCategory)
{
    // Model, short name and channel count are the same for all units, so the grouping can depend
    // on nothing but the category.
    auto unitWith = [] (int id, const char* category)
    {
        ClientAudio::equip_info info;
        info.set_equip_id (id);
        info.set_model ("UA_1176");
        info.set_short_name ("UA_1176_1");
        info.set_long_name ("Unit " + std::to_string (id));
        info.set_category (category);
        info.set_channels (2);
        return std::make_shared<Equip> (info, false);
    };

    std::vector<std::shared_ptr<Equip>> units {
        unitWith (1, "compressor/limiter"), unitWith (2, "vintage_equalizer"), unitWith (3, "switch1"),
        unitWith (4, "xswitch1"), unitWith (5, "chain"), unitWith (6, ""), unitWith (7, "switch3"),
    };

    const auto menu = WatchComp::buildAddMenu (units, session().getChainMap());

    // Flattens the menu into texts and submenu ids, so that one comparison covers order, grouping
    // and ids.
    std::vector<std::pair<juce::String, std::vector<int>>> found;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        auto& item = it.getItem();
        std::vector<int> ids;

        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                ids.push_back (sub.getItem().itemID);

        found.emplace_back (item.isSeparator ? juce::String ("-") : item.text, ids);
    }

    // Unit 1 appears under both words of its category. "xswitch1" does not count as a switch and
    // lands in Other, as does the category "chain", while unit 6 with an empty category is left
    // out. The real switches follow the separator, grouped by their number.
    const std::vector<std::pair<juce::String, std::vector<int>>> expected {
        { "Compressors", { 1001 } }, { "Limiters", { 1001 } }, { "Equalizers", { 1002 } },
        { "Other", { 1004, 1005 } }, { "Chains", { 20003 } }, { "-", {} },
        { "Analog Switch (#1)", { 1003 } }, { "Analog Switch (#3)", { 1007 } },
    };
    EXPECT_EQ (found, expected);

    // Without units and chains not even a separator may be left.
    EXPECT_EQ (WatchComp::buildAddMenu ({}, {}).getNumItems(), 0);
}

TEST_F (WatchTest, TilesSitSideBySideAndThePlusButtonGoesAwayAtEight)
{
    // A slot is 158 wide: a tile of 147 and a gap of 11, starting at x 13. The button sits 37 into
    // the next free slot, so at 50 with no tile and at 208 with one.
    for (int i = 0; i < 9; ++i)
    {
        if (i == 8)
            EXPECT_EQ (list.addButton.getBounds(), juce::Rectangle<int>());
        else
            EXPECT_EQ (list.addButton.getBounds(), juce::Rectangle<int> (50 + 158 * i, 35, 25, 25));

        // The ids run from 1005 to 1009 and then repeat, which works because a duplicate gets a
        // tile of its own. The handler still takes a ninth favourite after the button has gone;
        // its tile starts at 13 + 1264 = 1277, almost at the right edge of the 1288 wide list.
        list.handleAddMenuResult (1005 + (i % 5), session().getEquipMap(), session().getChainMap());
    }

    ASSERT_EQ (list.getTiles().size(), 9u);
    EXPECT_EQ (list.getTiles()[8]->getBounds(), juce::Rectangle<int> (13 + 158 * 8, 0, 147, 105));
}
