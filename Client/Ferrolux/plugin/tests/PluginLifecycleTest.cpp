// How processors are built and taken down by hosts: on a thread of the host's own while the
// message loop runs (a plug-in scanner, a headless host).

#include "plugin/MainProcessor.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using namespace sessiontest;

    SessionOptions quietOptions (const juce::File& folder)
    {
        auto o = optionsIn (folder);
        o.sourcePort = 0;
        return o;
    }
}

TEST (ProcessorLifecycle, aProcessorBuiltOffTheMessageThreadGetsAWholeParameterTree)
{
    // The parameter tree's own timer writes every parameter's value into its child of the state
    // on the message thread. Built on another thread, the processor must have typed its state
    // before that timer can first run: a flush into the untyped tree loses every value (and
    // JUCE asserts once per parameter). The host's thread is held half-way through the build
    // (its settings file is a pipe that nobody has written yet) while the message loop runs.
    juce::TemporaryFile folder;
    const auto options = quietOptions (folder.getFile());
    const auto settingsFile = options.userDataDir.getChildFile ("user.xml");
    ASSERT_EQ (::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0600), 0);

    std::unique_ptr<MainProcessor> built;
    std::atomic<bool> done { false };
    std::thread host ([&] { built = std::make_unique<MainProcessor> (options); done = true; });

    int writer = -1;
    ASSERT_TRUE (pumpUntil ([&]
    {
        writer = ::open (settingsFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;   // the host's thread is reading the settings
    }, 60000));

    pump (400);   // the tree's timer (10 Hz) has its chances while the build waits
    const char settings[] = "<UserSettings/>";
    EXPECT_EQ (::write (writer, settings, sizeof (settings) - 1), (ssize_t) sizeof (settings) - 1);
    ::close (writer);

    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }, 60000));
    host.join();
    pump (300);   // and once more after the build

    const auto state = built->getParameterTree().state;
    ASSERT_TRUE (state.hasType ("Ferrolux"));
    int params = 0, withoutValue = 0;

    for (const auto& child : state)
    {
        if (! child.hasType ("PARAM"))
            continue;

        ++params;
        withoutValue += child.hasProperty ("value") ? 0 : 1;
    }

    EXPECT_EQ (params, (int) built->getParameters().size());
    EXPECT_EQ (withoutValue, 0);

    built.reset();
    folder.getFile().deleteRecursively();
}
