#include "files/FileTreeComp.h"
#include "infra/UserSettings.h"

#include <benchmark/benchmark.h>

namespace
{
    /** 2000 files in 40 folders of 50, with the two special folders. */
    juce::ValueTree makeStore()
    {
        juce::ValueTree root ("dir");
        root.setProperty ("name", "root", nullptr);

        for (int f = 0; f < 40; ++f)
        {
            juce::ValueTree folder ("dir");
            folder.setProperty ("name", "Session " + juce::String (f).paddedLeft ('0', 2), nullptr);

            for (int i = 0; i < 50; ++i)
            {
                juce::ValueTree file ("file");
                file.setProperty ("name", "take " + juce::String ((i * 37) % 50).paddedLeft ('0', 2) + ".wav", nullptr);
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
}

static void rebuildKeepingOpenness (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("files_bench-" + juce::Uuid().toString());
    folder.createDirectory();

    {
        UserSettings settings (folder);
        FileTreeComp tree;
        tree.setSize (270, 500);
        tree.loadOpenness = [&settings] { return settings.getValue ("fileTreeOpenness"); };
        tree.saveOpenness = [&settings] (const juce::String& s) { settings.setValue ("fileTreeOpenness", s); };
        tree.setTree (makeStore());
        tree.rebuild();

        // A quarter of the folders closed, ten files selected, scrolled down a little.
        auto* root = tree.rootItem.get();

        for (int f = 0; f < 40; f += 4)
            root->getSubItem (f)->setOpen (false);

        const int openFolders[] = { 1, 2, 3, 5, 6, 7, 9, 10, 11, 13 };
        tree.view.clearSelectedItems();

        for (int k = 0; k < 10; ++k)
            root->getSubItem (openFolders[k])->getSubItem (k)->setSelected (true, false);

        tree.view.getViewport()->setViewPosition (0, 400);

        for (auto _ : state)
            tree.rebuild();

        if (tree.view.getNumSelectedItems() != 10)
            state.SkipWithError ("the state did not survive the rebuild");
    }

    folder.deleteRecursively();
}

BENCHMARK (rebuildKeepingOpenness)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
