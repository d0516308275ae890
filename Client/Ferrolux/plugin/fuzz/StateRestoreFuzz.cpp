// Fuzz target: arbitrary bytes as a saved plug-in state through MainProcessor's
// setStateInformation, then (when the processor took it) the state written back and restored
// once more. The processor is built once; after each accepted input it gets its first state
// back, so inputs do not depend on each other; the replay checks that it does. That state is
// parsed once and handed back as a tree: parsing its ~90 KB again for every input cost more
// than the input itself.
//
// With clang and -DFERROLUX_FUZZ=ON this is a libFuzzer target; otherwise a replay program over
// the seed corpus (testing/FuzzReplayMain.h). `state_fuzz --write-state FILE` writes a fresh
// processor's state, the source of the corpus's valid seeds.

#include "plugin/MainProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>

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
        }

        /** Everything a restore may change: the parameters (flushed into the tree), the rest of
            the tree and the track-source routing. */
        juce::String describe()
        {
            const auto xml = tree().copyState().createXml();
            const auto routing = processor->getSession().getAudioSourceMgr()->saveRouting().createXml();
            return xml->toString() + (routing != nullptr ? routing->toString() : juce::String());
        }

        // A state the processor refuses leaves it untouched (the tree object stays), so only an
        // accepted one is written back, restored once more, and undone by restoring the first
        // state. Restoring a whole state is the cost of an input: refused ones cost a parse.
        // Returns true when the input was accepted.
        bool run (const uint8_t* data, size_t size)
        {
            const auto before = tree().state;
            processor->setStateInformation (data, (int) size);
            const bool accepted = tree().state != before;

            if (accepted)
            {
                juce::MemoryBlock written;
                processor->getStateInformation (written);
                processor->setStateInformation (written.getData(), (int) written.getSize());
                reset();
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
}

#if FERROLUX_FUZZ_REPLAY_MAIN
namespace
{
    std::function<void (const uint8_t*, size_t)> resetCheck;
    int* acceptedCount = nullptr;
}
#endif

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
   #if FERROLUX_FUZZ_REPLAY_MAIN
    if (harness().run (data, size))
    {
        ++*acceptedCount;
        resetCheck (data, size);
    }
   #else
    harness().run (data, size);
   #endif
    return 0;
}

#if FERROLUX_FUZZ_REPLAY_MAIN
#include "testing/FuzzReplayMain.h"

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--write-state")
        return juce::File (argv[2]).replaceWithData (harness().initialState.getData(), harness().initialState.getSize()) ? 0 : 1;

    // The replay also checks the reset the fuzzer relies on: after every accepted input the
    // processor must be exactly as after restoring the first state's bytes, or a finding would
    // depend on the inputs before.
    resetCheck = [] (const uint8_t* data, size_t size)
    {
        if (harness().describe() == harness().cleanState)
            return;

        std::cerr << "state_fuzz: the reset after an input of " << size << " bytes left the processor changed" << std::endl;
        juce::File::getCurrentWorkingDirectory().getChildFile ("state_fuzz-unclean-reset").replaceWithData (data, size);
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

    std::cout << "state_fuzz: " << accepted << " inputs accepted as a state, each reset cleanly" << std::endl;
    return result;
}
#endif
