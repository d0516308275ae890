// The BOUNCE tab over a recorded session: stored settings, the status line's countdown, the
// bounce list's refresh flags, row actions that follow their entry, and renaming in place.

#include "files/BounceComp.h"
#include "files/tests/FilesTabSupport.h"

using namespace filestab;

namespace
{
    using Msg = ClientAudio::msg_base;

    // The dates put b.wav exactly one day (86,400,000 ms) after a.wav, so the order by date is
    // fixed. "Take 1.2" has a dot in its name on purpose: a rename then has to decide what counts
    // as a folder's extension. long.wav lasts 70 minutes against 10 seconds for mix.wav, which
    // keeps their longest and their sum apart.
    const char* bounceStore()
    {
        return "<dir name=\"root\">"
               "<file name=\"mix.wav\" num_channels=\"1\" duration_ms=\"10000\" size=\"100\"/>"
               "<file name=\"long.wav\" num_channels=\"1\" duration_ms=\"4200000\" size=\"100\"/>"
               "<dir name=\"Bounces\">"
               "<file name=\"a.wav\" created_at=\"1706700000000\" size=\"10\"/>"
               "<file name=\"b.wav\" created_at=\"1706786400000\" size=\"10\"/>"
               "<dir name=\"Take 1.2\"><file name=\"t.wav\" size=\"10\"/></dir>"
               "</dir>"
               "<dir name=\"File Sets\"/>"
               "</dir>";
    }

    struct BounceView : TabFixture
    {
        // Null until open() runs, so a test can store settings first and see how the tab takes
        // them up.
        std::unique_ptr<BounceComp> tab;

        void open()
        {
            tab = std::make_unique<BounceComp> (session());
            tab->setSize (1250, 780);
        }

        // The tab was built on the fixture's session, so it goes while TabFixture is still whole;
        // a derived destructor's body runs before the base part is destroyed.
        ~BounceView() { tab.reset(); }

        // Looks the row up afresh by exact path on each call, because a refresh can reorder the
        // rows. A path that is not listed gives -1, which callers here pass on unchecked.
        int rowOf (const juce::String& path) const
        {
            for (size_t i = 0; i < tab->rows.size(); ++i)
                if (tab->rows[i].path == path)
                    return (int) i;

            return -1;
        }

        // Searches the direct children of each open dialog for a label with exactly this text.
        // Dialogs already closed are skipped, so an answered question is not found a second time.
        // The pointer is borrowed; look it up again for the next question.
        static OverlayDialog* dialog (const juce::String& title)
        {
            for (auto* d : OverlayDialog::openDialogs)
                if (! d->isClosed())
                    for (auto* child : d->getChildren())
                        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == title)
                            return d;

            return nullptr;
        }

        // Gives old path and new name in the order sent. The list covers the whole test so far, so
        // later checks count earlier renames too. The second value is a bare name: "Bounces/a.wav"
        // goes with "final.wav", not with a path.
        std::vector<std::pair<std::string, std::string>> renames() const
        {
            std::vector<std::pair<std::string, std::string>> out;

            for (auto& m : sent (Msg::AUDIO_FILE_RENAME))
                out.emplace_back (m->audio_file_rename().file_name(), m->audio_file_rename().new_name());

            return out;
        }
    };
}

TEST (BounceTabView, StoredSettingsFallBackToTheirDefaultsAndTheHandlersStoreChoices)
{
    BounceView v;
    auto& settings = v.session().getUserSettings();
    // 22050 is not kept: the tab shows 48000 and also writes it back, so the setting and the box
    // agree afterwards.
    settings.setValue ("offlineSampleRate", 22050);
    settings.setValue ("wavBitsPerSample", 32);
    settings.setValue ("bounceFileType", 2);
    // A stored 0 is not kept either. The tab ends on id 5, the number held by fileTailSize, and
    // that item reads "4 Secs", so the id is not the number of seconds.
    settings.setValue ("bounceExtension", 0);
    settings.setValue ("fileTailSize", 5);
    v.open();

    EXPECT_EQ (v.tab->sampleRateBox.getSelectedId(), 48000);
    EXPECT_EQ (settings.getIntValue ("offlineSampleRate"), 48000);
    // The box ids are the values themselves, so a stored 32 is selected directly and stays.
    EXPECT_EQ (v.tab->bitDepthBox.getSelectedId(), 32);
    EXPECT_EQ (v.tab->extendBox.getText(), "4 Secs");
    EXPECT_EQ (settings.getIntValue ("bounceExtension"), 5);
    // File type 2 selects AIF and 1 selects WAV; the pair must show one choice, so both buttons
    // are checked.
    EXPECT_TRUE (v.tab->aifButton.getToggleState());
    EXPECT_FALSE (v.tab->wavButton.getToggleState());
    pump();   // the boxes' own notifications store their ids again
    EXPECT_EQ (settings.getIntValue ("offlineSampleRate"), 48000);

    v.tab->wavButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (settings.getIntValue ("bounceFileType"), 1);
    // Blanks around a typed path are trimmed before it is stored, since they would otherwise
    // become part of the folder name.
    v.tab->folderPath.setText ("  /tmp/bounces  ", juce::sendNotificationSync);
    EXPECT_EQ (settings.getValue ("recorderWavDir"), "/tmp/bounces");
    // The choice is stored as the word "no", so code that reads this setting has to compare text.
    v.tab->autoDownloadToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (settings.getValue ("autoDownloadBounces"), "no");
}

TEST (BounceTabView, AMessageStaysForEightRefreshesThenTheNoticeReturns)
{
    BounceView v;
    v.open();
    v.setStore (bounceStore());
    v.tab->update();
    // Id 0 means that nothing is selected in a JUCE combo box. A store full of files does not pick
    // a source by itself, which is what the first refusal below relies on.
    ASSERT_EQ (v.tab->sourceBox.getSelectedId(), 0);

    v.tab->buttonClicked (&v.tab->bounceButton);
    EXPECT_EQ (v.tab->statusLine.getText(), "No source selected");

    // The message is counted down in update() calls, not in time: seven leave it standing and the
    // eighth clears it. The notice it gives way to is empty here.
    for (int i = 0; i < 7; ++i)
        v.tab->update();

    EXPECT_EQ (v.tab->statusLine.getText(), "No source selected");
    v.tab->update();
    EXPECT_EQ (v.tab->statusLine.getText(), "");

    // With a source chosen, the click gets past the first check and stops at the next one, as no
    // channel has a file. Each refusal has its own text.
    v.tab->sourceBox.setSelectedId (1, juce::sendNotificationSync);
    v.tab->buttonClicked (&v.tab->bounceButton);
    EXPECT_EQ (v.tab->statusLine.getText(), "No file loaded");
    // Sent messages add up over the test, so this covers both refused clicks.
    EXPECT_TRUE (v.sent (Msg::START_BOUNCE).empty());
}

TEST (BounceTabView, ProgressOnlyRepaintsWhileNamesAndDatesRebuild)
{
    BounceView v;
    v.open();
    v.setStore (bounceStore());
    v.tab->update();
    ASSERT_EQ (v.tab->rows.size(), 4u);
    EXPECT_EQ (v.tab->rows[0].path, "Bounces/b.wav");   // newest first

    // A rebuild closes an open rename editor, so the editor shows whether one ran.
    v.tab->beginRename (v.rowOf ("Bounces/a.wav"));
    ASSERT_NE (v.tab->renameEditor, nullptr);
    // Progress and state change again and again during a download. If they rebuilt the list, a
    // user could not finish typing a name while one runs.
    v.session().getCFSMgr().getNode ("Bounces/a.wav").setProperty ("progress", 0.5, nullptr);
    v.session().getCFSMgr().getNode ("Bounces/a.wav").setProperty ("state", "downloading", nullptr);
    v.tab->update();
    EXPECT_NE (v.tab->renameEditor, nullptr);

    // The new date is later than that of b.wav, so the order itself changes and a.wav has to move
    // to row 0. Repainting the old rows would not be enough.
    v.session().getCFSMgr().getNode ("Bounces/a.wav").setProperty ("created_at", (juce::int64) 1806700000000, nullptr);
    v.tab->update();
    EXPECT_EQ (v.tab->renameEditor, nullptr);
    EXPECT_EQ (v.tab->rows[0].path, "Bounces/a.wav");
    // Closing the editor through a rebuild drops the edit; it must not count as a confirmed
    // rename.
    EXPECT_TRUE (v.renames().empty());
}

TEST (BounceTabView, AMenuChoiceActsOnItsEntryWhereverItMoved)
{
    BounceView v;
    v.open();
    v.setStore (bounceStore());
    v.tab->update();

    auto bounces = v.session().getCFSMgr().getNode ("Bounces");
    // The new entry takes row 0 from b.wav and pushes the rest down. A handler that had kept a row
    // number from before would now act on the wrong file.
    bounces.addChild (juce::ValueTree ("file").setProperty ("name", "new.wav", nullptr), 0, nullptr);   // undated: first
    v.tab->update();
    ASSERT_EQ (v.rowOf ("Bounces/new.wav"), 0);

    // Choice 3 deletes in all three menu handlers; they differ in whether they ask first.
    v.tab->handleFileMenuResult ("Bounces/a.wav", 3);   // a file is deleted without a question
    const auto deletes = v.sent (Msg::AUDIO_FILE_DELETE);
    ASSERT_EQ (deletes.size(), 1u);
    EXPECT_EQ (deletes[0]->audio_file_delete().file_name(), "Bounces/a.wav");

    v.tab->handleFileMenuResult ("Bounces/gone.wav", 3);        // gone: ignored
    v.tab->handleFileMenuResult ("Bounces/Take 1.2", 3);        // a folder path is no file row
    EXPECT_EQ (v.sent (Msg::AUDIO_FILE_DELETE).size(), 1u);

    v.tab->handleFolderMenuResult ("Bounces/Take 1.2", 3);      // a folder asks first
    auto* d = BounceView::dialog ("Delete Folder");
    ASSERT_NE (d, nullptr);
    // Button 1 declines and button 0, used further down, confirms. The pump lets the answer take
    // effect before the messages are counted.
    d->buttonClicked (d->getButton (1));
    pump();
    EXPECT_EQ (v.sent (Msg::AUDIO_FILE_DELETE).size(), 1u);

    v.tab->handleSelectionMenuResult ({ "Bounces/b.wav", "Bounces/new.wav" }, 3);
    d = BounceView::dialog ("Delete Files");
    ASSERT_NE (d, nullptr);
    d->buttonClicked (d->getButton (0));
    pump();
    // A confirmed selection sends one delete per file: the earlier one plus two makes three.
    EXPECT_EQ (v.sent (Msg::AUDIO_FILE_DELETE).size(), 3u);
}

TEST (BounceTabView, RenameInPlaceKeepsTheExtensionAndRunsOnce)
{
    BounceView v;
    v.open();
    v.setStore (bounceStore());
    v.tab->update();

    v.tab->beginRename (v.rowOf ("Bounces/a.wav"));
    ASSERT_NE (v.tab->renameEditor, nullptr);
    EXPECT_EQ (v.tab->renameEditor->getText(), "a.wav");
    // Rows are 24 pixels high and start one pixel below the top of the list, so row 1 puts the
    // editor 25 pixels down. A change of row height has to reach the editor's position as well.
    EXPECT_EQ (v.tab->renameEditor->getY(), v.tab->bounceList.getY() + 1 + v.rowOf ("Bounces/a.wav") * 24);

    // Typed without an extension, so the old ".wav" is added and "final.wav" is sent.
    v.tab->renameEditor->setText ("final");
    v.tab->renameEditor->onReturnKey();
    v.tab->renameEditor->onReturnKey();   // the guard: a second Return does nothing
    // The editor still exists after the first Return, or the second call would have nothing to act
    // on. It is gone once the message loop has run.
    pump();
    EXPECT_EQ (v.renames(), (std::vector<std::pair<std::string, std::string>> { { "Bounces/a.wav", "final.wav" } }));
    EXPECT_EQ (v.tab->renameEditor, nullptr);

    // A press outside the editor renames; a folder keeps its extension as a file does.
    v.tab->update();
    // What follows the last dot counts as the extension for folders too, so "Take 1.2" renamed to
    // "Final" becomes "Final.2".
    v.tab->beginRename (v.rowOf ("Bounces/Take 1.2"));
    v.tab->renameEditor->setText ("Final");
    // The event is addressed to the tab but originates in the file set list, which is how the tab
    // sees a press on another component.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  v.tab.get(), &v.tab->fileSetList, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    v.tab->mouseDown (press);
    pump();
    ASSERT_EQ (v.renames().size(), 2u);
    EXPECT_EQ (v.renames()[1], (std::pair<std::string, std::string> { "Bounces/Take 1.2", "Final.2" }));

    // An unsafe name sends nothing and the entry keeps its name; another row's selection closes without renaming.
    v.tab->update();
    v.tab->beginRename (v.rowOf ("Bounces/b.wav"));
    v.tab->renameEditor->setText ("../../escape");
    v.tab->renameEditor->onReturnKey();
    pump();
    v.tab->beginRename (v.rowOf ("Bounces/b.wav"));
    v.tab->renameEditor->setText ("other");
    // The typed "other" is dropped at once: the editor is gone without a pump and the count stays
    // at two.
    v.tab->bounceList.selectRow (0);
    EXPECT_EQ (v.tab->renameEditor, nullptr);
    EXPECT_EQ (v.renames().size(), 2u);
    EXPECT_TRUE (v.session().getCFSMgr().getNode ("Bounces/b.wav").isValid());
}

TEST (BounceTabView, DownloadsAskOnlyAboutALocalFileTheyWouldReplace)
{
    BounceView v;
    const auto folder = v.temp.dir.getChildFile ("downloads");
    folder.createDirectory();
    folder.getChildFile ("a.wav").replaceWithText ("old");
    folder.getChildFile ("b.wav").createDirectory();   // a folder of that name is no file to replace
    // Stored before open(), like the other settings, so the tab has this folder from the start.
    v.session().getUserSettings().setValue ("recorderWavDir", folder.getFullPathName());
    v.open();
    v.setStore (bounceStore());
    v.tab->update();

    // AUDIO_FILE_CMD carries a command field, so the list is narrowed to download requests. It is
    // read anew on each call and therefore includes everything sent up to then.
    auto requests = [&v]
    {
        juce::StringArray paths;

        for (auto& m : v.sent (Msg::AUDIO_FILE_CMD))
            if (m->audio_file_cmd().cmd() == ClientAudio::msg_audio_file_cmd::REQUEST_DOWNLOAD)
                paths.add (m->audio_file_cmd().file_name());

        return paths;
    };

    // Choice 1 downloads. Nothing would be replaced, so the request leaves without a question.
    v.tab->handleFileMenuResult ("Bounces/b.wav", 1);
    EXPECT_EQ (requests(), juce::StringArray ("Bounces/b.wav"));

    v.tab->handleFileMenuResult ("Bounces/a.wav", 1);
    auto* d = BounceView::dialog ("Overwrite File");
    ASSERT_NE (d, nullptr);
    auto stateOfA = [&v] { return v.session().getCFSMgr().getNode ("Bounces/a.wav")["state"].toString(); };
    // While the question is open the entry must stay untouched; a state set too early would remain
    // if the user declined.
    EXPECT_EQ (stateOfA(), "");
    d->buttonClicked (d->getButton (0));
    pump();
    EXPECT_EQ (stateOfA(), "pending");   // queued behind the running download
}

TEST (BounceTabView, ACompletionThisTabDidNotStartChangesNothing)
{
    BounceView v;
    // Switched on so that a wrong reaction would show: with the option off, the rack would stay as
    // it is in any case.
    v.session().getUserSettings().setValue ("autoClearRackOnBounce", "yes");
    v.open();
    int clears = 0;
    v.tab->onClearRack = [&clears] { ++clears; };
    v.setStore (bounceStore());
    v.tab->update();

    auto complete = std::make_shared<Msg>();
    complete->set_id (Msg::COMPLETE_BOUNCE);
    SessionTestAccess (v.session()).deliver (complete);
    pump();
    // Two refreshes give the tab more than one chance to pick up the completion.
    v.tab->update();
    v.tab->update();

    // Shows that the completion did reach the session; without this, the two checks below would
    // also pass if nothing had arrived.
    EXPECT_EQ (v.session().bounceCompletions.load(), 1);
    EXPECT_EQ (clears, 0);
    EXPECT_TRUE (v.sent (Msg::AUDIO_FILE_CMD).empty());
}

TEST (BounceTabView, LoadedFilesChooseTheSourceTheFormatAndOneRowForSeveral)
{
    BounceView v;
    v.open();
    v.setStore (bounceStore());
    v.tab->update();

    // Channel indexes count from 0. Loading the first file also selects source 1, although no one
    // touched the box.
    v.session().setChannelFile (0, "mix.wav");
    v.tab->update();
    EXPECT_EQ (v.tab->sourceBox.getSelectedId(), 1);
    ASSERT_EQ (v.tab->fileSetModel.rows.size(), 1u);
    EXPECT_EQ (v.tab->fileSetModel.rows[0]["name"].toString(), "mix.wav");
    EXPECT_TRUE (v.tab->monoButton.getToggleState());   // one mono file in channel 1
    EXPECT_EQ (v.tab->durationValue.getText(), "00:00:10");

    v.session().setChannelFile (1, "mix.wav");           // the same file twice: still that file
    v.tab->update();
    EXPECT_EQ (v.tab->fileSetModel.rows[0]["name"].toString(), "mix.wav");

    // Now two different files are loaded, so the single row stands for both. Its length is the
    // larger of 10,000 and 4,200,000 ms.
    v.session().setChannelFile (2, "long.wav");
    v.tab->extendBox.setSelectedId (9, juce::sendNotificationSync);
    v.tab->update();
    ASSERT_EQ (v.tab->fileSetModel.rows.size(), 1u);
    EXPECT_EQ (v.tab->fileSetModel.rows[0]["name"].toString(), "[Multiple Files]");
    EXPECT_EQ (BounceRules::durationOf (v.tab->fileSetModel.rows[0]), 4200000);   // the longest, not the sum
    EXPECT_FALSE (v.tab->overLimit);
    EXPECT_TRUE (v.tab->stereoButton.getToggleState());  // several channels play files
    // The format chosen by the tab is also stored, with 2 for stereo.
    EXPECT_EQ (v.session().getUserSettings().getIntValue ("bounceChannelFormat"), 2);

    // Unloading never changes the choice of source.
    v.tab->sourceBox.setSelectedId (0, juce::sendNotificationSync);
    // mix.wav is still loaded in two channels, yet the list stays empty because no source is
    // selected.
    v.session().setChannelFile (2, {});
    v.tab->update();
    EXPECT_EQ (v.tab->sourceBox.getSelectedId(), 0);
    EXPECT_TRUE (v.tab->fileSetModel.rows.empty());
}

TEST (BounceTabView, NoStartWithoutAGrantedConnectionAndOneStartPerRequest)
{
    BounceView v;
    v.open();
    v.setStore (bounceStore());
    // A file is loaded first, so that the refusal below can come only from the connection.
    v.session().setChannelFile (0, "mix.wav");
    v.tab->update();

    SessionTestAccess (v.session()).forceConnectionState (0);
    v.tab->buttonClicked (&v.tab->bounceButton);
    EXPECT_FALSE (v.session().getCFSMgr().isBouncing());
    // A refused start must leave no waiting flag behind, or the next click would be held off too.
    EXPECT_FALSE (v.tab->awaitingCompletion);

    SessionTestAccess (v.session()).forceConnectionState (2);
    v.tab->buttonClicked (&v.tab->bounceButton);
    v.tab->buttonClicked (&v.tab->bounceButton);
    v.tab->startBounce();   // a dialog's late "Continue" is held off the same way
    // Four attempts in all: one refused for the connection, one that starts, and two held off
    // while that bounce is awaited.
    EXPECT_EQ (v.sent (Msg::START_BOUNCE).size(), 1u);
    EXPECT_TRUE (v.tab->awaitingCompletion);
}
