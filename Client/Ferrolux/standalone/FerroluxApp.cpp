#include "standalone/FerroluxApp.h"

#include "infra/Paths.h"
#include "infra/SettingsFile.h"

namespace juce
{

namespace
{
    /** An older settings file larger than this is not taken over. */
    constexpr int64 maxAdoptedSettingsBytes = 32 * 1024 * 1024;

    /** Where versions before this one kept the settings: JUCE's default for an application named
        "app" with no folder (~/.app/app.settings on Linux). */
    File oldSettingsFile()
    {
        PropertiesFile::Options old;
        old.applicationName = "app";
        old.filenameSuffix = ".settings";
        old.osxLibrarySubFolder = "Application Support/Halvorin/Ferrolux";
        return old.getDefaultFile();
    }

    /** A user's first start of this version takes over the settings an older version left in
        the old place. Only for the default data folder: a moved one (tests, the demo) is a profile
        of its own and starts clean. The old file stays where it is. */
    void adoptOldSettingsFile (const File& settingsFile)
    {
        const auto defaultFolder = File::getSpecialLocation (File::userApplicationDataDirectory)
                                       .getChildFile (Paths::supportSubPath);

        if (settingsFile.exists() || settingsFile.getParentDirectory() != defaultFolder)
            return;

        const auto old = oldSettingsFile();

        if (! old.existsAsFile() || old.getSize() > maxAdoptedSettingsBytes)
            return;

        // Through a temporary file: an interrupted copy leaves no half settings file behind.
        SettingsFile::writeAtomically (settingsFile, [&old] (OutputStream& out)
        {
            FileInputStream in (old);
            return in.openedOk() && out.writeFromInputStream (in, -1) == old.getSize();
        });
    }
}

PropertiesFile::Options FerroluxApp::settingsOptions()
{
    PropertiesFile::Options options;
    options.applicationName = "Ferrolux";
    options.filenameSuffix = ".settings";
    // An absolute folder name is taken as it is on every platform: the file lies in the
    // program's own data folder, beside user.xml, wherever FERROLUX_USER_DATA_DIR moves it.
    options.folderName = Paths::userSupportDir().getFullPathName();
    options.osxLibrarySubFolder = "Application Support/Halvorin/Ferrolux";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

Array<FerroluxPluginHolder::PluginInOuts> FerroluxApp::channelConfigurations()
{
    Array<FerroluxPluginHolder::PluginInOuts> channels;
    for (const auto& [ins, outs] : { std::pair<short, short> { 2, 2 }, { 1, 1 }, { 1, 2 } })
        channels.add ({ ins, outs });
    return channels;
}

FerroluxApp::FerroluxApp()
    : appName ("Ferrolux")
{
    const auto options = settingsOptions();
    adoptOldSettingsFile (options.getDefaultFile());
    appProperties.setStorageParameters (options);
}

FerroluxApp::~FerroluxApp()
{
    demoReport = nullptr;
    mainWindow = nullptr;
    appProperties.closeFiles();
}

FerroluxWindow* FerroluxApp::createWindow()
{
    const auto background = LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId);
    return new FerroluxWindow (appName, background, appProperties.getUserSettings(), String(), channelConfigurations());
}

void FerroluxApp::initialise (const String&)
{
    demoReport = nullptr;
    mainWindow = nullptr;
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);

    if (const auto report = SystemStats::getEnvironmentVariable ("FERROLUX_DEMO_REPORT", {}).trim(); report.isNotEmpty())
        demoReport = std::make_unique<DemoReport> (*mainWindow, File::getCurrentWorkingDirectory().getChildFile (report));
}

void FerroluxApp::shutdown()
{
    demoReport = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void FerroluxApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    auto* modal = ModalComponentManager::getInstance();

    if (modal->getNumModalComponents() > 0)
    {
        modal->cancelAllModalComponents();

        Timer::callAfterDelay (100, []
        {
            if (auto* app = dynamic_cast<FerroluxApp*> (JUCEApplicationBase::getInstance()))
                app->systemRequestedQuit();
        });
        return;
    }

    if (quitAction)
        quitAction();
}

} // namespace juce
