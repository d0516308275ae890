/*
 * Runs WatchComp through a real connect and disconnect over loopback. One instance exists before
 * the link comes up and one is created while it is up, so both ways of filling the list are
 * covered. The favourites are stored first, the connection is made on a pool thread while the test
 * pumps messages, and the closing disconnect must empty both instances.
 */
#include "editor/WatchComp.h"
#include "editor/tests/EditorTestSupport.h"
#include "session/Session.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

// Against the stand-in website and audio server over loopback: the list built while the link
// is up, and its reaction to the real grant and loss.
TEST (WatchCompStandin, ShowsTheStoredListOfTheConnectedServerAndDropsItOnLoss)
{
    EditorLook look;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("watch-list", "");
    folder.createDirectory();

    {
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        auto processor = makeStandinProcessor (folder, website, server);
        auto& session = processor->getSession();
        auto& settings = session.getUserSettings();
        settings.addWatchedEquipment ("Halvorin", 11, "Console Chain");
        settings.addWatchedEquipment ("Halvorin", 7, {});
        // Stored under another server name, so it must not add a third tile.
        settings.addWatchedEquipment ("Elsewhere", 5, {});

        WatchComp before (session);
        before.setSize (1288, 105);
        sessiontest::ActionRecorder actions;
        before.addActionListener (&actions);

        auto* s = &session;
        session.getThreadPool().addJob ([s] { s->connectToServer(); });
        ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 2 && before.getTiles().size() == 2; }));

        // Built while the link is up: the stored list at once.
        WatchComp after (session);
        ASSERT_EQ (after.getTiles().size(), 2u);
        EXPECT_EQ (after.getTiles()[0]->nameLabel.getText(), "Console Chain");
        EXPECT_EQ (after.getTiles()[1]->nameLabel.getText(), "Console Bus Processor");

        // Result 2 on the tile of unit 11 appends by chain number, 3, because that favourite was
        // stored as a chain.
        before.handleItemMenu (2, 11);
        EXPECT_TRUE (pumpUntil ([&] { return actions.texts.contains ("append chain 3"); }));

        session.disconnect (0, juce::InterprocessConnection::Notify::yes);
        EXPECT_TRUE (pumpUntil ([&] { return before.getTiles().empty() && after.getTiles().empty(); }));
        before.removeActionListener (&actions);
    }

    // The inner scope has ended, so the processor that worked in this folder is already destroyed.
    folder.deleteRecursively();
}
