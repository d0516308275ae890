// Booking and cancelling end to end: the SCHEDULE tab of a real instance connected to the
// stand-in server on 127.0.0.1, which books a request when the credits cover it and cancels a
// reservation only for the e-mail that holds it.

#include "editor/ScheduleComp.h"
#include "editor/tests/EditorTestSupport.h"
#include "panels/framework/OverlayDialog.h"
#include "plugin/MainProcessor.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

using Msg = ClientAudio::msg_base;

namespace
{
    juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) y);
        return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, p, now, 1, false };
    }

    bool hasState (const ScheduleComp::Column& c, int state)
    {
        for (const auto& b : c.blocks)
            if (b.state == state)
                return true;

        return false;
    }
}

TEST (ScheduleBooking, booksThroughTheStandinServerAndCancelsAtTheCross)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("schedule", "");
    folder.createDirectory();
    StandinWebsite website { "tester:secret" };
    StandinServer server;
    auto processor = makeStandinProcessor (folder, website, server);
    auto& session = processor->getSession();

    {
        // Opened while disconnected: the lists fill on "server connected".
        ScheduleComp tab (session);
        tab.subscriber = true;
        tab.setSize (1330, 830);
        EXPECT_TRUE (tab.getEquipFilter().getRows().empty());

        session.connectToServer();
        ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 2 && ! tab.getEquipFilter().getRows().empty()
                                             && session.getEquip (6) != nullptr && ! session.getEquip (6)->getReservations().empty(); }));

        for (const auto& row : tab.getEquipFilter().getRows())
            if (row.toggle->getButtonText().startsWith ("Bus Compressor"))
                click (*row.toggle);

        ASSERT_EQ (tab.getColumns().size(), 2u);

        // Unit 6 carries another user's reservation from half an hour to an hour and a half from
        // now, off the row lines: drawn widened to the enclosing lines.
        ASSERT_TRUE (pumpUntil ([&] { return hasState (tab.getColumns()[1], ScheduleRules::unavailable); }));
        const auto& theirs = tab.getColumns()[1].blocks.front();
        EXPECT_EQ (theirs.bounds.getHeight() % ScheduleRules::rowHeight, 0);
        EXPECT_GE (theirs.bounds.getHeight(), 4 * ScheduleRules::rowHeight);

        int f = 0;
        while (! tab.getRows()[(size_t) f].afterNow)
            ++f;

        const int x = tab.getGridLeft() + 20;
        const int y = tab.getRows()[(size_t) f].y;
        tab.mouseDown (mouseAt (tab, x, y));
        tab.mouseDrag (mouseAt (tab, x, y + 21));
        tab.mouseUp (mouseAt (tab, x, y + 21));

        ASSERT_EQ (OverlayDialog::openDialogs.size(), 1);
        auto* dialog = OverlayDialog::openDialogs.getFirst();
        renderToArtefact (tab, "schedule-booking-dialog-connected.png");
        click (*dialog->getButton (0));

        ASSERT_TRUE (server.waitFor (Msg::CALENDAR_INFO, 5000));
        ASSERT_TRUE (pumpUntil ([&] { return hasState (tab.getColumns()[0], ScheduleRules::reserved)
                                             && hasState (tab.getColumns()[1], ScheduleRules::reserved); }));

        const auto requests = server.messages (Msg::CALENDAR_INFO);
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].msg.calendar_info().reservations_size(), 2);
        EXPECT_EQ (requests[0].msg.calendar_info().reservations (0).start_time(), tab.getRows()[(size_t) f].start / 1000);

        const auto own = tab.getColumns()[0].blocks;
        ASSERT_EQ (own.size(), 1u);
        EXPECT_EQ (own[0].bounds.getY(), y);
        EXPECT_EQ (own[0].bounds.getHeight(), ScheduleRules::rowHeight);

        EditorLook look;
        renderToArtefact (tab, "schedule-tab-booked.png");

        // The cross: one cancel, and the block goes with the server's next report.
        tab.mouseDown (mouseAt (tab, own[0].cancelBox.getX() + 2, own[0].cancelBox.getY() + 2));
        tab.mouseUp (mouseAt (tab, own[0].cancelBox.getX() + 2, own[0].cancelBox.getY() + 2));
        ASSERT_TRUE (server.waitFor (Msg::RESERVATION_CANCEL, 5000));
        ASSERT_TRUE (pumpUntil ([&] { return tab.getColumns()[0].blocks.empty(); }));
        EXPECT_EQ (server.messages (Msg::RESERVATION_CANCEL).size(), 1u);
        EXPECT_TRUE (hasState (tab.getColumns()[1], ScheduleRules::reserved));

        // The refresh scheduled 2 s after booking finds the tab alive and changes nothing.
        pumpMessages (2100);
        EXPECT_TRUE (tab.getColumns()[0].blocks.empty());
    }

    processor.reset();
    folder.deleteRecursively();
}
