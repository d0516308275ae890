// vst3_host_check <bundle.vst3> <expected parameter count> [cycles]
//
// Loads the bundle's first plug-in through juce::VST3PluginFormat and checks, in order:
//   1. the host sees exactly the expected number of parameters (JUCE's VST3 wrapper adds a
//      bypass parameter when the processor has none),
//   2. audio runs: a constant input produces finite output, and after the reported latency
//      the output is no longer silent,
//   3. the state survives a round trip (saved, restored, saved again: same size),
//   4. the plug-in survives `cycles` create/destroy rounds and leaves no thread behind and no
//      steady memory growth.
// Exit code 0 when all pass; every failure is printed.
//
// A JUCE plug-in without an open editor runs its own message thread on Linux, so JUCE's host
// asserts (in Debug builds, printed only) when such a plug-in reports a latency change.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>

namespace
{
    void settle();
    int failures = 0;

    void check (bool ok, const juce::String& what)
    {
        std::cout << (ok ? "ok:   " : "FAIL: ") << what << std::endl;
        if (! ok)
            ++failures;
    }

    int countThreads()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    juce::int64 residentKiB()
    {
        juce::StringArray lines;
        juce::File ("/proc/self/status").readLines (lines);

        for (const auto& l : lines)
            if (l.startsWith ("VmRSS:"))
                return l.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return 0;
    }

    void settle()
    {
        // Lets posted messages and thread exits finish.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    void runAudio (juce::AudioPluginInstance& plugin)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        plugin.setPlayConfigDetails (2, 2, rate, block);
        plugin.prepareToPlay (rate, block);
        settle();   // a hosted plug-in reports a new latency through an asynchronous restart

        const int latency = plugin.getLatencySamples();
        const int blocks = juce::jmin (2000, latency / block + 8);
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), block);
        juce::MidiBuffer midi;
        bool finite = true, heard = false;

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, block);

            plugin.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < block; ++i)
                {
                    const auto v = buffer.getSample (ch, i);
                    finite = finite && std::isfinite (v);
                    heard = heard || v != 0.0f;
                }
        }

        plugin.releaseResources();
        check (finite, "output is finite over " + juce::String (blocks) + " blocks (latency " + juce::String (latency) + ")");
        check (heard, "input reaches the output after the reported latency");
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: vst3_host_check <bundle.vst3> <expected parameter count> [cycles]\n";
        return 2;
    }

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName();
    const int expectedParams = juce::String (argv[2]).getIntValue();
    const int cycles = argc > 3 ? juce::jmax (1, juce::String (argv[3]).getIntValue()) : 20;

    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle);

    check (types.size() == 1, "bundle holds one plug-in (" + juce::String (types.size()) + ")");

    if (types.isEmpty())
        return 1;

    const auto& desc = *types[0];
    std::cout << "      " << desc.name << " by " << desc.manufacturerName << ", " << desc.category
              << ", version " << desc.version << std::endl;

    auto create = [&]
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (desc, 48000.0, 512, error);

        if (instance == nullptr)
            check (false, "instance created: " + error);

        return instance;
    };

    int baselineThreads = 0;
    juce::int64 rssAfterWarmUp = 0;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        auto plugin = create();

        if (plugin == nullptr)
            return 1;

        if (cycle == 0)
        {
            const auto params = plugin->getParameters().size();
            check (params == expectedParams, "parameters: " + juce::String (params) + ", expected " + juce::String (expectedParams));

            runAudio (*plugin);

            juce::MemoryBlock first, second;
            plugin->getStateInformation (first);
            plugin->setStateInformation (first.getData(), (int) first.getSize());
            plugin->getStateInformation (second);
            check (first.getSize() > 0 && first.getSize() == second.getSize(),
                   "state round trip (" + juce::String ((juce::int64) first.getSize()) + " bytes)");
        }
        else
        {
            plugin->prepareToPlay (48000.0, 512);
            plugin->releaseResources();
        }

        plugin.reset();
        settle();

        if (cycle == 0)
            baselineThreads = countThreads();

        if (cycle == 1)
            rssAfterWarmUp = residentKiB();
    }

    settle();
    const auto threadsLeft = countThreads();
    check (threadsLeft <= baselineThreads,
           "threads after " + juce::String (cycles) + " create/destroy cycles: " + juce::String (threadsLeft)
               + " (after the first: " + juce::String (baselineThreads) + ")");

    if (cycles > 2)
    {
        const auto growthPerCycle = (double) (residentKiB() - rssAfterWarmUp) / (cycles - 2);
        check (growthPerCycle < 1024.0, "memory growth per cycle: " + juce::String (growthPerCycle, 1) + " KiB");
    }

    std::cout << (failures == 0 ? "all checks passed" : juce::String (failures) + " check(s) failed") << std::endl;
    return failures == 0 ? 0 : 1;
}
