#include "FullRackUnits.h"
#include "editor/MainEditor.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>


/*  Opening the main editor as a host does when the user opens the plug-in window: on a
    session connected to the stand-in server, build the editor, lay it out, paint it once and
    destroy it.
    - A two-unit rack: the first open fills the image cache; the measured ones find it warm.
    - A full rack of eight units (the models with the most controls) with a cold image cache:
      what the first open costs. The images are dropped from JUCE's image cache before each
      open; the files themselves stay in the system's file cache. Besides the wall time, the
      message thread's own CPU time: on a machine whose cores are busy with other work the wall
      time mostly measures the wait for a core.
*/

namespace
{
    struct EditorBenchSetup
    {
        explicit EditorBenchSetup (bool fullRack)
        {
            if (juce::SystemStats::getEnvironmentVariable ("FERROLUX_COMMON_DATA_DIR", {}).isEmpty())
                setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 1);

            folder.createDirectory();
            processor = makeStandinProcessor (folder, website, server);
            auto& settings = session().getUserSettings();
            settings.setValue ("showReferralSurvey", "no");
            settings.setValue ("showWizard", "no");

            auto* s = &session();
            std::vector<int> units { 5, 7 };

            if (fullRack)
            {
                const auto list = fullRackUnits (*s);
                units.clear();

                for (const auto& e : list)
                    units.push_back (e.equip_id());

                server.setEquipment (list, {});
            }

            s->getThreadPool().addJob ([s] { s->connectToServer(); });

            if (! sessiontest::pumpUntil ([s] { return s->getConnectionState() == 2; }, 15000))
                throw std::runtime_error ("the stand-in server did not grant the connection");

            // The units in the rack, put there the way the user does.
            MainEditor editor (*processor, session());

            for (size_t i = 0; i < units.size(); ++i)
                editor.equipTab.insertEquipment (1000 + units[i], (int) i);

            sessiontest::pump (50);
        }

        ~EditorBenchSetup()
        {
            processor.reset();
            juce::ImageCache::releaseUnusedImages();
            folder.deleteRecursively();
        }

        Session& session() { return processor->getSession(); }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;  // first in, last out
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("editor-bench", "") };
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
    };

    EditorBenchSetup* twoUnitInstance = nullptr;
    EditorBenchSetup* fullRackInstance = nullptr;

    void openPaintClose (EditorBenchSetup& s, juce::Image& canvas)
    {
        auto editor = std::make_unique<MainEditor> (*s.processor, s.session());
        juce::Graphics g (canvas);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (editor.get());
    }

    /** One connected processor of each kind for the whole run; they go at exit, before JUCE's
        object counters do. */
    EditorBenchSetup& setup (bool fullRack = false)
    {
        auto*& instance = fullRack ? fullRackInstance : twoUnitInstance;

        if (instance == nullptr)
        {
            instance = new EditorBenchSetup (fullRack);

            // One open and paint brings JUCE's object counters (glyphs, caches) into being
            // before the exit handler is registered, so the handler runs before they go.
            juce::Image canvas (juce::Image::ARGB, MainEditor::editorWidth, MainEditor::editorHeight, true);
            openPaintClose (*instance, canvas);
            sessiontest::pump (20);

            if (fullRack)
                std::atexit ([] { delete fullRackInstance; fullRackInstance = nullptr; });
            else
                std::atexit ([] { delete twoUnitInstance; twoUnitInstance = nullptr; });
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

    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    void BM_FirstOpenFullRackColdImages (benchmark::State& state)
    {
        auto& s = setup (true);
        double messageThreadMs = 0.0;
        juce::Image canvas (juce::Image::ARGB, MainEditor::editorWidth, MainEditor::editorHeight, true);

        for (auto _ : state)
        {
            state.PauseTiming();
            sessiontest::pump (2);
            juce::ImageCache::releaseUnusedImages();   // as at the first open
            state.ResumeTiming();

            const auto before = threadCpuMs();
            openPaintClose (s, canvas);
            messageThreadMs += threadCpuMs() - before;
        }

        state.counters["rack positions"] = (double) s.session().getRackTree().getNumChildren();
        state.counters["message thread CPU ms"] = messageThreadMs / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    }
}

BENCHMARK (BM_OpenEditorConnectedTwoUnitRack)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FirstOpenFullRackColdImages)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
