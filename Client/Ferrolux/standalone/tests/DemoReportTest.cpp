#include "editor/MainEditor.h"
#include "standalone/FerroluxApp.h"
#include "standalone/tests/StandaloneTestSupport.h"

#include "StandinFileStore.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

/*  The demo script's seam: the program, connected to the in-process stand-ins with a file store,
    reports where the demo's click targets are. At the "Large" UI size (the desktop scaled by
    1.2) the real pointer, moved by xdotool to the middle of each reported target, is seen by the
    program over that target, also when the program's own mouse state has fallen behind the
    pointer. (The level line is checked end to end by the demo's own tests.)
*/

namespace
{
    /** Sets environment variables for one scope and puts back what was there. */
    struct ScopedEnvironment
    {
        explicit ScopedEnvironment (std::initializer_list<std::pair<const char*, juce::String>> values)
        {
            for (const auto& [name, value] : values)
            {
                saved.emplace_back (name, juce::SystemStats::getEnvironmentVariable (name, {}));
                setenv (name, value.toRawUTF8(), 1);
            }
        }

        ~ScopedEnvironment()
        {
            for (const auto& [name, value] : saved)
            {
                if (value.isEmpty())
                    unsetenv (name);
                else
                    setenv (name, value.toRawUTF8(), 1);
            }
        }

        std::vector<std::pair<const char*, juce::String>> saved;
    };

    struct DemoApp : juce::FerroluxApp
    {
        juce::FerroluxWindow* createWindow() override
        {
            FakeDeviceSetup out;
            out.name = "Studio Out";
            const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
            return new juce::FerroluxWindow (appName, background, appProperties.getUserSettings(), juce::String(),
                                             channelConfigurations(),
                                             fakeDeviceTypes (std::make_shared<FakeDeviceProbe>(), { { out } }));
        }

        juce::DemoReport* getDemoReport() const { return demoReport.get(); }
    };

    juce::Rectangle<int> targetIn (const juce::String& report, const juce::String& name)
    {
        for (const auto& line : juce::StringArray::fromLines (report))
        {
            const auto words = juce::StringArray::fromTokens (line, " ", {});

            if (words.size() == 6 && words[0] == "target" && words[1] == name)
                return { words[2].getIntValue(), words[3].getIntValue(), words[4].getIntValue(), words[5].getIntValue() };
        }

        return {};
    }

    bool movePointer (juce::Component& window, juce::Point<int> p)
    {
        const auto id = juce::String ((juce::uint64) (juce::pointer_sized_uint) window.getWindowHandle());
        juce::ChildProcess xdotool;
        return xdotool.start (juce::StringArray { "xdotool", "mousemove", "--window", id, juce::String (p.x), juce::String (p.y) })
               && xdotool.waitForProcessToFinish (5000) && xdotool.getExitCode() == 0;
    }

    void saveSnapshot (juce::Component& c, const juce::String& name)
    {
        juce::File folder (FERROLUX_TEST_ARTEFACT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out));
    }

    bool haveXdotool()
    {
        juce::ChildProcess probe;
        return probe.start (juce::StringArray { "xdotool", "version" }) && probe.waitForProcessToFinish (5000)
               && probe.getExitCode() == 0;
    }
}

TEST (DemoReport, atALargerUiSizeThePointerMovedToEachReportedTargetIsOverIt)
{
    SKIP_WITHOUT_WINDOW_MANAGER();

    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool";

    ScopedTestHome home;
    StandinWebsite website { "tester:secret" };
    StandinServer server;
    StandinFileStore store { [&server] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
    store.loadDefaultFixture();
    attachFileStore (server, store);

    juce::XmlElement user ("UserSettings");
    user.setAttribute ("email", "user@example.org");
    user.setAttribute ("password", "cGFzcw==");
    user.setAttribute ("setServerAddr", "yes");
    user.setAttribute ("serverAddr", "127.0.0.1");
    user.setAttribute ("serverPort", server.getPort());
    user.setAttribute ("showWizard", "no");
    user.setAttribute ("showReferralSurvey", "no");
    user.setAttribute ("uiSize", 3);
    ASSERT_TRUE (user.writeTo (home.getHome().getChildFile ("user/user.xml")));

    const auto reportFile = home.getHome().getChildFile ("demo-report.txt");
    ScopedEnvironment environment { { "FERROLUX_WEBSITE_BASE", website.getBaseUrl() },
                                    { "FERROLUX_WEBSITE_CREDENTIAL", "tester:secret" },
                                    { "FERROLUX_CONNECT_AT_START", "1" },
                                    { "FERROLUX_DEMO_REPORT", reportFile.getFullPathName() } };

    {
        DemoApp app;
        app.quitAction = [] {};
        app.initialise ({});
        auto* window = app.getMainWindow();
        ASSERT_NE (window, nullptr);
        ASSERT_NE (app.getDemoReport(), nullptr);

        const auto report = [&] { return reportFile.loadFileAsString(); };
        const auto pointTo = [&] (const char* name)
        {
            const auto target = targetIn (report(), name);
            ASSERT_FALSE (target.isEmpty()) << "no " << name << " in the report:\n" << report();
            ASSERT_TRUE (movePointer (*window, target.getCentre()));
            EXPECT_TRUE (pumpUntil ([&] { return report().contains (juce::String ("pointer ") + name + "\n"); }, 5000))
                << name << " reported at " << target.toString() << "; the report:\n" << report();
        };

        // Connected, the editor shows its tabs and the transport; the SOURCE tab, clicked as the
        // demo does, shows the store's files.
        ASSERT_TRUE (pumpUntil ([&] { return ! targetIn (report(), "sourceTab").isEmpty() && ! targetIn (report(), "play").isEmpty(); },
                                30000)) << report();
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.2f);
        pointTo ("sourceTab");
        juce::ChildProcess click;
        ASSERT_TRUE (click.start (juce::StringArray { "xdotool", "click", "1" }) && click.waitForProcessToFinish (5000));
        const auto shown = pumpUntil ([&] { return ! targetIn (report(), "firstFile").isEmpty(); }, 10000);
        saveSnapshot (*window, "standalone-demo-targets-large-ui.png");
        auto* editor = dynamic_cast<MainEditor*> (window->getPluginHolder()->processor->getActiveEditor());
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (shown) << report() << "tab " << editor->tabs.getCurrentTabIndex() << ", SOURCE enabled "
                            << editor->tabs.getTabbedButtonBar().getTabButton (MainEditor::sourceIndex)->isEnabled();

        pointTo ("firstFile");
        pointTo ("play");

        // The program's mouse state left on the file row while the pointer is on play, as when
        // a move after the double-click is missed: a click at the pointer still reaches play.
        const auto row = targetIn (report(), "firstFile");
        window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                             row.getCentre().toFloat() / juce::Desktop::getInstance().getGlobalScaleFactor(), {},
                                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                             juce::Time::currentTimeMillis());
        ASSERT_FALSE (editor->playButton.isMouseOver());
        app.getDemoReport()->tick();
        EXPECT_TRUE (app.getDemoReport()->getText().contains ("pointer play\n")) << app.getDemoReport()->getText();

        // The play button shows up, then down once clicked.
        EXPECT_TRUE (report().contains ("playing 0\n")) << report();
        juce::ChildProcess press;
        ASSERT_TRUE (press.start (juce::StringArray { "xdotool", "click", "1" }) && press.waitForProcessToFinish (5000));
        EXPECT_TRUE (pumpUntil ([&] { return report().contains ("playing 1\n"); }, 5000)) << report();

        // A point outside every target is over none.
        const auto play = targetIn (reportFile.loadFileAsString(), "play");
        ASSERT_TRUE (movePointer (*window, { play.getRight() + 40, play.getCentreY() }));
        EXPECT_TRUE (pumpUntil ([&] { return reportFile.loadFileAsString().contains ("pointer none\n"); }, 5000));

        app.systemRequestedQuit();
        app.shutdown();
    }

    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}
