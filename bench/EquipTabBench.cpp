#include "editor/EquipTab.h"
#include "panels/units/PanelClasses.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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

            // The eight models with the most host parameters, as a server would list them.
            std::vector<std::pair<size_t, juce::String>> bySize;

            for (const auto& c : panelClasses())
                bySize.emplace_back (s->getEquipParams (juce::String (c.model) + "_1").size(), c.model);

            std::stable_sort (bySize.begin(), bySize.end(), [] (auto& a, auto& b) { return a.first > b.first; });
            std::vector<ClientAudio::equip_info> units;

            for (int i = 0; i < 8; ++i)
            {
                const auto& model = bySize[(size_t) i].second;
                ClientAudio::equip_info e;
                e.set_equip_id (5 + i);
                e.set_short_name ((model + "_1").toStdString());
                e.set_model (model.toStdString());
                e.set_long_name (("Unit " + juce::String (i + 1)).toStdString());
                e.set_manufacturer ("Bench Works");
                e.set_category ("compressor");
                e.set_channels (2);
                e.set_num_indicators (8);
                e.set_equip_number (100 + i);
                e.set_enabled (true);
                units.push_back (e);
                models.add (model);
            }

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
