/*
 * Times FileTreeComp::rebuild over a generated ValueTree store, at two sizes that share one
 * routine. The routine builds the store, points the tree's load and save hooks at a UserSettings
 * in a temporary folder, and gives the view a state worth keeping. Each timed round then rebuilds
 * and drains the message queue, so layout work that was only queued is counted too. The selection
 * is counted at the end, and a wrong count turns the result into an error.
 */
#include "files/FileTreeComp.h"
#include "infra/UserSettings.h"

#include <benchmark/benchmark.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
    /** numFolders folders of filesPerFolder files, with the two special folders. */
    juce::ValueTree makeStore (int numFolders, int filesPerFolder)
    {
        juce::ValueTree root ("dir");
        root.setProperty ("name", "root", nullptr);

        for (int f = 0; f < numFolders; ++f)
        {
            juce::ValueTree folder ("dir");
            folder.setProperty ("name", "Session " + juce::String (f).paddedLeft ('0', 3), nullptr);

            for (int i = 0; i < filesPerFolder; ++i)
            {
                juce::ValueTree file ("file");
                // Puts the names out of order while created_at rises with i. Neither 50 nor 200
                // shares a factor with 37, so no name repeats in a folder: with 50 files, i = 1
                // gives 37 and i = 2 gives 74 % 50 = 24.
                const auto n = (i * 37) % filesPerFolder;
                file.setProperty ("name", "take " + juce::String (n).paddedLeft ('0', 3) + ".wav", nullptr);
                file.setProperty ("created_at", (juce::int64) 1700000000000 + i * 1000, nullptr);
                file.setProperty ("size", (juce::int64) 1000000 + i, nullptr);
                folder.appendChild (file, nullptr);
            }

            root.appendChild (folder, nullptr);
        }

        root.appendChild (juce::ValueTree ("dir").setProperty ("name", "Bounces", nullptr), nullptr);
        root.appendChild (juce::ValueTree ("dir").setProperty ("name", "File Sets", nullptr), nullptr);
        return root;
    }

    /** What the message thread does after a rebuild before it is free again: the view's
        queued layout. */
    void runQueuedMessages()
    {
        // Stops at the first call that finds nothing pending; the limit of 1000 keeps messages
        // that post further messages from holding the loop forever.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }

    /** One rebuild of the SOURCE tab's tree over the store, with the openness state captured,
        stored in user.xml and restored: a quarter of the folders closed, ten files selected,
        scrolled down a little. */
    void rebuildKeepingOpenness (benchmark::State& state, int numFolders, int filesPerFolder)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("files_bench-" + juce::Uuid().toString());
        folder.createDirectory();

        {
            // Declared before the tree, whose hooks hold a reference to it, so it is destroyed
            // after the tree. The enclosing block ends both before the folder is deleted.
            UserSettings settings (folder);
            FileTreeComp tree;
            tree.setSize (270, 500);
            tree.loadOpenness = [&settings] { return settings.getValue ("fileTreeOpenness"); };
            tree.saveOpenness = [&settings] (const juce::String& s) { settings.setValue ("fileTreeOpenness", s); };
            tree.setTree (makeStore (numFolders, filesPerFolder));
            tree.rebuild();
            runQueuedMessages();

            auto* root = tree.rootItem.get();

            for (int f = 0; f < numFolders; f += 4)
                root->getSubItem (f)->setOpen (false);

            // No index is a multiple of 4, so none of these folders was closed by the loop above.
            const int openFolders[] = { 1, 2, 3, 5, 6, 7, 9, 10, 11, 13 };
            tree.view.clearSelectedItems();

            // The second argument keeps the earlier selections, so they add up to ten, each in a
            // different folder.
            for (int k = 0; k < 10; ++k)
                root->getSubItem (openFolders[k])->getSubItem (k)->setSelected (true, false);

            tree.view.getViewport()->setViewPosition (0, 400);
            runQueuedMessages();

            for (auto _ : state)
            {
                tree.rebuild();
                runQueuedMessages();
            }

            if (tree.view.getNumSelectedItems() != 10)
                state.SkipWithError ("the state did not survive the rebuild");

            // The cast comes first, so the product is computed as a double.
            state.counters["files"] = (double) numFolders * filesPerFolder;
        }

        folder.deleteRecursively();
    }
}

/** 2000 files in 40 folders of 50. */
static void rebuildKeepingOpenness (benchmark::State& state)
{
    rebuildKeepingOpenness (state, 40, 50);
}

/** 100,000 files in 500 folders of 200. */
static void rebuildKeepingOpenness100k (benchmark::State& state)
{
    rebuildKeepingOpenness (state, 500, 200);
}

BENCHMARK (rebuildKeepingOpenness)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuildKeepingOpenness100k)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
