// The plug-in state as a host meets it: the processor's whole state (an entry for each of the
// catalogue's parameters) written and restored, and the same state written the way it was
// before the text came straight from the tree, for comparison.

#include "plugin/MainProcessor.h"
#include "testing/RecordingSink.h"
#include "testing/SessionTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
    struct StateBenchSetup
    {
        StateBenchSetup()
        {
            folder.createDirectory();
            auto o = sessiontest::optionsIn (folder);
            o.sink = std::make_shared<RecordingSink>();   // a save or a restore sends nothing
            processor = std::make_unique<MainProcessor> (o);

            // Every parameter gets its entry, as after the first state a host hands back.
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            processor->setStateInformation (block.getData(), (int) block.getSize());
        }

        ~StateBenchSetup()
        {
            processor.reset();
            folder.deleteRecursively();
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;   // first in, last out
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("state_bench-" + juce::Uuid().toString());
        std::unique_ptr<MainProcessor> processor;
    };

    void saveWholeState (benchmark::State& state)
    {
        StateBenchSetup setup;
        juce::MemoryBlock block;

        for (auto _ : state)
        {
            setup.processor->getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }

        state.SetLabel (std::to_string (block.getSize()) + " bytes");
    }

    void saveThroughJuceElements (benchmark::State& state)
    {
        StateBenchSetup setup;
        auto& tree = setup.processor->getSession().getParameterTree();
        juce::MemoryBlock block;

        for (auto _ : state)
        {
            const auto xml = tree.copyState().createXml();
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            benchmark::DoNotOptimize (block.getData());
        }
    }

    void restoreWholeState (benchmark::State& state)
    {
        StateBenchSetup setup;
        juce::MemoryBlock block;
        setup.processor->getStateInformation (block);

        for (auto _ : state)
            setup.processor->setStateInformation (block.getData(), (int) block.getSize());
    }
}

BENCHMARK (saveWholeState)->Unit (benchmark::kMillisecond);
BENCHMARK (saveThroughJuceElements)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreWholeState)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
