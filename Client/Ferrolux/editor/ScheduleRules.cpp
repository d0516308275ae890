/*
 * Works out what a booking grid shows and which periods it accepts, using only the arguments and
 * the process's time zone. buildTimeRows lays out rows from the local hour of a given time, and
 * buildBlocks places reservations against those rows. firstSelectableRow supplies the lower limit
 * that pressRow takes, while pressRow and dragRow turn a y position into a row index, or -1.
 * isBlocked tests a period against the blocks' own times, not their drawn bounds. Rows carry flags
 * fixed at build time, so they must be rebuilt as time passes.
 */
#include "editor/ScheduleRules.h"

#include <cstdlib>
#include <ctime>

namespace ScheduleRules
{
    namespace
    {
        // Integer division gives 10, so a band of 10 pixels either side of a line is 21 pixels
        // high and neighbouring bands meet without gap or overlap: lines at 60 and 81 take y 50 to
        // 70 and 71 to 91. An even rowHeight would make adjacent bands share a pixel.
        constexpr int halfRow = rowHeight / 2;

        bool nearLine (const TimeRow& row, int y) noexcept
        {
            return row.y - halfRow <= y && y <= row.y + halfRow;
        }
    }

    int64_t localHourStart (int64_t ms)
    {
        // Back from ms by the local minutes and seconds, rather than through mktime from the local
        // fields: in the hour that repeats when the clocks go back, mktime may pick the other one.
        // Clocks change on whole hours, so the offset is the same all through the current hour.
        const juce::Time t (ms);
        // At 14:20:35.250 this takes off 1235 seconds and 250 ms, leaving 14:00:00.000.
        return ms - ((int64_t) t.getMinutes() * 60 + t.getSeconds()) * 1000 - t.getMilliseconds();
    }

    juce::String timeText (int64_t ms)
    {
        return juce::Time (ms).toString (false, true, false, false);
    }

    std::vector<TimeRow> buildTimeRows (int64_t nowMs)
    {
        std::vector<TimeRow> rows;
        rows.reserve (numRows);
        const auto hourStart = localHourStart (nowMs);

        for (int i = 0; i < numRows; ++i)
        {
            TimeRow row;
            // Rows are equal steps of elapsed time, not of clock fields, so across a
            // daylight-saving change the labels skip or repeat an hour while the starts stay
            // evenly spaced.
            row.start = hourStart + i * quarterMs;
            const bool hourLine = i % 4 == 0;
            row.label = hourLine ? timeText (row.start) : juce::String();
            row.colour = juce::Colour (hourLine ? 0x99ffffffu : 0x4cffffffu);
            // Built at 14:20, the first row with quarterAhead is 14:45, since 14:30 is only ten
            // minutes off, while afterNow already holds from 14:30.
            row.quarterAhead = row.start >= nowMs + quarterMs;
            row.afterNow = row.start > nowMs;
            row.y = gridTop + rowHeight * i;
            rows.push_back (std::move (row));
        }

        return rows;
    }

    int utcOffsetSeconds (int64_t ms)
    {
        // The local fields read as UTC, less the instant. JUCE's own getUTCOffsetSeconds reads the
        // UTC fields as local time, which is an hour out for the hour after a daylight-saving change.
        const juce::Time t (ms);
        // getMonth and this constructor both count months from 0, so the value passes straight
        // through. The final false makes JUCE read the fields as UTC.
        const juce::Time asUtc (t.getYear(), t.getMonth(), t.getDayOfMonth(), t.getHours(), t.getMinutes(),
                                t.getSeconds(), t.getMilliseconds(), false);
        return (int) ((asUtc.toMilliseconds() - ms) / 1000);
    }

    juce::String zoneAbbreviation (int64_t ms)
    {
        // The C library's own abbreviation for that instant, whole ("CEST", not the first three
        // letters); JUCE's name only when the library has none.
        const auto seconds = (time_t) (ms / 1000);
        std::tm local {};
        char name[64] = {};

        // strftime returns 0 when the text is empty or does not fit, so both cases fall through to
        // JUCE's name.
        if (localtime_r (&seconds, &local) != nullptr && std::strftime (name, sizeof (name), "%Z", &local) > 0)
            return juce::String (name).trim();

        return juce::Time (ms).getTimeZone();
    }

    juce::String timeZoneText (int64_t nowMs)
    {
        const int offset = utcOffsetSeconds (nowMs);
        const int minutes = offset / 60;
        // An offset of 19800 seconds is 330 minutes and prints as "UTC+05:30". The width of 3
        // counts the sign, and std::abs is needed because the remainder of a negative number is
        // negative.
        const auto utcText = offset == 0 ? juce::String ("UTC")
                                         : "UTC" + juce::String::formatted ("%+03d:%02d", minutes / 60, std::abs (minutes) % 60);
        const auto name = zoneAbbreviation (nowMs);

        // Each thing once: a zone that is UTC, or has only a number for a name, is just its offset.
        if (name.isEmpty() || name == "UTC" || name.startsWithChar ('+') || name.startsWithChar ('-'))
            return "Time Zone: " + utcText;

        return "Time Zone: " + name + " (" + utcText + ")";
    }

    int delayToNextQuarterMs (int64_t nowMs)
    {
        const juce::Time t (nowMs);
        const int m = t.getMinutes();
        const int s = t.getSeconds();
        // The +1 picks the boundary strictly after the current minute, so at minute 15 exactly n
        // is 30, not 15. At 14:07:30 the delay is (15 - 7) * 60 - 30 + 1 = 451 seconds.
        const int n = (m / 15 + 1) * 15;
        return ((n - m) * 60 - s + 1) * 1000;
    }

    int64_t quarterKey (int64_t ms)
    {
        // At 14:50 the division gives 3, so the key is the start of 14:45. Two times share a key
        // exactly when they fall in the same quarter-hour.
        return localHourStart (ms) + (juce::Time (ms).getMinutes() / 15) * quarterMs;
    }

    std::pair<juce::String, juce::String> headerLines (const juce::String& name)
    {
        // These names bypass the split below and show a whole title on one line: "RND_MBP_2" would
        // otherwise become "RND" over "MBP #2".
        static const std::pair<const char*, const char*> fixed[] = {
            { "INFRA_CON_1", "ZOZODUVAZU CHAIN" },
            { "MY_ADDA_1", "RIRAZ IDODAR CHAIN" },
            { "RND_MBP_2", "RND MBP #1" },
            { "RND_MBP_3", "RND MBP #2" },
            { "RND_MBC_2", "RND MBC #1" },
            { "RND_542_2", "RND 542 #1" },
        };

        for (const auto& [instance, title] : fixed)
            if (name == instance)
                return { title, {} };

        const auto parts = juce::StringArray::fromTokens (name, "_", {});

        if (parts.size() >= 3)
            return { parts[0], parts[1] + " #" + parts[2] };

        // With fewer than three parts only the first is shown. An empty name has no parts, and
        // StringArray's operator[] then returns an empty string.
        return { parts[0], {} };
    }

    juce::String requestLine (const juce::String& name, const juce::String& longName)
    {
        if (name == "INFRA_CON_1")
            return "ZOZODUVAZU CHAIN\n";

        if (name == "MY_ADDA_1")
            return "RIRAZ IDODAR CHAIN\n";

        return longName + "\n";
    }

    juce::String stateText (int state)
    {
        switch (state)
        {
            case unavailable:  return "Unavailable";
            case reserving:    return "Reserving...";
            case reserved:     return "Reserved";
            case outForRepair: return "Out For Repair";
            case cancelling:   return "Cancelling...";
            default:           return {};
        }
    }

    juce::Colour stateColour (int state)
    {
        switch (state)
        {
            case reserved:               return juce::Colour (0xff22a5b4);
            case reserving:
            case cancelling:             return juce::Colours::grey;
            case unavailable:
            case outForRepair:
            default:                     return juce::Colours::darkgrey.darker (0.4f);
        }
    }

    std::vector<Block> buildBlocks (const std::vector<TimeRow>& rows, int x, int width, int statusCode,
                                    int bookingId, const std::vector<Reservation>& reservations,
                                    const juce::String& email)
    {
        std::vector<Block> blocks;

        if (rows.empty())
            return blocks;

        const auto& first = rows.front();
        const auto& last = rows.back();

        // This state replaces the whole column: reservations are not looked at, and cancelBox
        // stays empty.
        if (statusCode == 7)
        {
            Block b;
            b.bookingId = bookingId;
            b.start = first.start;
            b.end = last.start;
            b.bounds = { x, first.y, width, last.y - first.y };
            b.state = outForRepair;
            blocks.push_back (b);
            return blocks;
        }

        for (const auto& r : reservations)
        {
            // Nothing for an empty or reversed period, or one that misses the grid.
            if (r.endMs <= r.startMs || r.endMs <= first.start || r.startMs >= last.start)
                continue;

            // Times off the row lines widen to the enclosing lines: the start to the last line at
            // or before it, the end to the first line at or after it, both within the grid.
            size_t topIndex = 0;
            // With rows from 14:00, a reservation from 14:20 to 14:50 stops here at the 14:15 line
            // and below at the 15:00 line, giving y 81 to 144. A start before the grid leaves the
            // index at 0.
            while (topIndex + 1 < rows.size() && rows[topIndex + 1].start <= r.startMs)
                ++topIndex;

            size_t bottomIndex = rows.size() - 1;
            while (bottomIndex > 0 && rows[bottomIndex - 1].start >= r.endMs)
                --bottomIndex;

            const int top = rows[topIndex].y;
            const int bottom = rows[bottomIndex].y;

            if (bottom <= top)
                continue;

            Block b;
            b.bookingId = bookingId;
            // The real times are kept, not the widened ones, so a period that only touches the
            // drawn margin is not counted as overlapping by isBlocked.
            b.start = r.startMs;
            b.end = r.endMs;
            b.bounds = { x, top, width, bottom - top };
            b.cancelBox = { x + width - 14, top + 1, 12, 12 };
            b.state = r.email == email ? reserved : unavailable;
            b.reservationId = r.id;
            blocks.push_back (b);
        }

        return blocks;
    }

    bool isBlocked (const std::vector<Block>& blocks, int usage, int64_t start, int64_t end, int64_t nowMs)
    {
        // Both ends are compared strictly, so back-to-back periods do not clash: a block ending at
        // 15:00 leaves 15:00 to 15:30 free. The block's state plays no part.
        for (const auto& b : blocks)
            if (b.start < end && start < b.end)
                return true;

        return start < nowMs + (usage != 0 ? quarterMs : 0);
    }

    bool isPastRow (const TimeRow& row, int usage)
    {
        return usage != 0 ? ! row.quarterAhead : ! row.afterNow;
    }

    int firstSelectableRow (const std::vector<TimeRow>& rows, bool anyUnitIdle)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (anyUnitIdle ? rows[i].afterNow : rows[i].quarterAhead)
                return (int) i;

        return (int) rows.size() - 1;
    }

    int pressRow (const std::vector<TimeRow>& rows, int first, int y)
    {
        if (first < 0 || first >= (int) rows.size() || y < rows[(size_t) first].y - halfRow)
            return -1;

        // The last row is left out because it only closes the grid and has no quarter-hour of its
        // own to book.
        for (int i = first; i + 1 < (int) rows.size(); ++i)
            if (nearLine (rows[(size_t) i], y))
                return i;

        return -1;
    }

    int dragRow (const std::vector<TimeRow>& rows, int startY, int y)
    {
        // The distance limit applies to y, not to the row's line. With startY 60, y 92 to 101
        // still reaches the row at 102, two rows down, but y 102 gives -1. Dragging upwards has no
        // limit here.
        for (size_t i = 0; i < rows.size(); ++i)
            if (nearLine (rows[i], y) && y - startY < 2 * rowHeight)
                return (int) i;

        return -1;
    }

    juce::String reservationMessage (int64_t startMs, int64_t endMs, const juce::String& unitLines,
                                     float cost, float credits)
    {
        auto message = "Time:  " + timeText (startMs) + " - " + timeText (endMs) + "\n\n" + unitLines;

        if (cost > 0.0f)
            message << "\nCost: " << juce::String (cost, 2) << " credits";
        else
            message << "\nNote:  Use it or lose it.\nThis will be cancelled if it is not used.";

        // A free booking passes with zero credits, since equal amounts count as enough.
        message << (credits >= cost ? "\n\nBook this reservation?" : "\n\nNot enough credits.");
        return message;
    }
}
