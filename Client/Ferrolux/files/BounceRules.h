#pragma once

#include "session/Equip.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

/** One row of the BOUNCE tab's bounce list: a file or folder of the store's "Bounces" folder,
    or a file in one of its folders. */
struct BounceListRow
{
    juce::ValueTree node;
    juce::String path;        // "Bounces/name" or "Bounces/folder/name"
    bool isFolder = false;
};

/** The BOUNCE tab's rules that need no view: limits, totals, texts, list order, signatures and
    the choice of automatic downloads. Pure functions; message thread (they read store nodes). */
namespace BounceRules
{
    /** The longest bounce: 75 minutes. */
    inline constexpr juce::int64 limitMs = 4500000;
    inline constexpr int limitMinutes = 75;
    /** Lengths above this (a year) are taken for nonsense and shown as unknown. */
    inline constexpr juce::int64 maxDurationMs = (juce::int64) 365 * 24 * 3600 * 1000;

    /** A node's "duration_ms": 0 when missing or negative, at most maxDurationMs + 1. */
    juce::int64 durationOf (const juce::ValueTree& node);
    /** A node's "created_at" (ms since 1970): 0 when missing, negative or beyond the year 9999. */
    juce::int64 createdAtOf (const juce::ValueTree& node);
    /** A node's "size" in bytes: 0 when missing or negative. */
    juce::int64 sizeOf (const juce::ValueTree& node);

    /** "bouncing" or "downloading". */
    bool isBusy (const juce::ValueTree& node);
    /** A file row whose node is busy, or a folder row with a busy direct child. */
    bool isBusy (const BounceListRow& row);

    /** The set's "file" children in order while the running total of their lengths plus
        tailSeconds each stays within the limit; every "file" child counts in *fileCount. */
    std::vector<juce::ValueTree> filesWithinTimeLimit (const juce::ValueTree& set, int tailSeconds, int* fileCount);

    /** name:duration_ms| for every child of the set; empty for a missing or empty set. */
    juce::String fileSetSignature (const juce::ValueTree& set);

    /** Empty when the source may be bounced, else the status message. sourceId: 0 none, 1 the
        loaded files, 2 and up a file set. */
    juce::String checkSource (int sourceId, bool anyFileLoaded, size_t numEntries);

    /** Empty when a start request may go out now, else the status message that says why not:
        a bounce job is held by the store (a request out, or a bounce running), no granted
        connection, or a file set without the permission. */
    juce::String checkStart (bool bounceJob, bool granted, bool fileSet, bool fileSetPermission);

    /** The entries' lengths plus the tail of the extend item (id = seconds + 1) after each one. */
    juce::int64 totalMs (const std::vector<juce::ValueTree>& entries, int extendId);
    /** Credits for totalMs at ratePerHour. */
    float costOf (juce::int64 totalMs, float ratePerHour);

    /** Seconds until the first unit of the rack is taken by another user's reservation, at most
        86400. rack: "position" children with "left" and "right" unit numbers. */
    int secondsUntilRemoval (const juce::ValueTree& rack,
                             const std::map<int, std::shared_ptr<Equip>>& units,
                             const juce::String& email, juce::int64 nowMs);

    enum class StartQuestion { none, reservationConflict, insufficientCredits };
    /** Which question a start asks first: a reservation conflict wins over short credits. */
    StartQuestion startQuestion (int secondsUntilRemoval, juce::int64 totalMs, float cost, float credits);

    /** "01:02:03" (hours unbounded), "--:--:--" for a negative or nonsense length. */
    juce::String durationText (juce::int64 ms);
    /** "12.34 cr". */
    juce::String costText (float credits);
    /** Local time, "Mar 3rd, 2025 14:05:09"; empty for 0 or nonsense. */
    juce::String dateText (juce::int64 msSince1970);

    /** Top-level files (undated first, then newest first), then each folder in tree order
        followed by its files in the same order. */
    std::vector<BounceListRow> bounceRows (const juce::ValueTree& bounces);

    /** A bounce to download automatically: subFolder is empty for a file directly in "Bounces". */
    struct AutoDownload
    {
        juce::String path, subFolder;
    };

    /** File rows of nonzero size that are new or changed since the start snapshot and not yet
        in downloaded; each chosen path is added to downloaded. A row under a path the snapshot
        lacks whose "created_at" (above 0) is one the snapshot holds is an older bounce renamed or
        moved since the start, not a new one. */
    std::vector<AutoDownload> chooseAutoDownloads (const std::vector<BounceListRow>& rows,
                                                   const std::map<juce::String, juce::int64>& snapshot,
                                                   std::set<juce::String>& downloaded);

    /** What a right-click on a row of the bounce list offers. */
    struct RowMenu
    {
        enum class Kind { none, selection, file, folder };
        Kind kind = Kind::none;
        juce::StringArray paths;   // the selected files for a selection menu, else the clicked row's path
    };

    /** Several selected rows that are all idle files, one of them clicked: a menu for all of them;
        otherwise the clicked row's own menu, none for a busy row or a row outside the list. */
    RowMenu rowMenu (const std::vector<BounceListRow>& rows, const juce::SparseSet<int>& selected, int clicked);

    /** The item id a stored setting selects: the stored value when it is one of ids, else fallback. */
    int itemOrDefault (int stored, std::initializer_list<int> ids, int fallback);
    /** The extend id derived from "fileTailSize". */
    int extendIdFromTailSize (int fileTailSize);
}
