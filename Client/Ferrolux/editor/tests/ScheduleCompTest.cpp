// The SCHEDULE tab on a real session whose messages are recorded: columns from the pick lists,
// blocks from the units' statuses, the cancel cross, the drag and the booking dialog, the
// quarter-hour tick and the broadcasts; renders of the tab into the artefact folder.

#include "editor/ScheduleComp.h"
#include "editor/tests/EditorTestSupport.h"
#include "editor/tests/ScheduleTestSupport.h"
#include "panels/framework/OverlayDialog.h"

#include <gtest/gtest.h>

using Msg = ClientAudio::msg_base;

namespace
{
    constexpr auto me = "user@example.org";
    constexpr auto other = "someone.else@example.org";

    juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) y);
        return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, p, now, 1, false };
    }

    /** One status entry as the server reports it. */
    struct UnitStatus
    {
        int equipId;
        int availability = ClientAudio::equip_status::AVAILABLE;
        int usage = ClientAudio::equip_status::NOT_USED;
        std::vector<Reservation> reservations = {};
    };

    struct Tab : ScheduleSession
    {
        Tab()
        {
            session().getUserSettings().setValue ("email", me);
            session().credits = 10.0f;
            tab = std::make_unique<ScheduleComp> (session());
            tab->subscriber = true;
            tab->setSize (1330, 830);
            // The tests drive the quarter-hour tick themselves: a real boundary passing during a
            // test would rebuild the rows and refresh the lists under it.
            tab->stopTimer();
        }

        ~Tab()
        {
            for (auto* d : OverlayDialog::openDialogs)
                d->dismiss();

            pumpMessages (10);
            tab.reset();
        }

        void report (const std::vector<UnitStatus>& statuses)
        {
            auto m = sessiontest::message (Msg::STATUS_RSP);
            m->mutable_status_rsp()->set_credits (session().credits.load());

            for (const auto& s : statuses)
            {
                auto* e = m->mutable_status_rsp()->add_status_list();
                e->set_equip_id (s.equipId);
                e->set_availability ((ClientAudio::equip_status::availability_e) s.availability);
                e->set_usage ((ClientAudio::equip_status::usage_e) s.usage);

                for (const auto& r : s.reservations)
                {
                    auto* res = e->add_reservations();
                    res->set_reservation_id (r.id);
                    res->set_start_ms (r.startMs);
                    res->set_end_ms (r.endMs);
                    res->set_email (r.email.toStdString());
                }
            }

            SessionTestAccess (session()).deliver (m);
            pumpMessages (20);   // "reservations updated" reaches the tab
        }

        /** Ticks the equipment rows with these texts, as a user clicks them. */
        void pick (std::initializer_list<const char*> texts)
        {
            for (auto* text : texts)
                for (const auto& row : tab->getEquipFilter().getRows())
                    if (row.toggle->getButtonText() == text)
                        click (*row.toggle);

            pumpMessages (10);
        }

        int64_t rowStart (int i) const { return tab->getRows()[(size_t) i].start; }
        int rowY (int i) const { return tab->getRows()[(size_t) i].y; }

        int firstFreeRow() const
        {
            for (int i = 0; i < (int) tab->getRows().size(); ++i)
                if (tab->getRows()[(size_t) i].afterNow)
                    return i;

            return -1;
        }

        void drag (int x, int fromY, int toY)
        {
            tab->mouseDown (mouseAt (*tab, x, fromY));
            tab->mouseDrag (mouseAt (*tab, x, (fromY + toY) / 2));
            tab->mouseDrag (mouseAt (*tab, x, toY));
            tab->mouseUp (mouseAt (*tab, x, toY));
        }

        OverlayDialog* dialog() const
        {
            for (auto* d : OverlayDialog::openDialogs)
                if (! d->isClosed())
                    return d;

            return nullptr;
        }

        std::unique_ptr<ScheduleComp> tab;
    };

    /** A software renderer that also counts the fills and records where glyphs go. */
    struct RecordingRenderer : juce::LowLevelGraphicsSoftwareRenderer
    {
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        void fillRect (const juce::Rectangle<int>& r, bool replace) override
        {
            ++fills;
            juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
        }

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            glyphs.push_back ({ t.getTranslationX(), t.getTranslationY() });
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
        }

        int fills = 0;
        std::vector<juce::Point<float>> glyphs;
    };

    struct Render
    {
        juce::Image image;
        int fills = 0;
        std::vector<juce::Point<float>> glyphs;
    };

    /** The tab's own paint, limited to clip, as a repaint of that area draws it. */
    Render renderArea (ScheduleComp& tab, juce::Rectangle<int> clip)
    {
        Render r;
        r.image = juce::Image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true);
        RecordingRenderer context (r.image);

        {
            juce::Graphics g (context);
            g.reduceClipRegion (clip);
            tab.paint (g);
        }

        r.fills = context.fills;
        r.glyphs = context.glyphs;
        return r;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    std::vector<int> states (const ScheduleComp::Column& c)
    {
        std::vector<int> s;

        for (const auto& b : c.blocks)
            s.push_back (b.state);

        return s;
    }
}

//==============================================================================
TEST (ScheduleComp, showsAColumnPerPickedUnitAndPresetsActAsARadioGroup)
{
    Tab t;
    EXPECT_TRUE (t.tab->getColumns().empty());
    EXPECT_EQ (t.tab->getTimeZoneText(), ScheduleRules::timeZoneText (juce::Time::currentTimeMillis()));

    t.pick ({ "Console Chain", "Bus Compressor (#2)", "Missing Chain" });
    const auto& columns = t.tab->getColumns();
    ASSERT_EQ (columns.size(), 2u);   // the chain without its first unit gets no column
    EXPECT_EQ (t.tab->getGridLeft(), 380);
    EXPECT_EQ (t.tab->getGridWidth(), 1330 - 380 - 40);
    EXPECT_EQ (columns[0].unit->equipId, 11);
    EXPECT_EQ (columns[0].line1, "ZOZODUVAZU CHAIN");
    EXPECT_EQ (columns[1].line1, "UA");
    EXPECT_EQ (columns[1].line2, "1176 #2");
    EXPECT_EQ (columns[1].x, 380 + 455);
    EXPECT_EQ (columns[1].width, 455);

    // "Chain A" holds two units; picking it clears the equipment ticks.
    auto& rackA = *t.session().uiState->getChildByName ("RackA");
    rackA.createNewChildElement ("Single")->setAttribute ("id", 7);
    rackA.createNewChildElement ("Single")->setAttribute ("id", 9);
    t.tab->actionListenerCallback ("server equip list updated");   // rebuilds the lists from the racks

    auto& presets = t.tab->getPresetFilter().getRows();
    click (*presets[0].toggle);
    ASSERT_EQ (t.tab->getColumns().size(), 2u);
    EXPECT_EQ (t.tab->getColumns()[0].unit->equipId, 7);
    EXPECT_TRUE (t.tab->getEquipFilter().getSelectedEquipment().empty());

    click (*presets[1].toggle);   // "Chain B": empty, switches "Chain A" off
    EXPECT_FALSE (presets[0].toggle->getToggleState());
    EXPECT_TRUE (t.tab->getColumns().empty());

    click (*presets[0].toggle);
    click (*presets[0].toggle);   // switched off again: no columns
    EXPECT_TRUE (t.tab->getColumns().empty());

    t.pick ({ "Hall Reverb" });
    ASSERT_EQ (t.tab->getColumns().size(), 1u);
    // Disconnected: the lists are rebuilt unticked, the columns go, and the toggles no longer
    // answer until the next "server connected".
    t.session().sendActionMessage ("server disconnected");
    pumpMessages (20);
    EXPECT_TRUE (t.tab->getColumns().empty());
    t.pick ({ "Hall Reverb" });
    EXPECT_TRUE (t.tab->getColumns().empty());

    t.session().sendActionMessage ("server connected");
    pumpMessages (20);
    t.pick ({ "Hall Reverb" });
    EXPECT_EQ (t.tab->getColumns().size(), 1u);
}

TEST (ScheduleComp, drawsEachUnitsReservationsAndCancelsOwnOnesAtTheCross)
{
    Tab t;
    t.pick ({ "Bus Compressor (#1)", "Hall Reverb" });
    const auto s = t.rowStart (0);
    const auto q = ScheduleRules::quarterMs;

    t.report ({ { 5, ClientAudio::equip_status::RESERVED, 0,
                  { { 41, s + 4 * q, s + 6 * q, me }, { 42, s + 8 * q, s + 9 * q, other }, { 43, s - q, s + q, other } } },
                { 8, ClientAudio::equip_status::OUT_FOR_REPAIR, 0, { { 44, s + 4 * q, s + 6 * q, me } } } });

    const auto& columns = t.tab->getColumns();
    ASSERT_EQ (columns.size(), 2u);
    EXPECT_EQ (states (columns[0]), (std::vector<int> { 2, 0, 0 }));
    EXPECT_EQ (columns[0].blocks[2].bounds.getY(), t.rowY (0));   // began before the window
    EXPECT_EQ (states (columns[1]), (std::vector<int> { 3 }));

    EditorLook look;
    renderToArtefact (*t.tab, "schedule-tab-reservations.png");

    // The cross sends the cancel at once, in local wall-clock seconds, and shows "Cancelling...".
    const auto box = columns[0].blocks[0].cancelBox;
    t.session().getUserSettings().setValue ("email", me);
    t.fixture.sink->clear();
    t.tab->mouseDown (mouseAt (*t.tab, box.getX() + 11, box.getY()));
    t.tab->mouseUp (mouseAt (*t.tab, box.getX() + 11, box.getY()));

    const auto sent = t.fixture.sink->withId (Msg::RESERVATION_CANCEL);
    ASSERT_EQ (sent.size(), 1u);
    const auto& cancel = sent[0].msg->reservation_cancel();
    const auto offset = ScheduleRules::utcOffsetSeconds (juce::Time::currentTimeMillis());
    EXPECT_EQ (cancel.reservation_id(), 41);
    EXPECT_EQ (cancel.equip_number(), 105);
    EXPECT_EQ (cancel.start_time(), (s + 4 * q) / 1000 + offset);
    EXPECT_EQ (cancel.end_time(), (s + 6 * q) / 1000 + offset);
    EXPECT_EQ (cancel.email(), me);
    EXPECT_EQ (columns[0].blocks[0].state, ScheduleRules::cancelling);
    EXPECT_FALSE (t.tab->isSelecting());

    // Another user's block has no working cross; the next report decides what stays.
    t.tab->mouseDown (mouseAt (*t.tab, columns[0].blocks[1].cancelBox.getX() + 1, columns[0].blocks[1].cancelBox.getY() + 1));
    EXPECT_EQ (t.fixture.sink->withId (Msg::RESERVATION_CANCEL).size(), 1u);
    t.report ({ { 5, ClientAudio::equip_status::AVAILABLE, 0, { { 42, s + 8 * q, s + 9 * q, other } } } });
    EXPECT_EQ (states (t.tab->getColumns()[0]), (std::vector<int> { 0 }));
}

TEST (ScheduleComp, bookingDialogOffersOnlyFreeUnitsAndSendsNothingWithoutCredits)
{
    Tab t;
    t.pick ({ "Bus Compressor (#1)", "Bus Compressor (#2)" });
    const int f = t.firstFreeRow();
    ASSERT_GE (f, 0);
    const int x = t.tab->getGridLeft() + 10;

    // Unit 6 is booked by someone else over the first free quarter.
    t.report ({ { 6, ClientAudio::equip_status::RESERVED, 0, { { 50, t.rowStart (f), t.rowStart (f + 1), other } } } });

    // Dragged three rows down: the selection stops two rows below its start.
    t.tab->mouseDown (mouseAt (*t.tab, x, t.rowY (f) + 3));
    EXPECT_EQ (t.tab->getSelection(), juce::Rectangle<int> (380, t.rowY (f), 910, 2));
    t.tab->mouseDrag (mouseAt (*t.tab, x, t.rowY (f + 1)));
    t.tab->mouseDrag (mouseAt (*t.tab, x, t.rowY (f + 2) - 1));
    t.tab->mouseDrag (mouseAt (*t.tab, x, t.rowY (f + 3)));
    EXPECT_EQ (t.tab->getSelection().getHeight(), 42);

    t.session().credits = 0.5f;
    t.fixture.sink->clear();
    t.tab->mouseUp (mouseAt (*t.tab, x, t.rowY (f + 3)));
    auto* d = t.dialog();
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getBoxBounds().getWidth(), 420);
    EXPECT_EQ (d->getBoxBounds().getHeight(), 460);
    EditorLook look;
    renderToArtefact (*t.tab, "schedule-tab-booking-dialog.png");

    EXPECT_TRUE (t.tab->isSelecting());   // the selection stays drawn while asking

    d->buttonClicked (d->getButton (0));   // "Yes", but the credits do not cover the cost
    pumpMessages (20);
    EXPECT_TRUE (t.fixture.sink->withId (Msg::CALENDAR_INFO).empty());
    EXPECT_FALSE (t.tab->isSelecting());

    // With credits: one request for the free unit only, shown as "Reserving..." at once.
    t.session().credits = 100.0f;
    t.drag (x, t.rowY (f), t.rowY (f + 2) - 1);
    d = t.dialog();
    ASSERT_NE (d, nullptr);
    d->buttonClicked (d->getButton (0));
    pumpMessages (20);

    const auto sent = t.fixture.sink->withId (Msg::CALENDAR_INFO);
    ASSERT_EQ (sent.size(), 1u);
    const auto& info = sent[0].msg->calendar_info();
    ASSERT_EQ (info.reservations_size(), 1);
    EXPECT_EQ (info.reservations (0).equip_number(), 105);
    EXPECT_EQ (info.reservations (0).start_time(), t.rowStart (f) / 1000);
    EXPECT_EQ (info.reservations (0).end_time(), t.rowStart (f + 2) / 1000);
    EXPECT_EQ (info.reservations (0).email(), me);
    EXPECT_EQ (info.reservations (0).tz(), juce::Time (t.rowStart (f)).getTimeZone().toStdString());
    EXPECT_EQ (states (t.tab->getColumns()[0]), (std::vector<int> { 1 }));
    EXPECT_EQ (t.tab->getColumns()[0].blocks[0].bounds, juce::Rectangle<int> (380, t.rowY (f), 455, 42));

    // "Cancel" sends nothing; a selection over which every unit is blocked opens no dialog.
    t.fixture.sink->clear();
    t.drag (x, t.rowY (f + 4), t.rowY (f + 5));
    ASSERT_NE (t.dialog(), nullptr);
    t.dialog()->buttonClicked (t.dialog()->getButton (1));
    pumpMessages (20);
    EXPECT_FALSE (t.tab->isSelecting());

    t.drag (x, t.rowY (f), t.rowY (f + 1));
    EXPECT_EQ (t.dialog(), nullptr);
    EXPECT_FALSE (t.tab->isSelecting());
    // Nothing booked or cancelled; the session's own periodic queue-size reports may come in
    // between on a slow machine.
    EXPECT_TRUE (t.fixture.sink->withId (Msg::CALENDAR_INFO).empty());
    EXPECT_TRUE (t.fixture.sink->withId (Msg::RESERVATION_CANCEL).empty());

    // The refresh promised 2 s after booking finds the tab gone and does nothing.
    t.tab.reset();
    pumpMessages (2100);
}

TEST (ScheduleComp, pressesOutsideTheBookableLinesStartNoSelection)
{
    Tab t;
    const int x = t.tab->getGridLeft() + 10;

    t.tab->mouseDown (mouseAt (*t.tab, x, t.rowY (20)));
    EXPECT_FALSE (t.tab->isSelecting());   // no columns yet

    t.pick ({ "Bus Compressor (#1)" });
    const int f = t.firstFreeRow();

    struct Case { const char* what; int x, y; };
    const Case cases[] =
    {
        { "left of the grid",       t.tab->getGridLeft() - 1, t.rowY (f + 2) },
        { "right of the grid",      t.tab->getGridLeft() + t.tab->getGridWidth(), t.rowY (f + 2) },
        { "above the first free",   x, t.rowY (f) - 11 },
        { "on the closing line",    x, t.rowY (32) },
        { "below the grid",         x, t.rowY (32) + 30 },
    };

    for (const auto& c : cases)
    {
        t.tab->mouseDown (mouseAt (*t.tab, c.x, c.y));
        EXPECT_FALSE (t.tab->isSelecting()) << c.what;
        t.tab->mouseDrag (mouseAt (*t.tab, c.x, c.y + 21));
        t.tab->mouseUp (mouseAt (*t.tab, c.x, c.y + 21));
        EXPECT_EQ (t.dialog(), nullptr) << c.what;
    }

    // A unit in use: its next quarter is not bookable even where a free unit's would be.
    t.report ({ { 5, ClientAudio::equip_status::AVAILABLE, ClientAudio::equip_status::USED_BY_OTHER } });
    int ahead = 0;
    while (! t.tab->getRows()[(size_t) ahead].quarterAhead)
        ++ahead;

    t.tab->mouseDown (mouseAt (*t.tab, x, t.rowY (ahead - 1)));
    EXPECT_EQ (t.tab->isSelecting(), false);
    t.tab->mouseDown (mouseAt (*t.tab, x, t.rowY (ahead)));
    EXPECT_TRUE (t.tab->isSelecting());
    t.tab->mouseUp (mouseAt (*t.tab, x, t.rowY (ahead)));   // released without a drag
    EXPECT_FALSE (t.tab->isSelecting());
}

TEST (ScheduleComp, quarterTickRebuildsOnAnyNewQuarterAndReArmsForTheNextBoundary)
{
    Tab t;
    const auto now = juce::Time::currentTimeMillis();
    t.tab->buildTimeRows (now);
    const auto firstStart = t.rowStart (0);

    t.tab->tick (now);   // same quarter: rows kept
    EXPECT_EQ (t.rowStart (0), firstStart);
    EXPECT_EQ (t.tab->getTimerInterval(), ScheduleRules::delayToNextQuarterMs (now));

    // A late tick at an odd minute two hours on (the machine slept): rebuilt all the same.
    const auto later = ScheduleRules::localHourStart (now) + 2 * 3600000 + 7 * 60000 + 13000;
    t.tab->tick (later);
    EXPECT_EQ (t.rowStart (0), ScheduleRules::localHourStart (later));
    EXPECT_EQ (t.tab->getTimerInterval(), ((15 - 7) * 60 - 13 + 1) * 1000);
    EXPECT_TRUE (t.tab->isTimerRunning());
}

TEST (ScheduleComp, keepsItsFilterTabInTheScheduleElement)
{
    ScheduleSession s;
    auto& schedule = s.schedule();

    {
        ScheduleComp tab (s.session());
        EXPECT_EQ (tab.getFilterTabs().getCurrentTabIndex(), 0);   // no attribute: "Equipment"
        tab.getFilterTabs().setCurrentTabIndex (1);
    }

    EXPECT_EQ (schedule.getIntAttribute ("tab"), 1);

    {
        ScheduleComp tab (s.session());
        EXPECT_EQ (tab.getFilterTabs().getCurrentTabIndex(), 1);
    }

    auto& top = *s.session().uiState;
    top.removeChildElement (&schedule, true);

    {
        ScheduleComp tab (s.session());
        tab.getFilterTabs().setCurrentTabIndex (1);
    }

    EXPECT_EQ (top.getChildByName ("schedule"), nullptr);
}

TEST (ScheduleComp, rendersOnlyTheNoticeForNonSubscribers)
{
    EditorLook look;
    Tab t;
    t.pick ({ "Bus Compressor (#1)" });
    t.tab->subscriber = false;
    const auto image = renderToArtefact (*t.tab, "schedule-tab-not-subscriber.png");
    // Nothing of the grid: the row line at its left edge keeps the background colour.
    EXPECT_EQ (image.getPixelAt (t.tab->getGridLeft() + 100, t.rowY (8)).getARGB(), 0xff2b2d31u);
}

TEST (ScheduleComp, aCrowdedColumnDrawsOnlyWhatShowsAndOnlyInTheRepaintedArea)
{
    EditorLook look;
    Tab t;
    t.pick ({ "Bus Compressor (#1)", "Hall Reverb" });
    const auto s = t.rowStart (0);
    const auto q = ScheduleRules::quarterMs;

    // On top, one reservation per quarter-hour: two of another user's, two of the user's, in turn.
    std::vector<Reservation> onTop;

    for (int i = 0; i < 32; ++i)
        onTop.push_back ({ 1000 + i, s + i * q, s + (i + 1) * q, (i / 2) % 2 == 0 ? other : me });

    // Beneath them, hundreds more of every length and owner, overlapping each other.
    std::vector<Reservation> crowded;
    uint32_t seed = 7;
    auto next = [&seed] (uint32_t n) { seed = seed * 1664525u + 1013904223u; return (int) ((seed >> 8) % n); };

    for (int i = 0; i < 400; ++i)
    {
        const auto start = s + next (32) * q;
        crowded.push_back ({ 1 + i, start, start + (1 + next (4)) * q, next (3) == 0 ? me : other });
    }

    crowded.insert (crowded.end(), onTop.begin(), onTop.end());

    t.report ({ { 5, ClientAudio::equip_status::AVAILABLE, 0, onTop } });
    const auto plain = renderArea (*t.tab, t.tab->getLocalBounds());

    t.report ({ { 5, ClientAudio::equip_status::AVAILABLE, 0, crowded } });
    ASSERT_EQ (t.tab->getColumns()[0].blocks.size(), crowded.size());
    const auto full = renderArea (*t.tab, t.tab->getLocalBounds());
    renderToArtefact (*t.tab, "schedule-tab-crowded.png");

    EXPECT_TRUE (samePixels (plain.image, full.image)) << "the picture is what the blocks on top show";
    EXPECT_LE (full.fills, plain.fills) << "hidden blocks cost nothing";
    EXPECT_LE (full.glyphs.size(), plain.glyphs.size());

    // Touching quarter-hours of one state are one fill: 16 runs instead of 32 blocks.
    const auto& column = t.tab->getColumns()[0];
    const juce::Rectangle<int> columnStrip (column.x, ScheduleRules::gridTop, column.width, ScheduleRules::gridHeight);
    const auto strip = renderArea (*t.tab, columnStrip);
    EXPECT_LE (strip.fills, 16 + 33 + 1);   // the runs, the past rows' black and the borders

    // A repaint of the empty column next to it lays down nothing of the crowded one.
    const auto& empty = t.tab->getColumns()[1];
    const juce::Rectangle<int> emptyStrip (empty.x + 2, ScheduleRules::gridTop + 1, empty.width - 4, ScheduleRules::gridHeight - 2);
    const auto side = renderArea (*t.tab, emptyStrip);
    EXPECT_TRUE (side.glyphs.empty());
    EXPECT_LT (side.fills, 40);
}
