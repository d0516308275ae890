#include "FullRackUnits.h"
#include "editor/MainEditor.h"
#include "testing/SessionTestAccess.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <thread>

/*  What the editor costs the message thread while the user only looks at it: a plug-in instance
    connected to the stand-in server with a full rack of eight units, EQUIPMENT tab in front,
    the message loop running for a fixed time in each phase:
    - closed: no editor, the session alone;
    - open, idle: the editor on screen (a real window when a display and a window manager are
      there), transport stopped;
    - open, streaming: transport running and the server reporting every link's levels every
      30 ms with levels that move, so every meter has something new to show.
    The figure is the message thread's CPU time over the phase's wall time, in per cent of one
    core. The phase length is FERROLUX_PHASE_SECONDS (3 by default).
*/

namespace
{
    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec / 1.0e9;
    }

    double phaseSeconds()
    {
        const auto text = juce::SystemStats::getEnvironmentVariable ("FERROLUX_PHASE_SECONDS", "3");
        return juce::jlimit (0.1, 600.0, text.getDoubleValue());
    }

    struct IdleBenchSetup
    {
        IdleBenchSetup()
        {
            if (juce::SystemStats::getEnvironmentVariable ("FERROLUX_COMMON_DATA_DIR", {}).isEmpty())
                setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 1);

            folder.createDirectory();
            processor = makeStandinProcessor (folder, website, server);
            auto& settings = session().getUserSettings();
            settings.setValue ("showReferralSurvey", "no");
            settings.setValue ("showWizard", "no");

            auto* s = &session();
            const auto list = fullRackUnits (*s);
            server.setEquipment (list, {});
            s->getThreadPool().addJob ([s] { s->connectToServer(); });

            if (! sessiontest::pumpUntil ([s] { return s->getConnectionState() == 2; }, 15000))
                throw std::runtime_error ("the stand-in server did not grant the connection");

            MainEditor editor (*processor, session());

            for (size_t i = 0; i < list.size(); ++i)
                editor.equipTab.insertEquipment (1000 + list[i].equip_id(), (int) i);

            sessiontest::pump (50);
            session().uiState->setAttribute ("tab", (int) MainEditor::equipmentIndex);
        }

        ~IdleBenchSetup()
        {
            stopLevels();
            processor.reset();
            folder.deleteRecursively();
        }

        Session& session() { return processor->getSession(); }

        std::unique_ptr<MainEditor> openEditor()
        {
            auto editor = std::make_unique<MainEditor> (*processor, session());

            if (haveWindowManager())
            {
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
            }

            return editor;
        }

        /** A thread standing for the server's level reports: every link, every 30 ms. */
        void startLevels()
        {
            SessionTestAccess (session()).setPlaying (true);
            levelsRunning = true;
            levels = std::thread ([this]
            {
                for (int n = 0; levelsRunning; ++n)
                {
                    for (int i = 0; i <= 8; ++i)
                    {
                        const auto phase = 0.37f * (float) n + 0.9f * (float) i;
                        server.sendAudioLinkInd (i, 0.3f + 0.25f * std::sin (phase), 0.3f + 0.25f * std::cos (phase),
                                                 false, false, false);
                    }

                    std::this_thread::sleep_for (std::chrono::milliseconds (30));
                }
            });
        }

        void stopLevels()
        {
            levelsRunning = false;

            if (levels.joinable())
                levels.join();

            if (processor != nullptr)
                SessionTestAccess (session()).setPlaying (false);
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;  // first in, last out
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("idle-bench", "") };
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
        std::thread levels;
        std::atomic<bool> levelsRunning { false };
    };

    IdleBenchSetup* instance = nullptr;

    IdleBenchSetup& setup()
    {
        if (instance == nullptr)
        {
            instance = new IdleBenchSetup();

            // One open brings JUCE's object counters into being before the exit handler is
            // registered, so the handler runs before they go.
            auto editor = instance->openEditor();
            sessiontest::pump (200);
            editor.reset();
            sessiontest::pump (20);
            std::atexit ([] { delete instance; instance = nullptr; });
        }

        return *instance;
    }

    /** Runs the message loop for the phase; returns the message thread's share of a core in %. */
    double runPhase()
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadCpuSeconds();
        sessiontest::pump ((int) (phaseSeconds() * 1000.0));
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        return 100.0 * (threadCpuSeconds() - cpuStart) / wall;
    }

    void report (benchmark::State& state, double percent)
    {
        state.counters["message thread % of a core"] = percent;
        state.counters["window"] = haveWindowManager() ? 1.0 : 0.0;
    }

    void BM_MessageThreadEditorClosed (benchmark::State& state)
    {
        auto& s = setup();
        sessiontest::pump (200);

        for (auto _ : state)
            report (state, runPhase());

        benchmark::DoNotOptimize (&s);
    }

    void BM_MessageThreadEditorOpenIdle (benchmark::State& state)
    {
        auto& s = setup();
        auto editor = s.openEditor();
        sessiontest::pump (500);    // the first paints and the image loads stay out of the figure

        for (auto _ : state)
            report (state, runPhase());

        editor.reset();
        sessiontest::pump (20);
    }

    void BM_MessageThreadEditorOpenStreaming (benchmark::State& state)
    {
        auto& s = setup();
        auto editor = s.openEditor();
        s.startLevels();
        sessiontest::pump (500);

        for (auto _ : state)
            report (state, runPhase());

        s.stopLevels();
        editor.reset();
        sessiontest::pump (20);
    }
}

BENCHMARK (BM_MessageThreadEditorClosed)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_MessageThreadEditorOpenIdle)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_MessageThreadEditorOpenStreaming)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
