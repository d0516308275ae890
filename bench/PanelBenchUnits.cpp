#include "panels/units/PanelClasses.h"
#include "testing/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>

/*  Building every unit panel through the guarded creation on one processor, laying it out and
    giving it one meter refresh, as a rack slot does when the rack is rebuilt. The warm case
    finds the images in the image cache; the cold case empties the cache before each round.
*/

namespace
{
    struct PanelBenchSetup
    {
        PanelBenchSetup()
        {
            // A run by hand finds the stand-in images without being told where they are.
            if (juce::SystemStats::getEnvironmentVariable ("FERROLUX_COMMON_DATA_DIR", {}).isEmpty())
                setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 1);

            for (const auto& c : panelClasses())
            {
                const auto name = juce::String (c.model) + "_1";
                auto unit = SessionFixture::makeUnit (name, c.model, 9, 8);

                for (int i = 0; i < 8; ++i)
                    unit->meterValues.set (i, 0.1 * (i + 1));

                units.push_back ({ c.model, std::move (unit), &fixture.session().getEquipParams (name) });
            }
        }

        struct Unit
        {
            const char* model;
            std::shared_ptr<Equip> record;
            AudioParameter::ParamList* params;
        };

        juce::ScopedJuceInitialiser_GUI juceInitialiser;  // first in, last out
        SessionFixture fixture;
        std::vector<Unit> units;
    };

    PanelBenchSetup* instance = nullptr;

    /** One processor for all benchmarks. It goes at exit, before JUCE's object counters do,
        so that they find nothing left over. */
    PanelBenchSetup& setup()
    {
        if (instance == nullptr)
        {
            instance = new PanelBenchSetup();

            // Building every panel once brings JUCE's object counters into being before the
            // exit handler is registered, so the handler runs before they are destroyed.
            for (auto& u : instance->units)
                createUnitPanel (u.model, instance->fixture.session(), u.record, *u.params).reset();

            std::atexit ([]
            {
                instance->units.clear();
                instance->fixture.processor.reset();
                juce::ImageCache::releaseUnusedImages();
                delete instance;
                instance = nullptr;
            });
        }

        return *instance;
    }

    void buildAll (PanelBenchSetup& s, std::vector<std::unique_ptr<EquipComp>>& panels,
                   size_t count = std::numeric_limits<size_t>::max())
    {
        for (auto& u : s.units)
        {
            if (panels.size() >= count)
                break;

            auto panel = createUnitPanel (u.model, s.fixture.session(), u.record, *u.params);
            panel->setSize (panel->getImageWidth(), panel->getImageHeight());
            panel->refreshMeters();
            panels.push_back (std::move (panel));
        }
    }

    void BM_BuildAllPanelsWarmCache (benchmark::State& state)
    {
        auto& s = setup();
        std::vector<std::unique_ptr<EquipComp>> panels;
        buildAll (s, panels);  // fills the image cache
        panels.clear();

        for (auto _ : state)
        {
            buildAll (s, panels);
            benchmark::DoNotOptimize (panels.data());
            panels.clear();
        }

        state.counters["panels"] = (double) s.units.size();
    }

    void BM_BuildAllPanelsColdCache (benchmark::State& state)
    {
        auto& s = setup();
        std::vector<std::unique_ptr<EquipComp>> panels;

        for (auto _ : state)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();

            buildAll (s, panels);
            benchmark::DoNotOptimize (panels.data());
            panels.clear();
        }

        state.counters["panels"] = (double) s.units.size();
    }

    /** The first family's panels, the first rows of the class table, warm cache: its first 35
        alone, and all 53. */
    void BM_BuildFirstFamilyWarmCache (benchmark::State& state)
    {
        const auto firstFamily = (size_t) state.range (0);
        auto& s = setup();
        std::vector<std::unique_ptr<EquipComp>> panels;
        buildAll (s, panels, firstFamily);  // fills the image cache
        panels.clear();

        for (auto _ : state)
        {
            buildAll (s, panels, firstFamily);
            benchmark::DoNotOptimize (panels.data());
            panels.clear();
        }

        state.counters["panels"] = (double) std::min (firstFamily, s.units.size());
    }

    /** The largest panel on its own: the bus compressor with its mode rules, warm cache. */
    void BM_BuildSslBusPlusWarmCache (benchmark::State& state)
    {
        auto& s = setup();
        const auto found = std::find_if (s.units.begin(), s.units.end(),
                                         [] (const PanelBenchSetup::Unit& u) { return juce::String (u.model) == "SSL_BUSPLUS"; });

        if (found == s.units.end())
        {
            state.SkipWithError ("no SSL_BUSPLUS panel class");
            return;
        }

        createUnitPanel (found->model, s.fixture.session(), found->record, *found->params).reset();  // fills the cache

        for (auto _ : state)
        {
            auto panel = createUnitPanel (found->model, s.fixture.session(), found->record, *found->params);
            panel->setSize (panel->getImageWidth(), panel->getImageHeight());
            panel->refreshMeters();
            benchmark::DoNotOptimize (panel.get());
        }
    }
}

BENCHMARK (BM_BuildAllPanelsWarmCache)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BuildAllPanelsColdCache)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BuildFirstFamilyWarmCache)->Arg (35)->Arg (53)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BuildSslBusPlusWarmCache)->Unit (benchmark::kMillisecond);
