// screenshots <folder>: paints the editor's six tabs, connected to the in-process stand-ins,
// into <folder>/<tab>.png. Exits non-zero, naming the step, when something does not arrive.

#include "editor/MainEditor.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include "StandinFileStore.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

#include <iostream>

namespace
{
    [[noreturn]] void fail (const juce::String& step)
    {
        std::cerr << "screenshots: " << step << std::endl;
        std::exit (1);
    }

    void require (bool ok, const juce::String& step)
    {
        if (! ok)
            fail (step);
    }

    void writePng (juce::Component& c, const juce::File& file)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        require (out.openedOk() && png.writeImageToStream (image, out), "cannot write " + file.getFullPathName());
        std::cout << file.getFullPathName() << std::endl;
    }

    int run (const juce::File& folder)
    {
        require (folder.createDirectory(), "cannot create " + folder.getFullPathName());

        juce::TemporaryFile scratch;
        const auto work = scratch.getFile();
        require (work.createDirectory(), "cannot create a scratch folder");

        StandinWebsite website { "tester:secret" };
        StandinServer server;
        StandinFileStore store { [&server] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
        store.loadDefaultFixture();
        attachFileStore (server, store);

        auto processor = makeStandinProcessor (work, website, server);
        auto& session = processor->getSession();
        session.getUserSettings().setValue ("showWizard", "no");
        session.getUserSettings().setValue ("showReferralSurvey", "no");

        auto editor = std::make_unique<MainEditor> (*processor, session);
        editor->setSize (MainEditor::editorWidth, MainEditor::editorHeight);

        session.getThreadPool().addJob ([&session] { session.connectToServer(); });
        require (sessiontest::pumpUntil ([&] { return session.getConnectionState() == 2 && session.getEquip (6) != nullptr; }, 20000),
                 "the stand-in server did not grant the connection");

        editor->equipTab.insertEquipment (1005, 0);
        editor->equipTab.insertEquipment (1007, 1);
        require (sessiontest::pumpUntil ([&] { return editor->equipTab.getNumSlotHolders() == 2; }, 10000),
                 "the two-unit rack did not build");

        // The schedule shows the stand-in's two bus compressors; the second carries another
        // user's reservation.
        for (auto& row : editor->scheduleComp.getEquipFilter().getRows())
            if (row.toggle->getButtonText().startsWith ("Bus Compressor"))
                row.toggle->triggerClick();

        sessiontest::pumpUntil ([&] { return false; }, 1500);

        static const char* names[] = { "connection", "source", "equipment", "bounce", "schedule", "preferences" };

        for (int i = 0; i < 6; ++i)
        {
            editor->tabs.setCurrentTabIndex (i);
            sessiontest::pumpUntil ([&] { return false; }, 600);
            writePng (*editor, folder.getChildFile (juce::String (names[i]) + ".png"));
        }

        editor.reset();
        processor.reset();
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: screenshots <folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto code = run (folder);
    juce::DeletedAtShutdown::deleteAll();
    return code;
}
