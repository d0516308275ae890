// Fuzz target: arbitrary bytes as a ".peaks" side file. Whatever decodePeaks accepts must be
// consistent (1..64 channels of equal length) and must come back unchanged through encodePeaks
// and a second decode. An accepted input also goes the whole way through the files, as a
// download's side file does (readPeaksFile, writePeaksFile, readPeaksFile), with the same
// result; a rejected one only through memory, since the file layer adds nothing but the load to
// what rejects it, and a file system round trip per input would set the pace.
//
// With clang and -DFERROLUX_FUZZ=ON this is a libFuzzer target; otherwise a replay program over
// the seed corpus (testing/FuzzReplayMain.h).

#include "filestore/PeaksFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    struct Harness
    {
        // In memory where the system offers it: a file system write per input would set the pace.
        juce::TemporaryFile folder { juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm/peaks-fuzz")
                                                                          : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("peaks-fuzz") };
        juce::File input, copy;
        juce::MemoryBlock encoded;

        Harness()
        {
            folder.getFile().createDirectory();
            input = folder.getFile().getChildFile ("in.wav.peaks");
            copy = folder.getFile().getChildFile ("copy.wav.peaks");
        }

        ~Harness() { folder.getFile().deleteRecursively(); }

        static bool same (const PeaksData& a, const PeaksData& b)
        {
            if (a.channels.size() != b.channels.size() || a.samplesPerPoint != b.samplesPerPoint
                || (float) a.sampleRate != (float) b.sampleRate)
                return false;

            for (size_t c = 0; c < a.channels.size(); ++c)
                if (a.channels[c].size() != b.channels[c].size())
                    return false;
                else if (! a.channels[c].empty()
                         && std::memcmp (a.channels[c].data(), b.channels[c].data(), a.channels[c].size() * sizeof (PeakPair)) != 0)
                    return false;

            return true;
        }

        void run (const uint8_t* data, size_t size)
        {
            const auto peaks = decodePeaks (data, size);

            if (! peaks)
                return;

            if (peaks->channels.empty() || peaks->channels.size() > (size_t) PeaksFileFormat::maxChannels)
                std::abort();

            for (const auto& list : peaks->channels)
                if (list.size() != peaks->channels.front().size())
                    std::abort();

            if (! encodePeaks (*peaks, encoded))
                std::abort();

            const auto again = decodePeaks (encoded.getData(), encoded.getSize());

            if (! again || ! same (*peaks, *again))
                std::abort();

            // The same through the files.
            if (! input.replaceWithData (data, size))
                std::abort();

            const auto fromFile = readPeaksFile (input);

            if (! fromFile || ! same (*peaks, *fromFile) || ! writePeaksFile (copy, *fromFile))
                std::abort();

            const auto copied = readPeaksFile (copy);

            if (! copied || ! same (*peaks, *copied))
                std::abort();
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
    return fuzzreplay::run (argc, argv, "peaks_fuzz", FERROLUX_FUZZ_CORPUS);
}
#endif
