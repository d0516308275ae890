#include "FullRackUnits.h"
#include "editor/EquipTab.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <benchmark/benchmark.h>


/*  One full rebuild of the EQUIPMENT tab's rack row: eight slot holders with their title strips,
    panels and meter columns, for the eight models with the most controls, connected to the
    stand-in server on 127.0.0.1, with the images already in the image cache.
*/

namespace
{
    struct EquipTabBenchSetup
    {
        EquipTabBenchSetup()
        {
            if (juce::SystemStats::getEnvironmentVariable ("FERROLUX_IMAGES_DIR", {}).isEmpty())
                setenv ("FERROLUX_IMAGES_DIR", FERROLUX_TEST_IMAGESET_DIR "/Images", 1);

            folder.createDirectory();

            processor = makeStandinProcessor (folder, website, server);
            auto* s = &processor->getSession();

            const auto units = fullRackUnits (*s, &models);
            server.setEquipment (units, {});
            s->getThreadPool().addJob ([s] { s->connectToServer(); });
            sessiontest::pumpUntil ([s] { return s->getConnectionState() == 2; }, 15000);

            tab = std::make_unique<EquipTab> (*s, nullptr);
            tab->setSize (1280, 819);

            for (int i = 0; i < 8; ++i)
                tab->insertEquipment (1005 + i, i);
        }

        ~EquipTabBenchSetup()
        {
            tab.reset();
            processor.reset();
            folder.deleteRecursively();
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;  // first in, last out
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("equip_bench-" + juce::Uuid().toString());
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<EquipTab> tab;
        juce::StringArray models;
    };

    void fullRackRebuild (benchmark::State& state)
    {
        EquipTabBenchSetup setup;

        if (setup.tab->getNumSlotHolders() != 8)
        {
            state.SkipWithError ("the rack did not fill");
            return;
        }

        state.SetLabel (setup.models.joinIntoString (" ").toStdString());

        for (auto _ : state)
        {
            setup.tab->buildSlotHolders();
            benchmark::DoNotOptimize (setup.tab->getNumSlotHolders());
        }
    }
}

BENCHMARK (fullRackRebuild)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
