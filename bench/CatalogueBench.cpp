/*
 * Measures the time and memory needed to build a parameter catalogue on a new host's tree. The
 * replaced global allocation operators feed two running totals, and each iteration takes the
 * difference around construction, then tears everything down with the clock paused. The program
 * has its own main so that JUCE is initialised before the benchmark runs and shut down after it.
 */
#include "catalogue/AudioParameterTable.h"
#include "CatalogueDump.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Every allocation through operator new is counted, so a run can report how much the
// catalogue asks for besides what stays live (mallinfo2 also sees JUCE's malloc'd arrays).
namespace
{
    // These totals only grow, since frees are not subtracted; readers must take a baseline and
    // subtract it.
    std::atomic<size_t> newCalls { 0 }, newBytes { 0 };

    void* countedAlloc (size_t size)
    {
        // Relaxed order is enough because no other data is published through these counters.
        newCalls.fetch_add (1, std::memory_order_relaxed);
        newBytes.fetch_add (size, std::memory_order_relaxed);

        // malloc may return null for size 0, which would look like exhaustion here, so one byte is
        // requested; newBytes still grows by 0.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

// The whole set is replaced together: memory obtained from malloc here must be released with free.
void* operator new (size_t size) { return countedAlloc (size); }
void* operator new[] (size_t size) { return countedAlloc (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }

static void buildCatalogueIntoFreshTree (benchmark::State& state)
{
    size_t liveBytes = 0, allocatedBytes = 0, allocations = 0;

    for (auto _ : state)
    {
        const auto heapBefore = mallinfo2().uordblks;
        const auto bytesBefore = newBytes.load();
        const auto callsBefore = newCalls.load();

        auto host = std::make_unique<CatalogueHost>();
        auto catalogue = std::make_unique<CatalogueProbe> (host->parameterTree);
        benchmark::DoNotOptimize (catalogue.get());

        // Reading the counters and destroying the objects stay out of the measured time. The
        // catalogue goes before the host whose tree it was given.
        state.PauseTiming();
        liveBytes = mallinfo2().uordblks - heapBefore;
        allocatedBytes = newBytes.load() - bytesBefore;
        allocations = newCalls.load() - callsBefore;
        catalogue.reset();
        host.reset();
        state.ResumeTiming();
    }

    // The variables are overwritten in each iteration, so the counters report the last build, not
    // a sum or an average.
    state.counters["heapBytes"] = benchmark::Counter ((double) liveBytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["newBytes"] = benchmark::Counter ((double) allocatedBytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["newCalls"] = (double) allocations;
    state.counters["parameters"] = (double) CatalogueTable::numRows;
}

BENCHMARK (buildCatalogueIntoFreshTree)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Parameter trees start a timer, which wants a message manager for the whole run.
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    // Initialize() has already removed the flags it knows, so leftovers end the run before
    // anything is measured.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
