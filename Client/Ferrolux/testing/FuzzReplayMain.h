#pragma once

// The replay program of a fuzz target built without libFuzzer (g++, the normal suite):
//   <target> [--iterations N] [--seed S] [--corpus DIR] [files...]
// runs every file of the seed corpus and the given files, then N inputs made from them by a
// bounded, seeded series of mutations (byte flips, cuts, inserted runs, splices of two seeds).
// Include it once, after LLVMFuzzerTestOneInput is declared, in a file compiled with
// FERROLUX_FUZZ_REPLAY_MAIN=1.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace fuzzreplay
{
    inline std::string mutate (const std::vector<std::string>& seeds, std::mt19937& rng, size_t maxSize)
    {
        std::string s = seeds.empty() ? std::string() : seeds[rng() % seeds.size()];

        for (int steps = 1 + (int) (rng() % 4); steps > 0; --steps)
        {
            switch (rng() % 5)
            {
                case 0: // flip bytes
                    for (int n = 1 + (int) (rng() % 4); n > 0 && ! s.empty(); --n)
                        s[rng() % s.size()] = (char) rng();
                    break;
                case 1: // cut at a random place
                    if (! s.empty())
                        s.resize (rng() % s.size());
                    break;
                case 2: // insert a run of one byte
                {
                    const auto at = s.empty() ? 0 : rng() % (s.size() + 1);
                    s.insert (at, 1 + rng() % 64, (char) rng());
                    break;
                }
                case 3: // splice the tail of another seed
                    if (! seeds.empty())
                    {
                        const auto& other = seeds[rng() % seeds.size()];
                        const auto from = other.empty() ? 0 : rng() % other.size();
                        s = s.substr (0, s.empty() ? 0 : rng() % s.size()) + other.substr (from);
                    }
                    break;
                default: // overwrite a byte with an interesting value
                {
                    static const char values[] = { 0, 1, 0x7f, (char) 0x80, (char) 0xff, '<', '>', '"', '&', '/' };
                    if (! s.empty())
                        s[rng() % s.size()] = values[rng() % sizeof (values)];
                    break;
                }
            }
        }

        if (s.size() > maxSize)
            s.resize (maxSize);

        return s;
    }

    inline int run (int argc, char** argv, const char* name, const char* defaultCorpus, size_t maxSize = 64 * 1024)
    {
        int iterations = 2000;
        unsigned seed = 12345;
        juce::String corpus (defaultCorpus);
        std::vector<std::string> seeds;
        juce::StringArray files;

        for (int i = 1; i < argc; ++i)
        {
            const std::string a (argv[i]);

            if (a == "--iterations" && i + 1 < argc)  iterations = std::atoi (argv[++i]);
            else if (a == "--seed" && i + 1 < argc)   seed = (unsigned) std::strtoul (argv[++i], nullptr, 10);
            else if (a == "--corpus" && i + 1 < argc) corpus = argv[++i];
            else                                      files.add (a);
        }

        if (corpus.isNotEmpty())
            for (const auto& f : juce::File (corpus).findChildFiles (juce::File::findFiles, false))
                files.add (f.getFullPathName());

        files.sort (false);

        for (const auto& f : files)
        {
            juce::MemoryBlock block;

            if (! juce::File (f).loadFileAsData (block))
            {
                std::cerr << name << ": cannot read " << f << std::endl;
                return 1;
            }

            seeds.emplace_back (static_cast<const char*> (block.getData()), block.getSize());
            LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (seeds.back().data()), seeds.back().size());
        }

        std::mt19937 rng (seed);

        for (int i = 0; i < iterations; ++i)
        {
            const auto input = mutate (seeds, rng, maxSize);
            LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (input.data()), input.size());
        }

        std::cout << name << ": " << seeds.size() << " seeds and " << iterations
                  << " mutated inputs (seed " << seed << ") ran" << std::endl;
        return 0;
    }
}
