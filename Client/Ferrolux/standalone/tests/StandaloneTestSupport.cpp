/*
 * Gives the window tests their surroundings: message pumping, a throwaway home folder, fake audio
 * devices and the program's channel layouts. A ScopedTestHome has to exist before the code that
 * looks up its folders, because it works by changing environment variables of the whole process.
 */
#include "standalone/tests/StandaloneTestSupport.h"
#include "testing/SessionTestSupport.h"

#include <cstdlib>

void pumpMessages (int milliseconds)
{
    sessiontest::pump (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return sessiontest::pumpUntil (condition, timeoutMs);
}

namespace
{
    const char* const homeVariables[] = { "HOME", "XDG_CONFIG_HOME", "FERROLUX_USER_DATA_DIR", "FERROLUX_COMMON_DATA_DIR" };
}

ScopedTestHome::ScopedTestHome()
{
    const auto home = folder.getFile();
    home.createDirectory();

    // Saved before the first setenv below, or the old values would be lost.
    for (auto* name : homeVariables)
        saved.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("FERROLUX_USER_DATA_DIR", home.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
    setenv ("FERROLUX_COMMON_DATA_DIR", home.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
    home.getChildFile ("user").createDirectory();
    home.getChildFile ("common").createDirectory();
}

ScopedTestHome::~ScopedTestHome()
{
    for (auto* name : homeVariables)
    {
        // An unset variable was saved as empty text, so empty means unset again; one that was set
        // but empty also ends up unset.
        const auto old = saved[name];

        if (old.isEmpty())
            unsetenv (name);
        else
            setenv (name, old.toRawUTF8(), 1);
    }

    // Needed because TemporaryFile's own clean-up does not remove a folder with contents.
    folder.getFile().deleteRecursively();
}

juce::FerroluxPluginHolder::DeviceManagerPreparer fakeDeviceTypes (std::shared_ptr<FakeDeviceProbe> probe,
                                                                   std::vector<std::vector<FakeDeviceSetup>> types)
{
    // Captures by value, so the preparer can run after this function has returned.
    return [probe, types] (juce::AudioDeviceManager& manager)
    {
        for (size_t i = 0; i < types.size(); ++i)
            manager.addAudioDeviceType (std::make_unique<FakeDeviceType> ("Fake type " + juce::String ((int) i + 1), types[i], probe));
    };
}

juce::Array<juce::FerroluxPluginHolder::PluginInOuts> programChannels()
{
    juce::Array<juce::FerroluxPluginHolder::PluginInOuts> channels;
    for (const auto& [ins, outs] : { std::pair<short, short> { 2, 2 }, { 1, 1 }, { 1, 2 } })
        channels.add ({ ins, outs });
    return channels;
}
