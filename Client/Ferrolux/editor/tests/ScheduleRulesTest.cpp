// The SCHEDULE tab's rules at fixed instants under POSIX TZ strings, so no time-zone database is
// needed: rows and labels (one zone across a daylight-saving change), the zone line, the timer's
// delay, headers, blocks, the blocked test, the drag rows and the booking dialog's text.

#include "editor/ScheduleRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
    // In a POSIX TZ string the offset counts hours west of Greenwich, so the sign is the reverse
    // of the usual one: CET-1 is UTC+01:00 and EST5 is UTC-05:00.
    constexpr auto utc = "UTC0";
    // M3.5.0 means month 3, week 5 (the last), day 0 (Sunday), at 02:00 when no time is given. The
    // /3 puts the autumn change at 03:00 summer time, so both changes fall at 01:00 UTC.
    constexpr auto central = "CET-1CEST,M3.5.0,M10.5.0/3";   // daylight saving from the last Sunday of March
    constexpr auto eastern = "EST5EDT,M3.2.0,M11.1.0";

    /** The process's local zone for the test's lifetime. */
    struct ScopedTimeZone
    {
        // Sets TZ for the whole process, so tests that use this must not run in parallel threads.
        // tzset() makes the C library read the new value before any local time is worked out.
        explicit ScopedTimeZone (const char* tz)
        {
            // The old value is copied into a string at once, because the pointer from getenv may
            // no longer be valid after setenv changes the same variable.
            if (const char* old = std::getenv ("TZ"))
                previous = old, hadPrevious = true;

            ::setenv ("TZ", tz, 1);
            ::tzset();
        }

        // Puts the environment back even when an ASSERT leaves the test early, since the
        // destructor runs on that return too. The second tzset() is needed or the C library would
        // go on using the test's zone.
        ~ScopedTimeZone()
        {
            if (hadPrevious)
                ::setenv ("TZ", previous.c_str(), 1);
            else
                ::unsetenv ("TZ");

            ::tzset();
        }

        std::string previous;
        // Tells a TZ that was set but empty from one that was not set at all; the first must be
        // restored as empty, the second removed.
        bool hadPrevious = false;
    };

    /** Milliseconds of a UTC date and time; month 1 to 12. */
    int64_t utcMs (int year, int month, int day, int h, int m, int s = 0)
    {
        // juce::Time counts months from 0, hence the subtraction. The final false reads the fields
        // as UTC, so the result does not depend on TZ and the case tables can be built before a
        // ScopedTimeZone exists.
        return juce::Time (year, month - 1, day, h, m, s, 0, false).toMilliseconds();
    }

    constexpr int64_t minute = 60000;
    constexpr int64_t hour = 60 * minute;

    using namespace ScheduleRules;
}

//==============================================================================
TEST (ScheduleTimeRows, startAtTheLocalHourWithTwelveHourLabelsOnHourLines)
{
    struct Case
    {
        const char* tz;
        int64_t now;
        // The UTC instant of the local hour that contains now. For NPT, 09:20 UTC is 15:05 local,
        // so the hour began at 09:15 UTC; rounding down to a UTC hour would give 09:00, which is
        // 14:45 local.
        int64_t firstStart;
        const char* zoneText;
        // Four rows are one hour of real time, so these three labels are an hour apart on the
        // clock except where daylight saving changes between them.
        const char* labels[3];   // rows 0, 4 and 8
    };

    const Case cases[] =
    {
        { utc,     utcMs (2026, 12, 17, 15, 7, 30), utcMs (2026, 12, 17, 15, 0), "Time Zone: UTC",             { "3:00pm", "4:00pm", "5:00pm" } },
        { utc,     utcMs (2026, 12, 17, 0, 10),     utcMs (2026, 12, 17, 0, 0),  "Time Zone: UTC",             { "12:00am", "1:00am", "2:00am" } },
        { utc,     utcMs (2026, 12, 17, 12, 59, 59), utcMs (2026, 12, 17, 12, 0), "Time Zone: UTC",            { "12:00pm", "1:00pm", "2:00pm" } },
        { central, utcMs (2026, 12, 17, 14, 7, 30), utcMs (2026, 12, 17, 14, 0), "Time Zone: CET (UTC+01:00)",  { "3:00pm", "4:00pm", "5:00pm" } },
        { eastern, utcMs (2026, 12, 17, 20, 7, 30), utcMs (2026, 12, 17, 20, 0), "Time Zone: EST (UTC-05:00)",  { "3:00pm", "4:00pm", "5:00pm" } },
        // 01:30 CET on the night the clocks go from 02:00 to 03:00: the rows stay a quarter-hour
        // apart in real time, and the labels jump over the missing hour.
        { central, utcMs (2026, 3, 29, 0, 30),      utcMs (2026, 3, 29, 0, 0),   "Time Zone: CET (UTC+01:00)",  { "1:00am", "3:00am", "4:00am" } },
        { central, utcMs (2026, 3, 29, 1, 30),      utcMs (2026, 3, 29, 1, 0),   "Time Zone: CEST (UTC+02:00)", { "3:00am", "4:00am", "5:00am" } },
        // The hour from 02:00 to 03:00 that happens twice when the clocks go back: each time the
        // rows start at the hour actually under way; the zone's abbreviation is whole.
        { central, utcMs (2026, 10, 25, 0, 30),     utcMs (2026, 10, 25, 0, 0),  "Time Zone: CEST (UTC+02:00)", { "2:00am", "2:00am", "3:00am" } },
        { central, utcMs (2026, 10, 25, 1, 30),     utcMs (2026, 10, 25, 1, 0),  "Time Zone: CET (UTC+01:00)", { "2:00am", "3:00am", "4:00am" } },
        { "NPT-5:45", utcMs (2026, 12, 17, 9, 20),  utcMs (2026, 12, 17, 9, 15), "Time Zone: NPT (UTC+05:45)", { "3:00pm", "4:00pm", "5:00pm" } },
        // A zone at UTC under another name keeps its name; one named only by its offset is that offset once.
        { "GMT0",   utcMs (2026, 12, 17, 15, 7, 30), utcMs (2026, 12, 17, 15, 0), "Time Zone: GMT (UTC)",      { "3:00pm", "4:00pm", "5:00pm" } },
        { "<+04>-4", utcMs (2026, 12, 17, 11, 7, 30), utcMs (2026, 12, 17, 11, 0), "Time Zone: UTC+04:00",     { "3:00pm", "4:00pm", "5:00pm" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tz) + " " + juce::Time (c.now).toISO8601 (true));
        // Must come before buildTimeRows and timeZoneText, which read the local zone. It is scoped
        // to the iteration, so the former zone is back before the next case sets its own.
        ScopedTimeZone zone (c.tz);
        const auto rows = buildTimeRows (c.now);

        // Eight hours of four quarters make 32 rows, and one more closes the grid at the bottom.
        // An ASSERT is used because the indexing below would run past the end of a shorter vector.
        ASSERT_EQ (rows.size(), 33u);
        EXPECT_EQ (rows.front().start, c.firstStart);
        EXPECT_EQ (rows.back().start - rows.front().start, 8 * hour);
        EXPECT_EQ (timeZoneText (c.now), c.zoneText);

        for (size_t i = 0; i < rows.size(); ++i)
        {
            // Starts are checked as real elapsed time, not wall-clock time, so the spacing has to
            // stay at one quarter even across a clock change.
            EXPECT_EQ (rows[i].start, c.firstStart + (int64_t) i * quarterMs);
            EXPECT_EQ (rows[i].y, 60 + 21 * (int) i);
            // Both colours are white and differ only in alpha: hour lines are the stronger ones at
            // 0x99, the quarters between them 0x4c.
            EXPECT_EQ (rows[i].colour.getARGB(), i % 4 == 0 ? 0x99ffffffu : 0x4cffffffu);

            if (i % 4 != 0)
            {
                EXPECT_TRUE (rows[i].label.isEmpty());
            }
        }

        EXPECT_EQ (rows[0].label, c.labels[0]);
        EXPECT_EQ (rows[4].label, c.labels[1]);
        EXPECT_EQ (rows[8].label, c.labels[2]);
    }
}

TEST (ScheduleTimeRows, flagRowsAfterNowAndAQuarterAheadOfTheBuildTime)
{
    ScopedTimeZone zone (utc);

    // afterNow is a strict comparison and quarterAhead an inclusive one. At 15:07:30 the
    // quarter-ahead limit is 15:22:30, so the 15:15 row is after now but only the 15:30 row is a
    // quarter ahead.
    struct Case { int64_t now; bool afterNow[3]; bool quarterAhead[3]; };   // rows 0 to 2: :00, :15, :30
    const Case cases[] =
    {
        { utcMs (2026, 12, 17, 15, 7, 30), { false, true, true },  { false, false, true } },
        { utcMs (2026, 12, 17, 15, 15),    { false, false, true }, { false, false, true } },   // a start equal to now is not after it
        { utcMs (2026, 12, 17, 15, 0),     { false, true, true },  { false, true, true } },    // exactly 15 minutes ahead counts
    };

    for (const auto& c : cases)
    {
        const auto rows = buildTimeRows (c.now);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (rows[(size_t) i].afterNow, c.afterNow[i]) << i;
            EXPECT_EQ (rows[(size_t) i].quarterAhead, c.quarterAhead[i]) << i;
        }
    }
}

TEST (ScheduleTimer, firesOneSecondAfterTheNextLocalQuarterHour)
{
    // The delay is the time left in the quarter plus one second. From 15:07:30 that is 450 s + 1 s
    // = 451000 ms; exactly on a boundary, a full quarter is waited, 901000 ms, and not just the
    // extra second.
    struct Case { const char* tz; int64_t now; int delayMs; };
    const Case cases[] =
    {
        { utc,     utcMs (2026, 12, 17, 15, 7, 30),  ((15 - 7) * 60 - 30 + 1) * 1000 },
        { utc,     utcMs (2026, 12, 17, 15, 0, 0),   (15 * 60 + 1) * 1000 },
        { utc,     utcMs (2026, 12, 17, 15, 14, 59), 2000 },
        { utc,     utcMs (2026, 12, 17, 15, 45, 0),  (15 * 60 + 1) * 1000 },
        { utc,     utcMs (2026, 12, 17, 15, 59, 10), (60 - 10 + 1) * 1000 },
        // +05:45: the local quarter-hours are not the UTC ones.
        { "NPT-5:45", utcMs (2026, 12, 17, 9, 20, 0), ((15 - 5) * 60 + 1) * 1000 },
        { central, utcMs (2026, 3, 29, 0, 50, 0),    (10 * 60 + 1) * 1000 },
    };

    for (const auto& c : cases)
    {
        ScopedTimeZone zone (c.tz);
        EXPECT_EQ (delayToNextQuarterMs (c.now), c.delayMs) << c.tz << " " << juce::Time (c.now).toISO8601 (true);

        // The boundary one second before the tick ends the quarter of now.
        const auto tick = c.now + c.delayMs;
        // The tick lies one second past the boundary, so it must have a new key. Going back 1001
        // ms gives the last millisecond of the old quarter: for 15:07:30 the tick is 15:15:01 and
        // the instant tested is 15:14:59.999.
        EXPECT_NE (quarterKey (tick), quarterKey (c.now));
        EXPECT_EQ (quarterKey (tick - 1001), quarterKey (c.now));
    }
}

//==============================================================================
TEST (ScheduleHeaders, nameTheChainsAndSplitMakerModelAndNumber)
{
    // Some names map to a fixed chain title, and the RND names stay on one line with a number one
    // lower than in the name. Otherwise three parts give maker, then model and number; a fourth
    // part is dropped, and with two parts only the first is shown.
    struct Case { const char* name; const char* line1; const char* line2; };
    const Case cases[] =
    {
        { "INFRA_CON_1", "ZOZODUVAZU CHAIN", "" },
        { "MY_ADDA_1",   "RIRAZ IDODAR CHAIN", "" },
        { "RND_MBP_2",   "RND MBP #1", "" },
        { "RND_MBP_3",   "RND MBP #2", "" },
        { "RND_MBC_2",   "RND MBC #1", "" },
        { "RND_542_2",   "RND 542 #1", "" },
        { "UA_1176_2",   "UA", "1176 #2" },
        { "A_B_C_D",     "A", "B #C" },
        { "PLAIN_2",     "PLAIN", "" },
        { "SOLO",        "SOLO", "" },
        { "",            "", "" },
    };

    for (const auto& c : cases)
    {
        const auto [line1, line2] = headerLines (c.name);
        EXPECT_EQ (line1, c.line1) << c.name;
        EXPECT_EQ (line2, c.line2) << c.name;
    }

    // A chain is listed under its header title, whatever label is passed in, while another unit is
    // listed under the label itself. Each result ends in a newline, which is the form
    // reservationMessage is given below.
    EXPECT_EQ (requestLine ("INFRA_CON_1", "Channel Console"), "ZOZODUVAZU CHAIN\n");
    EXPECT_EQ (requestLine ("MY_ADDA_1", "Converter Pair"), "RIRAZ IDODAR CHAIN\n");
    EXPECT_EQ (requestLine ("UA_1176_2", "Bus Compressor (#2)"), "Bus Compressor (#2)\n");
}

//==============================================================================
TEST (ScheduleBlocks, placeReservationsOnTheGridWidenedToRowLinesAndClipped)
{
    ScopedTimeZone zone (utc);
    const auto now = utcMs (2026, 12, 17, 15, 7, 30);
    const auto rows = buildTimeRows (now);
    const auto t0 = rows.front().start;
    // Converts a count of quarters from the first row, here 15:00, to an instant. Negative counts
    // lie before the window, and 32 is the closing line.
    const auto at = [t0] (int quarters) { return t0 + quarters * quarterMs; };
    const juce::String me ("me@example.org"), other ("other@example.org");

    struct Case
    {
        const char* what;
        Reservation r;
        bool shown;
        // Pixel edges of the expected block, from a row's line at 60 + 21 * row: at (2) gives 60 +
        // 42. Cases that are not shown leave these at 0, and the loop skips them before they are
        // compared.
        int top, bottom, state;
    };

    // The off-grid case runs from 15:35 to 15:50. Its top moves up to the 15:30 line and its
    // bottom down to the 16:00 line, so it fills two rows. Periods reaching outside the window are
    // cut at 60 and 60 + 672.
    const Case cases[] =
    {
        { "own, on row lines",          { 4, at (2), at (4), me },                       true, 60 + 42, 60 + 84, reserved },
        { "another user's",             { 5, at (2), at (3), other },                    true, 60 + 42, 60 + 63, unavailable },
        { "e-mail differs in case",     { 6, at (2), at (3), "ME@example.org" },         true, 60 + 42, 60 + 63, unavailable },
        { "began before the window",    { 7, at (-8), at (1), me },                      true, 60, 60 + 21, reserved },
        { "ends after the last row",    { 8, at (30), at (40), me },                     true, 60 + 630, 60 + 672, reserved },
        { "covers the whole window",    { 9, at (-1), at (33), other },                  true, 60, 60 + 672, unavailable },
        { "off the row lines",          { 10, at (2) + 5 * minute, at (3) + 5 * minute, other }, true, 60 + 42, 60 + 84, unavailable },
        { "ends on the first row",      { 11, at (-4), at (0), other },                  false, 0, 0, 0 },
        { "starts on the last row",     { 12, at (32), at (36), other },                 false, 0, 0, 0 },
        { "end before start",           { 13, at (4), at (2), other },                   false, 0, 0, 0 },
        { "empty period",               { 14, at (4), at (4), other },                   false, 0, 0, 0 },
        { "far in the past",            { 15, 0, 1000, other },                          false, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto blocks = buildBlocks (rows, 400, 200, 1, 105, { c.r }, me);

        if (! c.shown)
        {
            EXPECT_TRUE (blocks.empty());
            continue;
        }

        ASSERT_EQ (blocks.size(), 1u);
        const auto& b = blocks.front();
        EXPECT_EQ (b.bounds, juce::Rectangle<int> (400, c.top, 200, c.bottom - c.top));
        EXPECT_EQ (b.state, c.state);
        // The 12-pixel box sits at the top right of the block, 2 pixels in from the right edge and
        // 1 below the top, so it follows the clipped top and not the reservation's real start.
        EXPECT_EQ (b.cancelBox, juce::Rectangle<int> (400 + 200 - 14, c.top + 1, 12, 12));
        EXPECT_EQ (b.reservationId, c.r.id);
        EXPECT_EQ (b.bookingId, 105);
        // The times stay those of the reservation, neither widened nor clipped as the bounds are.
        // isBlocked compares such times, so a block drawn over part of a row does not count as
        // taking all of it.
        EXPECT_EQ (b.start, c.r.startMs);
        EXPECT_EQ (b.end, c.r.endMs);
    }

    // Out for repair: one block over the whole grid, the reservations not shown.
    const auto repair = buildBlocks (rows, 400, 200, 7, 105, { { 4, at (2), at (4), me } }, me);
    ASSERT_EQ (repair.size(), 1u);
    EXPECT_EQ (repair[0].state, outForRepair);
    EXPECT_EQ (repair[0].bounds, juce::Rectangle<int> (400, 60, 200, 672));
    EXPECT_TRUE (repair[0].cancelBox.isEmpty());
    EXPECT_EQ (stateText (outForRepair), "Out For Repair");
    EXPECT_EQ (stateColour (outForRepair).getARGB(), 0xff3c3c3cu);
    EXPECT_EQ (stateColour (reserved).getARGB(), 0xff22a5b4u);
    EXPECT_EQ (stateColour (cancelling).getARGB(), 0xff808080u);

    // With no rows there is no grid to cover, so even a unit out for repair gets no block.
    EXPECT_TRUE (buildBlocks ({}, 400, 200, 7, 105, {}, me).empty());
}

TEST (ScheduleBlocks, blockAnOverlappingPeriodOrOneThatStartsTooSoon)
{
    // Any instant will do here: isBlocked is given plain times and no rows, so no zone is set. The
    // single block runs from one hour to an hour and a half after now.
    const int64_t now = 1000 * hour;
    const int64_t q = quarterMs;
    std::vector<Block> blocks (1);
    blocks[0].start = now + 4 * q;
    blocks[0].end = now + 6 * q;

    // Periods are half-open: touching at either end is free, while sharing one millisecond (6 * q
    // - 1) is blocked. A start before now is blocked for an idle unit, and usage 1 or 2 raises the
    // limit to now + q, itself allowed.
    struct Case { const char* what; int usage; int64_t start, end; bool blocked; };
    const Case cases[] =
    {
        { "free, ahead",                 0, now + 8 * q, now + 9 * q,  false },
        { "overlaps the block's start",  0, now + 3 * q, now + 5 * q,  true },
        { "inside the block",            0, now + 4 * q, now + 5 * q,  true },
        { "overlaps the block's end",    0, now + 5 * q, now + 7 * q,  true },
        { "ends where the block starts", 0, now + 2 * q, now + 4 * q,  false },
        { "starts where it ends",        0, now + 6 * q, now + 7 * q,  false },
        { "strictly contains it",        0, now + 3 * q, now + 7 * q,  true },
        { "off-grid block overlapped",   0, now + 6 * q - 1, now + 7 * q, true },
        { "starts in the past",          0, now - 1,     now + q,      true },
        { "starts now, idle unit",       0, now,         now + q,      false },
        { "in use: within 15 minutes",   1, now + q - 1, now + 2 * q,  true },
        { "in use by this rack",         2, now + q - 1, now + 2 * q,  true },
        { "in use: 15 minutes ahead",    1, now + q,     now + 2 * q,  false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScheduleRules::isBlocked (blocks, c.usage, c.start, c.end, now), c.blocked) << c.what;
}

//==============================================================================
TEST (ScheduleDrag, startsOnALineNearThePressAndEndsAtMostTwoRowsBelow)
{
    ScopedTimeZone zone (utc);
    const auto rows = buildTimeRows (utcMs (2026, 12, 17, 15, 7, 30));

    // First selectable row: after now for an idle unit (15:15), a quarter ahead when all are in use (15:30).
    EXPECT_EQ (firstSelectableRow (rows, true), 1);
    EXPECT_EQ (firstSelectableRow (rows, false), 2);
    auto stale = rows;

    // Clears both flags on the copy, as if no row could be selected any more, to reach the
    // fallback to the last row.
    for (auto& r : stale)
        r.afterNow = r.quarterAhead = false;

    EXPECT_EQ (firstSelectableRow (stale, true), 32);   // the last row always qualifies
    EXPECT_EQ (firstSelectableRow ({}, true), -1);

    struct Press { int first, y, row; };
    const Press presses[] =
    {
        { 1, 81, 1 },        // on the line
        { 1, 71, 1 },        // half a row above it
        { 1, 91, 1 },        // half a row below it
        { 1, 70, -1 },       // above the first selectable line
        { 1, 60, -1 },       // a past line
        { 1, 92, 2 },        // the lines' catch areas meet
        { 1, 102, 2 },
        { 1, 60 + 21 * 31, 31 },
        { 1, 60 + 21 * 32, -1 },   // the closing line starts nothing
        { 1, 900, -1 },
        { 33, 100, -1 },
    };

    for (const auto& p : presses)
        EXPECT_EQ (pressRow (rows, p.first, p.y), p.row) << p.y;

    const int startY = rows[2].y;   // 102
    // The limit is measured on the pointer, not on the row found. From 102, y 143 is 41 below and
    // still gives row 4, whose line is at 144, but y 144 itself is 42 below and gives -1.
    struct Drag { int y, row; };
    const Drag drags[] =
    {
        { 102, 2 }, { 118, 3 }, { 123, 3 }, { 143, 4 }, { 144, -1 },   // 42 below the start is too far
        { 165, -1 }, { 81, 1 },   // above the start
    };

    for (const auto& d : drags)
        EXPECT_EQ (dragRow (rows, startY, d.y), d.row) << d.y;
}

TEST (ScheduleDialog, listsTheTimeUnitsCostAndWhetherTheCreditsCoverIt)
{
    // The message prints local times, so 14:15 UTC has to appear as 3:15pm under CET.
    ScopedTimeZone zone (central);
    const auto start = utcMs (2026, 12, 17, 14, 15);
    const auto end = start + 2 * quarterMs;

    // Credits equal to the cost are enough. At zero cost the note replaces the cost line, but the
    // balance is still compared, so -1 credits refuse even a free booking.
    struct Case { float cost, credits; const char* text; };
    const Case cases[] =
    {
        { 1.5f, 3.14f, "Time:  3:15pm - 3:45pm\n\nBus Compressor (#1)\n\nCost: 1.50 credits\n\nBook this reservation?" },
        { 1.5f, 1.5f,  "Time:  3:15pm - 3:45pm\n\nBus Compressor (#1)\n\nCost: 1.50 credits\n\nBook this reservation?" },
        { 1.5f, 1.49f, "Time:  3:15pm - 3:45pm\n\nBus Compressor (#1)\n\nCost: 1.50 credits\n\nNot enough credits." },
        { 0.0f, 0.0f,  "Time:  3:15pm - 3:45pm\n\nBus Compressor (#1)\n\nNote:  Use it or lose it.\nThis will be cancelled if it is not used.\n\nBook this reservation?" },
        { 0.0f, -1.0f, "Time:  3:15pm - 3:45pm\n\nBus Compressor (#1)\n\nNote:  Use it or lose it.\nThis will be cancelled if it is not used.\n\nNot enough credits." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (reservationMessage (start, end, "Bus Compressor (#1)\n", c.cost, c.credits), c.text);
}
