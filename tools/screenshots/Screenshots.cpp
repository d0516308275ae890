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

#include <cstdlib>
#include <iostream>

namespace
{
    // std::exit does not unwind the stack, so the destructors of run's locals are skipped when a
    // step fails.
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

    /** Fails when a label, text box, button or list box shows one of the machine's own paths. */
    void requireNoMachinePaths (juce::Component& c, const juce::StringArray& paths, const juce::String& tab)
    {
        // Other component types leave the text empty and so pass, but their children are still
        // visited.
        juce::String text;

        if (auto* label = dynamic_cast<juce::Label*> (&c))
            text = label->getText();
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
            text = editor->getText();
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
            text = button->getButtonText();
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            text = box->getText();

        // String::contains is true for an empty argument, so an empty path has to be let through
        // explicitly.
        for (const auto& path : paths)
            require (path.isEmpty() || ! text.contains (path),
                     tab + ": \"" + text + "\" shows this machine's path " + path);

        for (auto* child : c.getChildren())
            requireNoMachinePaths (*child, paths, tab);
    }

    void writePng (juce::Component& c, const juce::File& file)
    {
        // At scale 1 the picture has exactly the component's size in pixels.
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        // FileOutputStream appends to an existing file, so without this the new picture would land
        // behind the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        require (out.openedOk() && png.writeImageToStream (image, out), "cannot write " + file.getFullPathName());
        std::cout << file.getFullPathName() << std::endl;
    }

    int run (const juce::File& folder)
    {
        require (folder.createDirectory(), "cannot create " + folder.getFullPathName());

        // TemporaryFile serves only to pick an unused name, at which a folder is then made.
        juce::TemporaryFile scratch;
        const auto work = scratch.getFile();
        require (work.createDirectory(), "cannot create a scratch folder");

        // The published images show the account's folders below "~", never this machine's own
        // paths. HOME is a scratch folder while they are painted, so that "~" keeps whatever the
        // session might write there out of the real home.
        juce::StringArray machinePaths { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(),
                                         juce::File::getCurrentWorkingDirectory().getFullPathName(),
                                         work.getFullPathName() };

        // The machine's paths are gathered before HOME is changed below; afterwards the home
        // lookup could yield the scratch folder instead of the real one.
        for (auto* name : { "FERROLUX_USER_DATA_DIR", "FERROLUX_COMMON_DATA_DIR", "FERROLUX_DESKTOP_DIR",
                            "FERROLUX_DOWNLOAD_DIR", "FERROLUX_HOME_DIR" })
            machinePaths.add (juce::SystemStats::getEnvironmentVariable (name, {}));

        machinePaths.removeEmptyStrings();
        // A working directory of "/" would otherwise match any text with a slash in it.
        machinePaths.removeString ("/");
        const auto home = work.getChildFile ("home");
        require (home.getChildFile ("Downloads").createDirectory() && home.getChildFile ("Desktop").createDirectory(),
                 "cannot create the scratch home");
        // This comes before the processor and its session are created, so whatever they look up
        // through HOME lands in the scratch folder.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        StandinWebsite website { "tester:secret" };
        StandinServer server;
        StandinFileStore store { [&server] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
        store.loadDefaultFixture();
        attachFileStore (server, store);

        auto processor = makeStandinProcessor (work, website, server);
        auto& session = processor->getSession();
        session.getUserSettings().setValue ("showWizard", "no");
        session.getUserSettings().setValue ("showReferralSurvey", "no");
        session.getUserSettings().setValue ("recorderWavDir", "~/Downloads");
        session.getUserSettings().setValue ("sourceWavDir", "~");
        session.getUserSettings().setValue ("logFileName", "~/Desktop/Halvorin.txt");

        auto editor = std::make_unique<MainEditor> (*processor, session);
        editor->setSize (MainEditor::editorWidth, MainEditor::editorHeight);

        // The connect call runs on a pool thread while this thread keeps delivering messages in
        // pumpUntil. Called directly, it would hold up the message loop until it returned.
        session.getThreadPool().addJob ([&session] { session.connectToServer(); });
        // State 2 alone is not enough: the equipment data must have arrived too, because the rack
        // is filled next.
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

        // The condition is never true, so this simply delivers messages for 1.5 seconds, and
        // running into the timeout is the expected outcome. triggerClick only posts its click, so
        // the toggles have no effect until messages are delivered.
        sessiontest::pumpUntil ([&] { return false; }, 1500);

        // The names follow the tab order: index i selects both the tab and the file name, so a
        // reordered or added tab needs a change here and in the loop.
        static const char* names[] = { "connection", "source", "equipment", "bounce", "schedule", "preferences" };

        for (int i = 0; i < 6; ++i)
        {
            editor->tabs.setCurrentTabIndex (i);
            // Gives the newly shown tab 600 ms of messages to settle before it is checked and
            // painted.
            sessiontest::pumpUntil ([&] { return false; }, 600);
            // The check precedes the write, so a tab that shows a machine path is never saved;
            // pictures of earlier tabs stay in the folder.
            requireNoMachinePaths (*editor, machinePaths, names[i]);
            writePng (*editor, folder.getChildFile (juce::String (names[i]) + ".png"));
        }

        // The editor holds references to the processor and its session, so it must go first.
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
    // A relative folder is resolved against the working directory; an absolute one is taken as it
    // is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto code = run (folder);
    // By now run has released the editor and the processor, so neither can still be using the
    // shared objects deleted here.
    juce::DeletedAtShutdown::deleteAll();
    return code;
}
