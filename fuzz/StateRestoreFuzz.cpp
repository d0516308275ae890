// Fuzz target: arbitrary bytes as a saved plug-in state through MainProcessor's
// setStateInformation. When the processor takes a state, one accepted input in sixteen (chosen
// by a hash of its bytes, so an input always does the same) also has the state written back and
// restored once more: the writer and the second restore take nearly the same path whatever the
// input, and doing both for every accepted input cost more than five times the restore itself.
//
// The processor is built once and not reset between inputs: a restore replaces every parameter
// and the rest of the tree, so what an input leaves does not depend on the inputs before, with
// one exception: a state without a track-source routing keeps the routing there is. Only that
// routing is put back (the first state's) before an input that follows an accepted one, which
// costs a few microseconds where restoring the first state cost as much as the input. The replay
// checks the rest: after every accepted input the processor must be exactly as restoring the
// same input into the first state leaves it, and that first state must come back when restored.
//
// With clang and -DFERROLUX_FUZZ=ON this is a libFuzzer target; otherwise a replay program over
// the seed corpus (testing/FuzzReplayMain.h) that writes back and restores every accepted state.
// `state_fuzz --write-state FILE` writes a fresh processor's state, the source of the corpus's
// valid seeds.

#include "plugin/MainProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <utility>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    class NullSink : public MessageSink
    {
    public:
        void take (std::shared_ptr<ClientAudio::msg_base>, bool) override {}
    };

    struct Harness
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        juce::TemporaryFile folder;
        std::unique_ptr<MainProcessor> processor;
        juce::MemoryBlock initialState;
        juce::ValueTree initialTree;   // initialState, parsed
        juce::String cleanState;       // the tree and routing after restoring initialState, as text
        juce::ValueTree initialRouting;
        bool routingMayDiffer = false;   // an accepted input came last

        Harness()
        {
            folder.getFile().createDirectory();
            SessionOptions o;
            o.userDataDir = folder.getFile().getChildFile ("user");
            o.commonDataDir = folder.getFile().getChildFile ("common");
            o.userDataDir.createDirectory();
            o.commonDataDir.createDirectory();
            o.fetchServerListAtStart = false;
            o.sink = std::make_shared<NullSink>();
            o.treeExecutor = [] (std::function<void()> f) { f(); };
            o.hostDescription = "Fuzz Host";
            processor = std::make_unique<MainProcessor> (o);
            processor->getStateInformation (initialState);

            if (const auto xml = juce::AudioProcessor::getXmlFromBinary (initialState.getData(), (int) initialState.getSize()))
                initialTree = juce::ValueTree::fromXml (*xml);

            if (! initialTree.isValid())
            {
                std::cerr << "state_fuzz: the processor's own state does not parse" << std::endl;
                std::abort();
            }

            processor->setStateInformation (initialState.getData(), (int) initialState.getSize());
            cleanState = describe();
            initialRouting = processor->getSession().getAudioSourceMgr()->saveRouting();
        }

        ~Harness()
        {
            processor.reset();
            folder.getFile().deleteRecursively();
        }

        juce::AudioProcessorValueTreeState& tree() { return processor->getSession().getParameterTree(); }

        /** The first state back, through the restore that follows the parse of a block. */
        void reset()
        {
            processor->restoreState (initialTree.createCopy());
            routingMayDiffer = false;
        }

        /** Everything a restore may change: the parameters (flushed into the tree), the rest of
            the tree and the track-source routing; not the time a write-back stamps on it. */
        juce::String describe()
        {
            auto state = tree().copyState();
            state.getChildWithName ("settings").removeProperty ("timestamp", nullptr);
            const auto xml = state.createXml();
            const auto routing = processor->getSession().getAudioSourceMgr()->saveRouting().createXml();
            return xml->toString() + (routing != nullptr ? routing->toString() : juce::String());
        }

        // A state the processor refuses leaves it untouched. Returns true when the input was
        // accepted.
        bool run (const uint8_t* data, size_t size, bool writeBack)
        {
            if (std::exchange (routingMayDiffer, false))
                processor->getSession().getAudioSourceMgr()->restoreRouting (initialRouting);

            // A state taken always brings its own settings child into the live tree.
            const auto before = tree().state.getChildWithName ("settings");
            processor->setStateInformation (data, (int) size);
            const bool accepted = tree().state.getChildWithName ("settings") != before;
            routingMayDiffer = accepted;

            if (accepted && writeBack)
            {
                juce::MemoryBlock written;
                processor->getStateInformation (written);
                processor->setStateInformation (written.getData(), (int) written.getSize());
            }

            while (juce::dispatchNextMessageOnSystemQueue (true)) {}

            // Every name an input brings (tags, attributes) stays in JUCE's identifier pool until
            // the pool's next collection; collecting now leaves no allocation of one input behind,
            // so libFuzzer does not run an input a second time to look for a leak.
            juce::StringPool::getGlobalPool().garbageCollect();
            return accepted;
        }
    };

    Harness& harness()
    {
        static Harness h;
        return h;
    }

    /** One input in sixteen, by the FNV-1a hash of its bytes. */
    [[maybe_unused]] bool writesBack (const uint8_t* data, size_t size)
    {
        uint32_t h = 2166136261u;

        for (size_t i = 0; i < size; ++i)
            h = (h ^ data[i]) * 16777619u;

        return (h & 15) == 0;
    }
}

#if FERROLUX_FUZZ_REPLAY_MAIN
namespace
{
    std::function<void (const uint8_t*, size_t)> historyCheck;
    int* acceptedCount = nullptr;
}
#endif

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
   #if FERROLUX_FUZZ_REPLAY_MAIN
    if (harness().run (data, size, true))
    {
        ++*acceptedCount;
        historyCheck (data, size);
    }
   #else
    harness().run (data, size, writesBack (data, size));
   #endif
    return 0;
}

#if FERROLUX_FUZZ_REPLAY_MAIN
#include "testing/FuzzReplayMain.h"

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--write-state")
        return juce::File (argv[2]).replaceWithData (harness().initialState.getData(), harness().initialState.getSize()) ? 0 : 1;

    // The replay also checks what the fuzzer relies on: after every accepted input the processor
    // is exactly as restoring that input into the first state leaves it, and restoring the first
    // state brings that state back, or a finding would depend on the inputs before.
    historyCheck = [] (const uint8_t* data, size_t size)
    {
        auto& h = harness();
        const auto afterHistory = h.describe();
        h.reset();
        const bool backToFirst = h.describe() == h.cleanState;
        h.run (data, size, true);

        if (backToFirst && h.describe() == afterHistory)
            return;

        std::cerr << "state_fuzz: " << (backToFirst ? "an input of " + std::to_string (size) + " bytes restored after earlier inputs differs from it restored into the first state"
                                                   : std::string ("restoring the first state did not bring it back"))
                  << std::endl;
        juce::File::getCurrentWorkingDirectory().getChildFile ("state_fuzz-history").replaceWithData (data, size);
        std::abort();
    };

    int accepted = 0;
    acceptedCount = &accepted;
    const auto result = fuzzreplay::run (argc, argv, "state_fuzz", FERROLUX_FUZZ_CORPUS);

    // A replay whose inputs all bounce off the first checks proves nothing about the restore.
    if (result == 0 && accepted == 0)
    {
        std::cerr << "state_fuzz: no input was accepted as a state" << std::endl;
        return 1;
    }

    std::cout << "state_fuzz: " << accepted << " inputs accepted as a state, each leaving the same processor whatever came before" << std::endl;
    return result;
}
#endif
