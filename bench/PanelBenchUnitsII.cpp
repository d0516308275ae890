// Building, laying out and destroying each panel of the second run with a warm image cache,
// one panel at a time and all of them in a row, as the equipment tab does when a rack is
// rebuilt.
#include "panels/units/PanelClasses.h"
#include "testing/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    struct UnitsIIWorld
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SessionFixture fixture;
    };

    UnitsIIWorld* unitsWorld = nullptr;

    SessionFixture& unitsFixture()
    {
        if (unitsWorld == nullptr)
        {
            ::setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 0);
            unitsWorld = new UnitsIIWorld();

            // Registered after JUCE's leak counters exist, so it runs before they go.
            std::atexit ([]
            {
                juce::ImageCache::releaseUnusedImages();
                delete unitsWorld;
                unitsWorld = nullptr;
            });
        }

        return unitsWorld->fixture;
    }

    struct Unit
    {
        const char* model;
        const char* unitName;  // the catalogue's instance name
    };

    constexpr Unit units[] = {
        { "AD_HAM2", "AD_HAM2_1" },     { "EAR_825Q", "EAR_825Q_1" },   { "MAS_MEA2", "MAS_MEA2_1" },
        { "MAS_MLA2", "MAS_MLA2_1" },   { "IC_EE", "IC_EE_1" },         { "RND_MBT", "RND_MBT_1" },
        { "RND_NEWT", "RND_NEWT_1" },   { "RND_5254", "RND_5254_1" },   { "ELY_XFILT", "ELY_XFILT_1" },
        { "TEG_CREME", "TEG_CREME_1" }, { "TEG_MAG2", "TEG_MAG2_1" },   { "HA_ZULU", "HA_ZULU_1" },
        { "AS_XL305R", "AS_XL305R_1" }, { "AS_BCOMP", "AS_BCOMP_1" },   { "MA_ELOPP", "MA_ELOPP_1" },
        { "RND_542", "RND_542_2" },     { "ELY_XMAX", "ELY_XMAX_1" },   { "UA_2_1176", "UA_2_1176_1" },
        { "RND_SUM", "RND_SUM_1" },     { "WESA_NG", "WESA_NG_1" },     { "GR_MAQ2NV", "GR_MAQ2NV_1" },
    };

    void buildLayOutDestroy (SessionFixture& f, const Unit& u, const std::shared_ptr<Equip>& record)
    {
        const auto* panelClass = findPanelClass (u.model);
        auto panel = panelClass->create (f.session(), record, f.session().getEquipParams (u.unitName));
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        benchmark::DoNotOptimize (panel.get());
    }

    std::shared_ptr<Equip> recordFor (const Unit& u)
    {
        auto record = SessionFixture::makeUnit (u.unitName, u.model, 5, 8);

        for (int i = 0; i < 8; ++i)
            record->meterValues.set (i, 0.1 * (i + 1));

        return record;
    }

    void BM_UnitsIIPanel (benchmark::State& state, Unit u)
    {
        auto& f = unitsFixture();
        const auto record = recordFor (u);
        buildLayOutDestroy (f, u, record);  // warms the image cache

        for (auto _ : state)
            buildLayOutDestroy (f, u, record);
    }

    void BM_UnitsIIAllPanels (benchmark::State& state)
    {
        auto& f = unitsFixture();
        std::vector<std::shared_ptr<Equip>> records;

        for (const auto& u : units)
        {
            records.push_back (recordFor (u));
            buildLayOutDestroy (f, u, records.back());
        }

        for (auto _ : state)
            for (size_t i = 0; i < std::size (units); ++i)
                buildLayOutDestroy (f, units[i], records[i]);

        state.counters["panels"] = (double) std::size (units);
    }

    [[maybe_unused]] const bool registered = []
    {
        for (const auto& u : units)
            benchmark::RegisterBenchmark ((std::string ("UnitsII/") + u.model).c_str(), BM_UnitsIIPanel, u)->Unit (benchmark::kMillisecond);

        benchmark::RegisterBenchmark ("UnitsII/all", BM_UnitsIIAllPanels)->Unit (benchmark::kMillisecond);
        return true;
    }();
}
