// The open editor while nothing happens: a round of every timer the editor runs (its status poll,
// its meter tick and each rack strip's meter tick) with nothing new to show repaints nothing,
// and the SOURCE page is only refreshed while it is in front. A processor on the stand-ins with
// two units in the rack; the timers are driven by hand.

#include "editor/MainEditor.h"
#include "editor/tests/EditorTestSupport.h"
#include "panels/framework/MeterGainComp.h"
#include "testing/RepaintCounter.h"
#include "testing/SessionTestAccess.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

namespace
{
    void collectStrips (juce::Component& c, std::vector<MeterGainComp*>& out)
    {
        if (auto* strip = dynamic_cast<MeterGainComp*> (&c))
            out.push_back (strip);

        for (auto* child : c.getChildren())
            collectStrips (*child, out);
    }

    struct IdleRig
    {
        IdleRig()
        {
            folder.createDirectory();
            processor = makeStandinProcessor (folder, website, server);
            auto& settings = session().getUserSettings();
            settings.setValue ("showReferralSurvey", "no");
            settings.setValue ("showWizard", "no");

            auto* s = &session();
            s->getThreadPool().addJob ([s] { s->connectToServer(); });
            EXPECT_TRUE (pumpUntil ([s] { return s->getConnectionState() == 2; }));

            editor = std::make_unique<MainEditor> (*processor, session());
            editor->stopTimer (MainEditor::statusTimer);
            editor->stopTimer (MainEditor::meterTimer);
            editor->setVisible (true);   // repaints travel up to a visible top level only
            editor->equipTab.insertEquipment (1005, 0);
            editor->equipTab.insertEquipment (1007, 1);
            editor->tabs.setCurrentTabIndex (MainEditor::equipmentIndex);
            pumpMessages (50);
        }

        ~IdleRig()
        {
            editor.reset();
            pumpMessages (20);
            processor.reset();
            folder.deleteRecursively();
        }

        Session& session() { return processor->getSession(); }

        /** One round of every timer the open editor runs. */
        void tickAll()
        {
            editor->timerCallback (MainEditor::statusTimer);
            editor->timerCallback (MainEditor::meterTimer);

            std::vector<MeterGainComp*> strips;
            collectStrips (*editor, strips);

            for (auto* strip : strips)
                strip->timerCallback (0);
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("editor-idle", "") };
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<MainEditor> editor;
    };
}

TEST (EditorIdle, aRoundOfTimersWithNothingNewRepaintsNothingAndMovingLevelsOnlyTheirMeters)
{
    EditorLook look;
    IdleRig rig;
    SessionTestAccess access (rig.session());
    access.setPlaying (true);

    for (int i = 0; i < 3; ++i)
        access.setAudioLink (i, { 0.3f, 0.2f, false, false, false });

    rig.tickAll();
    rig.tickAll();   // everything has settled

    auto& counter = RepaintCounter::installOn (*rig.editor);
    rig.tickAll();
    juce::String drawn;

    for (const auto& area : counter.areas)
        drawn << area.toString() << "; ";

    EXPECT_EQ (counter.count, 0) << "nothing changed, nothing is drawn again: " << drawn;

    // New levels on the first slot's links: only meters are drawn again, no wider than a bar.
    access.setAudioLink (0, { 0.6f, 0.05f, false, false, false });
    access.setAudioLink (1, { 0.6f, 0.05f, false, false, false });
    rig.tickAll();
    EXPECT_GT (counter.count, 0);

    for (const auto& area : counter.areas)
        EXPECT_LE (area.getWidth(), 16) << "a repaint wider than a meter bar: " << area.toString();
}

TEST (EditorIdle, theSourcePageIsRefreshedOnlyWhileInFront)
{
    IdleRig rig;
    auto& page = rig.editor->sourceComp;
    page.storageLabel.setText ("untouched", juce::dontSendNotification);

    rig.editor->timerCallback (MainEditor::statusTimer);
    EXPECT_EQ (page.storageLabel.getText(), "untouched");

    rig.editor->tabs.setCurrentTabIndex (MainEditor::sourceIndex);
    rig.editor->timerCallback (MainEditor::statusTimer);
    EXPECT_NE (page.storageLabel.getText(), "untouched");
}
