#include "editor/MainEditor.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <benchmark/benchmark.h>

/*  Opening the main editor as a host does when the user opens the plug-in window: on a
    session connected to the stand-in server with a two-unit rack, build the editor, lay it
    out, paint it once and destroy it. The first open fills the image cache; the measured ones
    find it warm.
*/

namespace
{
    struct EditorBenchSetup
    {
        EditorBenchSetup()
        {
            if (juce::SystemStats::getEnvironmentVariable ("FERROLUX_COMMON_DATA_DIR", {}).isEmpty())
                setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 1);

            folder.createDirectory();
            processor = makeStandinProcessor (folder, website, server);
            auto& settings = session().getUserSettings();
            settings.setValue ("showReferralSurvey", "no");
            settings.setValue ("showWizard", "no");

            auto* s = &session();
            s->getThreadPool().addJob ([s] { s->connectToServer(); });

            if (! sessiontest::pumpUntil ([s] { return s->getConnectionState() == 2; }, 15000))
                throw std::runtime_error ("the stand-in server did not grant the connection");

            // Two units in the rack, put there the way the user does.
            MainEditor editor (*processor, session());
            editor.equipTab.insertEquipment (1000 + 5, 0);
            editor.equipTab.insertEquipment (1000 + 7, 1);
            sessiontest::pump (50);
        }

        ~EditorBenchSetup()
        {
            processor.reset();
            folder.deleteRecursively();
        }

        Session& session() { return processor->getSession(); }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;  // first in, last out
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("editor-bench", "") };
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
    };

    EditorBenchSetup* instance = nullptr;

    void openPaintClose (EditorBenchSetup& s, juce::Image& canvas)
    {
        auto editor = std::make_unique<MainEditor> (*s.processor, s.session());
        juce::Graphics g (canvas);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (editor.get());
    }

    /** One connected processor for the whole run; it goes at exit, before JUCE's object
        counters do. */
    EditorBenchSetup& setup()
    {
        if (instance == nullptr)
        {
            instance = new EditorBenchSetup();

            // One open and paint brings JUCE's object counters (glyphs, caches) into being
            // before the exit handler is registered, so the handler runs before they go.
            juce::Image canvas (juce::Image::ARGB, MainEditor::editorWidth, MainEditor::editorHeight, true);
            openPaintClose (*instance, canvas);
            sessiontest::pump (20);

            std::atexit ([]
            {
                instance->processor.reset();
                juce::ImageCache::releaseUnusedImages();
                delete instance;
                instance = nullptr;
            });
        }

        return *instance;
    }

    void BM_OpenEditorConnectedTwoUnitRack (benchmark::State& state)
    {
        auto& s = setup();
        juce::Image canvas (juce::Image::ARGB, MainEditor::editorWidth, MainEditor::editorHeight, true);

        for (auto _ : state)
        {
            openPaintClose (s, canvas);

            state.PauseTiming();
            sessiontest::pump (2);    // the closed editor's posted work runs outside the figure
            state.ResumeTiming();
        }

        state.counters["rack positions"] = (double) s.session().getRackTree().getNumChildren();
    }
}

BENCHMARK (BM_OpenEditorConnectedTwoUnitRack)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
