// Building, laying out and destroying each panel of the second family with a warm image cache,
// one panel at a time and all of a run in a row, as the equipment tab does when a rack is
// rebuilt: "UnitsII/" the first run's 23 panels, "UnitsIIMore/" the eight table panels of the
// second run.
#include "panels/units/PanelClasses.h"

#include "PanelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <span>

namespace
{
    // Copied into each registered benchmark; the pointers stay valid because they point to string
    // literals.
    struct Unit
    {
        const char* model;
        const char* unitName;  // the catalogue's instance name
    };

    // The instance name is spelled out because it can't always be made by adding "_1" to the
    // model: RND_542 uses RND_542_2.
    constexpr Unit units[] = {
        { "AD_HAM2", "AD_HAM2_1" },     { "EAR_825Q", "EAR_825Q_1" },   { "MAS_MEA2", "MAS_MEA2_1" },
        { "MAS_MLA2", "MAS_MLA2_1" },   { "IC_EE", "IC_EE_1" },         { "RND_MBT", "RND_MBT_1" },
        { "RND_NEWT", "RND_NEWT_1" },   { "RND_5254", "RND_5254_1" },   { "ELY_XFILT", "ELY_XFILT_1" },
        { "TEG_CREME", "TEG_CREME_1" }, { "TEG_MAG2", "TEG_MAG2_1" },   { "HA_ZULU", "HA_ZULU_1" },
        { "AS_XL305R", "AS_XL305R_1" }, { "AS_BCOMP", "AS_BCOMP_1" },   { "MA_ELOPP", "MA_ELOPP_1" },
        { "RND_542", "RND_542_2" },     { "ELY_XMAX", "ELY_XMAX_1" },   { "UA_2_1176", "UA_2_1176_1" },
        { "RND_SUM", "RND_SUM_1" },     { "WESA_NG", "WESA_NG_1" },     { "GR_MAQ2NV", "GR_MAQ2NV_1" },
        { "PDL1", "PDL1_1" },           { "TELE_M15", "TELE_M15_1" },
    };

    constexpr Unit moreUnits[] = {
        { "AS_ECOMP", "AS_ECOMP_1" },   { "RND_OPFET", "RND_OPFET_1" }, { "LOOP_SA", "LOOP_SA_1" },
        { "API_2500P", "API_2500P_1" }, { "WA_T805", "WA_T805_1" },     { "CHAND_CB", "CHAND_CB_1" },
        { "BIN_603M", "BIN_603M_1" },   { "RND_5057", "RND_5057_1" },
    };

    // One round of work. The panel goes out of scope on return, so its destruction falls within
    // the measured time. The model has to be one that findPanelClass knows, as the result is used
    // directly.
    void buildLayOutDestroy (SessionFixture& f, const Unit& u, const std::shared_ptr<Equip>& record)
    {
        const auto* panelClass = findPanelClass (u.model);
        auto panel = panelClass->create (f.session(), record, f.session().getEquipParams (u.unitName));
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        benchmark::DoNotOptimize (panel.get());
    }

    // Gives the eight meters different values, from 0.1 for index 0 to 0.8 for index 7.
    std::shared_ptr<Equip> recordFor (const Unit& u)
    {
        auto record = SessionFixture::makeUnit (u.unitName, u.model, 5, 8);

        for (int i = 0; i < 8; ++i)
            record->meterValues.set (i, 0.1 * (i + 1));

        return record;
    }

    void BM_UnitsIIPanel (benchmark::State& state, Unit u)
    {
        // Comes before the record, since the first call starts JUCE and creates the session. The
        // record is made once and reused, so its cost stays out of the timing.
        auto& f = panelBenchFixture();
        const auto record = recordFor (u);
        buildLayOutDestroy (f, u, record);  // warms the image cache

        for (auto _ : state)
            buildLayOutDestroy (f, u, record);
    }

    // One iteration builds the whole run, so the reported time is for all its panels together, not
    // for one.
    void BM_UnitsIIAllPanels (benchmark::State& state, std::span<const Unit> run)
    {
        auto& f = panelBenchFixture();
        std::vector<std::shared_ptr<Equip>> records;

        // Makes the records and warms the cache for every panel before timing starts; records[i]
        // belongs to run[i] in the loop below.
        for (const auto& u : run)
        {
            records.push_back (recordFor (u));
            buildLayOutDestroy (f, u, records.back());
        }

        for (auto _ : state)
            for (size_t i = 0; i < run.size(); ++i)
                buildLayOutDestroy (f, run[i], records[i]);

        state.counters["panels"] = (double) run.size();
    }

    // The unit is passed by value, but the span only refers to its array, which must therefore
    // outlive the registration. Both tables do, being constants at namespace scope. A name is
    // prefix plus model, such as "UnitsII/AD_HAM2".
    void registerRun (const std::string& prefix, std::span<const Unit> run)
    {
        for (const auto& u : run)
            benchmark::RegisterBenchmark ((prefix + u.model).c_str(), BM_UnitsIIPanel, u)->Unit (benchmark::kMillisecond);

        benchmark::RegisterBenchmark ((prefix + "all").c_str(), BM_UnitsIIAllPanels, run)->Unit (benchmark::kMillisecond);
    }

    // Initialising this constant runs the registration during static initialisation, so the names
    // exist before the benchmarks are run. The tables are constexpr and thus ready by then.
    [[maybe_unused]] const bool registered = []
    {
        registerRun ("UnitsII/", units);
        registerRun ("UnitsIIMore/", moreUnits);
        return true;
    }();
}
