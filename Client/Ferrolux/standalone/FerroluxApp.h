#pragma once

#include "standalone/DemoReport.h"
#include "standalone/FerroluxWindow.h"

namespace juce
{

/** The standalone program's application object: the per-user settings file
    (Ferrolux.settings in the program's data folder, Paths::userSupportDir) and the one main
    window. Message thread. */
class FerroluxApp : public JUCEApplication
{
public:
    FerroluxApp();
    ~FerroluxApp() override;

    const String getApplicationName() override { return appName; }
    const String getApplicationVersion() override { return "8.3.7"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const String&) override {}
    /** Saves the processor state, dismisses modal components and quits once none is left,
        looking again every 100 ms. */
    void systemRequestedQuit() override;

    virtual FerroluxWindow* createWindow();

    FerroluxWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    ApplicationProperties& getProperties() noexcept { return appProperties; }
    /** The storage options of the settings file. */
    static PropertiesFile::Options settingsOptions();
    /** What quitting does; JUCE's quit (tests replace it). */
    std::function<void()> quitAction = [] { JUCEApplicationBase::quit(); };

protected:
    ApplicationProperties appProperties;
    std::unique_ptr<FerroluxWindow> mainWindow;
    String appName;
    /** Made by initialise when FERROLUX_DEMO_REPORT names a file (the demo script's seam). */
    std::unique_ptr<DemoReport> demoReport;

    /** The channel configurations the window hands to the holder: {2, 2}, {1, 1}, {1, 2}. */
    static Array<FerroluxPluginHolder::PluginInOuts> channelConfigurations();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerroluxApp)
};

} // namespace juce
