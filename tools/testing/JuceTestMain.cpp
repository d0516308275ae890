#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialiser for the whole test process: parameter trees, timers and components
// all expect a message manager, and JUCE must not be started and stopped per test.
int main (int argc, char** argv)
{
    testing::InitGoogleMock (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
