#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
    // The test processes share one display. A window of another process can close between a
    // question JUCE asks about it (the window that has the focus, say) and the server's answer;
    // the answer is then an error, which Xlib's default handler turns into exit(). JUCE ignores
    // such errors in a standalone application, but installs nothing in any other process.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }
}

// One JUCE initialiser for the whole test process: parameter trees, timers and components
// all expect a message manager, and JUCE must not be started and stopped per test.
int main (int argc, char** argv)
{
    testing::InitGoogleMock (&argc, argv);
    XSetErrorHandler (ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
