// Fuzz target: arbitrary bytes as a saved plug-in state through MainProcessor's
// setStateInformation, then the state written back and restored once more. The processor is
// built once; after each input it gets its first state back, so inputs do not depend on each
// other.
//
// With clang and -DFERROLUX_FUZZ=ON this is a libFuzzer target; otherwise a replay program over
// the seed corpus (testing/FuzzReplayMain.h). `state_fuzz --write-state FILE` writes a fresh
// processor's state, the source of the corpus's valid seeds.

#include "plugin/MainProcessor.h"

#include <cstdint>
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
        }

        ~Harness()
        {
            processor.reset();
            folder.getFile().deleteRecursively();
        }

        void run (const uint8_t* data, size_t size)
        {
            processor->setStateInformation (data, (int) size);

            juce::MemoryBlock written;
            processor->getStateInformation (written);
            processor->setStateInformation (written.getData(), (int) written.getSize());

            processor->setStateInformation (initialState.getData(), (int) initialState.getSize());

            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        }
    };

    Harness& harness()
    {
        static Harness h;
        return h;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    harness().run (data, size);
    return 0;
}

#if FERROLUX_FUZZ_REPLAY_MAIN
#include "testing/FuzzReplayMain.h"

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--write-state")
        return juce::File (argv[2]).replaceWithData (harness().initialState.getData(), harness().initialState.getSize()) ? 0 : 1;

    return fuzzreplay::run (argc, argv, "state_fuzz", FERROLUX_FUZZ_CORPUS);
}
#endif
