#pragma once

#include "standalone/FerroluxPluginHolder.h"
#include "standalone/tests/FakeAudioDevice.h"

#include <functional>

/** Runs the message loop for a while. */
void pumpMessages (int milliseconds);
/** Runs the message loop until the condition holds; false after timeoutMs. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000);
/** True with a display and a window manager that answers (real windows need both). */
bool haveWindowManager();

/** A temporary home for one test: HOME, XDG_CONFIG_HOME and the processor's folders point into
    it while it lives. */
class ScopedTestHome
{
public:
    ScopedTestHome();
    ~ScopedTestHome();

    juce::File getHome() const { return folder.getFile(); }
    /** Where the program keeps its settings: in its data folder (FERROLUX_USER_DATA_DIR). */
    juce::File getSettingsFile() const { return getHome().getChildFile ("user/Ferrolux.settings"); }

private:
    juce::TemporaryFile folder;
    juce::StringPairArray saved;
};

/** A device manager preparer that installs fake device types (one per entry). */
juce::FerroluxPluginHolder::DeviceManagerPreparer fakeDeviceTypes (std::shared_ptr<FakeDeviceProbe> probe,
                                                                   std::vector<std::vector<FakeDeviceSetup>> types);

/** The channel configurations the program hands its window. */
juce::Array<juce::FerroluxPluginHolder::PluginInOuts> programChannels();

#define SKIP_WITHOUT_WINDOW_MANAGER() \
    if (! haveWindowManager()) GTEST_SKIP() << "needs a display and a window manager (the test command starts openbox)"
