// Building, laying out and destroying the two reverb panels with a warm image cache, as the
// equipment tab does when a rack slot shows one of them.
#include "panels/units/reverbs/BRIC_M7.h"
#include "panels/units/reverbs/TC_M5000.h"
#include "testing/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    /** JUCE and one Ferrolux instance for all reverb benchmarks. */
    struct ReverbBenchWorld
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SessionFixture fixture;
    };

    ReverbBenchWorld* world = nullptr;

    SessionFixture& reverbFixture()
    {
        if (world == nullptr)
        {
            ::setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 0);
            world = new ReverbBenchWorld();
        }

        return world->fixture;
    }

    // JUCE's leak counters are statics made when their class is first used, so they go
    // before a static made earlier. The instance and JUCE go at exit through a handler
    // registered after the panels ran, which therefore runs before those counters go.
    void tearDownAtExit()
    {
        std::atexit ([]
        {
            delete world;
            world = nullptr;
        });
    }

    template <typename Panel>
    void buildLayOutAndDestroy (benchmark::State& state, const char* unitName, const char* model)
    {
        auto& f = reverbFixture();
        auto unit = SessionFixture::makeUnit (unitName, model, 3, 2);
        auto& params = f.session().getEquipParams (unitName);

        // The first panel loads the images into the cache.
        { Panel warm (f.session(), unit, params); }

        for (auto _ : state)
        {
            auto panel = std::make_unique<Panel> (f.session(), unit, params);
            panel->setSize (panel->getImageWidth(), panel->getImageHeight());
            benchmark::DoNotOptimize (panel.get());
            panel.reset();
        }

        static const bool registered = (tearDownAtExit(), true);
        juce::ignoreUnused (registered);
    }

    void BRIC_M7_buildLayOutDestroy (benchmark::State& state)  { buildLayOutAndDestroy<BRIC_M7> (state, "BRIC_M7_1", "BRIC_M7"); }
    void TC_M5000_buildLayOutDestroy (benchmark::State& state) { buildLayOutAndDestroy<TC_M5000> (state, "TC_M5000_1", "TC_M5000"); }
}

BENCHMARK (BRIC_M7_buildLayOutDestroy)->Unit (benchmark::kMillisecond);
BENCHMARK (TC_M5000_buildLayOutDestroy)->Unit (benchmark::kMillisecond);
