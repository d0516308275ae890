/*
 * Turns the store's bounce and file-set nodes into values, checks, totals, texts, list rows and
 * menus for the bounce view. Raw properties pass through one tolerant reader and are clamped by
 * the duration, date and size accessors, so sums, sorting and formatting work on bounded numbers.
 * The rows built from the tree are what the automatic download choice and the row menu take as
 * input, and their paths are the keys compared with the start snapshot. No state is kept between
 * calls; the set of downloaded paths belongs to the caller and is extended in place.
 */
#include "files/BounceRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    const juce::Identifier nameId ("name"), durationId ("duration_ms"), createdId ("created_at"),
                           sizeId ("size"), stateId ("state"), leftId ("left"), rightId ("right");

    /** 9999-12-31 23:59:59 UTC; later dates are nonsense from the wire. */
    constexpr juce::int64 latestDateMs = 253402300799000LL;

    // Reads a whole number whatever type the property arrived as: text is trimmed and parsed, so
    // text that does not start with a number gives 0, and a missing property gives 0 too.
    juce::int64 int64Of (const juce::ValueTree& node, const juce::Identifier& id)
    {
        const auto& v = node[id];

        if (v.isVoid())
            return 0;

        if (v.isString())
            return v.toString().trim().getLargeIntValue();

        if (v.isDouble())
        {
            // Converting a double outside the 64-bit range is undefined in C++, so NaN, infinities
            // and magnitudes from 9.0e18 up become 0 before the cast.
            const auto d = (double) v;
            return std::isfinite (d) && std::abs (d) < 9.0e18 ? (juce::int64) d : 0;
        }

        return (juce::int64) v;
    }

    bool isFile (const juce::ValueTree& node) { return node.getType().toString() == "file"; }
    bool isDir (const juce::ValueTree& node)  { return node.getType().toString() == "dir"; }
}

namespace BounceRules
{
    juce::int64 durationOf (const juce::ValueTree& node)
    {
        // The upper bound is one above the accepted maximum, so an absurd length still fails the
        // range test in durationText, while sums over many entries stay far from overflowing.
        return juce::jlimit ((juce::int64) 0, maxDurationMs + 1, int64Of (node, durationId));
    }

    juce::int64 createdAtOf (const juce::ValueTree& node)
    {
        const auto ms = int64Of (node, createdId);
        // Callers take 0 to mean "no date": it sorts first in bounceRows and is kept out of the
        // date comparison in chooseAutoDownloads.
        return ms > 0 && ms <= latestDateMs ? ms : 0;
    }

    juce::int64 sizeOf (const juce::ValueTree& node)
    {
        return std::max ((juce::int64) 0, int64Of (node, sizeId));
    }

    bool isBusy (const juce::ValueTree& node)
    {
        const auto state = node[stateId].toString();
        return state == "bouncing" || state == "downloading";
    }

    bool isBusy (const BounceListRow& row)
    {
        if (! row.isFolder)
            return isBusy (row.node);

        // A folder's own state is not looked at, and files nested deeper do not count.
        for (const auto& child : row.node)
            if (isBusy (child))
                return true;

        return false;
    }

    std::vector<juce::ValueTree> filesWithinTimeLimit (const juce::ValueTree& set, int tailSeconds, int* fileCount)
    {
        std::vector<juce::ValueTree> result;
        juce::int64 total = 0;
        int count = 0;
        bool limitReached = false;
        // A negative tail counts as none, and widening before the multiplication keeps large
        // values from overflowing an int.
        const auto tailMs = (juce::int64) std::max (0, tailSeconds) * 1000;

        for (const auto& child : set)
        {
            if (child.getType().toString() != "file")
                continue;

            ++count;

            if (limitReached)
                continue;

            // The result is a prefix of the set: the first file that does not fit ends it, even if
            // a later one would. With a 2 s tail, files of 40, 35 and 1 minutes give 2402000, then
            // 4504000, which exceeds 4500000, so only the first is kept. A total of exactly
            // 4500000 still fits.
            total += durationOf (child) + tailMs;

            if (total <= limitMs)
                result.push_back (child);
            else
                limitReached = true;
        }

        if (fileCount != nullptr)
            *fileCount = count;

        return result;
    }

    juce::String fileSetSignature (const juce::ValueTree& set)
    {
        juce::String signature;

        // Uses the raw property text, so a missing duration ("a:|") differs from a stored zero
        // ("a:0|"). Order matters as well: moving a child changes the signature.
        for (const auto& child : set)
            signature << child[nameId].toString() << ":"
                      << (child.hasProperty (durationId) ? child[durationId].toString() : juce::String()) << "|";

        return signature;
    }

    juce::String checkSource (int sourceId, bool anyFileLoaded, size_t numEntries)
    {
        // An empty string means success here and in checkStart, so callers test the result for
        // text. The order of the tests decides which reason is shown when several apply.
        if (sourceId <= 0)
            return "No source selected";

        if (sourceId == 1 && ! anyFileLoaded)
            return "No file loaded";

        if (sourceId >= 2 && numEntries == 0)
            return "No files in set";

        return {};
    }

    juce::String checkStart (bool bounceJob, bool granted, bool fileSet, bool fileSetPermission)
    {
        if (! granted)
            return "Not connected to a server";

        if (bounceJob)
            return "A bounce is already running";

        if (fileSet && ! fileSetPermission)
            return "File set bounces are not enabled";

        return {};
    }

    juce::int64 totalMs (const std::vector<juce::ValueTree>& entries, int extendId)
    {
        // Id 1 means no tail and id 4 adds 3000 ms per entry; ids below 1 are treated like 1. No
        // time limit is applied to the entries passed in.
        const auto tailMs = (juce::int64) std::max (0, extendId - 1) * 1000;
        juce::int64 total = 0;

        for (const auto& entry : entries)
            total += durationOf (entry) + tailMs;

        return total;
    }

    float costOf (juce::int64 total, float ratePerHour)
    {
        // The divisor is the milliseconds in an hour: 1800000 ms at a rate of 10 costs 5.
        return (float) total / 3600000.0f * ratePerHour;
    }

    int secondsUntilRemoval (const juce::ValueTree& rack, const std::map<int, std::shared_ptr<Equip>>& units,
                             const juce::String& email, juce::int64 nowMs)
    {
        // A full day is both the cap and the answer for a rack that holds no known unit.
        int minS = 86400;

        for (const auto& position : rack)
        {
            for (const auto* id : { &leftId, &rightId })
            {
                // Unit numbers without an entry, or with a null pointer, are skipped and do not
                // shorten the time.
                auto it = units.find ((int) position[*id]);

                if (it != units.end() && it->second != nullptr)
                    minS = std::min (minS, it->second->secondsUntilOthersReservation (email, nowMs));
            }
        }

        return minS;
    }

    StartQuestion startQuestion (int untilRemovalS, juce::int64 total, float cost, float credits)
    {
        // Fractions of a second are dropped and equality is no conflict: 90500 ms with 90 s left
        // passes. Likewise, a cost equal to the credits is affordable.
        if ((juce::int64) untilRemovalS < total / 1000)
            return StartQuestion::reservationConflict;

        if (cost > credits)
            return StartQuestion::insufficientCredits;

        return StartQuestion::none;
    }

    juce::String durationText (juce::int64 ms)
    {
        if (ms < 0 || ms > maxDurationMs)
            return "--:--:--";

        // Rounds down to whole seconds: 3723900 ms becomes 3723 s, shown as "01:02:03".
        const auto s = ms / 1000;
        return juce::String::formatted ("%02d:%02d:%02d", (int) (s / 3600), (int) ((s % 3600) / 60), (int) (s % 60));
    }

    juce::String costText (float credits)
    {
        return juce::String::formatted ("%.2f cr", (double) credits);
    }

    juce::String dateText (juce::int64 msSince1970)
    {
        if (msSince1970 <= 0 || msSince1970 > latestDateMs)
            return {};

        static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
        const juce::Time t (msSince1970);
        const auto day = t.getDayOfMonth();
        // The default also covers 11, 12 and 13, which is why the tests below list exact days
        // instead of looking at the last digit.
        const char* suffix = "th";

        if (day == 1 || day == 21 || day == 31)      suffix = "st";
        else if (day == 2 || day == 22)              suffix = "nd";
        else if (day == 3 || day == 23)              suffix = "rd";

        return juce::String (months[juce::jlimit (0, 11, t.getMonth())]) + " " + juce::String (day) + suffix + ", "
             + juce::String (t.getYear()) + " "
             + juce::String::formatted ("%02d:%02d:%02d", t.getHours(), t.getMinutes(), t.getSeconds());
    }

    std::vector<BounceListRow> bounceRows (const juce::ValueTree& bounces)
    {
        std::vector<BounceListRow> rows;

        if (! bounces.isValid())
            return rows;

        auto sortedFiles = [] (const juce::ValueTree& folder)
        {
            std::vector<juce::ValueTree> files;

            for (const auto& child : folder)
                if (isFile (child))
                    files.push_back (child);

            // Undated files first, then newest first; equal dates keep the store's order.
            auto key = [] (const juce::ValueTree& n)
            {
                const auto created = createdAtOf (n);
                // The largest possible key puts undated files ahead of every dated one in the
                // descending sort.
                return created > 0 ? created : std::numeric_limits<juce::int64>::max();
            };

            std::stable_sort (files.begin(), files.end(), [&] (const auto& a, const auto& b) { return key (a) > key (b); });
            return files;
        };

        for (auto& file : sortedFiles (bounces))
            rows.push_back ({ file, "Bounces/" + file[nameId].toString(), false });

        // The tree is read one level deep: folders inside a folder get no row. A folder's files
        // directly follow its own row.
        for (const auto& folder : bounces)
        {
            if (! isDir (folder))
                continue;

            const auto folderPath = "Bounces/" + folder[nameId].toString();
            rows.push_back ({ folder, folderPath, true });

            for (auto& file : sortedFiles (folder))
                rows.push_back ({ file, folderPath + "/" + file[nameId].toString(), false });
        }

        return rows;
    }

    std::vector<AutoDownload> chooseAutoDownloads (const std::vector<BounceListRow>& rows,
                                                   const std::map<juce::String, juce::int64>& snapshot,
                                                   std::set<juce::String>& downloaded)
    {
        std::vector<AutoDownload> chosen;

        // A bounce that was in the list at the start and has since been renamed or moved turns
        // up under a new path with its old date: it is not a new bounce.
        std::set<juce::int64> datesAtStart;

        for (auto& [path, created] : snapshot)
            if (created > 0)
                datesAtStart.insert (created);

        for (const auto& row : rows)
        {
            if (row.isFolder)
                continue;

            const auto created = createdAtOf (row.node);
            auto it = snapshot.find (row.path);
            // With a snapshot of "Bounces/a.wav" at 1000, the same path at 3000 counts as changed,
            // "Bounces/b.wav" at 1000 is taken for a rename, and "Bounces/c.wav" at 2000 is new.
            const bool changed = it == snapshot.end() ? datesAtStart.count (created) == 0 : it->second != created;

            // An empty file is passed over without being recorded, so a later call can still
            // choose it once its size is above zero.
            if (sizeOf (row.node) <= 0 || ! changed || downloaded.count (row.path) > 0)
                continue;

            // Recording the path at once keeps the next call with the same set from choosing it
            // again.
            downloaded.insert (row.path);
            const auto first = row.path.indexOfChar ('/');
            // The part between the first and last slash is the subfolder: "Bounces/x/mix.wav" has
            // slashes at 7 and 9 and yields "x". A single slash means the file lies at the top
            // level.
            const auto last = row.path.lastIndexOfChar ('/');

            if (first < 0 || first == last)
                chosen.push_back ({ row.path, {} });
            else
                chosen.push_back ({ row.path, row.path.substring (first + 1, last) });
        }

        return chosen;
    }

    RowMenu rowMenu (const std::vector<BounceListRow>& rows, const juce::SparseSet<int>& selected, int clicked)
    {
        RowMenu menu;

        if (! juce::isPositiveAndBelow (clicked, (int) rows.size()))
            return menu;

        if (selected.size() > 1 && selected.contains (clicked))
        {
            juce::StringArray paths;

            for (int i = 0; i < selected.size(); ++i)
            {
                const auto index = selected[i];

                // One folder, busy row or index past the end voids the whole selection menu. The
                // emptied list then signals the fall through to the clicked row's own menu, so
                // with rows 1 and 2 selected and 2 busy, a click on 1 offers row 1 alone.
                if (! juce::isPositiveAndBelow (index, (int) rows.size()) || rows[(size_t) index].isFolder
                    || isBusy (rows[(size_t) index]))
                {
                    paths.clear();
                    break;
                }

                paths.add (rows[(size_t) index].path);
            }

            if (! paths.isEmpty())
            {
                menu.kind = RowMenu::Kind::selection;
                menu.paths = paths;
                return menu;
            }
        }

        const auto& row = rows[(size_t) clicked];

        // For a busy row the menu keeps its initial kind, none, and an empty path list.
        if (! isBusy (row))
        {
            menu.kind = row.isFolder ? RowMenu::Kind::folder : RowMenu::Kind::file;
            menu.paths.add (row.path);
        }

        return menu;
    }

    int itemOrDefault (int stored, std::initializer_list<int> ids, int fallback)
    {
        return std::find (ids.begin(), ids.end(), stored) != ids.end() ? stored : fallback;
    }

    int extendIdFromTailSize (int fileTailSize)
    {
        if (fileTailSize < 1)
            return 1;

        // Values from 1 to 9 are taken as ids directly. Larger ones are divided in steps of a
        // thousand, rounding up: 10 to 1000 give 1, 1001 to 2000 give 2, and 3001 gives 4.
        if (fileTailSize <= 9)
            return fileTailSize;

        return (fileTailSize - 1) / 1000 + 1;
    }
}
