#pragma once

// JUCE and one Ferrolux instance shared by the panel benchmarks that build units of the
// catalogue, made on first use with the stand-in images.

#include "testing/SessionFixture.h"

#include <cstdlib>

inline SessionFixture& panelBenchFixture()
{
    struct World
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SessionFixture fixture;
    };

    static World* world = nullptr;

    if (world == nullptr)
    {
        ::setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 0);
        world = new World();

        // Registered after JUCE's leak counters exist, so it runs before they go.
        std::atexit ([]
        {
            juce::ImageCache::releaseUnusedImages();
            delete world;
            world = nullptr;
        });
    }

    return world->fixture;
}
