#include "CatalogueDump.h"

#include <cstdio>

// Prints the host parameters the plug-in publishes, one line each, so that a change to
// their order, names or ranges shows up as a diff.
int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto dump = makeCatalogueDump();

    if (std::fwrite (dump.data(), 1, dump.size(), stdout) != dump.size() || std::fflush (stdout) != 0)
        return 1;

    return 0;
}
