/*
 * Runs the real application object and window against fake audio devices and pumps the message
 * loop between steps, because moves, scale changes and retries take effect there. Each test sets
 * up a ScopedTestHome first, then a probe shared with the fake devices, then the app or window.
 * The probe outlives them, so it can still tell afterwards whether a device called back too late.
 * Tests that show a window are skipped where no window manager answers.
 */
#include "editor/MainEditor.h"
#include "session/Session.h"
#include "standalone/FerroluxApp.h"
#include "standalone/tests/StandaloneTestSupport.h"

#include <gtest/gtest.h>

/*  The application object and its window on the test display, with fake devices and a
    temporary home: where the window opens, what a quit leaves in the settings file, how the
    window follows its editor, and the two ways of quitting with the output-device dialog open.
*/

namespace
{
    FakeDeviceSetup device (const juce::String& name)
    {
        FakeDeviceSetup s;
        s.name = name;
        return s;
    }

    /** The program's application object with fake devices and a quit the test can see. */
    struct TestApp : juce::FerroluxApp
    {
        // Replaces the quit with a counter, so the test process keeps running and can check that a
        // quit came once, or not yet.
        explicit TestApp (std::shared_ptr<FakeDeviceProbe> p) : probe (std::move (p))
        {
            quitAction = [this] { ++quits; };
        }

        // Builds the window from the app's own settings and channel layouts, with two working fake
        // devices in place of the machine's. The settings file is therefore the real one inside
        // the temporary home.
        juce::FerroluxWindow* createWindow() override
        {
            const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
            return new juce::FerroluxWindow (appName, background, appProperties.getUserSettings(), juce::String(),
                                             channelConfigurations(),
                                             fakeDeviceTypes (probe, { { device ("Studio Out"), device ("Second Out") } }));
        }

        // Shared with the test, which reads the counters after the app is gone.
        std::shared_ptr<FakeDeviceProbe> probe;
        int quits = 0;
    };

    // There is no primary display to dereference on a machine without a screen, so call this after
    // the skip check.
    juce::Rectangle<int> mainUserArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    // Counts dialog windows on the desktop. An alert is not a DialogWindow and does not add to the
    // number.
    int dialogsOnScreen()
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
                ++n;
        return n;
    }

    /** The window manager may put its border around the window: the client then lies a few pixels
        inside the position asked for. */
    void expectNear (juce::Point<int> actual, juce::Point<int> expected)
    {
        EXPECT_LE (std::abs (actual.x - expected.x), 4) << actual.toString() << " vs " << expected.toString();
        EXPECT_LE (std::abs (actual.y - expected.y), 4) << actual.toString() << " vs " << expected.toString();
    }

    // Opens the file afresh, so the checks see what reached the disk and not what the app holds in
    // memory. The options must be the app's own for the format to match.
    std::unique_ptr<juce::PropertiesFile> readSettings (const ScopedTestHome& home)
    {
        return std::make_unique<juce::PropertiesFile> (home.getSettingsFile(), juce::FerroluxApp::settingsOptions());
    }
}

// Two runs share one home. The first checks the centred start, changes a parameter, moves the
// window and quits; the second must come up with the same position and value.
TEST (StandaloneWindow, firstStartIsCentredAndAQuitStoresWhatTheNextStartRestores)
{
    // Stands first in the test body because it returns from it: a skipped test leaves the
    // environment untouched.
    SKIP_WITHOUT_WINDOW_MANAGER();
    // Declared before the app, so the variables point into the temporary folder when the app looks
    // for its settings, and are restored after it has gone.
    ScopedTestHome home;
    auto probe = std::make_shared<FakeDeviceProbe>();
    float stored = -1.0f;
    juce::Point<int> storedPosition;

    {
        TestApp app (probe);
        app.initialise ({});
        auto* window = app.getMainWindow();
        ASSERT_NE (window, nullptr);
        pumpMessages (100);

        EXPECT_EQ (window->getName(), "Ferrolux");
        EXPECT_TRUE (window->isVisible());
        const auto size = window->getBounds();
        // -100 for both coordinates means nothing is stored, so this yields the centred place for
        // the size the window really has.
        const auto centred = juce::FerroluxWindow::placeInitialBounds (-100, -100, size.getWidth(), size.getHeight(), {}, mainUserArea());
        expectNear (window->getPosition(), centred.getPosition());
        EXPECT_EQ (window->getOutputDeviceButton().getBounds(),
                   juce::Rectangle<int> (window->getWidth() - 200, 3, 110, 22));

        auto* parameter = window->getPluginHolder()->processor->getParameters()[0];
        // Goes to the end of the range further from the default: 0 for a default of 0.7, 1 for a
        // default of 0.2. A second start that merely came up with defaults would then fail the
        // comparison.
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        stored = parameter->getValue();
        window->setTopLeftPosition (60, 70);
        pumpMessages (100);
        // Read back after the pump, since the window manager may have put the window a few pixels
        // from 60, 70; the file must hold where it really was.
        storedPosition = window->getPosition();
        // The editor may show its first-start survey: the quit dismisses it and quits on the retry.
        app.systemRequestedQuit();
        // Long enough for the retry, which comes 100 ms after a quit that met an open dialog.
        pumpMessages (300);
        EXPECT_EQ (app.quits, 1);
        app.shutdown();
        EXPECT_EQ (app.getMainWindow(), nullptr);
    }

    ASSERT_TRUE (home.getSettingsFile().existsAsFile());
    EXPECT_FALSE (home.getHome().getChildFile (".app").exists()) << "nothing outside the program's data folder";
    const auto file = readSettings (home);
    EXPECT_EQ (file->getIntValue ("windowX"), storedPosition.x);
    EXPECT_EQ (file->getIntValue ("windowY"), storedPosition.y);
    EXPECT_TRUE (file->getValue ("filterState").isNotEmpty());
    EXPECT_TRUE (file->containsKey ("audioSetup"));
    // The fallback is false, so true has to come from the file.
    EXPECT_TRUE (file->getBoolValue ("shouldMuteInput", false));
    // Checked once the app is gone: no device may call back after its device type was destroyed.
    EXPECT_EQ (probe->callsAfterTypeGone.load(), 0);

    TestApp again (probe);
    again.initialise ({});
    pumpMessages (100);
    // The place is compared with a tolerance because the window manager has a say in it; the
    // parameter below must match exactly.
    expectNear (again.getMainWindow()->getPosition(), storedPosition);
    EXPECT_EQ (again.getMainWindow()->getPluginHolder()->processor->getParameters()[0]->getValue(), stored);
    again.shutdown();
}

// The size flows from the editor outwards: the content takes the editor's size, the window adds
// its border, and the title-bar button keeps its distance from the right edge.
TEST (StandaloneWindow, theWindowWrapsItsEditorAndFollowsItsSize)
{
    SKIP_WITHOUT_WINDOW_MANAGER();
    ScopedTestHome home;
    auto probe = std::make_shared<FakeDeviceProbe>();
    // Settings in memory only. The window holds a pointer to them, so they are declared before it
    // and destroyed after it.
    juce::PropertySet settings;
    juce::FerroluxWindow window ("Ferrolux", juce::Colours::darkgrey, &settings, {}, programChannels(),
                                 fakeDeviceTypes (probe, { { device ("Studio Out") } }));
    window.setVisible (true);
    pumpMessages (100);

    auto* editor = window.getPluginHolder()->processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window.isResizable(), editor->isResizable());
    const auto border = window.getContentComponentBorder();
    EXPECT_EQ (window.getContentComponent()->getBounds().getTopLeft(), juce::Point<int> (border.getLeft(), border.getTop()));
    // Equal rectangles mean that the editor sits at 0, 0 and fills the content, with no strip left
    // for a notice.
    EXPECT_EQ (window.getContentComponent()->getLocalBounds(), editor->getBounds());

    editor->setSize (editor->getWidth() + 40, editor->getHeight() + 20);
    pumpMessages (50);
    EXPECT_EQ (window.getContentComponent()->getLocalBounds(), editor->getBounds());
    EXPECT_EQ (window.getWidth(), editor->getWidth() + border.getLeftAndRight());
    EXPECT_EQ (window.getHeight(), editor->getHeight() + border.getTopAndBottom());
    EXPECT_EQ (window.getOutputDeviceButton().getX(), window.getWidth() - 200);

    // The input-mute switch changing shows no notice: the editor keeps the whole content.
    auto& mute = window.getPluginHolder()->getMuteInputValue();
    // A Value tells its listeners asynchronously. Without a pump after each change, false and true
    // could merge into no visible change at all.
    mute = false;
    pumpMessages (50);
    mute = true;
    pumpMessages (50);
    EXPECT_EQ (window.getContentComponent()->getLocalBounds(), editor->getBounds());
    for (auto* child : window.getContentComponent()->getChildren())
        EXPECT_TRUE (child == editor || ! child->isVisible());
}

// The scale belongs to the whole desktop, while the components keep their unscaled sizes. The
// checks on editor, content and window therefore expect the same numbers for each case, and the
// scale shows up in the peer's bounds alone.
TEST (StandaloneWindow, aUiSizeChangeFitsTheWindowAroundTheWholeEditorAtEveryScale)
{
    SKIP_WITHOUT_WINDOW_MANAGER();
    ScopedTestHome home;
    auto probe = std::make_shared<FakeDeviceProbe>();
    juce::PropertySet settings;
    juce::FerroluxWindow window ("Ferrolux", juce::Colours::darkgrey, &settings, {}, programChannels(),
                                 fakeDeviceTypes (probe, { { device ("Studio Out") } }));
    window.setTopLeftPosition (40, 30);
    window.setVisible (true);
    pumpMessages (100);

    auto* editor = dynamic_cast<MainEditor*> (window.getPluginHolder()->processor->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    auto& desktop = juce::Desktop::getInstance();
    // Puts the scale back even when an ASSERT leaves the test early; otherwise the tests that
    // follow would run at 1.2 or 0.8.
    const struct ScaleBack { ~ScaleBack() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); } } scaleBack;
    const auto border = window.getContentComponentBorder();
    const juce::Rectangle<int> editorArea (MainEditor::editorWidth, MainEditor::editorHeight);

    // The scale goes from 1.2 down to 0.8 and up again to 1.0, so the window has to follow in both
    // directions.
    struct Case { int uiSize; float scale; const char* shot; };
    const Case cases[] = { { 3, 1.2f, "standalone-ui-size-large.png" },
                           { 1, 0.8f, "standalone-ui-size-small.png" },
                           { 2, 1.0f, "standalone-ui-size-medium.png" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uiSize);
        editor->session->getUserSettings().setValue ("uiSize", c.uiSize);
        // Waits for the scale to follow the setting. The comparison is exact, so the factors in
        // the table must be the same floats the program sets.
        ASSERT_TRUE (pumpUntil ([&] { return desktop.getGlobalScaleFactor() == c.scale; }, 3000));
        pumpMessages (300);

        // The editor keeps its own layout, the content holds exactly it and the window holds the content.
        EXPECT_EQ (editor->getBounds(), editorArea);
        EXPECT_EQ (window.getContentComponent()->getLocalBounds(), editorArea);
        EXPECT_EQ (window.getWidth(), editorArea.getWidth() + border.getLeftAndRight());
        EXPECT_EQ (window.getHeight(), editorArea.getHeight() + border.getTopAndBottom());
        // Margins of 25 on the left and right and 18 at the top; 51 - 18 leaves 33 below.
        EXPECT_EQ (editor->tabs.getBounds(), juce::Rectangle<int> (25, 18, editorArea.getWidth() - 50, editorArea.getHeight() - 51));

        // On screen the window takes its size times the scale, and stays on the display.
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // Two pixels of tolerance, as scaled sizes are rounded to whole pixels.
        EXPECT_NEAR (peer->getBounds().getWidth(), window.getWidth() * c.scale, 2.0);
        EXPECT_NEAR (peer->getBounds().getHeight(), window.getHeight() * c.scale, 2.0);
        EXPECT_TRUE (desktop.getDisplays().getPrimaryDisplay()->totalArea.contains (window.getScreenBounds()))
            << window.getScreenBounds().toString();

        juce::File folder (FERROLUX_TEST_ARTEFACT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (c.shot);
        // FileOutputStream appends to an existing file, so an image from an earlier run has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // The snapshot is scaled too, which gives the picture the size seen on screen.
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds(), true, c.scale), out));
    }
}

// Starts with no open device, checks the strip that says so, then opens a working device and
// expects the strip to go. The strip adds its height to the window and moves the editor down by
// the same amount.
TEST (StandaloneWindow, withNoAudioDeviceOpenTheWindowSaysSoAboveTheEditor)
{
    SKIP_WITHOUT_WINDOW_MANAGER();
    ScopedTestHome home;
    auto probe = std::make_shared<FakeDeviceProbe>();
    juce::PropertySet settings;
    auto broken = device ("Broken Out");
    broken.failsToOpen = true;
    juce::FerroluxWindow window ("Ferrolux", juce::Colours::darkgrey, &settings, {}, programChannels(),
                                 fakeDeviceTypes (probe, { { broken, device ("Studio Out") } }));
    window.setVisible (true);
    pumpMessages (100);

    auto& holder = *window.getPluginHolder();
    // The rest of the test depends on this: the first device refuses to open and the working one
    // must not have been picked in its place.
    ASSERT_EQ (holder.deviceManager.getCurrentAudioDevice(), nullptr);
    auto* content = dynamic_cast<juce::FerroluxWindow::MainContentComponent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);
    auto* editor = content->getEditor();
    const auto& notice = content->getNotificationArea();
    const auto border = window.getContentComponentBorder();
    const auto bar = juce::FerroluxWindow::MainContentComponent::notificationHeight;

    EXPECT_TRUE (content->isNotificationShown());
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (0, 0, editor->getWidth(), bar));
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (0, bar)) << "the notice covers nothing of the editor";
    EXPECT_EQ (window.getHeight(), editor->getHeight() + bar + border.getTopAndBottom());

    {
        juce::File folder (FERROLUX_TEST_ARTEFACT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile ("standalone-no-audio-device.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), out));
    }

    // A device that opens takes the notice away and the window fits the editor alone again.
    auto setup = holder.deviceManager.getAudioDeviceSetup();
    // Changes the output name alone and keeps the rest of the current setup. The call below
    // returns an error message on failure, hence the comparison with a blank String.
    setup.outputDeviceName = "Studio Out";
    EXPECT_EQ (holder.deviceManager.setAudioDeviceSetup (setup, true), juce::String());
    // The notice follows the device manager through the message loop, not within the call above.
    ASSERT_TRUE (pumpUntil ([&] { return ! content->isNotificationShown(); }, 3000));
    pumpMessages (100);
    EXPECT_FALSE (notice.isVisible());
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (window.getHeight(), editor->getHeight() + border.getTopAndBottom());
}

// A system quit that meets a modal dialog takes two steps: the first call saves the state and
// dismisses the dialog, and a later retry does the quitting.
TEST (StandaloneWindow, aSystemQuitDismissesTheDialogAndQuitsOnTheRetry)
{
    SKIP_WITHOUT_WINDOW_MANAGER();
    ScopedTestHome home;
    auto probe = std::make_shared<FakeDeviceProbe>();
    TestApp app (probe);
    app.initialise ({});
    pumpMessages (100);

    auto* holder = app.getMainWindow()->getPluginHolder();
    holder->showAudioSettingsDialog();
    pumpMessages (100);
    ASSERT_NE (holder->getAudioSettingsDialog(), nullptr);
    EXPECT_EQ (holder->getAudioSettingsDialog()->getName(), "Audio Output Devices");
    EXPECT_TRUE (holder->getAudioSettingsDialog()->isCurrentlyModal());

    app.systemRequestedQuit();
    // Checked before messages are pumped again, so the retry cannot have run yet.
    EXPECT_EQ (app.quits, 0) << "a modal dialog was open";
    EXPECT_TRUE (app.getProperties().getUserSettings()->getValue ("filterState").isNotEmpty());

    EXPECT_TRUE (pumpUntil ([] { return dialogsOnScreen() == 0; }, 2000));
    EXPECT_TRUE (pumpUntil ([&] { return app.quits == 1; }, 2000)) << "the retry 100 ms later quits";
    app.shutdown();
}

// The hardest moment to close: audio is running on another thread, and a dialog with an alert on
// top is open. Closing saves the state and asks to quit; the end of the block then destroys the
// window, which must take both along.
TEST (StandaloneWindow, closingWithTheDialogOpenLeavesNoDialogAndNoCallsBehind)
{
    SKIP_WITHOUT_WINDOW_MANAGER();
    ScopedTestHome home;
    auto probe = std::make_shared<FakeDeviceProbe>();   // devices run on their own thread here
    juce::PropertySet settings;
    int quits = 0;

    {
        auto broken = device ("Broken Out");
        broken.failsToOpen = true;
        juce::FerroluxWindow window ("Ferrolux", juce::Colours::darkgrey, &settings, {}, programChannels(),
                                     fakeDeviceTypes (probe, { { device ("Studio Out"), broken } }));
        window.onQuit = [&] { ++quits; };
        window.setVisible (true);
        // Several blocks must have been played, so that the window is closed while the device
        // thread is really calling back.
        ASSERT_TRUE (pumpUntil ([&] { return probe->blocks.load() > 5; }, 5000)) << "the device plays";

        auto* holder = window.getPluginHolder();
        holder->showAudioSettingsDialog();
        pumpMessages (100);
        ASSERT_EQ (dialogsOnScreen(), 1);

        // An error alert over the dialog as well.
        auto* panel = dynamic_cast<juce::FerroluxPluginHolder::SettingsComponent&> (*holder->getAudioSettingsDialog()->getContentComponent())
                          .getDeviceSelector().getSettingsPanel();
        // Picks the second device, Broken Out, whose failure to open raises the alert. The
        // synchronous notification handles the choice inside this call.
        panel->getDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
        pumpMessages (50);
        ASSERT_NE (panel->getErrorAlert(), nullptr);

        window.closeButtonPressed();
        EXPECT_EQ (quits, 1);
        EXPECT_TRUE (settings.getValue ("filterState").isNotEmpty());
    }

    // Gone with the window, not later: a dialog deleted afterwards would leave the listeners of a
    // device manager that no longer exists.
    EXPECT_EQ (dialogsOnScreen(), 0);
    // Gives anything still queued for later a chance to run before the counts are taken again.
    pumpMessages (200);
    EXPECT_EQ (dialogsOnScreen(), 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (probe->callsAfterTypeGone.load(), 0);
    // Shows that the device type really was destroyed; without that, the zero above would prove
    // nothing.
    EXPECT_TRUE (probe->typeGone.load());
}

// Creates app objects without initialising them, so no window opens and the test needs no display.
// The settings folder is chosen while the app is constructed, which is why the environment is
// changed before each app and not after.
TEST (StandaloneWindow, anOlderVersionsSettingsAreTakenOverOnlyByTheDefaultDataFolder)
{
    ScopedTestHome home;
    const auto old = home.getHome().getChildFile (".app/app.settings");
    {
        juce::PropertiesFile oldFile (old, juce::FerroluxApp::settingsOptions());
        oldFile.setValue ("windowX", 123);
        // Has to be on disk before the first app looks for it, so the save is explicit and a
        // failure ends the test.
        ASSERT_TRUE (oldFile.save());
    }

    // A moved data folder (the tests, the demo) is a profile of its own and starts clean.
    {
        juce::FerroluxApp app;
        EXPECT_FALSE (app.getProperties().getUserSettings()->containsKey ("windowX"));
    }

    // The default one takes the old settings over on its first start and leaves the old file.
    const auto savedOverride = juce::SystemStats::getEnvironmentVariable ("FERROLUX_USER_DATA_DIR", {});
    // Without the override the data folder falls back to the default below XDG_CONFIG_HOME, which
    // still points into the temporary home.
    unsetenv ("FERROLUX_USER_DATA_DIR");
    {
        juce::FerroluxApp app;
        auto* settings = app.getProperties().getUserSettings();
        EXPECT_EQ (settings->getFile().getFullPathName(),
                   home.getHome().getChildFile (".config/Application Support/Halvorin/Ferrolux/Ferrolux.settings").getFullPathName());
        EXPECT_EQ (settings->getIntValue ("windowX"), 123);
        // The new file is already written at this point, without a quit or an explicit save.
        EXPECT_TRUE (settings->getFile().existsAsFile());
    }
    // The checks in the block above do not return early, so the override is put back even when one
    // of them fails.
    setenv ("FERROLUX_USER_DATA_DIR", savedOverride.toRawUTF8(), 1);
    EXPECT_TRUE (old.existsAsFile());
}
