#include "standalone/FerroluxApp.h"

namespace juce
{

PropertiesFile::Options FerroluxApp::settingsOptions()
{
    PropertiesFile::Options options;
    options.applicationName = "app";
    options.filenameSuffix = ".settings";
    options.folderName = "";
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
    appProperties.setStorageParameters (settingsOptions());
}

FerroluxApp::~FerroluxApp()
{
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
    mainWindow = nullptr;
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

void FerroluxApp::shutdown()
{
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
