#pragma once

#include "session/Equip.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

/*  The SCHEDULE tab's rules as functions of a given time and of plain values: the time rows,
    their labels, the timer's delays, the column headers, the blocks of a column, the blocked
    test, the drag rows and the booking dialog's text. Local time is the process's time zone
    (the TZ environment variable on POSIX systems), through JUCE's local-time conversion.
    No I/O, no GUI; any thread.
*/
namespace ScheduleRules
{
    inline constexpr int numRows = 33;              // 32 quarter-hours and the closing line
    inline constexpr int gridTop = 60;
    inline constexpr int rowHeight = 21;
    inline constexpr int gridHeight = 672;          // 32 rows of 21
    inline constexpr int64_t quarterMs = 900000;

    /** One line of the grid. */
    struct TimeRow
    {
        int64_t start = 0;            // start of the quarter-hour beginning at this line, ms since 1970 UTC
        juce::String label;           // time text on hour lines, else empty
        juce::Colour colour;          // 0x99ffffff on hour lines, 0x4cffffff otherwise
        bool quarterAhead = false;    // start >= build time + 15 minutes
        bool afterNow = false;        // start > build time
        int y = 0;                    // gridTop + rowHeight * index
    };

    /** Block states. */
    enum BlockState
    {
        unavailable = 0,              // another user's reservation
        reserving = 1,                // a confirmed request, until the next refresh
        reserved = 2,                 // the user's own reservation, with the cancel cross
        outForRepair = 3,             // the unit's status code is 7
        cancelling = 4                // a pressed cancel cross, until the next refresh
    };

    /** One coloured block of a column. */
    struct Block
    {
        int bookingId = 0;
        int64_t start = 0, end = 0;   // ms since 1970 UTC
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> cancelBox;   // empty unless a reservation
        int state = unavailable;
        int reservationId = 0;        // 0 for local "Reserving..." blocks
    };

    /** One shown unit. */
    struct Column
    {
        int x = 0, width = 0;
        juce::String line1, line2;
        std::shared_ptr<Equip> unit;
        std::vector<Block> blocks;
    };

    /** The 33 row lines from the start of the local hour of nowMs. */
    std::vector<TimeRow> buildTimeRows (int64_t nowMs);

    /** Start of the local hour holding ms, through the system's local-time conversion. */
    int64_t localHourStart (int64_t ms);

    /** A row's time text: 12-hour form, hour without leading zero, "am"/"pm" with no blank ("3:00pm"). */
    juce::String timeText (int64_t ms);

    /** The local zone's offset from UTC at ms, in seconds (east positive). */
    int utcOffsetSeconds (int64_t ms);

    /** "Time Zone: <abbreviation> (UTC<+hh:mm>)" for the local zone at nowMs; the offset part
        is "UTC" alone at zero, and a zone named UTC (or only by its offset) reads as that part
        alone ("Time Zone: UTC"). */
    juce::String timeZoneText (int64_t nowMs);

    /** Milliseconds from nowMs to one second after the next local quarter-hour boundary:
        ((n - m) * 60 - s + 1) * 1000 with minute m, second s and the next multiple n of 15 above m. */
    int delayToNextQuarterMs (int64_t nowMs);

    /** The local quarter-hour holding ms, as a key that changes at every boundary. */
    int64_t quarterKey (int64_t ms);

    /** Header lines of a column from the unit's instance name. */
    std::pair<juce::String, juce::String> headerLines (const juce::String& instanceName);

    /** The line a unit adds to the booking dialog, "\n" included. */
    juce::String requestLine (const juce::String& instanceName, const juce::String& longName);

    /** Text and fill colour of a block state. */
    juce::String stateText (int state);
    juce::Colour stateColour (int state);

    /** Blocks of one column: one "Out For Repair" block over the grid for status 7, else one
        block per reservation that overlaps the grid. Off-grid times are widened to the
        enclosing row lines and clipped to the grid; a reservation whose end is not after its
        start, or that lies outside the grid, gives no block. Own reservations (e-mail equal,
        case-sensitive) are "Reserved", others "Unavailable"; both carry the cancel box, which only
        a "Reserved" block draws and answers. */
    std::vector<Block> buildBlocks (const std::vector<TimeRow>& rows, int x, int width, int statusCode,
                                    int bookingId, const std::vector<Reservation>& reservations,
                                    const juce::String& email);

    /** True when the unit cannot be booked for [start, end): a block overlaps the period, or it
        starts before nowMs (plus 15 minutes while the unit is in use, usage not 0). */
    bool isBlocked (const std::vector<Block>& blocks, int usage, int64_t start, int64_t end, int64_t nowMs);

    /** Whether a row is drawn black in a column whose unit has this usage. */
    bool isPastRow (const TimeRow& row, int usage);

    /** Index of the first row that may start a selection: the first row after now when some
        shown unit is idle, else the first row at least 15 minutes ahead; the last row when
        none qualifies. -1 without rows. */
    int firstSelectableRow (const std::vector<TimeRow>& rows, bool anyUnitIdle);

    /** The row whose line starts a selection for a press at y, or -1: rows from `first` up to
        the second-to-last, within half a row of y; nothing above row `first` less half a row. */
    int pressRow (const std::vector<TimeRow>& rows, int first, int y);

    /** The row a drag to y ends on: the first row within half a row of y that lies less than
        two rows below the start line; -1 when none. */
    int dragRow (const std::vector<TimeRow>& rows, int startY, int y);

    /** The booking dialog's message. unitLines holds one requestLine per free unit. */
    juce::String reservationMessage (int64_t startMs, int64_t endMs, const juce::String& unitLines,
                                     float cost, float credits);
}
