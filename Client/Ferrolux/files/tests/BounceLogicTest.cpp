// The BOUNCE tab's rules without a display: the time limit, totals and cost, the start
// questions, texts, list order, set signatures, automatic-download choice and stored values.

#include "files/BounceComp.h"
#include "files/BounceRules.h"
#include "files/FileTreeRules.h"

#include "ClientAudioIntf.pb.h"

#include <gtest/gtest.h>

namespace
{
    // A void argument leaves its property off the node, which differs from storing 0: the tests
    // use this to tell a missing length or date from a zero one.
    juce::ValueTree fileNode (const juce::String& name, juce::var durationMs = {}, juce::var createdAt = {}, juce::var size = {})
    {
        juce::ValueTree node ("file");
        node.setProperty ("name", name, nullptr);

        if (! durationMs.isVoid()) node.setProperty ("duration_ms", durationMs, nullptr);
        if (! createdAt.isVoid())  node.setProperty ("created_at", createdAt, nullptr);
        if (! size.isVoid())       node.setProperty ("size", size, nullptr);

        return node;
    }

    // Values are minutes unless asMs is set; the millisecond form lets a case sit exactly on the
    // limit or one past it. Files are named f1.wav, f2.wav and so on in list order.
    juce::ValueTree setOf (std::initializer_list<juce::int64> minutesOrMs, bool asMs = false)
    {
        juce::ValueTree set ("dir");
        set.setProperty ("name", "Set", nullptr);
        int i = 0;

        for (auto v : minutesOrMs)
            set.appendChild (fileNode ("f" + juce::String (++i) + ".wav", asMs ? v : v * 60000), nullptr);

        return set;
    }

    juce::StringArray names (const std::vector<juce::ValueTree>& nodes)
    {
        juce::StringArray out;

        for (auto& n : nodes)
            out.add (n["name"].toString());

        return out;
    }
}

TEST (BounceLimit, FilesWithinTheLimitStopAtTheFirstFileThatPassesIt)
{
    struct Case { const char* what; juce::ValueTree set; int tail; int listed, count; };
    auto withFolder = setOf ({ 10, 20 });
    // The folder goes in at index 1, between the two files, so a loop that stopped at the first
    // folder would list one file instead of two.
    withFolder.addChild (juce::ValueTree ("dir").setProperty ("name", "inner", nullptr), 1, nullptr);

    // The limit is 75 minutes, 4500000 ms, and the tail is in seconds. In the first case 40 and 30
    // minutes with two tails make 4204000 ms, and the 10 minute file would pass the limit. 4498000
    // ms with a 2 s tail lands exactly on it and is still listed. The last two numbers are the
    // files listed and the files in the set.
    const Case cases[] = {
        { "40, 30, 10 min with 2 s",           setOf ({ 40, 30, 10 }), 2, 2, 3 },
        { "exactly the limit",                 setOf ({ 4500000 }, true), 0, 1, 1 },
        { "one ms over",                       setOf ({ 4500001 }, true), 0, 0, 1 },
        { "the tail counts per file",          setOf ({ 4498000 }, true), 2, 1, 1 },
        { "first file over the limit",         setOf ({ 80, 1, 1 }), 0, 0, 3 },
        { "a later short file stays out",      setOf ({ 70, 10, 1 }), 0, 1, 3 },
        { "folders neither listed nor counted", withFolder, 0, 2, 2 },
        { "empty set",                         setOf ({}), 8, 0, 0 },
        { "invalid set",                       juce::ValueTree(), 0, 0, 0 },
    };

    for (auto& c : cases)
    {
        // Starting from -1 shows up a call that leaves count unwritten, which a start of 0 would
        // hide for the empty and invalid sets.
        int count = -1;
        const auto listed = BounceComp::filesWithinTimeLimit (c.set, c.tail, &count);
        EXPECT_EQ ((int) listed.size(), c.listed) << c.what;
        EXPECT_EQ (count, c.count) << c.what;
    }

    // The cases above compare sizes only; this one checks which files remain and their order, and
    // that a null count pointer is accepted.
    auto set = setOf ({ 40, 30, 10 });
    EXPECT_EQ (names (BounceComp::filesWithinTimeLimit (set, 0, nullptr)), juce::StringArray ({ "f1.wav", "f2.wav" }));
}

TEST (BounceLimit, MissingNegativeAndAbsurdLengthsNeverMakeTotalsNegativeOrOverflow)
{
    juce::ValueTree set ("dir");
    set.appendChild (fileNode ("none.wav"), nullptr);                         // counts as 0 plus the tail
    set.appendChild (fileNode ("negative.wav", -5000), nullptr);
    set.appendChild (fileNode ("text.wav", "1500"), nullptr);
    int count = 0;
    EXPECT_EQ (BounceRules::filesWithinTimeLimit (set, 2, &count).size(), 3u);
    // totalMs takes the extend box's item id, which is the tail in seconds plus one, whereas
    // filesWithinTimeLimit takes seconds. Id 3 therefore adds 2000 ms per file: 0 and -5000 both
    // count as 0, and the text "1500" counts as 1500.
    EXPECT_EQ (BounceRules::totalMs (BounceRules::filesWithinTimeLimit (set, 2, nullptr), 3), 2000 + 2000 + 3500);

    // Either length fits in 64 bits, but their sum of 18 x 10^18 passes the maximum of about 9.22
    // x 10^18, so plain addition would overflow.
    std::vector<juce::ValueTree> absurd { fileNode ("a.wav", (juce::int64) 9000000000000000000LL),
                                          fileNode ("b.wav", (juce::int64) 9000000000000000000LL) };
    EXPECT_GT (BounceRules::totalMs (absurd, 9), 0);
    EXPECT_EQ (BounceRules::durationText (BounceRules::durationOf (absurd[0])), "--:--:--");
    // The same length must also be refused by the limit check, where adding a tail or comparing a
    // wrapped sum could let it through.
    EXPECT_TRUE (BounceRules::filesWithinTimeLimit (setOf ({ 9000000000000000000LL }, true), 0, nullptr).empty());
}

TEST (BounceStart, ChecksTotalsAndCost)
{
    // The arguments are the source's item id, whether a file is loaded, and the number of entries.
    // Id 0 is no selection, 1 is the loaded files and higher ids are file sets, so the loaded flag
    // matters for id 1 and the entry count for the sets.
    EXPECT_EQ (BounceRules::checkSource (0, true, 3), "No source selected");
    EXPECT_EQ (BounceRules::checkSource (1, false, 1), "No file loaded");
    EXPECT_EQ (BounceRules::checkSource (1, true, 0), "");          // loaded files pass without entries
    EXPECT_EQ (BounceRules::checkSource (2, true, 0), "No files in set");
    EXPECT_EQ (BounceRules::checkSource (3, false, 2), "");

    const std::vector<juce::ValueTree> three { fileNode ("a", 60000), fileNode ("b", 60000), fileNode ("c", 60000) };
    const auto total = BounceRules::totalMs (three, 3);
    // Id 3 means a 2 s tail: three files of 60000 + 2000 ms make 186000. Id 1 below means no tail
    // and gives 180000.
    EXPECT_EQ (total, 186000);
    EXPECT_EQ (total / 1000, 186);
    // The rate is per hour: 186 s at 12 credits an hour cost 0.62.
    EXPECT_FLOAT_EQ (BounceRules::costOf (total, 12.0f), 186000.0f / 3600000.0f * 12.0f);
    EXPECT_EQ (BounceRules::totalMs (three, 1), 180000);
    EXPECT_EQ (BounceRules::totalMs ({}, 9), 0);
}

// Goes from reservations on a unit, through the seconds left before it is removed from the rack,
// to the question asked before a bounce starts.
TEST (BounceStart, AReservationConflictIsAskedBeforeShortCredits)
{
    using Q = BounceRules::StartQuestion;
    const auto now = (juce::int64) 1750000000000LL;

    ClientAudio::equip_info info;
    info.set_equip_id (5);
    info.set_model ("UA_1176");
    info.set_short_name ("Unit");
    info.set_long_name ("Unit");
    info.set_enabled (true);
    auto unit = std::make_shared<Equip> (info, false);

    // Sends the unit a status holding just the listed reservations, each one hour long. The later
    // expectations rely on an update replacing the earlier list: if the first foreign reservation
    // stayed, the result would still be 100.
    auto reserve = [&] (std::vector<std::pair<juce::int64, const char*>> list)
    {
        ClientAudio::equip_status status;
        int id = 0;

        for (auto& [startMs, email] : list)
        {
            auto* r = status.add_reservations();
            r->set_reservation_id (++id);
            r->set_start_ms (startMs);
            r->set_end_ms (startMs + 3600000);
            r->set_email (email);
        }

        unit->update (status);
    };

    juce::ValueTree rack ("rack");
    // A position names units by id in its left and right slots. Id 200 has no entry in the units
    // map, so the lookup has to pass over it and still find unit 5 on the right.
    rack.appendChild (juce::ValueTree ("position").setProperty ("left", 200, nullptr).setProperty ("right", 5, nullptr), nullptr);
    const std::map<int, std::shared_ptr<Equip>> units { { 5, unit } };

    reserve ({ { now + 100000, "other@example.org" } });
    // The other user's reservation starts 100000 ms from now, hence 100 seconds.
    EXPECT_EQ (BounceRules::secondsUntilRemoval (rack, units, "me@example.org", now), 100);
    // The bounce needs 120 s but the unit leaves in 100 s. In the next call the cost of 50 also
    // exceeds the 10 credits, and the conflict is still the answer.
    EXPECT_EQ (BounceRules::startQuestion (100, 120000, 0.0f, 10.0f), Q::reservationConflict);
    EXPECT_EQ (BounceRules::startQuestion (100, 120000, 50.0f, 10.0f), Q::reservationConflict);   // conflict wins

    reserve ({ { now + 100000, "me@example.org" }, { now - 1000, "other@example.org" } });      // own, already begun
    // 86400 seconds, one day, is the result when no reservation counts: the user's own does not,
    // nor does one that began a second ago. An empty rack gives the same.
    EXPECT_EQ (BounceRules::secondsUntilRemoval (rack, units, "me@example.org", now), 86400);
    EXPECT_EQ (BounceRules::secondsUntilRemoval (juce::ValueTree ("rack"), units, "me@example.org", now), 86400);

    EXPECT_EQ (BounceRules::startQuestion (86400, 120000, 10.0f, 10.0f), Q::none);                // cost equal to credits
    EXPECT_EQ (BounceRules::startQuestion (86400, 120000, 10.01f, 10.0f), Q::insufficientCredits);
    // 120999 ms is cut to 120 whole seconds, which does not exceed the 120 available; rounding up
    // to 121 would raise a conflict.
    EXPECT_EQ (BounceRules::startQuestion (120, 120999, 0.0f, 0.0f), Q::none);                     // whole seconds
}

TEST (BounceTexts, DurationsCostsAndDates)
{
    // Milliseconds are dropped, not rounded, so 3723999 reads like 3723000. Hours run past a day
    // instead of wrapping: 25 hours and 61 seconds give 25:01:01. A negative length shows dashes.
    const std::pair<juce::int64, const char*> durations[] = {
        { 0, "00:00:00" }, { 3723000, "01:02:03" }, { 3723999, "01:02:03" },
        { (25 * 3600 + 61) * 1000LL, "25:01:01" }, { -1, "--:--:--" },
    };

    for (auto& [ms, text] : durations)
        EXPECT_EQ (BounceRules::durationText (ms), text) << ms;

    EXPECT_EQ (BounceRules::costText (1.005f * 2), "2.01 cr");
    EXPECT_EQ (BounceRules::costText (0.0f), "0.00 cr");

    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, so a rule based on the last digit
    // alone fails here.
    const std::pair<int, const char*> days[] = { { 1, "st" }, { 2, "nd" }, { 3, "rd" }, { 4, "th" }, { 11, "th" }, { 12, "th" },
                                                 { 13, "th" }, { 21, "st" }, { 22, "nd" }, { 23, "rd" }, { 31, "st" } };

    for (auto& [day, suffix] : days)
    {
        // juce::Time counts months from 0, so 2 is March. Building the time as local makes the
        // expected text independent of the machine's time zone.
        const juce::Time t (2025, 2, day, 14, 5, 9, 0, true);   // local time, March
        EXPECT_EQ (BounceRules::dateText (t.toMilliseconds()),
                   "Mar " + juce::String (day) + suffix + ", 2025 14:05:09");
    }

    EXPECT_EQ (BounceRules::dateText (juce::Time (2024, 11, 31, 0, 0, 0, 0, true).toMilliseconds()), "Dec 31st, 2024 00:00:00");
    EXPECT_EQ (BounceRules::dateText (0), "");
    EXPECT_EQ (BounceRules::dateText (-5), "");
    // A time stamp too large for a calendar date must give empty text, like the zero and negative
    // ones.
    EXPECT_EQ (BounceRules::dateText (std::numeric_limits<juce::int64>::max()), "");
}

TEST (BounceList, FilesUndatedThenNewestThenEachFolderWithItsFiles)
{
    juce::ValueTree bounces ("dir");
    bounces.setProperty ("name", "Bounces", nullptr);
    juce::ValueTree setB ("dir");
    setB.setProperty ("name", "Set B", nullptr);
    setB.appendChild (fileNode ("old.wav", {}, 1000), nullptr);
    setB.appendChild (fileNode ("new.wav", {}, 5000), nullptr);
    // A second folder level: neither "Deeper" nor hidden.wav appears in the expected rows, so the
    // list goes one folder deep.
    juce::ValueTree deeper ("dir");
    deeper.setProperty ("name", "Deeper", nullptr);
    deeper.appendChild (fileNode ("hidden.wav"), nullptr);
    setB.appendChild (deeper, nullptr);
    bounces.appendChild (fileNode ("older.wav", {}, 2000), nullptr);
    bounces.appendChild (setB, nullptr);
    bounces.appendChild (fileNode ("undated.wav"), nullptr);
    bounces.appendChild (fileNode ("newer.wav", {}, 3000), nullptr);
    bounces.appendChild (juce::ValueTree ("dir").setProperty ("name", "Empty", nullptr), nullptr);
    bounces.appendChild (fileNode ("negative.wav", {}, -7), nullptr);   // nonsense dates count as undated

    juce::StringArray paths, kinds;

    for (auto& row : BounceRules::bounceRows (bounces))
    {
        paths.add (row.path);
        kinds.add (row.isFolder ? "d" : "f");
    }

    // The two undated files keep their tree order, then 3000 comes before 2000. Set B follows with
    // its own files sorted the same way, 5000 before 1000, and a folder without files still gets a
    // row.
    EXPECT_EQ (paths, juce::StringArray ({ "Bounces/undated.wav", "Bounces/negative.wav", "Bounces/newer.wav", "Bounces/older.wav",
                                           "Bounces/Set B", "Bounces/Set B/new.wav", "Bounces/Set B/old.wav", "Bounces/Empty" }));
    EXPECT_EQ (kinds.joinIntoString (""), "ffffdffd");
    EXPECT_TRUE (BounceRules::bounceRows (juce::ValueTree()).empty());
}

TEST (BounceList, SetSignatureNamesEveryChildWithItsLength)
{
    juce::ValueTree set ("dir");
    set.appendChild (fileNode ("a.wav", 1500), nullptr);
    set.appendChild (fileNode ("b.wav"), nullptr);
    // Every child contributes its name, a colon, its length and a bar. A missing length leaves
    // nothing after the colon, so it stays distinct from a length of 0.
    EXPECT_EQ (BounceRules::fileSetSignature (set), "a.wav:1500|b.wav:|");
    EXPECT_EQ (BounceRules::fileSetSignature (juce::ValueTree ("dir")), "");
    EXPECT_EQ (BounceRules::fileSetSignature (juce::ValueTree()), "");

    // The names stay the same and just the length is filled in, so a signature made of names alone
    // would miss the change.
    const auto before = BounceRules::fileSetSignature (set);
    set.getChild (1).setProperty ("duration_ms", 900, nullptr);   // the length arrives
    EXPECT_NE (BounceRules::fileSetSignature (set), before);
}

TEST (BounceAutoDownload, NewOrChangedBouncesOfNonzeroSizeOnceEach)
{
    juce::ValueTree bounces ("dir");
    bounces.appendChild (fileNode ("Bounce 1.wav", {}, 1000, 500), nullptr);      // existed at the start, unchanged
    bounces.appendChild (fileNode ("Bounce 2.wav", {}, 2000, 500), nullptr);      // changed since the start
    bounces.appendChild (fileNode ("Bounce 3.wav", {}, 3000, 0), nullptr);        // not written yet
    juce::ValueTree setA ("dir");
    setA.setProperty ("name", "Set A", nullptr);
    setA.appendChild (fileNode ("Bounce 1.wav", {}, 4000, 800), nullptr);
    bounces.appendChild (setA, nullptr);

    const auto rows = BounceRules::bounceRows (bounces);
    // The snapshot maps a full path to the creation time seen at the start. Bounce 1 still has
    // 1000 and is skipped; Bounce 2 went from 1500 to 2000 and counts as changed.
    const std::map<juce::String, juce::int64> snapshot { { "Bounces/Bounce 1.wav", 1000 }, { "Bounces/Bounce 2.wav", 1500 } };
    // Carries memory between the calls: chooseAutoDownloads adds what it picks, which is why the
    // repeated call with the same rows returns nothing.
    std::set<juce::String> downloaded;

    const auto chosen = BounceRules::chooseAutoDownloads (rows, snapshot, downloaded);
    ASSERT_EQ (chosen.size(), 2u);
    EXPECT_EQ (chosen[0].path, "Bounces/Bounce 2.wav");
    EXPECT_EQ (chosen[0].subFolder, "");
    // This file shares its name with the unchanged one at the top level. Comparing names instead
    // of paths would wrongly take it for an existing bounce.
    EXPECT_EQ (chosen[1].path, "Bounces/Set A/Bounce 1.wav");
    EXPECT_EQ (chosen[1].subFolder, "Set A");

    EXPECT_TRUE (BounceRules::chooseAutoDownloads (rows, snapshot, downloaded).empty());   // once per start

    // Bounce 3 was passed over while its size was 0. It must not have been noted as downloaded
    // then, or it would be lost now that it has content.
    bounces.getChildWithProperty ("name", "Bounce 3.wav").setProperty ("size", 100, nullptr);
    const auto later = BounceRules::chooseAutoDownloads (BounceRules::bounceRows (bounces), snapshot, downloaded);
    ASSERT_EQ (later.size(), 1u);
    EXPECT_EQ (later[0].path, "Bounces/Bounce 3.wav");
}

TEST (BounceRename, TheExtensionRuleAndUnsafeNames)
{
    struct Case { const char* oldName; const char* typed; bool keepExtension; const char* sent; };
    // The old extension is added when the typed name lacks one, and a typed extension keeps its
    // case. An empty result means no rename is sent, which covers blank, unchanged and unsafe
    // names. With keepExtension off, the ".2" of "Take 1.2" is not carried over to "Final".
    const Case cases[] = {
        { "mix.wav", "final", true, "final.wav" },
        { "mix.wav", "final.WAV", true, "final.WAV" },
        { "mix.wav", "  final  ", true, "final.wav" },
        { "mix", "final", true, "final" },
        { "mix.wav", "   ", true, "" },
        { "mix.wav", "mix.wav", true, "" },
        { "Take 1.2", "Final", false, "Final" },          // the file tree's folders keep the typed name
        { "mix.wav", "../x", true, "" },                  // unsafe: nothing sent
        { "mix.wav", "a:b", true, "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (FileTreeRules::renamedName (c.oldName, c.typed, c.keepExtension), c.sent) << c.oldName << " / " << c.typed;
}

TEST (BounceSettings, AStoredValueThatNamesNoItemSelectsTheDefault)
{
    struct Case { int stored; std::initializer_list<int> ids; int fallback, expected; };
    // A stored value is kept when it is among the ids, otherwise the fallback is used: 22050 is
    // not offered and becomes 48000. In the last two rows 7 falls back to 1, while 5 is kept.
    const Case cases[] = {
        { 96000, { 44100, 48000, 88200, 96000 }, 48000, 96000 },
        { 22050, { 44100, 48000, 88200, 96000 }, 48000, 48000 },
        { 0,     { 16, 24, 32 }, 24, 24 },
        { 32,    { 16, 24, 32 }, 24, 32 },
        { 7,     { 1, 3, 5, 9 }, 1, 1 },
        { 5,     { 1, 3, 5, 9 }, 1, 5 },
    };

    for (auto& c : cases)
        EXPECT_EQ (BounceRules::itemOrDefault (c.stored, c.ids, c.fallback), c.expected) << c.stored;

    // Ids 1 to 9 pass unchanged, while -3, 0 and 10 lie outside and give 1. Two larger stored
    // forms are also understood: 2001 maps to 3 and 8001 to 9.
    const std::pair<int, int> tails[] = { { -3, 1 }, { 0, 1 }, { 1, 1 }, { 3, 3 }, { 9, 9 }, { 10, 1 }, { 2001, 3 }, { 8001, 9 } };

    for (auto& [tail, id] : tails)
        EXPECT_EQ (BounceRules::extendIdFromTailSize (tail), id) << tail;
}

TEST (BounceList, RowMenusOfferTheSelectionOnlyWhenItIsAllIdleFiles)
{
    juce::ValueTree bounces ("dir");
    // The falling dates matter: rows are sorted newest first, so a, b and c get the indices 0, 1
    // and 2 that the cases below use.
    bounces.appendChild (fileNode ("a.wav", {}, 3000), nullptr);
    bounces.appendChild (fileNode ("b.wav", {}, 2000), nullptr);
    bounces.appendChild (fileNode ("c.wav", {}, 1000), nullptr);
    juce::ValueTree folder ("dir");
    folder.setProperty ("name", "Set", nullptr);
    folder.appendChild (fileNode ("d.wav", {}, 1000), nullptr);
    bounces.appendChild (folder, nullptr);
    const auto rows = BounceRules::bounceRows (bounces);   // a, b, c, Set, Set/d

    auto selection = [] (std::initializer_list<int> indices)
    {
        juce::SparseSet<int> set;

        // SparseSet stores half-open ranges, so { i, i + 1 } adds exactly one row.
        for (auto i : indices)
            set.addRange ({ i, i + 1 });

        return set;
    };

    using Kind = BounceRules::RowMenu::Kind;
    struct Case { const char* what; juce::SparseSet<int> selected; int clicked; Kind kind; juce::StringArray paths; };
    // The selection's menu needs the clicked row to be selected and the selected rows to be files.
    // Otherwise the menu is for the clicked row alone, as with row 2 clicked beside a selection of
    // 0 and 1, or with folder row 3 selected too.
    const Case cases[] = {
        { "three files, one clicked", selection ({ 0, 1, 2 }), 1, Kind::selection, { "Bounces/a.wav", "Bounces/b.wav", "Bounces/c.wav" } },
        { "clicked outside the selection", selection ({ 0, 1 }), 2, Kind::file, { "Bounces/c.wav" } },
        { "a folder in the selection", selection ({ 0, 3 }), 0, Kind::file, { "Bounces/a.wav" } },
        { "a folder alone", selection ({ 3 }), 3, Kind::folder, { "Bounces/Set" } },
        { "a file in a folder", selection ({ 4 }), 4, Kind::file, { "Bounces/Set/d.wav" } },
        { "outside the list", selection ({}), 9, Kind::none, {} },
    };

    for (auto& c : cases)
    {
        const auto menu = BounceRules::rowMenu (rows, c.selected, c.clicked);
        EXPECT_EQ (menu.kind, c.kind) << c.what;
        EXPECT_EQ (menu.paths, c.paths) << c.what;
    }

    // Busy entries: a downloading file gets no menu and keeps the selection's menu away; a
    // folder with a bouncing file gets none either.
    juce::ValueTree (rows[1].node).setProperty ("state", "downloading", nullptr);
    // A juce::ValueTree is a handle, so the temporary made from a const row refers to the same
    // data and the change reaches the rows already built.
    juce::ValueTree (rows[4].node).setProperty ("state", "bouncing", nullptr);
    EXPECT_EQ (BounceRules::rowMenu (rows, selection ({ 0, 1, 2 }), 1).kind, Kind::none);
    // Row 0 is idle but the selection includes the downloading row 1, so the menu shrinks to the
    // clicked file instead of vanishing.
    EXPECT_EQ (BounceRules::rowMenu (rows, selection ({ 0, 1, 2 }), 0).kind, Kind::file);
    EXPECT_EQ (BounceRules::rowMenu (rows, selection ({ 3 }), 3).kind, Kind::none);
}
