/*
 * Ties the file tree, the live source list and the channel strips to the session. User actions
 * arrive as callbacks or button clicks and are passed on to the session and its file manager;
 * their news comes back as text messages to actionListenerCallback, which updates the strips. A
 * strip's file is held twice, in the strip and in the session's channel files, so code that
 * changes one here also changes the other. The setup is read from the session's uiState on
 * construction and written back on destruction, with stateLoaded telling saveState whether the
 * stored files may be replaced.
 */
#include "files/SourceComp.h"

#include "files/FileDetails.h"
#include "infra/SafeNames.h"
#include "session/Session.h"

namespace
{
    const juce::Colour amber (0xFFFDC714);

    constexpr auto captureTooltip = "Arm any live source (DAW or Quellis), click Capture, then play the DAW. Captured audio "
                                    "uploads to the server as a file. With Auto-load on, the slot's routing swaps from the "
                                    "live source to the new file when capture completes.";
    constexpr auto syncTooltip = "Syncs the server file playback to the DAW playhead.  If the file was uploaded from the DAW, "
                                 "it will play in sync.  Playing track audio with this method uses only the downlink "
                                 "connection for improved real time streaming.";

    /** True when the attribute's text, after leading blanks, begins with 1, t, T, y or Y. */
    bool readBool (const juce::XmlElement& e, const char* name)
    {
        const auto text = e.getStringAttribute (name).trimStart();
        return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
    }

    // The first match wins and case is ignored. The returned element still belongs to top, so it
    // is gone once top removes it.
    juce::XmlElement* findSourceElement (juce::XmlElement& top)
    {
        for (auto* child : top.getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("SourceComp"))
                return child;

        return nullptr;
    }
}

SourceComp::GapOverlay::GapOverlay (SourceComp& o) : owner (o)
{
    // The overlay covers the whole tab, so without this it would take the clicks meant for the
    // strips and buttons below.
    setInterceptsMouseClicks (false, false);
}

void SourceComp::GapOverlay::paint (juce::Graphics& g)
{
    owner.paintGapBars (g);
}

// The source list is built from clock, so clock must be declared before it: members are
// initialised in declaration order, not in the order written here. A null clock is replaced by the
// system's millisecond counter.
SourceComp::SourceComp (Session& s, SourceListComp::Clock c)
    : session (s),
      clock (c != nullptr ? std::move (c) : SourceListComp::Clock ([] { return juce::Time::getMillisecondCounter(); })),
      sourceList (&s, clock),
      standalone (s.isStandalone())
{
    // Both broadcasters report to the same actionListenerCallback, and the destructor has to leave
    // both.
    session.addActionListener (this);
    session.getCFSMgr().addActionListener (this);

    // Capture, arming and sync to the DAW exist only in the plug-in. Standalone leaves these
    // components without a parent and invisible, which paint() relies on.
    if (! standalone)
    {
        captureButton.setButtonText ("Upload...");
        captureButton.setTooltip (captureTooltip);
        captureButton.addListener (this);
        addAndMakeVisible (captureButton);

        statusLabel.setFont (juce::Font (13.0f));
        statusLabel.setColour (juce::Label::textColourId, amber);
        statusLabel.setJustificationType (juce::Justification::centred);
        addChildComponent (statusLabel);

        armAllButton.setTooltip ("Arm or disarm all live sources (DAW + connected QL) for capture.");
        armAllButton.addListener (this);
        addAndMakeVisible (armAllButton);

        autoLoadToggle.setButtonText (" Auto-load when upload completes");
        autoLoadToggle.setToggleState (true, juce::dontSendNotification);
        autoLoadToggle.setTooltip ("When capture completes, swap each captured slot's routing from the live source to the new file.");
        addAndMakeVisible (autoLoadToggle);

        // Anything but "yes", a missing setting included, means off. The toggle is set without
        // notification, so restoring it does not run buttonClicked and write the setting back.
        const bool sync = session.getUserSettings().getValue ("syncPlaybackToDaw") == "yes";
        session.syncPlaybackToDaw = sync;
        syncToggle.setButtonText (" Sync server file playback to DAW");
        syncToggle.setToggleState (sync, juce::dontSendNotification);
        syncToggle.addListener (this);
        syncToggle.setTooltip (syncTooltip);
        addAndMakeVisible (syncToggle);
    }

    storageLabel.setFont (juce::Font (12.0f));
    storageLabel.setColour (juce::Label::textColourId, juce::Colour (0x80FFFFFF));
    storageLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (storageLabel);

    uploadStatusLabel.setFont (juce::Font (13.0f));
    uploadStatusLabel.setColour (juce::Label::textColourId, amber);
    uploadStatusLabel.setJustificationType (juce::Justification::centred);
    fileInfoLabel.setFont (juce::Font (14.0f));
    fileInfoLabel.setColour (juce::Label::textColourId, juce::Colour (0xB2FFFFFF));
    fileInfoLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF000000));
    fileInfoLabel.setJustificationType (juce::Justification::topLeft);

    // The last argument keeps the tabs from owning the page, which is a member here and would
    // otherwise be deleted twice.
    pages.addTab ("FILES", juce::Colour (0x00000000), &filesPage, false);

    if (! standalone)
        pages.addTab ("TRACKS", juce::Colour (0x00000000), &sourceList, false);

    pages.setOutline (0);
    pages.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
    auto& bar = pages.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0x99FFFFFF));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xFFAFF2AF));
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (0x00000000));
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (0x00000000));
    addAndMakeVisible (pages);

    resetButton.setButtonText ("Reset");
    resetButton.addListener (this);
    addAndMakeVisible (resetButton);

    for (int n = 1; n <= ChannelSetup::numChannels; ++n)
    {
        // Strips are built with numbers from 1, while the channels array and the session's channel
        // files are indexed from 0.
        auto* strip = channels.add (new ChannelComp (n));
        strip->getPeaks = [this] (const juce::String& path) { return session.getCFSMgr().findEntries (path); };
        strip->onDrop = [this] (int ch, const juce::String& text) { updateChannelSources (ch, text); };
        strip->onClear = [this] (int ch) { clearChannel (ch); };
        strip->onArm = [this] (int ch) { toggleArm (ch); };
        strip->onMute = [this] (int ch) { onMuteChanged (ch); };
        strip->onSolo = [this] (int ch) { onSoloChanged (ch); };
        strip->onGainChanged = [this] (int ch) { onGainChanged (ch); };

        // Seeking and looping by mouse are wired up only in standalone; in the plug-in these
        // callbacks stay unset.
        if (standalone)
        {
            strip->onSeek = [this] (float x) { onPlayheadClicked (x); };
            strip->onLoopDrag = [this] (float a, float b) { onLoopDragged (a, b); };
            strip->onLoopSet = [this] (float a, float b) { onLoopSet (a, b); };
        }

        addAndMakeVisible (strip);
    }

    // Children added later are drawn on top, so the gap bars cover the strips' edges and the
    // playhead runs over both.
    addAndMakeVisible (gapOverlay);
    addChildComponent (playhead);
    // The insets have to match the strips' layout for 0..1 to meet the waveform; paintGapBars
    // starts its bars at the same 64 pixels.
    playhead.leftInset = 64;
    playhead.rightInset = 70;

    syncStatusLabel.setFont (juce::Font (13.0f));
    syncStatusLabel.setColour (juce::Label::textColourId, amber);
    syncStatusLabel.setJustificationType (juce::Justification::centred);
    addChildComponent (syncStatusLabel);

    auto& files = session.getCFSMgr();
    fileTree.getDialogParent = [this] { return dialogParent(); };
    // The tree stores its state from its own destructor, after this tab's: bind the settings directly.
    auto& settings = session.getUserSettings();
    fileTree.loadOpenness = [&settings] { return settings.getValue ("fileTreeOpenness"); };
    fileTree.saveOpenness = [&settings] (const juce::String& state) { settings.setValue ("fileTreeOpenness", state); };
    fileTree.onMove = [&files] (const juce::String& a, const juce::String& b) { files.moveEntry (a, b); };
    fileTree.onDelete = [&files] (const juce::String& p) { files.deleteEntry (p); };
    fileTree.onRename = [&files] (const juce::String& p, const juce::String& n) { files.renameEntry (p, n); };
    fileTree.onNewFolder = [&files] (const juce::String& p, const juce::String& n) { files.newDir (p, n); };
    fileTree.onDuplicate = [&files] (const juce::String& p) { files.duplicateEntry (p); };
    fileTree.isInUse = [this] (const juce::String& p) { return isPathInUse (p); };
    fileTree.onDeleteMany = [this] (const juce::StringArray& paths) { confirmDeleteFiles (paths); };
    fileTree.onDownloadMany = [&files] (const juce::StringArray& paths)
    {
        for (auto& p : paths)
            files.queueDownload (p);
    };
    fileTree.onDownload = [this] (const juce::String& p) { confirmDownloadOverwrite (p); };
    fileTree.onUploadLocalFile = [this] (const juce::String& local, const juce::String& folder) { uploadLocalFile (local, folder); };
    fileTree.onCancelUpload = [&files] (const juce::String& p) { files.cancelUpload (p); };
    fileTree.onFileChosen = [this] (const juce::String& p, bool alt) { onServerFileChosen (p, alt); };
    fileTree.onUpload = [this] (const juce::String& folder)
    {
        // Remembered until the local browser reports a file, which may be much later; its callback
        // below uploads into this folder.
        uploadFolder = folder;
        localBrowser.open (juce::File (session.getUserSettings().getValue ("sourceWavDir")));
    };
    sourceList.onRowDoubleClicked = [this] (const juce::String& uri, bool alt) { onLiveSourceChosen (uri, alt); };
    localBrowser.onFileChosen = [this] (const juce::String& path)
    {
        // Stores the chosen file's folder, so the next upload opens the browser where the last one
        // ended.
        session.getUserSettings().setValue ("sourceWavDir", juce::File (path).getParentDirectory().getFullPathName());
        uploadLocalFile (path, uploadFolder);
    };
    // Added last so that it lies above the strips it overlaps; it stays hidden until open() shows
    // it.
    addChildComponent (localBrowser);

    // Has to come after the strips are built, because loadState writes straight into the channels
    // array.
    if (session.uiState != nullptr)
        stateLoaded = loadState();

    refreshChannelLabels();
}

SourceComp::~SourceComp()
{
    // Saved first, while the strips and the playhead still hold the setup.
    saveState();
    session.removeActionListener (this);
    session.getCFSMgr().removeActionListener (this);
    // Removing a listener that was never added does nothing, so standalone needs no separate case
    // here.
    captureButton.removeListener (this);
    resetButton.removeListener (this);
    syncToggle.removeListener (this);
    armAllButton.removeListener (this);
    // Takes the pages out of the tab component while pages and tab component all still exist.
    pages.clearTabs();
}

juce::Component* SourceComp::dialogParent()
{
    // The dialog is placed over the whole editor when there is one; the pointer turns null once
    // the editor is gone, and this tab stands in.
    if (auto* editor = session.editorComponent.getComponent())
        return editor;

    return this;
}

//==============================================================================
bool SourceComp::loadState()
{
    // Restores strips, playhead and loop from uiState. The result says whether the stored setup is
    // dealt with: true also when nothing is stored, false when files are stored but none could be
    // found.
    if (session.uiState == nullptr)
        return false;

    auto* element = findSourceElement (*session.uiState);

    if (element == nullptr)
        return true;

    int wanted = 0, applied = 0;

    for (auto* ch : element->getChildWithTagNameIterator ("Channel"))
    {
        if (! ch->hasAttribute ("index"))
            continue;

        const auto indexText = ch->getStringAttribute ("index").trim();

        // Checked as text first, because getIntValue would read "3x" as 3. "-1" passes here and is
        // dropped by the range check below.
        if (! indexText.containsOnly ("-0123456789") || indexText.isEmpty())
            continue;

        const int i = indexText.getIntValue();

        if (i < 0 || i > 15)
            continue;

        auto& strip = *channels[i];
        const bool mute = readBool (*ch, "mute"), solo = readBool (*ch, "solo");

        if (strip.muted != mute || strip.soloed != solo)
        {
            strip.muted = mute;
            strip.soloed = solo;
            strip.repaint();
        }

        // Mute, solo and gain are applied before the file is looked up, so they survive even when
        // the file is not found.
        strip.setGain ((float) finiteOr (ch->getDoubleAttribute ("gainDb", 0.0), 0.0));
        const auto file = ch->getStringAttribute ("file");

        if (file.isEmpty())
            continue;

        ++wanted;
        bool found = false;
        {
            // The block limits the lock to the tree lookup, so it is released before the strip and
            // the session are called.
            auto& files = session.getCFSMgr();
            const juce::ScopedLock sl (files.getLock());
            found = CFSMgr::findNodeByPath (files.getTree(), file).isValid();
        }

        if (! found)
            continue;

        // A file that is also on the strip before it counts as its second half: with the same file
        // on indices 4 and 5, index 4 gets 0 and index 5 gets 1.
        const bool second = i >= 1 && channels[i - 1]->filePath == file;
        strip.setFile (file, second ? 1 : 0, getSourceColour (file), ! second);
        session.setChannelFile (i, file);
        ++applied;
    }

    // One file found is enough to count as loaded; with three wanted and none found the stored
    // setup is left for saveState to preserve.
    if (wanted > 0 && applied == 0)
        return false;

    if (standalone)
    {
        playhead.setPosition ((float) element->getDoubleAttribute ("playhead", 0.0));
        const auto loopStart = (float) element->getDoubleAttribute ("loop_start", 0.0);
        const auto loopEnd = (float) element->getDoubleAttribute ("loop_end", 0.0);

        // An empty or reversed range is not a loop and leaves the playhead's range as it was.
        if (loopEnd > loopStart)
            playhead.setLoopRange (loopStart, loopEnd);
    }

    updateFileSpans();
    refreshTimeline();
    updateFirstOfSource();
    updateSoloDim();
    return true;
}

void SourceComp::saveState()
{
    if (session.uiState == nullptr)
        return;

    // A strip without any of these is left out of the stored setup, which keeps the element small;
    // loading then leaves that strip at its defaults.
    const auto hasContent = [] (const ChannelComp& c)
    {
        return c.filePath.isNotEmpty() || c.muted || c.soloed || c.gainDb != 0.0f;
    };

    bool anyContent = false;

    for (auto* c : channels)
        anyContent = anyContent || hasContent (*c);

    // Nothing to store and nothing ever loaded: returning here keeps the stored element untouched
    // instead of replacing it with an empty one.
    if (! anyContent && ! stateLoaded)
        return;

    // A stored setup whose files were never found in the tree keeps them: the editor may have
    // opened and closed before the store's list arrived.
    std::map<int, juce::String> keptFiles;

    // Has to be read before the removal below, which deletes the element these names come from.
    if (! stateLoaded)
        if (auto* old = findSourceElement (*session.uiState))
            for (auto* ch : old->getChildWithTagNameIterator ("Channel"))
            {
                const int i = ch->getIntAttribute ("index", -1);

                if (i >= 0 && i <= 15 && ch->getStringAttribute ("file").isNotEmpty())
                    keptFiles[i] = ch->getStringAttribute ("file");
            }

    // Runs backwards because each removal shifts the later children down. All matching elements
    // go, so exactly one remains after the new one is added.
    for (int i = session.uiState->getNumChildElements(); --i >= 0;)
        if (session.uiState->getChildElement (i)->getTagName().equalsIgnoreCase ("SourceComp"))
            session.uiState->removeChildElement (session.uiState->getChildElement (i), true);

    auto* element = session.uiState->createNewChildElement ("SourceComp");
    element->setAttribute ("playhead", (double) playhead.position);
    element->setAttribute ("loop_start", (double) playhead.loopStart);
    element->setAttribute ("loop_end", (double) playhead.loopEnd);

    for (int i = 0; i < channels.size(); ++i)
    {
        auto& c = *channels[i];
        // A stored file is carried over only to a strip that is still empty; a file set since then
        // takes precedence.
        const auto kept = c.filePath.isEmpty() && keptFiles.count (i) > 0 ? keptFiles[i] : juce::String();

        if (! hasContent (c) && kept.isEmpty())
            continue;

        auto* ch = element->createNewChildElement ("Channel");
        ch->setAttribute ("index", i);

        if (c.filePath.isNotEmpty())
            ch->setAttribute ("file", c.filePath);
        else if (kept.isNotEmpty())
            ch->setAttribute ("file", kept);

        // Written only when set, since readBool takes a missing attribute as false; in the same
        // way a missing gain loads as 0 dB.
        if (c.muted)
            ch->setAttribute ("mute", "1");

        if (c.soloed)
            ch->setAttribute ("solo", "1");

        if (c.gainDb != 0.0f)
            ch->setAttribute ("gainDb", (double) c.gainDb);
    }
}

//==============================================================================
void SourceComp::actionListenerCallback (const juce::String& message)
{
    // Turns the broadcasters' text messages into changes on this tab. Transfer failures are tried
    // first and end the handling, as do a finished capture and a lost connection; unknown messages
    // fall through without effect.
    if (const auto failure = CFSMgr::TransferFailure::fromMessage (message))
    {
        showTransferFailure (*failure);
        return;
    }

    if (message.startsWith (SessionText::captureFinished))
    {
        // The source's name follows the fixed prefix. It marks the waiting loads of that source as
        // finished and disarms the strips fed by it.
        const auto name = message.fromFirstOccurrenceOf (SessionText::captureFinished, false, false);

        for (auto& load : pendingCaptureLoads)
            if (load.sourceName == name)
                load.finished = true;

        for (int i = 0; i < channels.size(); ++i)
            if (getLiveSourceName (i) == name && channels[i]->armed)
            {
                channels[i]->armed = false;
                channels[i]->repaint();
            }

        return;
    }

    if (message == SessionText::serverDisconnected)
    {
        for (auto* c : channels)
            c->clearFile();

        // With all strips cleared no file has a colour any more, so the colour count starts again
        // from 0.
        fileColours.clear();
        colourCount = 0;
        playhead.setPosition (0.0f);

        if (playhead.hasLoop())
            playhead.setLoopRange (0.0f, 0.0f);

        playhead.setVisible (false);
        syncStatusLabel.setVisible (false);
        timelineLengthMs = timelineStartMs = 0.0;
        // From here on saveState writes what the strips hold, even if that is nothing, and no
        // longer carries over stored files.
        stateLoaded = true;
        storageLabel.setText ({}, juce::dontSendNotification);

        for (int i = 0; i < ChannelSetup::numChannels; ++i)
            session.setChannelFile (i, {});

        resized();
        repaint();
        return;
    }

    if (message == SessionText::postBounceRestore)
        sendChannelConfig (true);
    else if (message == SessionText::serverConnected)
        sendChannelConfig (false);
}

void SourceComp::buttonClicked (juce::Button* button)
{
    if (button == &captureButton)
    {
        // The same button starts and cancels: a session that has stream sends means a run is under
        // way.
        if (session.hasStreamSends())
            cancelCaptureRun();
        else
            startCaptureRun();
    }
    else if (button == &resetButton)
    {
        // Reset is ignored during a capture run, because it would disarm strips and change routes
        // that the run is using.
        if (session.hasStreamSends())
            return;

        for (auto* c : channels)
        {
            c->clearFile();

            if (c->armed)
            {
                c->armed = false;
                c->repaint();
            }
        }

        fileColours.clear();
        colourCount = 0;

        for (int i = 0; i < ChannelSetup::numChannels; ++i)
            session.setChannelFile (i, {});

        // The manager can be absent, and then only the strips and the session's files are reset.
        // Standalone has no DAW inputs to route, hence 0.
        if (auto* mgr = session.getAudioSourceMgr())
            mgr->resetRoutes (standalone ? 0 : session.numDawInputs.load());

        // Comes after strips, session files and routes are cleared, so the labels and the
        // configuration sent start from the reset state.
        refreshChannelLabels();
        sendChannelConfig (true);
        resized();
        repaint();
    }
    else if (button == &syncToggle)
    {
        const bool on = syncToggle.getToggleState();
        // The choice lives in three places that must agree: the session's flag, the stored setting
        // read by the constructor, and the connection delay.
        session.syncPlaybackToDaw = on;
        session.getUserSettings().setValue ("syncPlaybackToDaw", on ? "yes" : "no");
        session.applyConnDelay (on);
        updateFileSpans();
    }
    else if (button == &armAllButton)
    {
        toggleArmAll();
    }
}

// Arms all armable strips if at least one is still unarmed, otherwise disarms them. With two of
// three armed, the first click arms the third and the next one disarms all three. Nothing changes
// during a capture run.
void SourceComp::toggleArmAll()
{
    if (session.hasStreamSends())
        return;

    bool target = false;

    for (auto* c : channels)
        target = target || (c->armable && ! c->armed);

    armAllButton.setArmed (target);

    for (auto* c : channels)
        if (c->armable && c->armed != target)
        {
            c->armed = target;
            c->repaint();
        }
}

void SourceComp::resized()
{
    const int W = getWidth(), H = getHeight();
    // The left column has a fixed size and the controls hang below it: the pages end at y 620, the
    // sync toggle lies at 635 to 655 and the capture button starts at 731. Only the strips follow
    // the window.
    pages.setBounds (15, 15, 270, 605);
    const auto P = pages.getBounds();
    storageLabel.setBounds (P.getRight() - 80, P.getY() + 6, 80, 20);
    syncToggle.setBounds (P.getX() + 20, P.getBottom() + 15, 300, 20);
    autoLoadToggle.setBounds (syncToggle.getX(), syncToggle.getBottom() + 7, 220, 30);
    captureButton.setBounds (P.getX() + P.getWidth() / 2 - 60, syncToggle.getBottom() + 76, 120, 30);
    statusLabel.setBounds (P.getX(), captureButton.getY() - 30, P.getWidth(), 22);
    resetButton.setBounds (W - 110, 1, 90, 30);

    const int X = P.getRight() + 15;
    const int SW = W - X - 20;
    armAllButton.setBounds (X, 6, 24, 26);
    // The 64 pixels are 34 above the strips and 30 below for the playhead's overhang and the sync
    // status line. At a height of 864 each strip gets 50 pixels and the last ends at 834; a
    // remainder of the division stays free below.
    const int RH = (H - 64) / 16;

    for (int k = 0; k < channels.size(); ++k)
    {
        channels[k]->setBounds (X, 34 + k * RH, SW, RH);
        channels[k]->setVisible (true);
    }

    // The 8 pixels above the first strip hold the playhead's triangle, whose line then starts
    // exactly at the strip's top. Both this and the lines below need all 16 strips to exist.
    const int T = channels[0]->getY() - 8;
    playhead.setBounds (X, T, SW, channels[15]->getBottom() - T + 4);
    syncStatusLabel.setBounds (X, channels[15]->getBottom() + 4, SW, 20);
    // Placed at the origin so that the strips' own coordinates can be used unchanged in
    // paintGapBars.
    gapOverlay.setBounds (0, 0, W, H);
    localBrowser.setBounds (P.getX(), P.getY(), P.getWidth() + 200, P.getHeight());
}

void SourceComp::paint (juce::Graphics& g)
{
    // The capture button is never made visible in standalone, so the connecting line is not drawn
    // there.
    if (! captureButton.isVisible() || channels.isEmpty())
        return;

    // Half the arm-all button's width of 24, so the line runs down from that button's centre and
    // then left to the capture button, showing that the two belong together.
    const float x = (float) channels[0]->getX() + 12.0f;
    const float top = (float) armAllButton.getBounds().getCentreY();
    const float bottom = (float) captureButton.getBounds().getCentreY();
    g.setColour (juce::Colour (0x4CFFFFFF));
    g.drawLine (x, top, x, bottom, 1.0f);
    g.drawLine (x, bottom, (float) captureButton.getRight(), bottom, 1.0f);
}

void SourceComp::paintGapBars (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF000000));

    for (int k = 0; k + 1 < channels.size(); ++k)
    {
        auto& a = *channels[k];

        // Joins neighbouring strips that show the same file. The bar covers the last 2 pixels of
        // the upper strip and the first of the lower one, and stops 1 pixel short of the right
        // edge.
        if (a.filePath.isNotEmpty() && channels[k + 1]->filePath == a.filePath)
            g.fillRect (a.getX() + 64, a.getBottom() - 2, a.getWidth() - 65, 3);
    }
}
