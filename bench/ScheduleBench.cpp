#include "editor/ScheduleComp.h"
#include "editor/ScheduleRules.h"
#include "testing/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <random>

/*  The SCHEDULE tab's grid under a crowded calendar: four shown units holding 5,000
    reservations between them, all inside the eight-hour window (a quarter-hour to an hour long,
    most on the row lines, some off them, one in five the user's own).
    - A full repaint of the tab, as when the tab is shown or a list arrives.
    - A repaint of one column's strip only, as a cancel cross or a selection asks for.
    - Rebuilding the columns' blocks from the records, which every "reservations updated" runs.
*/

namespace
{
    constexpr auto me = "user@example.org";
    constexpr int numUnits = 4;
    constexpr int numReservations = 5000;

    struct ScheduleBenchSetup
    {
        ScheduleBenchSetup()
        {
            fixture.session().getUserSettings().setValue ("email", me);

            const auto now = juce::Time::currentTimeMillis();
            const auto windowStart = ScheduleRules::localHourStart (now);
            std::mt19937 random (20261218u);
            std::uniform_int_distribution<int> quarter (0, 31), length (1, 4), oneIn (0, 9);

            std::vector<ClientAudio::equip_status> statuses ((size_t) numUnits);

            for (int i = 0; i < numReservations; ++i)
            {
                auto& status = statuses[(size_t) (i % numUnits)];
                const auto q = quarter (random);
                auto start = windowStart + q * ScheduleRules::quarterMs;
                auto end = start + length (random) * ScheduleRules::quarterMs;

                if (oneIn (random) == 0)    // a period off the row lines
                {
                    start += 5 * 60000;
                    end += 5 * 60000;
                }

                auto* r = status.add_reservations();
                r->set_reservation_id (i + 1);
                r->set_start_ms (start);
                r->set_end_ms (juce::jmin (end, windowStart + 32 * ScheduleRules::quarterMs));
                r->set_email (oneIn (random) < 2 ? me : "someone.else@example.org");
            }

            for (int i = 0; i < numUnits; ++i)
            {
                auto unit = SessionFixture::makeUnit ("BENCH_UNIT_" + juce::String (i + 1), "BENCH_UNIT", 40 + i);
                statuses[(size_t) i].set_equip_id (40 + i);
                statuses[(size_t) i].set_availability (ClientAudio::equip_status::AVAILABLE);
                statuses[(size_t) i].set_usage (ClientAudio::equip_status::NOT_USED);
                unit->update (statuses[(size_t) i]);
                units.push_back (unit);
            }

            tab = std::make_unique<ScheduleComp> (fixture.session());
            tab->stopTimer();
            tab->subscriber = true;
            tab->setSize (1330, 830);
            tab->attachEquipment (units);
        }

        ~ScheduleBenchSetup()
        {
            tab.reset();
        }

        size_t numBlocks() const
        {
            size_t n = 0;

            for (const auto& c : tab->getColumns())
                n += c.blocks.size();

            return n;
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;  // first in, last out
        SessionFixture fixture;
        std::vector<std::shared_ptr<Equip>> units;
        std::unique_ptr<ScheduleComp> tab;
    };

    ScheduleBenchSetup& setup()
    {
        static ScheduleBenchSetup* instance = nullptr;

        if (instance == nullptr)
        {
            instance = new ScheduleBenchSetup();
            std::atexit ([] { delete instance; instance = nullptr; });
        }

        return *instance;
    }

    void paintArea (ScheduleBenchSetup& s, juce::Image& canvas, juce::Rectangle<int> area)
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion (area);
        g.fillAll (juce::Colours::black);
        s.tab->paint (g);
    }

    void BM_ScheduleFullRepaint (benchmark::State& state)
    {
        auto& s = setup();
        juce::Image canvas (juce::Image::ARGB, s.tab->getWidth(), s.tab->getHeight(), true);

        for (auto _ : state)
            paintArea (s, canvas, s.tab->getLocalBounds());

        state.counters["reservations"] = numReservations;
        state.counters["blocks"] = (double) s.numBlocks();
    }

    void BM_ScheduleOneColumnRepaint (benchmark::State& state)
    {
        auto& s = setup();
        juce::Image canvas (juce::Image::ARGB, s.tab->getWidth(), s.tab->getHeight(), true);
        const auto& column = s.tab->getColumns().front();
        const juce::Rectangle<int> strip (column.x, ScheduleRules::gridTop, column.width, ScheduleRules::gridHeight);

        for (auto _ : state)
            paintArea (s, canvas, strip);
    }

    void BM_ScheduleRefresh (benchmark::State& state)
    {
        auto& s = setup();

        for (auto _ : state)
            s.tab->refresh();
    }
}

BENCHMARK (BM_ScheduleFullRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScheduleOneColumnRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScheduleRefresh)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
