// The SOURCE tab through a real session whose messages are recorded: what each action sends,
// how the channel setup is restored and stored, and the broadcasts it reacts to.

#include "files/tests/FilesTabSupport.h"

using namespace filestab;
using Route = AudioSourceMgr::Route;

namespace
{
    // Checks what a SourceComp does to strips, audio routes, session state and outgoing messages
    // when it is acted on. A test builds a session fixture and a tab, often clears the recording
    // sink, then calls the tab's handlers directly and compares the results. Session broadcasts
    // travel through JUCE's message queue, so pump() has to run before their effects can be
    // counted. Time comes from an injected clock where a test needs exact delays. In these tests
    // update (2) moves the playhead and the sync label, while update (1) ages the status text and
    // the port warning.
    struct ResetCounter : juce::ActionListener
    {
        int resets = 0;
        void actionListenerCallback (const juce::String& m) override { resets += m == SessionText::sessionReset ? 1 : 0; }
    };

    /** The tab over a recorded session with the basic store. */
    struct Tab
    {
        explicit Tab (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3) : f (wrapper)
        {
            // The store is filled before the tab is built, so the tab can look up files as soon as
            // it is constructed.
            f.setStore (basicStore());
            tab = std::make_unique<SourceComp> (f.session(), [this] { return now; });
            tab->setSize (1000, 900);
            f.session().addActionListener (&resets);
            // Drops whatever was sent while the fixture and tab were being built, so a test counts
            // just the messages its own actions cause.
            f.sink->clear();
        }

        ~Tab()
        {
            // The listener goes first and the tab next, while the session both of them refer to
            // still exists.
            f.session().removeActionListener (&resets);
            tab.reset();
        }

        int sentCount (ClientAudio::msg_base::id_e id) const { return (int) f.sent (id).size(); }
        std::vector<int> ids() const { return f.sink->ids(); }
        ChannelComp& strip (int i) { return *tab->channels[i]; }
        AudioSourceMgr& sources() { return *f.session().getAudioSourceMgr(); }
        // Calls the tab's listener directly, so the reaction is complete on return and no pump()
        // is needed.
        void broadcast (const juce::String& m) { tab->actionListenerCallback (m); }

        int resetCount()
        {
            // Action messages are delivered asynchronously. Without the pump, a reset that was
            // just sent would not be counted yet.
            pump();
            return resets.resets;
        }

        juce::uint32 now = 100000;
        TabFixture f;
        ResetCounter resets;
        // Declared last because it refers to the session in f and its clock reads now. Members are
        // destroyed in reverse order, so both outlive it.
        std::unique_ptr<SourceComp> tab;
    };

    // Reads the newest gains message, one linear factor per channel. With no such message since
    // the last clear the result is empty, so index it only after an action that sends gains.
    std::vector<float> lastGains (const Tab& t)
    {
        auto all = t.f.sent (ClientAudio::msg_base::CHANNEL_GAINS);
        std::vector<float> out;

        if (! all.empty())
            for (auto g : all.back()->channel_gains().gains())
                out.push_back (g);

        return out;
    }
}

TEST (FilesTabSource, PlacingAFileResetsAndSendsTheConfigurationThenTheGains)
{
    Tab t;
    // mix.wav has two channels, so placing it on strip 2 also fills strip 3 with file channel 1.
    // Only the first strip of the pair shows the name.
    t.tab->updateChannelSources (2, "mix.wav");

    EXPECT_EQ (t.resetCount(), 1);
    const auto ids = t.ids();
    const auto config = std::find (ids.begin(), ids.end(), (int) ClientAudio::msg_base::CHANNEL_CONFIG);
    ASSERT_NE (config, ids.end());
    // The search starts at the configuration, not at the beginning, so gains sent only before it
    // would fail the test.
    EXPECT_NE (std::find (config, ids.end(), (int) ClientAudio::msg_base::CHANNEL_GAINS), ids.end());

    EXPECT_EQ (t.strip (2).filePath, "mix.wav");
    EXPECT_EQ (t.strip (3).fileChannel, 1);
    EXPECT_FALSE (t.strip (3).showFileName);
    EXPECT_EQ (t.f.session().getChannelFile (3), "mix.wav");
    EXPECT_TRUE (t.f.session().channelHasFile[2].load());
    // The DAW inputs sat on channels 0 and 1 and stay there.
    EXPECT_EQ (t.strip (0).sourceName, "DAW.L");

    // A mono file on channel 3 displaces the stereo file from both channels.
    t.f.sink->clear();
    t.tab->updateChannelSources (3, "kick.wav");
    EXPECT_TRUE (t.strip (2).filePath.isEmpty());
    EXPECT_EQ (t.strip (3).filePath, "kick.wav");
    EXPECT_FALSE (t.f.session().channelHasFile[2].load());
    EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_CONFIG), 1);
    EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_GAINS), 1);

    // A mute on a file sends the gains only.
    t.f.sink->clear();
    // The handler takes the new state from the strip, so the field must be set before the call.
    t.strip (3).muted = true;
    t.tab->onMuteChanged (3);
    // Comparing the whole id list also proves that no configuration or other message went out with
    // the gains.
    EXPECT_EQ (t.ids(), std::vector<int> { ClientAudio::msg_base::CHANNEL_GAINS });
    EXPECT_FLOAT_EQ (lastGains (t)[3], 0.0f);
}

// The action hits strip 2, the first half of the pair, and the checks look at strip 3. A stereo
// file must never be left with one half in place.
TEST (FilesTabSource, ClearingOrReplacingTheFirstStripOfAStereoFileTakesItOffBothChannels)
{
    const std::function<void (Tab&)> acts[] = {
        [] (Tab& t) { t.tab->clearChannel (2); },
        [] (Tab& t) { t.tab->updateChannelSources (2, "kick.wav"); },
    };

    for (size_t i = 0; i < std::size (acts); ++i)
    {
        SCOPED_TRACE (i == 0 ? "clear" : "a mono file on the first strip");
        Tab t;
        t.tab->updateChannelSources (2, "mix.wav");
        acts[i] (t);

        // Written as "not mix.wav" because both actions share it: strip 2 ends up empty after the
        // clear and holds kick.wav after the replacement.
        EXPECT_NE (t.strip (2).filePath, "mix.wav");
        EXPECT_TRUE (t.strip (3).filePath.isEmpty());
        EXPECT_TRUE (t.f.session().getChannelFile (3).isEmpty());
        EXPECT_FALSE (t.f.session().channelHasFile[3].load());
        const auto config = t.f.sent (ClientAudio::msg_base::CHANNEL_CONFIG).back()->channel_config();
        EXPECT_NE (config.channel_sources (3).source_type(), ClientAudio::msg_channel_source::FILE);
    }
}

TEST (FilesTabSource, PlacementRules)
{
    // One rule per entry: act runs on a fresh tab, then check looks at the same tab. The name
    // appears in the failure trace.
    struct Case
    {
        const char* name;
        std::function<void (Tab&)> act;
        std::function<void (Tab&)> check;
    };

    const Case cases[] = {
        { "a two-channel file on strip 16 is refused",
          [] (Tab& t) { t.tab->updateChannelSources (15, "mix.wav"); },
          [] (Tab& t) { EXPECT_TRUE (t.strip (15).filePath.isEmpty()); EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_CONFIG), 0); } },
        { "the DAW moved to channel 4 leaves channels 0 and 1",
          [] (Tab& t) { t.tab->updateChannelSources (4, ChannelSetup::dawUri); },
          [] (Tab& t)
          {
              EXPECT_EQ (t.sources().getRoute (0).type, Route::none);
              EXPECT_EQ (t.sources().getRoute (5).dawIdx, 1);
              EXPECT_EQ (t.strip (4).sourceName, "DAW.L");
              EXPECT_EQ (t.strip (5).sourceName, "DAW.R");
              auto config = t.f.sent (ClientAudio::msg_base::CHANNEL_CONFIG).back()->channel_config();
              EXPECT_EQ (config.channel_sources (0).source_type(), 2);
              EXPECT_EQ (config.channel_sources (5).source_type(), 0);
              // The message carries the channel's own index, 5, although the route behind it is
              // DAW input 1.
              EXPECT_EQ (config.channel_sources (5).chan(), 5);
          } },
        { "a file displacing one DAW channel empties both DAW routes",
          [] (Tab& t) { t.tab->updateChannelSources (1, "kick.wav"); },
          [] (Tab& t) { EXPECT_EQ (t.sources().getRoute (0).type, Route::none); EXPECT_EQ (t.strip (1).filePath, "kick.wav"); } },
        { "Alt places from the first free channels",
          [] (Tab& t) { t.tab->updateChannelSources (2, "kick.wav"); t.tab->onServerFileChosen ("mix.wav", true); },
          [] (Tab& t) { EXPECT_EQ (t.strip (3).filePath, "mix.wav"); EXPECT_EQ (t.strip (4).filePath, "mix.wav"); } },
        { "a plain double-click places from channel 0",
          [] (Tab& t) { t.tab->onServerFileChosen ("kick.wav", false); },
          [] (Tab& t) { EXPECT_EQ (t.strip (0).filePath, "kick.wav"); EXPECT_EQ (t.strip (1).sourceName, ""); } },
        { "an unknown path or URI changes nothing",
          [] (Tab& t) { t.tab->updateChannelSources (0, "nope.wav"); t.tab->updateChannelSources (0, "src://other"); },
          [] (Tab& t) { EXPECT_EQ (t.strip (0).sourceName, "DAW.L"); EXPECT_TRUE (t.ids().empty()); } },
        { "nothing is placed or cleared while a capture runs",
          [] (Tab& t)
          {
              // The capture must be running before the three calls below, since it is what makes
              // the tab ignore them.
              t.f.session().startCapture ({ { "DAW", 2, 44100 } });
              t.tab->updateChannelSources (4, "kick.wav");
              t.tab->clearChannel (0);
              t.tab->toggleArm (0);
          },
          [] (Tab& t)
          {
              EXPECT_TRUE (t.strip (4).filePath.isEmpty());
              EXPECT_EQ (t.strip (0).sourceName, "DAW.L");
              EXPECT_FALSE (t.strip (0).armed);
              // Ends the capture before the tab and its session are destroyed.
              t.f.session().clearCaptures();
          } },
        { "clearing a live channel empties its source and resets its controls",
          [] (Tab& t)
          {
              // The mute is set through strip 0 but the clear goes to channel 1. Both strips must
              // end up unmuted, so the reset has to cover the whole pair.
              t.strip (0).muted = true;
              t.tab->onMuteChanged (0);
              t.tab->clearChannel (1);
          },
          [] (Tab& t)
          {
              EXPECT_EQ (t.sources().getRoute (0).type, Route::none);
              EXPECT_FALSE (t.strip (0).muted);
              EXPECT_FALSE (t.strip (1).muted);
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new tab for each case, so routes, strips and recorded messages do not carry over.
        Tab t;
        c.act (t);
        c.check (t);
    }
}

TEST (FilesTabSource, GroupsShareMuteSoloAndGainAndSoloSilencesTheRest)
{
    Tab t;
    t.tab->updateChannelSources (4, "mix.wav");
    // The file occupies strips 4 and 5, which act as one group: a change made on strip 4 must show
    // up on strip 5.
    t.strip (4).soloed = true;
    t.tab->onSoloChanged (4);
    EXPECT_TRUE (t.strip (5).soloed);
    EXPECT_TRUE (t.strip (0).soloedOut);
    // Strip 9 has no source, so the solo does not mark it and its gain stays at 1, unlike strip 0
    // with the DAW input.
    EXPECT_FALSE (t.strip (9).soloedOut);

    auto gains = lastGains (t);
    EXPECT_FLOAT_EQ (gains[0], 0.0f);
    EXPECT_FLOAT_EQ (gains[4], 1.0f);
    EXPECT_FLOAT_EQ (gains[9], 1.0f);

    t.strip (4).setGain (-20.0f);
    t.tab->onGainChanged (4);
    EXPECT_FLOAT_EQ (t.strip (5).gainDb, -20.0f);
    // Decibels become a linear factor: 10^(-20 / 20) = 0.1. It is read from channel 5 to show that
    // the gain set on strip 4 reached its partner.
    EXPECT_NEAR (lastGains (t)[5], 0.1f, 1e-6f);
    // Exactly one strip of a group shows the controls.
    EXPECT_FALSE (t.strip (4).showControls == t.strip (5).showControls);
}

TEST (FilesTabSource, EachFailedTransferTheStoreReportsIsShownWithItsFileAndWhy)
{
    using Failure = CFSMgr::TransferFailure;
    struct Case { Failure::Kind kind; const char* name; const char* title; const char* why; };
    const Case cases[] = {
        { Failure::Kind::uploadUnreadable, "gone.wav", "Unable to Read File", "gone or is not audio" },
        { Failure::Kind::uploadCut, "cut.wav", "Unable to Read File", "to its end" },
        { Failure::Kind::refusedName, "Set/a:b.wav", "Unable to Save File", "name is not allowed here" },
        { Failure::Kind::downloadIncomplete, "mix.wav", "Download Incomplete", "before all of its audio arrived" },
        { Failure::Kind::downloadStalled, "Bounce 12 (final mix for the label).wav", "Download Incomplete", "for 30 seconds" },
    };

    Tab t;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The failure is turned into text and sent through the store manager's broadcaster, so the
        // test covers the encoding, the delivery and the tab's decoding together.
        t.f.session().getCFSMgr().sendActionMessage (Failure { c.kind, c.name }.toMessage());
        pump();
        // Stops the test here if no dialog opened, because getLast() would then return a null
        // pointer.
        ASSERT_FALSE (OverlayDialog::openDialogs.isEmpty());
        auto* dialog = OverlayDialog::openDialogs.getLast();
        juce::StringArray texts;

        // Labels are gathered in child order, which puts the title at 0 and the explanation at 1.
        // A missing label gives an empty string, because StringArray returns one for an index out
        // of range, so the checks fail without a crash.
        for (auto* child : dialog->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                texts.add (label->getText());

        EXPECT_EQ (texts[0], c.title);
        EXPECT_TRUE (texts[1].contains ("\"" + juce::String (c.name) + "\"")) << texts[1];
        EXPECT_TRUE (texts[1].contains (c.why)) << texts[1];

        // Saves a picture of the dialog's area for viewing. The kind's number in the name keeps
        // the cases from overwriting each other.
        savePng (renderComponent (*t.tab, juce::Colour (0xff1e1e1e)).getClippedImage ({ 280, 350, 440, 220 }),
                 "source_tab_transfer_failed_" + juce::String ((int) c.kind) + ".png");

        // The dialog must be gone before the next case, otherwise the check for an open dialog
        // could pass on this old one.
        dialog->dismiss();
        pump();
    }
}

TEST (FilesTabSource, BroadcastsAndTheButtons)
{
    Tab t;
    t.tab->updateChannelSources (4, "mix.wav");
    t.strip (0).muted = true;
    t.strip (0).setGain (-6.0f);
    // Placing the file has already caused a reset, so later counts are compared with this number
    // and not with zero.
    const int resetsBefore = t.resetCount();
    t.f.sink->clear();

    // A new connection gets the configuration and the gains once, without a reset of the session.
    t.broadcast (SessionText::serverConnected);
    EXPECT_EQ (t.resetCount(), resetsBefore);
    EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_CONFIG), 1);
    EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_GAINS), 1);

    t.broadcast (SessionText::postBounceRestore);
    EXPECT_EQ (t.resetCount(), resetsBefore + 1);
    // The sink is not cleared in between, so the counts add up: one configuration from the
    // connection and one from the restore.
    EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_CONFIG), 2);

    t.broadcast ("something else");
    EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_CONFIG), 2);

    t.broadcast (SessionText::serverDisconnected);
    EXPECT_TRUE (t.strip (4).filePath.isEmpty());
    EXPECT_FALSE (t.f.session().channelHasFile[4].load());
    EXPECT_TRUE (t.f.session().getChannelFile (5).isEmpty());
    // A disconnect takes away just what depends on the server. Mute, gain and the DAW route
    // remain.
    EXPECT_TRUE (t.strip (0).muted);
    EXPECT_FLOAT_EQ (t.strip (0).gainDb, -6.0f);
    EXPECT_EQ (t.sources().getRoute (0).type, Route::dawInput);
    EXPECT_TRUE (t.tab->stateLoaded);
    EXPECT_TRUE (t.tab->fileColours.empty());

    // Arm-all arms every armable strip, then disarms them; Reset disarms and brings the DAW back.
    t.tab->toggleArmAll();
    EXPECT_TRUE (t.strip (0).armed && t.strip (1).armed);
    EXPECT_TRUE (t.tab->armAllButton.isArmed());
    t.tab->toggleArmAll();
    EXPECT_FALSE (t.strip (0).armed || t.strip (1).armed);

    // Moves the DAW to strips 6 and 7 and puts a file on 0, so the reset has to remove a file,
    // move the DAW back and disarm strips.
    t.tab->updateChannelSources (6, ChannelSetup::dawUri);
    t.tab->updateChannelSources (0, "kick.wav");
    t.tab->toggleArmAll();
    t.f.sink->clear();
    t.tab->buttonClicked (&t.tab->resetButton);
    EXPECT_TRUE (t.strip (0).filePath.isEmpty());
    EXPECT_FALSE (t.strip (6).armed);
    EXPECT_EQ (t.sources().getRoute (1).dawIdx, 1);
    EXPECT_EQ (t.sources().getRoute (6).type, Route::none);
    // All of these changes go out as a single configuration, not one per changed strip.
    EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_CONFIG), 1);
    // The mute set at the start of the test survives both the moves and the reset.
    EXPECT_TRUE (t.strip (0).muted);
}

TEST (FilesTabSource, MissingTrackSourcesAreDimmedAndCannotBeArmed)
{
    Tab t;
    // The routes are written past the tab and name a source the test never provides. The tab
    // learns of them through refreshChannelLabels().
    t.sources().setRoute (8, { Route::qlSource, -1, "Gone", 0 });
    t.sources().setRoute (9, { Route::qlSource, -1, "Gone", 1 });
    t.tab->refreshChannelLabels();
    EXPECT_EQ (t.strip (8).sourceName, "Gone");
    EXPECT_EQ (t.strip (9).sourceName, "Gone.R");
    EXPECT_TRUE (t.strip (9).nameDimmed);
    EXPECT_FALSE (t.strip (9).armable);
    EXPECT_TRUE (t.strip (0).armable);
    EXPECT_EQ (t.f.session().getChannelNames()[8], "Gone");
    // The session's channel names leave out the side: strip 0 reads "DAW.L" on screen, but its
    // name here is "DAW".
    EXPECT_EQ (t.f.session().getChannelNames()[0], "DAW");
    EXPECT_TRUE (t.ids().empty());
}

TEST (FilesTabSource, StoredSetupRestores)
{
    struct Case { const char* element; std::function<void (Tab&)> check; };
    const Case cases[] = {
        { "<SourceComp><Channel index=\"3\" file=\"mix.wav\"/><Channel index=\"4\" file=\"mix.wav\"/></SourceComp>",
          [] (Tab& t)
          {
              // The stored entries hold no file channel. It follows from the order of entries for
              // the same file: index 3 gets channel 0 and index 4 gets channel 1.
              EXPECT_EQ (t.strip (3).fileChannel, 0);
              EXPECT_TRUE (t.strip (3).showFileName);
              EXPECT_EQ (t.strip (4).fileChannel, 1);
              EXPECT_FALSE (t.strip (4).showFileName);
              EXPECT_EQ (t.f.session().getChannelFile (4), "mix.wav");
              EXPECT_TRUE (t.tab->stateLoaded);

              // One bar joins strips 3 and 4, none other.
              juce::Image bars (juce::Image::ARGB, 1000, 900, true);
              {
                  // The inner scope ends the Graphics object before the pixels are read, so its
                  // drawing is finished.
                  juce::Graphics g (bars);
                  t.tab->paintGapBars (g);
              }
              const auto& s3 = t.strip (3);
              EXPECT_EQ (bars.getPixelAt (s3.getX() + 100, s3.getBottom()).getAlpha(), 255);
              EXPECT_EQ (bars.getPixelAt (s3.getX() + 100, t.strip (4).getBottom()).getAlpha(), 0);
              // The bar does not span the full width: 100 pixels in from the strip's left edge it
              // is solid, 10 pixels in there is nothing.
              EXPECT_EQ (bars.getPixelAt (s3.getX() + 10, s3.getBottom()).getAlpha(), 0);
          } },
        { "<sourcecomp><Channel index=\"16\" mute=\"1\"/><Channel index=\"-1\" mute=\"1\"/><Channel mute=\"1\"/>"
          "<Channel index=\"x\" mute=\"1\"/></sourcecomp>",
          [] (Tab& t)
          {
              // No entry has a usable index: 16 lies past the last strip, -1 before the first, one
              // has none and one is not a number. Falling back to 0 for the last two would wrongly
              // mute strip 0.
              for (auto* c : t.tab->channels)
                  EXPECT_FALSE (c->muted);
          } },
        { "<SourceComp><Channel index=\"2\" mute=\" yes\" solo=\"no\" gainDb=\"-3.5\"/><Channel index=\"5\" mute=\"0\" solo=\"True\"/></SourceComp>",
          [] (Tab& t)
          {
              // Stored flags are read leniently: " yes" with its leading space and "True" count as
              // set, "no" and "0" as not set.
              EXPECT_TRUE (t.strip (2).muted);
              EXPECT_FALSE (t.strip (2).soloed);
              EXPECT_FLOAT_EQ (t.strip (2).gainDb, -3.5f);
              EXPECT_FALSE (t.strip (5).muted);
              EXPECT_TRUE (t.strip (5).soloed);
          } },
        { "<SourceComp><Channel index=\"1\" file=\"later.wav\" mute=\"1\"/><Channel index=\"7\" file=\"other.wav\"/></SourceComp>",
          [] (Tab& t)
          {
              // The store has neither file yet. The mute applies at once, the file stays off the
              // strip, and stateLoaded stays false to mark the restore as incomplete.
              EXPECT_FALSE (t.tab->stateLoaded);
              EXPECT_TRUE (t.strip (1).muted);
              EXPECT_TRUE (t.strip (1).filePath.isEmpty());
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        Tab t;
        // Removes the tab built by the fixture and any setup element in the session's state, so
        // the new tab restores from the case's element alone.
        t.tab.reset();
        t.f.session().uiState->deleteAllChildElementsWithTagName ("SourceComp");
        // parse() returns a unique pointer, while addChildElement() takes ownership of a raw one,
        // hence the release().
        t.f.session().uiState->addChildElement (juce::XmlDocument::parse (c.element).release());
        t.tab = std::make_unique<SourceComp> (t.f.session());
        t.tab->setSize (1000, 900);
        c.check (t);

        // Nothing is sent by a restore.
        EXPECT_EQ (t.sentCount (ClientAudio::msg_base::CHANNEL_CONFIG), 0);
    }
}

TEST (FilesTabSource, StoringKeepsFilesTheTreeHasNotShownYet)
{
    TabFixture f;
    // No store is set at this point, so the tab cannot resolve either file and must carry both
    // names through unchanged.
    f.session().uiState->addChildElement (juce::XmlDocument::parse (
        "<SourceComp><Channel index=\"1\" file=\"later.wav\" mute=\"1\"/><Channel index=\"7\" file=\"other.wav\"/></SourceComp>").release());

    // The editor opens and closes before the store's list arrives.
    { SourceComp tab (f.session()); }
    auto* element = f.session().uiState->getChildByName ("SourceComp");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumChildElements(), 2);
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("file"), "later.wav");
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("mute"), "1");
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("file"), "other.wav");

    // Once the store has the files they apply, and a disconnect stores none.
    f.setStore ("<dir name=\"root\"><file name=\"later.wav\"/><file name=\"other.wav\"/></dir>");
    {
        SourceComp tab (f.session());
        EXPECT_EQ (tab.channels[7]->filePath, "other.wav");
        // Gives strip 9 something worth storing that does not depend on a file.
        tab.channels[9]->setGain (4.0f);
        tab.actionListenerCallback (SessionText::serverDisconnected);
    }
    // Looked up again because the tab may have replaced the element the earlier pointer refers to.
    element = f.session().uiState->getChildByName ("SourceComp");
    ASSERT_NE (element, nullptr);
    // The entries left are strip 1 for its mute and strip 9 for its gain. Strip 7 had nothing but
    // its file, so it is no longer stored.
    EXPECT_EQ (element->getNumChildElements(), 2);
    EXPECT_FALSE (element->getChildElement (0)->hasAttribute ("file"));
    EXPECT_EQ (element->getChildElement (1)->getIntAttribute ("index"), 9);
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("gainDb"), "4.0");
    EXPECT_TRUE (element->hasAttribute ("playhead") && element->hasAttribute ("loop_end"));
}

TEST (FilesTabSource, PathsInUse)
{
    Tab t;
    t.f.setStore ("<dir name=\"root\"><dir name=\"Drums\"><file name=\"kick.wav\" num_channels=\"1\"/></dir><dir name=\"Drums2\"/></dir>");
    t.tab->updateChannelSources (5, "Drums/kick.wav");
    // A folder counts as used when a placed file lies inside it. The match is by whole path parts
    // and by case, so "Drum" does not match "Drums/kick.wav", nor does "drums". An empty path is
    // not in use.
    const std::pair<const char*, bool> cases[] = { { "Drums/kick.wav", true }, { "Drums", true }, { "Drums2", false },
                                                   { "Drum", false }, { "drums", false }, { "", false } };

    for (auto& [path, inUse] : cases)
        EXPECT_EQ (t.tab->isPathInUse (path), inUse) << path;
}

TEST (FilesTabSource, TimelineLoopAndSeekInTheStandaloneProgram)
{
    Tab t (juce::AudioProcessor::wrapperType_Standalone);
    // Without a host there are no DAW inputs to capture or route, so that part of the tab is
    // absent and the strips can seek instead.
    EXPECT_FALSE (t.tab->captureButton.isVisible());
    EXPECT_EQ (t.tab->pages.getNumTabs(), 1);
    EXPECT_EQ (t.sources().getRoute (0).type, Route::none);
    EXPECT_TRUE (t.strip (0).onSeek != nullptr);

    t.tab->updateChannelSources (0, "kick.wav");   // 20000 ms
    EXPECT_DOUBLE_EQ (t.tab->timelineLengthMs, 20000.0);
    EXPECT_TRUE (t.tab->playhead.isVisible());
    t.f.sink->clear();

    // Playback is marked as running, so that setting the loop has to stop it and start it again.
    t.f.session().standalonePlaying = true;
    t.tab->onLoopSet (0.25f, 0.5f);
    auto loops = t.f.sent (ClientAudio::msg_base::SET_LOOP);
    ASSERT_EQ (loops.size(), 1u);
    // Loop positions are fractions of the timeline: 0.25 * 20000 = 5000 ms and 0.5 * 20000 = 10000
    // ms.
    EXPECT_DOUBLE_EQ (loops[0]->set_loop().loop_start_ms(), 5000.0);
    EXPECT_DOUBLE_EQ (loops[0]->set_loop().loop_end_ms(), 10000.0);
    EXPECT_FLOAT_EQ (t.tab->getPlayheadPosition(), 0.25f);
    EXPECT_DOUBLE_EQ (t.f.session().playOffsetMs.load(), 5000.0);
    EXPECT_FALSE (t.f.session().standalonePlaying.load());

    // Playback restarts 100 ms later.
    const auto until = juce::Time::getMillisecondCounter() + 2000;

    // The restart arrives through the message queue, so the loop keeps pumping. The deadline makes
    // a missing restart fail after two seconds instead of hanging.
    while (! t.f.session().standalonePlaying.load() && juce::Time::getMillisecondCounter() < until)
    {
        pump();
        juce::Thread::sleep (5);
    }

    EXPECT_TRUE (t.f.session().standalonePlaying.load());

    // The display wraps at the loop's end.
    t.f.session().elapsedPlayMs = 5000.0f;
    // Offset 5000 plus elapsed 5000 is 10000 ms, the loop's end. This update still shows 0.5 but
    // sets the elapsed time to zero, so counting starts over from the offset.
    t.tab->update (2);
    EXPECT_FLOAT_EQ (t.tab->getPlayheadPosition(), 0.5f);
    EXPECT_FLOAT_EQ (t.f.session().elapsedPlayMs.load(), 0.0f);

    // A click with a loop clears it first.
    t.f.sink->clear();
    t.tab->onPlayheadClicked (0.75f);
    loops = t.f.sent (ClientAudio::msg_base::SET_LOOP);
    ASSERT_EQ (loops.size(), 1u);
    // A start of -1 tells the server that there is no loop.
    EXPECT_DOUBLE_EQ (loops[0]->set_loop().loop_start_ms(), -1.0);
    EXPECT_FALSE (t.tab->playhead.hasLoop());

    // Clearing the last file sends no loop twice: from the spans and around the configuration.
    t.f.sink->clear();
    t.tab->clearChannel (0);
    const auto ids = t.ids();
    const std::vector<int> expected { ClientAudio::msg_base::SET_LOOP, ClientAudio::msg_base::CHANNEL_CONFIG,
                                      ClientAudio::msg_base::SET_LOOP, ClientAudio::msg_base::CHANNEL_GAINS };
    std::vector<int> channelIds;

    // Keeps only the channel and loop messages, so the check is about their order and ignores
    // other kinds.
    for (auto id : ids)
        if (id == ClientAudio::msg_base::SET_LOOP || id == ClientAudio::msg_base::CHANNEL_CONFIG || id == ClientAudio::msg_base::CHANNEL_GAINS)
            channelIds.push_back (id);

    EXPECT_EQ (channelIds, expected);
    EXPECT_FALSE (t.tab->playhead.isVisible());
}

TEST (FilesTabSource, TheStandaloneHeadStaysWhereItIsPutWhileStoppedAndInsideAShorterTimeline)
{
    Tab t (juce::AudioProcessor::wrapperType_Standalone);
    t.tab->updateChannelSources (0, "kick.wav");   // 20000 ms
    ASSERT_FALSE (t.f.session().standalonePlaying.load());

    // The stream restarts while stopped too; each restart sets the elapsed time to the lag of
    // the returning stream.
    t.f.session().elapsedPlayMs = -6000.0f;

    // 0.907 * 20000 = 18140 ms. If the elapsed -6000 were added while stopped, the head would jump
    // back to 12140 ms, or 0.607.
    t.tab->onPlayheadClicked (0.907f);
    t.tab->update (2);
    EXPECT_FLOAT_EQ (t.tab->getPlayheadPosition(), 0.907f);

    t.tab->onLoopSet (0.28f, 0.5f);
    // The loop start is 0.28 * 20000 = 5600 ms. Adding the elapsed time here would even give a
    // negative position.
    t.tab->update (2);
    EXPECT_FLOAT_EQ (t.tab->getPlayheadPosition(), 0.28f);

    // A 10000 ms file in place of the 20000 ms one: the offset is clamped to the new end.
    t.tab->onPlayheadClicked (0.9f);
    t.tab->updateChannelSources (0, "mix.wav");
    EXPECT_DOUBLE_EQ (t.tab->timelineLengthMs, 10000.0);
    // The click had put the offset at 0.9 * 20000 = 18000 ms, which lies outside the new timeline.
    EXPECT_DOUBLE_EQ (t.f.session().playOffsetMs.load(), 10000.0);
    t.tab->update (2);
    EXPECT_FLOAT_EQ (t.tab->getPlayheadPosition(), 1.0f);
}

TEST (FilesTabSource, PlugInPlayheadFollowsTheDawAndWarns)
{
    Tab t;
    t.f.session().syncPlaybackToDaw = true;
    t.tab->updateChannelSources (4, "mix.wav");   // 10000 ms from 0
    t.f.session().dawSampleRate = 48000.0;
    t.f.session().dawPlayheadSample = 0;
    t.tab->update (2);
    EXPECT_TRUE (t.tab->syncStatusLabel.isVisible());
    EXPECT_EQ (t.tab->syncStatusLabel.getText(), Timeline::beforeFileStart);

    // 48000 * 60 samples at 48000 Hz are 60 seconds, far past the 10-second file. The warning
    // appears and the head stops at 1.0 rather than running off the timeline.
    t.f.session().dawPlayheadSample = 48000 * 60;
    t.tab->update (2);
    EXPECT_EQ (t.tab->syncStatusLabel.getText(), Timeline::afterFileEnd);
    EXPECT_FLOAT_EQ (t.tab->getPlayheadPosition(), 1.0f);

    // Without sync the DAW position no longer matters: the head follows the elapsed time, 2500 /
    // 10000 = 0.25, and the warning disappears.
    t.f.session().syncPlaybackToDaw = false;
    t.f.session().elapsedPlayMs = 2500.0f;
    t.tab->update (2);
    EXPECT_FALSE (t.tab->syncStatusLabel.isVisible());
    EXPECT_FLOAT_EQ (t.tab->getPlayheadPosition(), 0.25f);
}

TEST (FilesTabSource, NoSourcesArmedShowsForThreeSecondsOfTheClock)
{
    Tab t;
    t.tab->buttonClicked (&t.tab->captureButton);
    EXPECT_TRUE (t.tab->statusLabel.isVisible());
    EXPECT_EQ (t.tab->statusLabel.getText(), CaptureStatus::noSourcesArmed);
    // With nothing armed, the button shows the message and starts no sending.
    EXPECT_FALSE (t.f.session().hasStreamSends());

    // Tests both sides of the limit: at 2999 ms the text is still there, at exactly 3000 ms it is
    // gone.
    t.now += 2999;
    t.tab->update (1);
    EXPECT_TRUE (t.tab->statusLabel.isVisible());
    t.now += 1;
    t.tab->update (1);
    EXPECT_FALSE (t.tab->statusLabel.isVisible());
    EXPECT_EQ (t.tab->captureButton.getButtonText(), "Upload...");
}

TEST (FilesTabSource, BusyPortWarningAfterThreeSecondsUntilTheManagerListens)
{
    juce::StreamingSocket holder;
    // Port 0 lets the system pick a free port. The holder keeps it occupied, and the fixture is
    // then told to use that same port, so listening has to fail.
    ASSERT_TRUE (holder.createListener (0, "127.0.0.1"));
    TabFixture f (juce::AudioProcessor::wrapperType_VST3, holder.getBoundPort());
    juce::uint32 now = 0;
    SourceComp tab (f.session(), [&now] { return now; });
    auto& mgr = *f.session().getAudioSourceMgr();

    mgr.startListening();
    ASSERT_FALSE (mgr.isListening());
    // A non-zero time marks a failed attempt, and the waiting period below is counted from it.
    ASSERT_NE (mgr.getFailedAttemptMs(), 0u);

    // The test clock is set relative to the manager's own time stamp, because the three seconds
    // run from the failed attempt and not from when the tab was built.
    now = mgr.getFailedAttemptMs() + 2999;
    tab.update (1);
    EXPECT_FALSE (tab.sourceList.portBusy);
    now += 1;
    tab.update (1);
    EXPECT_TRUE (tab.sourceList.portBusy);
    EXPECT_EQ (tab.sourceList.requestedPort, holder.getBoundPort());

    // The port must be free before the retry. The warning then goes away at the next update, with
    // no further waiting.
    holder.close();
    mgr.retryListening();
    ASSERT_TRUE (mgr.isListening());
    tab.update (1);
    EXPECT_FALSE (tab.sourceList.portBusy);
    mgr.stopListening();
}
