// Building, laying out and destroying the limiter panel with its three pages and six meters,
// with a warm image cache, as the equipment tab does when it shows the unit; and one meter
// refresh of the built panel.
#include "panels/units/bm_lim2/BM_LIM2.h"

#include "PanelBenchSupport.h"

#include <benchmark/benchmark.h>


namespace
{
    std::shared_ptr<Equip> limiterRecord()
    {
        auto record = SessionFixture::makeUnit ("BM_LIM2_1", "BM_LIM2", 5, 10);

        for (int i = 0; i < 10; ++i)
            record->meterValues.set (i, i == 8 || i == 9 ? 3.0 : -6.0);

        return record;
    }

    std::unique_ptr<BM_LIM2> buildLimiter (SessionFixture& f, const std::shared_ptr<Equip>& record)
    {
        auto panel = std::make_unique<BM_LIM2> (f.session(), record, f.session().getEquipParams ("BM_LIM2_1"));
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        return panel;
    }

    void BM_LimiterPanel (benchmark::State& state)
    {
        auto& f = panelBenchFixture();
        const auto record = limiterRecord();
        buildLimiter (f, record);  // warms the image cache

        for (auto _ : state)
        {
            auto panel = buildLimiter (f, record);
            benchmark::DoNotOptimize (panel.get());
        }
    }

    void BM_LimiterMeterRefresh (benchmark::State& state)
    {
        auto& f = panelBenchFixture();
        const auto record = limiterRecord();
        auto panel = buildLimiter (f, record);
        double level = -6.0;

        for (auto _ : state)
        {
            level = level < -30.0 ? 0.0 : level - 0.5;
            record->meterValues.set (0, level);
            panel->refreshMeters();
        }
    }

    [[maybe_unused]] const bool registered = []
    {
        benchmark::RegisterBenchmark ("BmLim2/panel", BM_LimiterPanel)->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ("BmLim2/meterRefresh", BM_LimiterMeterRefresh)->Unit (benchmark::kMicrosecond);
        return true;
    }();
}
