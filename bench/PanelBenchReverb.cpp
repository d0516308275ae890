// Building, laying out and destroying the two reverb panels with a warm image cache, as the
// equipment tab does when a rack slot shows one of them.
#include "panels/units/BRIC_M7.h"
#include "panels/units/TC_M5000.h"
#include "testing/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    SessionFixture& reverbFixture()
    {
        static juce::ScopedJuceInitialiser_GUI juce;
        static const bool imagesFound = []
        {
            ::setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 0);
            return true;
        }();
        juce::ignoreUnused (imagesFound);
        static SessionFixture fixture;
        return fixture;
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
    }

    void BRIC_M7_buildLayOutDestroy (benchmark::State& state)  { buildLayOutAndDestroy<BRIC_M7> (state, "BRIC_M7_1", "BRIC_M7"); }
    void TC_M5000_buildLayOutDestroy (benchmark::State& state) { buildLayOutAndDestroy<TC_M5000> (state, "TC_M5000_1", "TC_M5000"); }
}

BENCHMARK (BRIC_M7_buildLayOutDestroy)->Unit (benchmark::kMillisecond);
BENCHMARK (TC_M5000_buildLayOutDestroy)->Unit (benchmark::kMillisecond);
