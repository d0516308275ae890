// The EQUIPMENT tab on a real session against the stand-in website and audio server on
// 127.0.0.1 (units 5 to 14, chain 3 "Console Chain" of units 11 and 12): the slot row and its
// meter columns, the menus and their results, racks A and B, chain presets and the messages
// of the session and of the favourites list, end to end.

#include "editor/DualTitleComp.h"
#include "editor/EquipPanelComp.h"
#include "editor/EquipTab.h"
#include "editor/ManageMenuDialog.h"
#include "editor/MeterPanelComp.h"
#include "editor/WatchComp.h"
#include "editor/tests/EditorTestSupport.h"
#include "panels/framework/OverlayDialog.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Msg = ClientAudio::msg_base;

    const char* const factoryPresets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Top>
  <Server name="Test Studio">
    <RackPresets>
      <Preset name="Two Comps"><Single id="5"/><Single id="7"/><Audio gain_left="2.5"/></Preset>
      <Category name="Empty Folder"/>
    </RackPresets>
    <DualMono><Pair left="5" right="6"/><Pair left="5" right="99"/><Pair left="8" right="9"/></DualMono>
  </Server>
</Top>
)";

    /** One menu as the tab would have shown it, with the callback it gave. */
    struct ShownMenu
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        // Tests call this to play the user's choice, at once or after the rack or the presets have
        // changed. 0 stands for a dismissed menu.
        std::function<void (int)> onResult;

        /** The id of the item with this text at any depth; 0 when absent. */
        int idOf (const juce::String& text) const
        {
            // The iterator also walks into submenus. A heading with the wanted text is passed
            // over, because it opens a submenu and cannot be chosen.
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text == text && it.getItem().subMenu == nullptr)
                    return it.getItem().itemID;

            return 0;
        }

        /** Texts of the top level, submenus included, separators as "-". */
        juce::StringArray topLevel() const
        {
            juce::StringArray out;

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                out.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);

            return out;
        }

        /** Ids and texts inside one submenu. */
        std::vector<std::pair<int, juce::String>> itemsOf (const juce::String& heading) const
        {
            std::vector<std::pair<int, juce::String>> out;

            // The heading is searched at any depth, but its content is listed one level deep. A
            // nested category therefore appears as a single entry with id 0, as "Mixing" does
            // inside "User".
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text == heading && it.getItem().subMenu != nullptr)
                    for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                        out.emplace_back (sub.getItem().itemID, sub.getItem().text);

            return out;
        }

        // False also means that no item has this text. A test that has to tell a disabled item
        // from an absent one must check its presence separately.
        bool isEnabled (const juce::String& text) const
        {
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text == text)
                    return it.getItem().isEnabled;

            return false;
        }
    };

    struct StandinEquipTab
    {
        StandinEquipTab()
        {
            // previousImagesDir already holds the old value here, since members are initialised
            // before this body runs. The destructor puts it back, so later tests in the same
            // process are not affected.
            setenv ("FERROLUX_IMAGES_DIR", (juce::String (FERROLUX_TEST_IMAGESET_DIR) + "/Images").toRawUTF8(), 1);
            folder.createDirectory();
            folder.getChildFile ("common").createDirectory();
            // The factory file is in place before the processor is made, so a preset load that
            // follows a connection finds it.
            folder.getChildFile ("common/presets.xml").replaceWithText (factoryPresets);
            server.setServerName ("Test Studio");
            processor = makeStandinProcessor (folder, website, server);
            session().addActionListener (&sessionActions);

            editor.setSize (1230, 700);
            // The session is handed the address of a member. The destructor body releases the
            // processor while this component still exists.
            session().editorComponent = &editor;
            tab = std::make_unique<EquipTab> (session(), nullptr);
            editor.addAndMakeVisible (*tab);
            // Stores the menu with its callback and returns at once, so no popup window opens and
            // the test decides when the answer comes, and which one.
            tab->menuPresenter = [this] (juce::PopupMenu m, juce::PopupMenu::Options o, std::function<void (int)> f)
            {
                menus.push_back ({ std::move (m), std::move (o), std::move (f) });
            };
            tab->alertPresenter = [this] (const juce::String& title, const juce::String& text)
            {
                alerts.add (title + ": " + text);
            };
        }

        ~StandinEquipTab()
        {
            // Dialogs go first, while the tab and the session still exist. The loop relies on each
            // deleted dialog leaving openDialogs; one that stayed listed would be deleted again.
            while (! OverlayDialog::openDialogs.isEmpty())
                delete OverlayDialog::openDialogs.getLast();

            // The tab works on a reference to the session, which the processor owns, so it has to
            // go before the processor. The recorder is taken off the session for the same reason,
            // and the folder is deleted once the processor is gone.
            tab.reset();
            session().removeActionListener (&sessionActions);
            processor.reset();
            folder.deleteRecursively();
            // An empty old value is treated as a variable that was not set, so it is removed
            // rather than set to an empty text.
            if (previousImagesDir.isEmpty())
                unsetenv ("FERROLUX_IMAGES_DIR");
            else
                setenv ("FERROLUX_IMAGES_DIR", previousImagesDir.toRawUTF8(), 1);
        }

        Session& session() { return processor->getSession(); }
        // A ValueTree is a handle on shared data: a change made through the returned copy is a
        // change to the session's rack.
        juce::ValueTree rack() { return session().getRackTree(); }

        void connect()
        {
            // The connection is made on the session's thread pool while this thread keeps running
            // the message loop. Waiting for the state alone would be too early: the presets for
            // this server must be loaded and the "server connected" message delivered too. The
            // recorded texts pile up, so a test that connects again has to clear them first, or
            // the old message would satisfy the wait.
            auto* s = &session();
            s->getThreadPool().addJob ([s] { s->connectToServer(); });
            ASSERT_TRUE (pumpUntil ([this] { return session().getConnectionState() == 2
                                                    && session().getRackPresets().getServerName() == "Test Studio"
                                                    && sessionActions.texts.contains ("server connected"); }));
            // Forgets what the server received while connecting, so that message counts in the
            // tests start from zero.
            server.clear();
        }

        /** Positions as "l/r" texts, the trailing one as "T". */
        juce::String layout()
        {
            juce::StringArray parts;

            for (const auto& p : rack())
            {
                // 200 on both sides marks the trailing position behind the last unit. A rack with
                // unit 5 reads "5/5 T", the pair 5 and 6 reads "5/6 T", and a rack with no
                // positions at all gives an empty text.
                const int l = p["left"], r = p["right"];
                parts.add (l == 200 && r == 200 ? juce::String ("T") : juce::String (l) + "/" + juce::String (r));
            }

            return parts.joinIntoString (" ");
        }

        /** Opens the "+" menu and answers it with the item of this text. */
        void chooseFromPlus (const juce::String& text)
        {
            // click also pumps messages for a few milliseconds, so the button's handler has
            // recorded its menu by the next line. A failed check in here leaves this helper, not
            // the calling test.
            click (tab->getAddButton());
            ASSERT_FALSE (menus.empty());
            const auto id = menus.back().idOf (text);
            ASSERT_GT (id, 0) << text;
            menus.back().onResult (id);
        }

        std::vector<Msg> received (int id) const
        {
            // Returns copies, so a later clear() on the server does not touch a list that a test
            // is still reading.
            std::vector<Msg> out;

            for (auto& r : server.messages (id))
                out.push_back (r.msg);

            return out;
        }

        // The session's support folders are temporary; the images come from the generated set.
        juce::String previousImagesDir = juce::SystemStats::getEnvironmentVariable ("FERROLUX_IMAGES_DIR", {});
        // The random part of the name keeps tests that run at the same time out of each other's
        // folders.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("equip_tab-" + juce::Uuid().toString());
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
        sessiontest::ActionRecorder sessionActions;
        EditorLook look;
        juce::Component editor;
        std::unique_ptr<EquipTab> tab;
        std::vector<ShownMenu> menus;
        juce::StringArray alerts;
    };

    // Searches depth first and returns the first match, the component itself included; null when
    // the tree holds no such dialog.
    ManageMenuDialog* findDialog (juce::Component& c)
    {
        if (auto* d = dynamic_cast<ManageMenuDialog*> (&c))
            return d;

        for (auto* child : c.getChildren())
            if (auto* d = findDialog (*child))
                return d;

        return nullptr;
    }

    // Matches the exact button text, depth first. With two buttons of the same text the earlier
    // one in child order is returned.
    juce::Button* findButton (juce::Component& c, const juce::String& text)
    {
        if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText() == text)
            return b;

        for (auto* child : c.getChildren())
            if (auto* b = findButton (*child, text))
                return b;

        return nullptr;
    }

    juce::Colour labelColour (EquipPanelComp& holder)
    {
        return holder.nameLabel.findColour (juce::Label::textColourId);
    }
}

//==============================================================================
TEST (EquipTab, OfflineTabShowsNoRowAndEmptiesTheRack)
{
    StandinEquipTab t;
    EXPECT_EQ (t.tab->getRackChooser().getSelectedId(), 1) << "a fresh instance selects \"Chain A\"";
    EXPECT_EQ (t.tab->getSelectedSlot(), -1);
    EXPECT_FALSE (t.tab->getPresetNameLabel().isVisible() && t.tab->getPresetNameLabel().getText().isNotEmpty());

    // A rack left in the state tree while the link is down is emptied by a new tab.
    t.rack().appendChild (t.session().makeRackPosition (5, 5), nullptr);
    // The first tab is destroyed before the second is built, so it is the new tab's constructor
    // that meets the leftover position of unit 5.
    t.tab.reset();
    t.tab = std::make_unique<EquipTab> (t.session(), nullptr);
    EXPECT_EQ (t.rack().getNumChildren(), 0);
    EXPECT_EQ (t.tab->getNumSlotHolders(), 0);
    // The "+" stands at 79 plus 154 for each slot in use: 79 for an empty row, 5 * 154 + 79 = 849
    // behind five slots and 1157 behind seven.
    EXPECT_EQ (t.tab->getAddButton().getBounds(), juce::Rectangle<int> (79, 117, 40, 30));
    EXPECT_EQ (t.tab->getFreeRackArea().getX(), 16);

    // Clicks do nothing while disconnected.
    t.tab->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 500.0f, 100.0f },
                                        juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, t.tab.get(), t.tab.get(), juce::Time(), { 500.0f, 100.0f },
                                        juce::Time(), 1, false));
    EXPECT_TRUE (t.menus.empty());
}

TEST (EquipTab, EndToEndThroughMenusKnobsChainsAndTheServersConfiguration)
{
    StandinEquipTab t;
    t.connect();

    // Insert UA_1176_1 from the "+" menu: one CONFIGURE carrying its row.
    t.chooseFromPlus ("Bus Compressor (#1)");
    // A single unit is on both sides of its position, and the first insertion also brings the
    // trailing position.
    EXPECT_EQ (t.layout(), "5/5 T");
    ASSERT_TRUE (t.server.waitFor (Msg::CONFIGURE, 5000));
    // Gives a second CONFIGURE time to arrive. Without this wait the count of one below could pass
    // too early.
    sessiontest::pump (100);
    auto configs = t.received (Msg::CONFIGURE);
    ASSERT_EQ (configs.size(), 1u);
    ASSERT_GE (configs[0].configure().rows_size(), 1);
    EXPECT_EQ (configs[0].configure().rows (0).left(), 5);
    EXPECT_EQ (t.tab->getNumSlotHolders(), 1);
    EXPECT_EQ (t.tab->getSelectedSlot(), 0);

    // A knob move on its panel goes out as SET_CONTROL.
    auto* holder = t.tab->getSlotHolder (0);
    ASSERT_NE (holder->titleStrip, nullptr);
    ASSERT_NE (holder->titleStrip->getPanel(), nullptr);
    EXPECT_TRUE (holder->titleStrip->isVisible());
    juce::Slider* knob = nullptr;
    // A std::function, because a plain lambda cannot call itself by name. The walk goes on after
    // the first slider is found, but the null check keeps that one.
    std::function<void (juce::Component&)> findKnob = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && knob == nullptr)
                knob = slider;

            findKnob (*child);
        }
    };
    findKnob (*holder->titleStrip->getPanel());
    ASSERT_NE (knob, nullptr);
    t.server.clear();
    // Goes to the end of the range that lies farther away, since a slider that already has the
    // requested value sends no notification. On a range of 0 to 10 a knob at 7 moves to 0 and one
    // at 3 moves to 10.
    knob->setValue (knob->getValue() > (knob->getMinimum() + knob->getMaximum()) / 2 ? knob->getMinimum() : knob->getMaximum(),
                    juce::sendNotificationSync);
    // Other controls may be sent too, so the wait looks through the received messages for one that
    // names unit 5.
    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& m : t.received (Msg::SET_CONTROL))
            if (m.set_control().equip_id() == 5)
                return true;

        return false;
    }, 5000));

    // "Console Chain" from the "+" menu's "Chains".
    t.chooseFromPlus ("Console Chain");
    EXPECT_EQ (t.layout(), "5/5 11/11 12/12 T");
    // The chain went in behind unit 5, and the selection moved to its first unit, which sits at
    // index 1.
    EXPECT_EQ (t.tab->getSelectedSlot(), 1);

    // The server's own configuration is taken over, with the alert.
    t.server.sendConfigure ({ { 7, 7 }, { 8, 9 } });
    ASSERT_TRUE (pumpUntil ([&] { return t.sessionActions.texts.contains ("received config"); }));
    // That the recorder has the message does not prove that the tab has acted on it; this gives
    // the tab time to do so.
    pumpMessages (50);
    EXPECT_EQ (t.layout(), "7/7 8/9 T");
    // The received configuration is used up by the takeover and does not wait there for a second
    // one.
    EXPECT_EQ (t.session().getConfiguredRack().getNumChildren(), 0);
    EXPECT_EQ (t.tab->getNumSlotHolders(), 2);
    EXPECT_TRUE (t.alerts.contains ("Alert: Equipment was removed due to reservation conflict or idle period."));
}

TEST (EquipTab, DualSlotOfTheTwoCompressorsLinksMatchingControls)
{
    StandinEquipTab t;
    t.connect();

    // The text without a number is the pair's. The two single units carry the same name with
    // "(#1)" and "(#2)" added, so idOf cannot mix them up.
    t.chooseFromPlus ("Bus Compressor");   // the "Dual Mono" pair 5/6
    ASSERT_EQ (t.layout(), "5/6 T");
    auto* strip = dynamic_cast<DualTitleComp*> (t.tab->getSlotHolder (0)->titleStrip.get());
    ASSERT_NE (strip, nullptr);
    // Guards the front() below, which must not be called on an empty list.
    ASSERT_FALSE (strip->sliderPairs.empty());

    const auto& pair = strip->sliderPairs.front();
    EXPECT_EQ (pair.leftControl->getName(), pair.rightControl->getName());
    strip->linkChooser.setSelectedId (2, juce::sendNotificationSync);
    // Three tenths into the range is away from both ends: on a range of -20 to 20 it is -8. The
    // slider may round this to its own step, so the check below compares the two controls with
    // each other and not with this number.
    pair.leftControl->setValue (pair.leftControl->getMinimum() + (pair.leftControl->getMaximum() - pair.leftControl->getMinimum()) * 0.3,
                                juce::sendNotificationSync);
    pumpMessages (50);
    EXPECT_DOUBLE_EQ (pair.rightControl->getValue(), pair.leftControl->getValue());
}

TEST (EquipTab, SlotRowHoldersAndMeterColumns)
{
    StandinEquipTab t;
    // Set before the row is built, because the output column checked below shows one bar or two
    // depending on it.
    t.session().numDawOutputs = 1;
    t.connect();

    // The menu ids double as insert commands: 1000 plus the unit number for a single unit, 20000
    // plus the key for a chain, and from 32000 on for the pairs. The second argument is the index
    // in the rack.
    t.tab->insertEquipment (1005, 0);    // mono
    t.tab->insertEquipment (1007, 1);    // stereo
    t.tab->insertEquipment (20003, 2);   // chain of 11 and 12
    // Pair ids have meaning only through this map. The entry is made by hand, so 32000 stands for
    // units 8 and 9 here, while in the menu test the same id stands for 5 and 6.
    t.tab->getModel().dualMonoPairs[32000] = { 8, 9 };
    // Index 4, not 3, because the chain before it took the two positions 2 and 3.
    t.tab->insertEquipment (32000, 4);
    ASSERT_EQ (t.layout(), "5/5 7/7 11/11 12/12 8/9 T");
    ASSERT_EQ (t.tab->getNumSlotHolders(), 5);
    // One column in front of each slot and one more for the output behind the last.
    ASSERT_EQ (t.tab->getNumMeterColumns(), 6);

    struct Case
    {
        int slot;
        bool dual, bypassShown, barsShown, twoBars;
        int labelY;
    };

    const Case cases[] = {
        { 0, false, true, true, false, 6 },    // mono: one bar at x 6
        { 1, false, true, true, true, 6 },     // stereo: bars at 3 and 9
        { 2, false, false, true, true, 16 },   // a chain's first unit: bars, no "Bypass", texts lower
        { 3, false, false, false, true, 16 },  // a later chain unit: no bars
        { 4, true, true, true, true, 6 },
    };

    // The bar's x is checked for hidden bars too, so slot 3 still has to be laid out for two bars
    // at x 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        auto* holder = t.tab->getSlotHolder (c.slot);
        auto* column = t.tab->getMeterColumn (c.slot);
        EXPECT_EQ (dynamic_cast<DualEquipPanelComp*> (holder) != nullptr, c.dual);
        EXPECT_EQ (holder->bypassButton.isVisible(), c.bypassShown);
        EXPECT_EQ (holder->manufacturerLabel.getY(), c.labelY);
        EXPECT_EQ (column->leftBar.isVisible(), c.barsShown);
        EXPECT_EQ (column->leftBar.getX(), c.twoBars ? 3 : 6);
        // Slots repeat every 154 pixels from x 16, with the meter column at the start and the
        // holder 20 pixels further in. For slot 2 that puts the column at 324 and the holder at
        // 344.
        EXPECT_EQ (holder->getBounds(), juce::Rectangle<int> (16 + c.slot * 154 + 20, 72, 128, 123));
        EXPECT_EQ (column->getBounds(), juce::Rectangle<int> (16 + c.slot * 154, 72, 15, 123));
        EXPECT_TRUE (holder->thumbnail.isValid());
    }

    EXPECT_EQ (t.tab->getSlotHolder (4)->nameLabel.getText(), "Hall Reverb");
    auto* output = t.tab->getMeterColumn (5);
    // The output column follows the same grid, at 16 + 770 = 786, but is one pixel wider than the
    // others.
    EXPECT_EQ (output->getBounds(), juce::Rectangle<int> (16 + 5 * 154, 72, 16, 123));
    EXPECT_FALSE (output->rightBar.isVisible()) << "one DAW output: one bar";
    EXPECT_EQ (t.tab->getAddButton().getX(), 5 * 154 + 79);

    // Selection: the selected holder's labels light up and only its strip shows.
    EXPECT_EQ (t.tab->getSelectedSlot(), 4);
    EXPECT_EQ (labelColour (*t.tab->getSlotHolder (4)), juce::Colour (0xffaff2af));
    EXPECT_EQ (labelColour (*t.tab->getSlotHolder (0)), juce::Colour (0xff808080));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (t.tab->getSlotHolder (i)->titleStrip->isVisible(), i == 4);

    // The 30 ms feed copies the session's readings (nothing while not playing) into every
    // column, hidden bars too; the analog switch of position 1 disables holders 0 and 1.
    for (int i = 0; i < 6; ++i)
    {
        // Puts in values that a silent session would not give, so that the zeros found below must
        // have been written by the refresh.
        t.tab->getMeterColumn (i)->leftBar.setLevel (0.5f);
        t.tab->getMeterColumn (i)->rightBar.over = true;
    }

    t.rack().getChild (1).setProperty ("analog", true, nullptr);
    t.tab->refreshMeters (2);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (t.tab->getMeterColumn (i)->leftBar.getLevel(), 0.0f) << i;
        EXPECT_FALSE (t.tab->getMeterColumn (i)->rightBar.over) << i;
    }

    // The switch at position 1 acts on its own position and on those in front of it; holders 2 to
    // 4 behind it stay enabled.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (t.tab->getSlotHolder (i)->isEnabled(), i > 1) << i;
    EXPECT_FALSE (t.tab->getSlotHolder (1)->titleStrip->mixSlider.isVisible());

    // Both effects must be undone by the next refresh: the holders come back, and so does the mix
    // slider of the single unit, but not the one in the chain.
    t.rack().getChild (1).setProperty ("analog", false, nullptr);
    t.tab->refreshMeters (2);
    EXPECT_TRUE (t.tab->getSlotHolder (0)->isEnabled());
    EXPECT_TRUE (t.tab->getSlotHolder (1)->titleStrip->mixSlider.isVisible());
    EXPECT_FALSE (t.tab->getSlotHolder (2)->titleStrip->mixSlider.isVisible()) << "a chain's strip keeps its mix hidden";

    // "Bypass": lit means "in" false, sent as the position's link state.
    t.server.clear();
    // The rack property changes during the click, while the message to the server arrives later,
    // hence the wait.
    click (t.tab->getSlotHolder (1)->bypassButton);
    EXPECT_FALSE ((bool) t.rack().getChild (1)["in"]);
    EXPECT_TRUE (t.server.waitFor (Msg::SET_AUDIO_LINK, 5000));
}

TEST (EquipTab, EquipmentMenuGroupsUnitsChainsAndPairs)
{
    StandinEquipTab t;
    t.connect();

    click (t.tab->getAddButton());
    ASSERT_EQ (t.menus.size(), 1u);
    // This reference is good until the next menu is recorded, because push_back may move the
    // stored menus. Tests that use a menu after opening another take a copy.
    const auto& m = t.menus.back();

    EXPECT_EQ (m.topLevel(), juce::StringArray ({ "Compressors", "Equalizers", "Reverbs", "Utilities", "Chains", "-",
                                                  "Dual Mono", "Analog Switch (#1)" }));
    EXPECT_EQ (m.itemsOf ("Equalizers"), (std::vector<std::pair<int, juce::String>> { { 1007, "Console Bus Processor" } }));
    EXPECT_EQ (m.itemsOf ("Chains"), (std::vector<std::pair<int, juce::String>> { { 20003, "Console Chain" } }));
    // A pair is listed under the model name its two units share, without their numbers.
    EXPECT_EQ (m.itemsOf ("Dual Mono"), (std::vector<std::pair<int, juce::String>> { { 32000, "Bus Compressor" },
                                                                                    { 32001, "Hall Reverb" } }));
    EXPECT_EQ (m.idOf ("Channel Console"), 0) << "a chain's units are offered only in their chain";
    EXPECT_NE (m.idOf ("Bus Compressor (#2)"), 0);

    // With one slot free the two-unit chain is left out, not shown disabled.
    for (int i = 0; i < 7; ++i)
        t.rack().addChild (t.session().makeRackPosition (200 + i + 1, 200 + i + 1), 0, nullptr);
    t.rack().appendChild (t.session().makeRackPosition (200, 200), nullptr);
    EXPECT_EQ (t.tab->getFreeSlotCount(), 1);
    click (t.tab->getAddButton());
    EXPECT_TRUE (t.menus.back().itemsOf ("Chains").empty());
    EXPECT_FALSE (t.menus.back().topLevel().contains ("Chains"));
}

TEST (EquipTab, RackAndSlotMenusAndTheirResults)
{
    StandinEquipTab t;
    t.connect();
    t.tab->insertEquipment (1010, 0);   // the summing unit
    t.tab->insertEquipment (1005, 1);
    t.tab->insertEquipment (20003, 2);

    struct Case
    {
        int slot;
        bool offersInsert;
    };

    // The chain's first unit at index 2 offers no "Insert", and neither does unit 10 at index 0.
    // The single unit between them does.
    for (const auto& c : { Case { 0, false }, Case { 1, true }, Case { 2, false } })
    {
        t.tab->showSlotMenu (c.slot);
        EXPECT_EQ (t.menus.back().topLevel().contains ("Insert"), c.offersInsert) << c.slot;
        EXPECT_NE (t.menus.back().idOf ("Remove"), 0);
    }

    // The slot menu keeps its position: slot 1's menu removes slot 1 even after the rack changed.
    t.tab->showSlotMenu (1);
    // A copy, since further menus are recorded before this one is answered.
    auto slotMenu = t.menus.back();
    // Everything moves up by one: index 1 held unit 5 when the menu opened and holds unit 10 now.
    // The menu remembers the index and not the unit, so "Remove" takes out unit 10.
    t.tab->insertEquipment (1007, 0);
    ASSERT_EQ (t.layout(), "7/7 10/10 5/5 11/11 12/12 T");
    slotMenu.onResult (0);
    slotMenu.onResult (-1);
    EXPECT_EQ (t.layout(), "7/7 10/10 5/5 11/11 12/12 T") << "a dismissed menu does nothing";
    // 2 is the result id of "Remove".
    slotMenu.onResult (2);
    EXPECT_EQ (t.layout(), "7/7 5/5 11/11 12/12 T");

    // The rack menu inserts in front of the trailing position, read when the result arrives.
    t.tab->showRackMenu();
    auto rackMenu = t.menus.back();
    EXPECT_EQ (rackMenu.topLevel()[0], "Clear All");
    // The rack has changed since the start of the test, and unit 8 lands at index 4, right before
    // the trailing position.
    rackMenu.onResult (1008);
    EXPECT_EQ (t.layout(), "7/7 5/5 11/11 12/12 8/8 T");
    // 1 is "Clear All". It takes the trailing position away as well, so the layout is empty and
    // not "T".
    rackMenu.onResult (1);
    EXPECT_EQ (t.layout(), "");

    // A full rack's menu offers "Clear All" alone.
    for (int i = 0; i < 8; ++i)
        t.rack().appendChild (t.session().makeRackPosition (300 + i, 300 + i), nullptr);
    t.rack().appendChild (t.session().makeRackPosition (200, 200), nullptr);
    t.tab->showRackMenu();
    EXPECT_EQ (t.menus.back().topLevel(), juce::StringArray ({ "Clear All" }));
}

TEST (EquipTab, RacksAAndBKeepTheirUnitsAudioAndPanelStates)
{
    StandinEquipTab t;
    t.connect();
    t.tab->insertEquipment (1005, 0);
    t.tab->insertEquipment (1008, 1);
    // The value sits on the position of unit 8 and not on a panel parameter. Together with the
    // parameter set below, it covers both kinds of state that a rack has to bring back.
    t.rack().getChild (1).setProperty ("gain_left", 3.0, nullptr);
    auto& params = t.session().getEquipParams ("UA_1176_1");
    params[0]->setValueNotifyingHost (0.75f);

    // Choosing B stores A first. B has not been filled yet, so the row becomes empty and no slot
    // is selected.
    t.tab->getRackChooser().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (t.layout(), "");
    EXPECT_EQ (t.tab->getSelectedSlot(), -1);
    EXPECT_EQ (t.session().uiState->getIntAttribute ("rack_sel"), 2);

    // Moves the parameter while B is shown. Without this the 0.75 found after the return to A
    // would prove nothing.
    params[0]->setValueNotifyingHost (0.2f);
    t.tab->getRackChooser().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (t.layout(), "5/5 8/8 T");
    EXPECT_EQ ((double) t.rack().getChild (1)["gain_left"], 3.0);
    EXPECT_NEAR (params[0]->getValue(), 0.75f, 0.01f) << "the panel state comes back by unit number";

    // "Copy A to B" while A is live: B gets A's stored state and A is reloaded through the chooser.
    t.tab->getRackChooser().setSelectedId (3, juce::sendNotificationSync);
    pumpMessages (50);
    EXPECT_EQ (t.tab->getRackChooser().getSelectedId(), 1);
    EXPECT_EQ (t.layout(), "5/5 8/8 T");
    // Compares the number of stored entries in both racks, not their values.
    EXPECT_EQ (t.session().uiState->getChildByName ("RackB")->getNumChildElements(),
               t.session().uiState->getChildByName ("RackA")->getNumChildElements());

    // "Bypass All" bypasses every unit position; any rack change releases it.
    click (t.tab->getBypassAllButton());
    EXPECT_TRUE ((bool) t.rack().getChild (0)["bypass"]);
    EXPECT_EQ (t.session().uiState->getStringAttribute ("master_bypass"), "1");
    // Unit 7 is added behind the two units. That alone must release the button, the bypass of the
    // positions already there and the stored flag.
    t.tab->insertEquipment (1007, 2);
    EXPECT_FALSE (t.tab->getBypassAllButton().getToggleState());
    EXPECT_FALSE ((bool) t.rack().getChild (0)["bypass"]);
    EXPECT_EQ (t.session().uiState->getStringAttribute ("master_bypass"), "0");
}

TEST (EquipTab, ARackEmptiedByADroppedConnectionComesBackWithTheNextSwitch)
{
    StandinEquipTab t;
    t.connect();
    t.tab->insertEquipment (1005, 0);
    t.tab->insertEquipment (1008, 1);
    t.rack().getChild (1).setProperty ("gain_left", 3.0, nullptr);
    auto& params = t.session().getEquipParams ("UA_1176_1");
    params[0]->setValueNotifyingHost (0.75f);

    // A failed ASSERT inside a lambda leaves the lambda alone, so the test would carry on with the
    // steps after the call.
    const auto dropAndReconnect = [&t]
    {
        // Without this the second round would find the "server disconnected" text of the first and
        // not wait at all.
        t.sessionActions.texts.clear();
        // The link is cut from the server's side; the session is not asked to disconnect.
        t.server.closeClient();
        ASSERT_TRUE (pumpUntil ([&] { return t.sessionActions.texts.contains ("server disconnected"); }));
        pumpMessages (20);
        EXPECT_EQ (t.layout(), "") << "the link is gone: no rack";
        EXPECT_EQ (t.tab->getNumSlotHolders(), 0);

        // connect() waits for "server connected", so the message of the earlier connection must be
        // gone.
        t.sessionActions.texts.clear();
        t.connect();
        pumpMessages (20);
        EXPECT_EQ (t.layout(), "") << "a reconnect leaves the rack empty";
    };

    // Twice: a second drop with the rack still empty stores nothing over the first.
    dropAndReconnect();
    dropAndReconnect();
    // Moves the parameter away from 0.75 after both drops, so finding 0.75 again shows that it was
    // restored.
    params[0]->setValueNotifyingHost (0.2f);

    // The switch away stores nothing over rack A; the switch back brings it.
    t.tab->getRackChooser().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (t.layout(), "");
    t.tab->getRackChooser().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (t.layout(), "5/5 8/8 T");
    EXPECT_EQ ((double) t.rack().getChild (1)["gain_left"], 3.0);
    EXPECT_NEAR (params[0]->getValue(), 0.75f, 0.01f) << "the panel state stored at the drop";
    EXPECT_EQ (t.tab->getNumSlotHolders(), 2);

    // Once a rack is live again it is stored as usual, an emptied one too.
    t.tab->insertEquipment (1, 0);
    t.tab->getRackChooser().setSelectedId (2, juce::sendNotificationSync);
    t.tab->getRackChooser().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (t.layout(), "");
}

TEST (EquipTab, SessionAndFavouritesMessages)
{
    StandinEquipTab t;
    t.connect();

    // Favourites: "append equip 12" goes in front of the trailing position; a chain favourite
    // names the chain by its key.
    t.tab->insertEquipment (1005, 0);
    // Action messages are delivered through the message loop, so this one needs the pump. The
    // direct calls to actionListenerCallback further down take effect at once.
    t.tab->getWatchComp().sendActionMessage ("append chain 3");
    pumpMessages (50);
    EXPECT_EQ (t.layout(), "5/5 11/11 12/12 T");
    t.tab->actionListenerCallback ("append equip 7");
    EXPECT_EQ (t.layout(), "5/5 11/11 12/12 7/7 T");
    // Chain 9 is not on the server, and -4 and 99999 are no unit numbers it offers. All three are
    // dropped without touching the rack.
    t.tab->actionListenerCallback ("append chain 9");
    t.tab->actionListenerCallback ("append equip -4");
    t.tab->actionListenerCallback ("append equip 99999");
    EXPECT_EQ (t.layout(), "5/5 11/11 12/12 7/7 T");

    // The message clears the selection but leaves the rack as it is.
    t.tab->actionListenerCallback ("server connected");
    EXPECT_EQ (t.tab->getSelectedSlot(), -1);
    EXPECT_EQ (t.layout(), "5/5 11/11 12/12 7/7 T");

    // A disconnect asked for by the client empties the row as a dropped link does, and the
    // output's meter column goes too.
    t.session().disconnect();
    ASSERT_TRUE (pumpUntil ([&] { return t.sessionActions.texts.contains ("server disconnected"); }));
    pumpMessages (50);
    EXPECT_EQ (t.layout(), "");
    EXPECT_EQ (t.tab->getNumSlotHolders(), 0);
    EXPECT_EQ (t.tab->getNumMeterColumns(), 0);
}

//==============================================================================
TEST (EquipTab, PresetMenuDealsIdsDepthFirstAndResolvesThemWhenChosen)
{
    StandinEquipTab t;
    t.connect();
    auto& presets = t.session().getRackPresets();
    auto* user = presets.getUserRackPresets();
    // Built in memory and not saved, which matters below: a reload does not bring these presets
    // back.
    auto* category = user->createNewChildElement ("Category");
    category->setAttribute ("name", "Mixing");
    for (auto* name : { "Vocal", "Drums" })
    {
        auto* p = category->createNewChildElement ("Preset");
        p->setAttribute ("name", name);
        p->createNewChildElement ("Single")->setAttribute ("id", 8);
    }

    click (t.tab->getPresetsButton());
    // A copy, used again after the presets have been reloaded.
    const auto m = t.menus.back();
    EXPECT_EQ (m.topLevel(), juce::StringArray ({ "Factory", "User" }));
    EXPECT_EQ (m.idOf ("Two Comps"), 30000);
    // Ids are dealt in walking order: 31000 for the top "Add / Remove...", 31001 for the one
    // inside "Mixing", then 31002 and 31003 for its presets. The category itself is a heading and
    // takes none.
    EXPECT_EQ (m.itemsOf ("User"), (std::vector<std::pair<int, juce::String>> { { 31000, "Add / Remove..." },
                                                                               { 0, "Mixing" } }));
    EXPECT_EQ (m.itemsOf ("Mixing"), (std::vector<std::pair<int, juce::String>> { { 31001, "Add / Remove..." },
                                                                                 { 31002, "Vocal" },
                                                                                 { 31003, "Drums" } }));

    // A factory preset: its units, its "Audio" by position; "Save" hidden.
    m.onResult (30000);
    EXPECT_EQ (t.layout(), "5/5 7/7 T");
    // The preset's first "Audio" goes to the first position, here unit 5.
    EXPECT_EQ ((double) t.rack().getChild (0)["gain_left"], 2.5);
    EXPECT_FALSE (t.tab->getSaveButton().isVisible());

    // A user preset: its name and "Save" shown.
    m.onResult (31003);
    EXPECT_EQ (t.layout(), "8/8 T");
    EXPECT_EQ (presets.getSelectedName(), "Drums");
    EXPECT_TRUE (t.tab->getSaveButton().isVisible());
    EXPECT_EQ (t.tab->getPresetNameLabel().getText(), "Drums");

    // After the trees are reloaded (a new grant) the old menu's ids name nothing there.
    presets.load ("Test Studio");
    t.server.clear();
    // 31002 was "Vocal", which also holds just unit 8, so an unchanged layout says little by
    // itself. The check that no CONFIGURE went out completes it.
    m.onResult (31002);
    EXPECT_EQ (t.layout(), "8/8 T");
    sessiontest::pump (100);
    EXPECT_TRUE (t.received (Msg::CONFIGURE).empty());
}

TEST (EquipTab, PresetsBeyondTheMenusIdsAreCountedInALastDisabledRow)
{
    // "User" spends one id on each "Add / Remove..." and one per preset, 31000 to 31999.
    struct Case { int atTop, inCategory; const char* notice; };
    // There are 1000 ids and "Add / Remove..." takes one, so 999 presets fit and the thousandth is
    // left out. In the last case the top level uses 601 ids and the category's own "Add /
    // Remove..." one more. That leaves 398 ids for its 500 presets, so 102 are missing.
    const Case cases[] = {
        { 998, 0, nullptr },
        { 999, 0, nullptr },
        { 1000, 0, "1 more preset not shown" },
        { 600, 500, "102 more presets not shown" },
    };

    StandinEquipTab t;
    t.connect();
    auto& presets = t.session().getRackPresets();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.atTop) + " + " + juce::String (c.inCategory));
        auto* user = presets.getUserRackPresets();
        // The cases share one session, so the presets of the case before have to go.
        user->deleteAllChildElements();

        for (int i = 0; i < c.atTop; ++i)
            user->createNewChildElement ("Preset")->setAttribute ("name", "P" + juce::String (i));

        if (c.inCategory > 0)
        {
            auto* category = user->createNewChildElement ("Category");
            category->setAttribute ("name", "More");

            for (int i = 0; i < c.inCategory; ++i)
                category->createNewChildElement ("Preset")->setAttribute ("name", "Q" + juce::String (i));
        }

        click (t.tab->getPresetsButton());
        const auto items = t.menus.back().itemsOf ("User");
        ASSERT_FALSE (items.empty());

        if (c.notice == nullptr)
        {
            // With 999 presets the last one gets 31999, the end of the range, and no notice is
            // added.
            EXPECT_EQ (items.back().first, 31000 + c.atTop);
            EXPECT_EQ (t.menus.back().idOf ("P" + juce::String (c.atTop - 1)), 31000 + c.atTop);
        }
        else
        {
            // The notice stands at the end of the "User" menu itself, even when the missing
            // presets belong to a category inside it.
            EXPECT_EQ (items.back().second, c.notice);
            EXPECT_FALSE (t.menus.back().isEnabled (c.notice));
            EXPECT_EQ (items[items.size() - 2].second, "") << "a separator before it";
        }

        // The two entries are "Two Comps" and "Empty Folder". The factory tree has its own range
        // from 30000, so a full "User" menu does not shorten it.
        EXPECT_EQ (t.menus.back().itemsOf ("Factory").size(), 2u) << "the factory tree fits: no row added";
    }
}

TEST (EquipTab, AddingAndRemovingPresetsWritesTheUserFile)
{
    StandinEquipTab t;
    t.connect();
    auto& presets = t.session().getRackPresets();
    t.tab->insertEquipment (1005, 0);
    auto* level = presets.getUserRackPresets();

    // The first number is the action, 1 to add and 2 to remove. For an addition the second is the
    // kind, 1 for a preset and 2 for a category.
    t.tab->applyPresetDialogResult (level, 1, 2, "Mixing");
    t.tab->applyPresetDialogResult (level, 1, 1, "Lead");
    EXPECT_EQ (presets.getSelectedName(), "Lead");
    EXPECT_TRUE (t.tab->getSaveButton().isVisible());

    // Names already on the level are refused, a category's too; a category may repeat.
    for (auto* name : { "Lead", "Mixing" })
    {
        // Cleared for each name, so exactly one alert must come from each refusal.
        t.alerts.clear();
        t.tab->applyPresetDialogResult (level, 1, 1, name);
        EXPECT_EQ (t.alerts, juce::StringArray ("Alert: A preset with that name already exists!")) << name;
    }

    t.tab->applyPresetDialogResult (level, 1, 2, "Mixing");
    // The two categories named "Mixing" and the preset "Lead"; the two refused additions left
    // nothing behind.
    EXPECT_EQ (level->getNumChildElements(), 3);

    const auto file = presets.getUserFile();
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));

    // Round trip: the written preset reloads with its unit and its "Audio".
    presets.load ("Test Studio");
    auto* lead = presets.getUserRackPresets()->getChildByAttribute ("name", "Lead");
    ASSERT_NE (lead, nullptr);
    EXPECT_EQ (lead->getChildByName ("Single")->getIntAttribute ("id"), 5);
    EXPECT_EQ (lead->getNumChildElements(), 3) << "one slot state and two \"Audio\"";

    // Remove takes the first child of that name, with what it holds.
    t.tab->applyPresetDialogResult (presets.getUserRackPresets(), 2, 1, "Mixing");
    // Of the three children the second "Mixing" and "Lead" are left. The selected preset name is
    // cleared as well, which hides "Save".
    EXPECT_EQ (presets.getUserRackPresets()->getNumChildElements(), 2);
    EXPECT_EQ (presets.getSelectedName(), "");
    EXPECT_FALSE (t.tab->getSaveButton().isVisible());
}

TEST (EquipTab, AddRemoveDialogRunsAsynchronously)
{
    StandinEquipTab t;
    t.connect();
    t.tab->insertEquipment (1008, 0);

    click (t.tab->getPresetsButton());
    // 31000 is the "Add / Remove..." entry at the top of "User". The call returns without waiting
    // for the dialog.
    t.menus.back().onResult (31000);
    EXPECT_EQ (t.layout(), "8/8 T") << "the dialog changes nothing by itself";

    ManageMenuDialog* dialog = nullptr;
    // The dialog appears through the message loop, somewhere below a desktop window, so each round
    // of the wait searches all of those windows.
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* d = findDialog (*juce::Desktop::getInstance().getComponent (i)))
                dialog = d;

        return dialog != nullptr;
    }, 5000));

    pumpMessages (20);
    // The dialog starts out ready for adding, with the field for a new name showing and the list
    // of existing names hidden.
    EXPECT_TRUE (dialog->nameField.isVisible());
    EXPECT_FALSE (dialog->namesBox.isVisible());
    // No notification is needed: the text is read when the button is pressed.
    dialog->nameField.setText ("Late Night", juce::dontSendNotification);
    click (dialog->okButton);
    pumpMessages (50);

    EXPECT_NE (t.session().getRackPresets().getUserRackPresets()->getChildByAttribute ("name", "Late Night"), nullptr);
    EXPECT_EQ (t.session().getRackPresets().getSelectedName(), "Late Night");
    EXPECT_TRUE (t.session().getRackPresets().getUserFile().loadFileAsString().contains ("Late Night"));
}

TEST (EquipTab, OverwriteAsksFirstAndAFailedWriteIsReported)
{
    StandinEquipTab t;
    t.connect();
    auto& presets = t.session().getRackPresets();
    t.tab->insertEquipment (1005, 0);
    t.tab->applyPresetDialogResult (presets.getUserRackPresets(), 1, 1, "Lead");
    // Changes the live rack after "Lead" was stored with one unit, so an overwrite can be told
    // from an untouched preset by its number of children.
    t.tab->insertEquipment (1007, 1);

    // Demands exactly one open dialog, so a missing question or a doubled one fails here. The
    // click is posted, and the pump lets the dialog act on it before the lambda returns.
    auto answer = [] (bool yes)
    {
        ASSERT_EQ (OverlayDialog::openDialogs.size(), 1);
        auto* dialog = OverlayDialog::openDialogs.getFirst();
        auto* button = findButton (*dialog, yes ? "Yes" : "Cancel");

        ASSERT_NE (button, nullptr);
        button->triggerClick();
        pumpMessages (50);
    };

    click (t.tab->getSaveButton());
    answer (false);
    // Still the first version: one unit and an "Audio" for each of the two positions, the trailing
    // one included.
    EXPECT_EQ (presets.getUserRackPresets()->getChildByAttribute ("name", "Lead")->getNumChildElements(), 3);

    click (t.tab->getSaveButton());
    answer (true);
    EXPECT_EQ (presets.getUserRackPresets()->getChildByAttribute ("name", "Lead")->getNumChildElements(), 5)
        << "two slot states and three \"Audio\"";

    // The user file cannot be written: the user hears of it.
    const auto file = presets.getUserFile();
    file.deleteFile();
    // create() also makes missing parent folders, so the path of the user file becomes a folder
    // that cannot be overwritten as a file.
    file.getChildFile ("in the way").create();   // a folder where the file should be
    t.alerts.clear();
    // Adding a category is enough to trigger a write.
    t.tab->applyPresetDialogResult (presets.getUserRackPresets(), 1, 2, "Elsewhere");
    ASSERT_EQ (t.alerts.size(), 1);
    EXPECT_TRUE (t.alerts[0].contains (file.getFullPathName()));
    file.deleteRecursively();
}

//==============================================================================
TEST (EquipTab, Screenshot)
{
    StandinEquipTab t;
    t.session().getUserSettings().addWatchedEquipment ("Test Studio", 7, {});
    t.session().getUserSettings().addWatchedEquipment ("Test Studio", 11, "Console Chain");
    t.connect();
    pumpMessages (50);

    // Gives 32000 its meaning by hand, since no menu has been opened here.
    t.tab->getModel().dualMonoPairs[32000] = { 5, 6 };
    t.tab->insertEquipment (32000, 0);
    t.tab->insertEquipment (20003, 1);
    t.tab->insertEquipment (1007, 3);
    t.tab->getWatchComp().refresh (t.session());
    // The insertions left a later slot selected. The selection is changed in the model directly,
    // so the holders are built again to show slot 0.
    t.tab->getModel().setSelectedSlot (0);
    t.tab->buildSlotHolders();
    t.tab->refreshMeters (2);
    t.tab->setSize (1280, 819);   // the page the main editor gives the tab

    // The check covers the width alone; the picture itself is meant for a person to look at.
    const auto image = renderToArtefact (*t.tab, "equipment-tab.png");
    EXPECT_EQ (image.getWidth(), t.tab->getWidth());
}

//==============================================================================
namespace
{
    // Builds an event for a direct call to the component's handler, so the test needs no real
    // pointer. The position is in the coordinates of c, which is both the target and the origin of
    // the event.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, juce::Time(), at, juce::Time(), 1, false);
    }
}

TEST (EquipTab, ClicksSelectSlotsAndOpenTheirMenus)
{
    StandinEquipTab t;
    t.connect();
    t.tab->insertEquipment (1005, 0);
    t.tab->insertEquipment (1007, 1);
    t.tab->insertEquipment (1008, 2);
    // Each insertion selects its own slot, so the click on slot 0 below is a real change.
    ASSERT_EQ (t.tab->getSelectedSlot(), 2);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    // A plain click on a holder's free area selects it.
    t.tab->mouseDown (mouseAt (*t.tab, t.tab->getSlotHolder (0)->getBounds().getCentre().toFloat(), left));
    EXPECT_EQ (t.tab->getSelectedSlot(), 0);
    EXPECT_EQ (t.session().uiState->getStringAttribute ("selected"), "0");
    EXPECT_TRUE (t.tab->getSlotHolder (0)->titleStrip->isVisible());
    EXPECT_FALSE (t.tab->getSlotHolder (2)->titleStrip->isVisible());

    // Outside every holder: the selection is written again, unchanged.
    t.session().uiState->setAttribute ("selected", "7");
    // The row ends at y 195, so y 400 is below it and hits no holder. The 7 stored just before is
    // a marker: finding "0" shows that the true selection was written over it.
    t.tab->mouseDown (mouseAt (*t.tab, { 600.0f, 400.0f }, left));
    EXPECT_EQ (t.session().uiState->getStringAttribute ("selected"), "0");
    EXPECT_TRUE (t.menus.empty());

    // Popup clicks: on a slot its menu, in the free rack area the rack menu.
    t.tab->mouseDown (mouseAt (*t.tab, t.tab->getSlotHolder (1)->getBounds().getCentre().toFloat(), right));
    ASSERT_EQ (t.menus.size(), 1u);
    EXPECT_TRUE (t.menus.back().topLevel().contains ("Remove"));
    // Removes slot 1, unit 7, although slot 0 is the selected one: the menu acts on the slot that
    // was clicked.
    t.menus.back().onResult (2);
    EXPECT_EQ (t.layout(), "5/5 8/8 T");

    // Ctrl with the left button has to open a menu as the right button does.
    t.tab->mouseDown (mouseAt (*t.tab, t.tab->getFreeRackArea().getCentre().toFloat(), ctrlLeft));
    ASSERT_EQ (t.menus.size(), 2u);
    EXPECT_EQ (t.menus.back().topLevel()[0], "Clear All");
    t.menus.back().onResult (1009);
    EXPECT_EQ (t.layout(), "5/5 8/8 9/9 T");
}

TEST (EquipTab, PlusFollowsTheRowUntilEightUnits)
{
    StandinEquipTab t;
    t.connect();

    // 11 and 12 are left out because they belong to a chain. The append position is read anew for
    // each insertion, so every unit lands behind the one before.
    for (int unit : { 5, 6, 7, 8, 9, 10, 13 })
        t.tab->insertEquipment (1000 + unit, RackModel::getAppendPosition (t.rack()));

    ASSERT_EQ (t.tab->getNumSlotHolders(), 7);
    EXPECT_EQ (t.tab->getAddButton().getBounds(), juce::Rectangle<int> (1157, 117, 40, 30));

    // The eighth unit fills the row. The "+" is then given empty bounds, so there is nothing left
    // to click.
    t.tab->insertEquipment (1014, RackModel::getAppendPosition (t.rack()));
    ASSERT_EQ (t.tab->getNumSlotHolders(), 8);
    EXPECT_TRUE (t.tab->getAddButton().getBounds().isEmpty());
    EXPECT_EQ (t.tab->getFreeSlotCount(), 0);

    t.tab->showSlotMenu (0);
    // The slot menu keeps "Insert" but disables it, while the rack menu of a full rack leaves out
    // everything except "Clear All".
    EXPECT_FALSE (t.menus.back().isEnabled ("Insert"));
}

TEST (EquipTab, StoredMasterBypassIsAppliedByANewTab)
{
    StandinEquipTab t;
    t.connect();
    t.tab->insertEquipment (1005, 0);
    click (t.tab->getBypassAllButton());
    ASSERT_EQ (t.session().uiState->getStringAttribute ("master_bypass"), "1");

    // The editor closes and opens again while connected: the rack and its bypass stay.
    t.rack().getChild (0).setProperty ("bypass", false, nullptr);
    t.tab.reset();
    // The position's bypass was switched off by hand while the stored flag stayed at "1". The new
    // tab has to bring both the button and the position back from that flag.
    t.tab = std::make_unique<EquipTab> (t.session(), nullptr);
    EXPECT_EQ (t.layout(), "5/5 T");
    EXPECT_TRUE (t.tab->getBypassAllButton().getToggleState());
    EXPECT_TRUE ((bool) t.rack().getChild (0)["bypass"]);
    EXPECT_EQ (t.tab->getNumSlotHolders(), 1);
}

TEST (EquipTab, OddEquipmentListsAndPresetFilesAreSurvived)
{
    StandinEquipTab t;
    auto units = StandinServer::defaultEquipment();
    // Copied from a regular unit so that the fields not set below keep usable values.
    auto odd = units[0];
    odd.set_equip_id (15);
    odd.set_short_name ("ZZ_MODEL_1");
    odd.set_model ("ZZ_MODEL");
    odd.set_long_name ("Unknown Box");
    odd.set_category ("");
    units.push_back (odd);
    // A second entry with the same unit number but a different name.
    auto duplicate = units[0];
    duplicate.set_long_name ("Second Five");
    units.push_back (duplicate);

    auto chains = StandinServer::defaultChains();
    // Its one row names unit 77, which no equipment entry has. The chain after it has no rows at
    // all. The menu must offer neither.
    ClientAudio::chain_info ghost;
    ghost.set_chain_id (7);
    ghost.set_name ("Ghost Chain");
    ghost.set_category ("chain");
    auto* row = ghost.add_rows();
    row->set_left (77);
    row->set_right (77);
    chains.push_back (ghost);
    ClientAudio::chain_info empty;
    empty.set_chain_id (8);
    empty.set_name ("Empty Chain");
    chains.push_back (empty);
    // Has to come before the second connect(), which is when the session meets the changed list.
    t.server.setEquipment (units, chains);

    // A user file with a DOCTYPE is not read; the factory one holds odd entries.
    t.folder.getChildFile ("common/presets.xml").replaceWithText (R"(<Top><Server name="Test Studio"><RackPresets>
        <Preset><Single id="x"/><Single/><Dual/></Preset><Preset name="Odd"><Single id="abc"/><Mystery/></Preset>
        <Category/><Junk name="j"/></RackPresets><DualMono><Pair left="q"/><Pair/></DualMono></Server></Top>)");
    t.folder.getChildFile ("user/presets.xml").replaceWithText ("<!DOCTYPE x [<!ENTITY e \"boom\">]><Top>&e;</Top>");
    t.tab->alertPresenter = nullptr;   // the tab's own dialog, rendered below
    // Connects again on the same fixture, so both preset files written above are read for this
    // server.
    t.connect();
    pumpMessages (20);

    // The unreadable user file was moved aside; the user hears of it once.
    const auto kept = t.folder.getChildFile ("user/presets.xml.unreadable");
    EXPECT_TRUE (kept.existsAsFile());
    ASSERT_EQ (OverlayDialog::openDialogs.size(), 1);
    juce::StringArray texts;
    // Collects the texts in child order, so the title comes first and the message second.
    for (auto* child : OverlayDialog::openDialogs.getFirst()->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());
    EXPECT_EQ (texts, juce::StringArray ("Alert", "Your chain presets file could not be read. It was kept as "
                                                      + kept.getFullPathName() + ", and new presets are saved to a fresh file."));
    renderToArtefact (t.editor, "equipment-presets-kept-aside.png");
    // Closed by hand, as nothing in this test answers it.
    delete OverlayDialog::openDialogs.getLast();

    click (t.tab->getAddButton());
    const auto menu = t.menus.back();
    EXPECT_EQ (menu.idOf ("Unknown Box"), 0) << "a unit without category is in no submenu";
    EXPECT_EQ (menu.itemsOf ("Chains"), (std::vector<std::pair<int, juce::String>> { { 20003, "Console Chain" } }));
    // One pair has a left side that is not a number and no right side, the other has no sides at
    // all; neither becomes a menu entry.
    EXPECT_TRUE (menu.itemsOf ("Dual Mono").empty());

    click (t.tab->getPresetsButton());
    t.menus.back().onResult (t.menus.back().idOf ("Odd"));
    // "Odd" holds no usable unit, so choosing it leaves a rack without positions.
    EXPECT_EQ (t.layout(), "");

    // An unknown model and a chain of unknown units give holders without panels or bars.
    t.tab->insertEquipment (1015, 0);
    // The menu does not list this chain, but the message still finds it by its key, and its
    // unknown unit 77 gets a position.
    t.tab->actionListenerCallback ("append chain 7");
    EXPECT_EQ (t.layout(), "15/15 77/77 T");
    ASSERT_EQ (t.tab->getNumSlotHolders(), 2);
    EXPECT_EQ (t.tab->getSlotHolder (0)->titleStrip->getPanel(), nullptr);
    EXPECT_FALSE (t.tab->getMeterColumn (1)->leftBar.isVisible());
    // Neither this refresh nor the store after it has a check of its own; both have to get through
    // holders that have no panel.
    t.tab->refreshMeters (2);
    t.tab->storeRackState();
    // Command 2 removes the position at the given index, here the unknown unit 77.
    t.tab->insertEquipment (2, 1);
    EXPECT_EQ (t.layout(), "15/15 T");
}
