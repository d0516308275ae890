/*
 * Hosts the tab pages and keeps the window in step with the Session, partly by messages and partly
 * by polling. Connects, disconnects, changed settings and failed downloads arrive as action
 * messages; a status timer reads the session's flags and figures, and a faster one drives the
 * meters. Playback runs in a circle: the buttons write session->standalonePlaying, and the status
 * tick copies that flag back onto the play button. Which tabs can be used depends on both the
 * connection and a running bounce. The current tab's index is kept in session->uiState, so it
 * outlives the editor.
 */
#include "editor/MainEditor.h"

#include "editor/EditorStatus.h"
#include "editor/EquipPanelComp.h"
#include "editor/TitleComp.h"
#include "editor/ReferralSurvey.h"
#include "editor/WatchComp.h"
#include "panels/framework/BuiltInImages.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"

namespace
{
    // The order must match the pages array in the constructor, because both are walked with one
    // index, and the index constants used to select and disable tabs. That index is also what
    // uiState stores, so reordering changes what a stored value means.
    const juce::StringArray tabNames { "CONNECTION", "SOURCE", "EQUIPMENT", "BOUNCE", "SCHEDULE", "PREFERENCES" };

    const juce::Colour lightGrey (0xffd3d3d3), lightGreen (0xff90ee90);

    constexpr int tooltipDelayMs = 700;

    // The button scales the path to its own bounds, so the coordinates set only the proportions,
    // here a square.
    juce::Path stopShape()
    {
        juce::Path p;
        p.addQuadrilateral (0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 0.0f);
        return p;
    }

    juce::Path playShape()
    {
        juce::Path p;
        p.addTriangle (5.0f, 5.0f, 5.0f, 15.0f, 15.0f, 10.0f);
        return p;
    }

    // Depth-first search below parent, which is not tested itself. A child's own ID is checked
    // before its subtree and the first match wins, so an ID should occur once under a page. Gives
    // nullptr when nothing matches.
    juce::Component* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;

            if (auto* found = findById (*child, id))
                return found;
        }

        return nullptr;
    }

    /** Visible itself and through every parent up to `top` (which need not be on screen). */
    bool isVisibleWithin (const juce::Component& c, const juce::Component& top)
    {
        for (auto* p = &c; p != nullptr && p != &top; p = p->getParentComponent())
            if (! p->isVisible())
                return false;

        // Needed for a component outside `top`: its walk ends at a null parent without meeting
        // anything hidden, and only this test rejects it. `top` itself also gives false.
        return top.isParentOf (&c);
    }

    void setUpLabel (juce::Label& label, juce::Colour text, juce::Justification justification)
    {
        label.setColour (juce::Label::textColourId, text);
        label.setFont (juce::Font (14.0f));
        label.setJustificationType (justification);
    }
}

//==============================================================================
MainEditor::MainEditor (MainProcessor& processor, Session& s)
    : juce::AudioProcessorEditor (processor),
      connectionTab (s),
      sourceComp (s),
      equipTab (s, &sourceComp),
      bounceComp (s),
      scheduleComp (s),
      settings (s),
      wizard (s, tabs),
      stopButton ("stop", lightGrey, lightGrey, juce::Colour (0xff969696)),
      playButton ("play", lightGrey, lightGrey, lightGrey),
      session (&s)
{
    session->addActionListener (this);
    session->getCFSMgr().addActionListener (this);
    // The newest editor takes this pointer over from an earlier one; the destructor allows for
    // that. The notice and faster-than-real-time dialogs open over whichever editor it names.
    session->editorComponent = this;

    isStandalone = session->isStandalone();

    // The track-source listener belongs to the plug-ins; the standalone program has no DAW tracks.
    if (! isStandalone)
        if (auto* sources = session->getAudioSourceMgr())
            if (! sources->isListening() && ! sources->isWaitingToRetry())
                sources->startListening();

    // Applies beyond this editor's component tree, for example to popups and windows that find no
    // look of their own in their parent chain.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    offlineCountdownShown = false;
    // May already call setSize() and with it resized(), before any page is added. So resized() may
    // use only members, not the tabs' contents.
    applyUiSize();

    const auto showTransport = isStandalone && session->isConnected();

    stopButton.setShape (stopShape(), true, true, false);
    stopButton.setBorderSize (juce::BorderSize<int> (6));
    stopButton.setAlwaysOnTop (true);
    stopButton.addListener (this);
    addChildComponent (stopButton);
    stopButton.setVisible (showTransport);

    playButton.setShape (playShape(), true, true, false);
    playButton.setOnColours (lightGreen, lightGreen, lightGreen);
    playButton.shouldUseOnColours (true);
    playButton.setBorderSize (juce::BorderSize<int> (5));
    // The button flips its own state before buttonClicked() is called, so the state read there is
    // the new one: true means start.
    playButton.setClickingTogglesState (true);
    playButton.setAlwaysOnTop (true);
    playButton.addListener (this);
    addChildComponent (playButton);
    playButton.setVisible (showTransport);

    setLookAndFeel (&lookAndFeel);
    connectionTab.setLookAndFeel (&lookAndFeel);
    equipTab.setLookAndFeel (&lookAndFeel);

    // The SafePointer becomes null when the editor is deleted, so a late call does nothing. Choice
    // 1 is the rack's "clear".
    bounceComp.onClearRack = [safe = juce::Component::SafePointer<MainEditor> (this)]
    {
        if (safe != nullptr)
            safe->equipTab.insertEquipment (1, 0);
    };

    setUpLabel (versionLabel, juce::Colours::white, juce::Justification::centred);
    versionLabel.setText (EditorStatus::versionText (SessionConst::pluginVersion), juce::dontSendNotification);
    addAndMakeVisible (versionLabel);

    setUpLabel (statusLabel, juce::Colour (0xfffdc714), juce::Justification::horizontallyCentred);
    addAndMakeVisible (statusLabel);

    setUpLabel (pausedLabel, juce::Colour (0xff5eafff), juce::Justification::horizontallyCentred);
    pausedLabel.setText ("Live stream paused...", juce::dontSendNotification);
    addChildComponent (pausedLabel);

    tourButton.setButtonText ("Tour");
    tourButton.addListener (this);
    tourButton.setAlwaysOnTop (true);
    addAndMakeVisible (tourButton);

    for (auto* label : { &creditsLabel, &costLabel })
    {
        label->setBorderSize (juce::BorderSize<int> (2));
        label->setJustificationType (juce::Justification::horizontallyCentred);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label->setFont (juce::Font (14.0f));
        addAndMakeVisible (*label);
    }

    applyTooltipSetting();

    // applyUiSize() sets the size only when the setting yields a scale; this call gives the editor
    // its size in the other case too.
    setSize (editorWidth, editorHeight);

    juce::Component* pages[] = { &connectionTab, &sourceComp, &equipTab, &bounceComp, &scheduleComp, &settings };

    // The last argument, false, leaves the pages out of the tab component's ownership. They are
    // members of this editor and would otherwise be deleted twice.
    for (int i = 0; i < tabNames.size(); ++i)
        tabs.addTab (tabNames[i], juce::Colours::transparentBlack, pages[i], false);

    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);

    const auto connected = session->isConnected();
    // Without a connection the stored index is ignored and CONNECTION opens. The next line then
    // writes the result back: with 2 stored, opening the editor disconnected leaves 0.
    tabs.setCurrentTabIndex (connected ? session->uiState->getIntAttribute ("tab", 0) : 0, true);
    storeCurrentTab();

    tabs.setTabBarDepth (33);
    auto& bar = tabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0x99ffffff));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xffaff2af));
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);

    // Added tabs start out enabled, so only the ones to lock need touching. With a connection and
    // no bounce, all of them stay usable.
    if (! connected)
        disableTabsExcept (connectionIndex, preferencesIndex);
    else if (session->getCFSMgr().isBouncing())
        disableTabsExcept (equipmentIndex, bounceIndex);

    // Listening to the tab's own button catches the user's clicks on it; selecting a tab from code
    // does not come through here.
    scheduleTabButton = bar.getTabButton (tabNames.indexOf ("SCHEDULE"));

    if (scheduleTabButton != nullptr)
        scheduleTabButton->addListener (this);

    addAndMakeVisible (tabs);
    // Added hidden. It appears through the Tour button or, when the "showWizard" setting asks for
    // it, through applyShowWizard().
    addChildComponent (wizard);
    wizard.setAlwaysOnTop (true);
    wizard.findTarget = [this] (int step) { return getTourTarget (step); };

    showReferralSurvey();

    session->getUserSettings().addActionListener (this);

    // Starting at 0 matters when the editor opens during a bounce: the first status tick then sees
    // a new bounce, disables the transport and Tour buttons and leaves a tab that is locked.
    bounceLock = 0;
    startTimer (statusTimer, statusPeriodMs);
    startTimer (meterTimer, meterPeriodMs);
}

MainEditor::~MainEditor()
{
    // A tab the user clicked has not gone through selectTab(), so its index is stored here, while
    // the tabs still exist.
    storeCurrentTab();
    stopTimer (statusTimer);
    stopTimer (meterTimer);
    stopTimer (underflowTimer);
    session->getUserSettings().removeActionListener (this);
    playButton.removeListener (this);
    stopButton.removeListener (this);
    tourButton.removeListener (this);

    if (scheduleTabButton != nullptr)
        scheduleTabButton->removeListener (this);

    session->removeActionListener (this);
    session->getCFSMgr().removeActionListener (this);

    // Another editor may have registered itself since; its pointer must survive this destructor.
    if (session->editorComponent == this)
        session->editorComponent = nullptr;

    // lookAndFeel is a member, so no component may still refer to it when the members are
    // destroyed.
    setLookAndFeel (nullptr);
    connectionTab.setLookAndFeel (nullptr);
    equipTab.setLookAndFeel (nullptr);
    tooltipWindow.reset();
}

//==============================================================================
void MainEditor::paint (juce::Graphics& g)
{
    g.drawImageAt (BuiltInImages::editorBackground(), 0, 0);
    g.drawImageAt (BuiltInImages::logo(), 1030, tabs.getY() - 15);
    g.setColour (juce::Colour (0x40808080));
    // The height reaches past the lower edge and is clipped, which leaves a strip over the bottom
    // 40 pixels.
    g.fillRect (25, getHeight() - 40, getWidth() - 50, getHeight());
}

void MainEditor::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The tabs end at 18 + (h - 51) = h - 33, just above the transport buttons at h - 31. Changing
    // one of these numbers means checking the whole bottom row.
    tabs.setBounds (25, 18, w - 50, h - 51);
    stopButton.setBounds (300, h - 31, 28, 23);
    playButton.setBounds (stopButton.getRight() + 10, stopButton.getY(), 28, 23);
    statusLabel.setBounds (w / 2 - 250, h - 34, 500, 30);
    versionLabel.setBounds (w - 100, tabs.getY() + 4, 60, 18);
    tourButton.setBounds (40, h - 32, 60, 25);
    pausedLabel.setBounds (tourButton.getRight() + 20, tourButton.getY(), 130, 25);
    // Spans w - 160 to w - 40. The cost label spans w - 300 to w - 180, which leaves a gap of 20
    // between them.
    creditsLabel.setBounds (w - 160, h - 32, 120, 25);
    costLabel.setBounds (w - 300, h - 32, 120, 25);
    wizard.setSize (350, 180);
}

//==============================================================================
bool MainEditor::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key unused, so it can travel on to other components or the host.
    if (! EditorStatus::spaceTogglesPlayback (key, isStandalone, session->isConnected(), bounceLock != 0))
        return false;

    // The notification makes this count as a click: buttonClicked() runs and applyPlay() follows,
    // so the key and the mouse share one path.
    playButton.setToggleState (! playButton.getToggleState(), juce::sendNotification);
    return true;
}

void MainEditor::buttonClicked (juce::Button* button)
{
    if (button == &tourButton)
    {
        wizard.setVisible (true);
    }
    else if (button == scheduleTabButton)
    {
        equipTab.storeRackState();
    }
    else if (button == &stopButton)
    {
        // Stop acts whenever the button or the flag says playing, so the two can never stay
        // apart (the SOURCE tab starts and stops playback through the flag too).
        if (playButton.getToggleState() || session->standalonePlaying.load())
        {
            // Silent, because a notification would come back through buttonClicked() and run
            // applyPlay() a second time.
            playButton.setToggleState (false, juce::dontSendNotification);
            applyPlay (false);
        }
    }
    else if (button == &playButton)
    {
        applyPlay (playButton.getToggleState());
    }
}

// Both starting and stopping reset the session first and change the flag afterwards.
void MainEditor::applyPlay (bool play)
{
    session->reset (1);
    session->standalonePlaying = play;
}

// Serves three senders: the session, its CFSMgr and the user settings. They are told apart by the
// message text alone.
void MainEditor::actionListenerCallback (const juce::String& message)
{
    if (message.startsWith (CFSMgrText::downloadWriteFailed))
    {
        // The message is a fixed prefix directly followed by the path, so cutting off the prefix's
        // length leaves the path.
        const auto path = message.substring (juce::String (CFSMgrText::downloadWriteFailed).length());
        OverlayDialog::showMessage (this, "Download location not accessible",
                                    "Halvorin could not save the download to:\n\n" + path
                                        + "\n\nMake sure the folder exists and the app is allowed to write there (on macOS you may "
                                          "need to grant file access for this location), then try the download again.",
                                    nullptr, 160);
    }
    else if (message == "settings updated")
    {
        applyTooltipSetting();
        applyUiSize();
    }
    else if (message == SessionText::serverConnected)
    {
        enableAllTabs();
        // The standalone program goes on to choosing a source, a plug-in to its rack, since its
        // audio comes from the host.
        selectTab (isStandalone ? sourceIndex : equipmentIndex, true);
        resized();
        repaint();
    }
    else if (message == SessionText::serverDisconnected)
    {
        // The underflow timer clears its text only while connected. Without this stop it would go
        // on firing to no effect; the text is cleared here instead.
        stopTimer (underflowTimer);
        stopButton.setVisible (false);
        playButton.setVisible (false);
        statusLabel.setText ({}, juce::dontSendNotification);

        // Only the dialogs over this editor's own window; other instances keep theirs.
        const auto* top = getTopLevelComponent();

        // Walks a copy, because dismissing a dialog can change openDialogs. The contains() test
        // comes before any use of the pointer, since an earlier dismissal may have removed a later
        // entry.
        for (auto* dialog : juce::Array<OverlayDialog*> (OverlayDialog::openDialogs))
            if (OverlayDialog::openDialogs.contains (dialog) && dialog->getCoveredComponent() == top && ! dialog->isClosed())
                dialog->dismiss();

        selectTab (connectionIndex, true);
        disableTabsExcept (connectionIndex, preferencesIndex);
        resized();
        repaint();
    }
}

//==============================================================================
void MainEditor::timerCallback (int timerId)
{
    switch (timerId)
    {
        case statusTimer:
        {
            // The SOURCE page's tree, lists and labels follow only while it is in front (its
            // captures go on behind it), and catch up within a period once it comes forward.
            const auto front = tabs.getCurrentTabIndex();
            updateStatus();
            equipTab.getWatchComp().refresh (*session);
            connectionTab.refresh();

            if (front == sourceIndex)
                sourceComp.update (1);
            else
                sourceComp.updateCaptures();

            bounceComp.update();

            // Read once, so that the page's own field and its enabled state below agree within a
            // tick even if the atomic changes meanwhile.
            const auto subscriber = session->subscriber.load();
            scheduleComp.subscriber = subscriber;

            // Comparing with isEnabled() limits the calls to real changes instead of repeating
            // them on every tick.
            if (subscriber && ! scheduleComp.isEnabled())
            {
                scheduleComp.setEnabled (true);
                scheduleComp.setAlpha (1.0f);
            }
            else if (! subscriber && scheduleComp.isEnabled())
            {
                scheduleComp.setEnabled (false);
                scheduleComp.setAlpha (0.7f);
            }
            break;
        }

        case meterTimer:
            // The rack's meters likewise, only on the EQUIPMENT page.
            if (tabs.getCurrentTabIndex() == equipmentIndex)
                equipTab.refreshMeters (2);

            // Runs whichever page is in front, unlike the rack's meters above.
            sourceComp.update (2);
            break;

        case underflowTimer:
            if (session->isConnected())
            {
                // JUCE timers repeat, so this one stops itself after clearing the text and acts as
                // a single delay.
                statusLabel.setText ({}, juce::dontSendNotification);
                stopTimer (underflowTimer);
            }
            break;

        default:
            break;
    }
}

// Several steps write to statusLabel and the last writer in a tick wins: a restart countdown, for
// example, replaces "Buffer underflow" set earlier in the same tick. Moving a step changes which
// message is seen.
void MainEditor::updateStatus()
{
    const auto connected = session->isConnected();

    // 1. Credits and cost.
    if (connected)
    {
        const auto credits = session->credits.load();
        creditsLabel.setColour (juce::Label::textColourId, EditorStatus::creditsColour (credits));
        // Repeated on every connected tick, which brings the buttons back after the disconnect
        // message has hidden them.
        stopButton.setVisible (isStandalone);
        playButton.setVisible (isStandalone);
    }

    creditsLabel.setText (EditorStatus::creditsText (session->credits.load(), connected), juce::dontSendNotification);
    costLabel.setText (EditorStatus::costText (session->costPerHour.load(), connected), juce::dontSendNotification);

    // 2. Buffer underflow, held for 1500 ms after the last one.
    if (session->downlinkUnderflow.load() || session->uplinkUnderflow.load())
    {
        statusLabel.setText ("Buffer underflow", juce::dontSendNotification);
        // Starting a running timer restarts its wait. Underflows seen at 0 and 250 ms therefore
        // clear the text at about 1750 ms, not at 1500. The flags are only read here, not reset.
        startTimer (underflowTimer, underflowHoldMs);
    }

    // 3. A server-side job pauses the live stream.
    pausedLabel.setVisible (session->isServerJobActive());

    // 4. Bounce lock.
    applyBounceLock();

    // 5. Server notice: at most one, replaced when the text changes.
    const auto notice = session->getNoticeText();

    // A notice that has become empty also counts as changed, so its dialog goes away without a
    // successor.
    if (noticeDialog != nullptr && notice != lastNoticeText)
    {
        noticeDialog->dismiss();
        noticeDialog = nullptr;
    }

    // Depends only on there being a text and no open dialog, so a notice that still stands is
    // shown again after its dialog was closed.
    if ((noticeDialog == nullptr || noticeDialog->isClosed()) && notice.isNotEmpty())
        noticeDialog = OverlayDialog::show (session->editorComponent.getComponent(), "Notice", notice, {}, {}, nullptr, 400, 160);

    lastNoticeText = notice;

    // 6. Faster than real time: reported once per detection.
    if (session->ftrtFlag.exchange (false))
    {
        // Logged whatever the settings say; "detectFTRT" governs only the dialog. The exchange
        // above has already cleared the flag, so the next tick does not report the same detection
        // again.
        juce::Logger::writeToLog (EditorStatus::ftrtLogLine (session->ftrtCauseHostOffline.load()));

        if (session->getUserSettings().getValue ("detectFTRT") == "yes")
            OverlayDialog::showMessage (session->editorComponent.getComponent(), "Faster Than Real Time",
                                        "Your DAW is processing audio faster than real time, for example during an offline export or "
                                        "bounce. Analog hardware only runs in real time, so the plugin is outputting silence. Instead, "
                                        "use the DAW real-time bounce or the Ferrolux bounce.",
                                        nullptr, 200);
    }

    // 7. Server restart countdown.
    if (const auto resetTime = session->serverResetTime.load(); resetTime != 0)
    {
        // Remembers that the label may hold a countdown. Once the reset time returns to 0, the
        // label is cleared a single time, and later ticks leave other messages alone.
        offlineCountdownShown = true;

        // The division turns milliseconds into whole seconds. When no text comes back, the label
        // keeps what it shows.
        if (auto text = EditorStatus::countdownText (resetTime, juce::Time::currentTimeMillis() / 1000, connected))
            statusLabel.setText (*text, juce::dontSendNotification);
    }
    else if (offlineCountdownShown)
    {
        offlineCountdownShown = false;
        statusLabel.setText ({}, juce::dontSendNotification);
    }

    // 8. Time warning.
    if (const auto warning = session->getTimeWarning(); warning != lastTimeWarning)
    {
        // Written only on a change, so a standing warning does not cover newer messages on every
        // tick. A warning that becomes empty clears the label.
        lastTimeWarning = warning;
        statusLabel.setText (warning, juce::dontSendNotification);
    }

    // 9. Standalone playback: the button shows the flag, and the end of the file stops it.
    if (isStandalone)
    {
        const auto playing = session->standalonePlaying.load();
        // Silent, since a notification would make this poll call applyPlay() and reset the
        // session.
        playButton.setToggleState (playing, juce::dontSendNotification);

        // Goes through the stop button, so the end of the file takes the same path as a user's
        // click. The click is delivered later as a message, not inside this call.
        if (playing && sourceComp.getPlayheadPosition() >= 1.0f)
            stopButton.triggerClick();
    }
}

// Acts only on the two transitions, with bounceLock remembering the side it is on; between them,
// repeated ticks change nothing. keyPressed() reads the same field to keep the space key from
// starting playback.
void MainEditor::applyBounceLock()
{
    const auto bouncing = session->getCFSMgr().isBouncing();

    if (bouncing && bounceLock == 0)
    {
        bounceLock = 1;

        // The casts give the list one element type, as the buttons are of different classes.
        for (auto* b : { (juce::Button*) &tourButton, (juce::Button*) &stopButton, (juce::Button*) &playButton })
            b->setEnabled (false);

        disableTabsExcept (equipmentIndex, bounceIndex);
        const auto current = tabs.getCurrentTabIndex();

        // The page in front has just been disabled, so the view moves to BOUNCE. On EQUIPMENT or
        // BOUNCE the user stays put and only the index is stored.
        if (current != equipmentIndex && current != bounceIndex)
            selectTab (bounceIndex, false);
        else
            storeCurrentTab();
    }
    else if (! bouncing && bounceLock == 1)
    {
        bounceLock = 0;

        for (auto* b : { (juce::Button*) &tourButton, (juce::Button*) &stopButton, (juce::Button*) &playButton })
            b->setEnabled (true);

        // If the connection was lost during the bounce, the tabs stay limited; the next connect
        // message enables them.
        if (session->isConnected())
            enableAllTabs();

        statusLabel.setText ({}, juce::dontSendNotification);
    }
}

//==============================================================================
void MainEditor::applyShowWizard()
{
    // Any value other than "yes", a missing one included, hides the tour.
    wizard.setVisible (session->getUserSettings().getValue ("showWizard") == "yes");
}

void MainEditor::applyUiSize()
{
    // An empty result leaves the current scale and size untouched. The scale belongs to the
    // desktop object and so affects every JUCE window in the process, not just this editor.
    if (const auto scale = EditorStatus::scaleForUiSize (session->getUserSettings().getIntValue ("uiSize")))
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (*scale);

        // The window around the editor keeps its pixels through a scale change, so whoever
        // holds the editor may have fitted it into less room meanwhile: taking its own size
        // back makes a host (or the program's window) fit around it again.
        setSize (editorWidth, editorHeight);
    }
}

juce::Rectangle<int> MainEditor::getTourTarget (int step)
{
    juce::Rectangle<int> area;

    // Each step points at what its text talks about, wherever that is laid out now; a step
    // whose subject is not showing keeps its usual place.
    const auto add = [this, &area] (juce::Component* c)
    {
        // Converts to the editor's coordinates however deeply the component is nested, then widens
        // the area. Two boxes at y 10 to 30 and 40 to 60 give one area from 10 to 60, the gap
        // included.
        if (c != nullptr && isVisibleWithin (*c, *this) && ! c->getLocalBounds().isEmpty())
            area = area.isEmpty() ? getLocalArea (c, c->getLocalBounds())
                                  : area.getUnion (getLocalArea (c, c->getLocalBounds()));
    };

    const auto onConnectionTab = [this, &add] (std::initializer_list<const char*> ids)
    {
        for (auto* id : ids)
            add (findById (connectionTab, id));
    };

    switch (step)
    {
        // Falls through: the first two steps point at the same login fields.
        case 0:
        case 1: onConnectionTab ({ "email", "password" }); break;
        case 2: onConnectionTab ({ "routing" }); break;
        case 3: onConnectionTab ({ "buffer", "format" }); break;
        case 4: onConnectionTab ({ "serverList", "connect" }); break;
        case 5: add (&equipTab.getAddButton()); break;
        case 6: add (&equipTab.getRackChooser()); break;
        case 7: add (&equipTab.getPresetsButton()); break;
        case 8:
            // A negative selection is raised to 0, so with no slot selected the step points at the
            // first one. An empty rack has no holder there and gives no area.
            if (auto* holder = equipTab.getSlotHolder (juce::jmax (0, equipTab.getSelectedSlot())))
                add (holder->titleStrip.get());
            break;
        case 10: add (&equipTab.getWatchComp()); break;
        // Steps without a case, such as 9, return an empty rectangle, as do steps whose subject is
        // hidden.
        default: break;
    }

    return area;
}

void MainEditor::showReferralSurvey()
{
    // The "showWizard" setting is read inside the callback, so the tour waits for the survey to
    // call back instead of opening along with the editor.
    ReferralSurvey::showReferralSurvey (*this, *session, [safe = juce::Component::SafePointer<MainEditor> (this)]
    {
        if (safe != nullptr)
            safe->applyShowWizard();
    });
}

void MainEditor::applyTooltipSetting()
{
    // Tips appear only while a TooltipWindow exists, so creating or destroying it is the whole
    // switch.
    if (session->getUserSettings().getValue ("showTooltips") == "yes")
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    else
        tooltipWindow.reset();
}

//==============================================================================
void MainEditor::selectTab (int index, bool withChangeMessage)
{
    // The index is stored after the change, because storeCurrentTab() reads it back from the tabs.
    tabs.setCurrentTabIndex (index, withChangeMessage);
    storeCurrentTab();
}

void MainEditor::storeCurrentTab()
{
    session->uiState->setAttribute ("tab", tabs.getCurrentTabIndex());
}

void MainEditor::setTabEnabled (int index, bool enabled)
{
    // getTabButton() gives nullptr for an index outside the bar, and such a call then does
    // nothing.
    if (auto* button = tabs.getTabbedButtonBar().getTabButton (index))
        button->setEnabled (enabled);
}

// Only disables: a kept tab stays in the state it had, so naming one here does not enable it.
void MainEditor::disableTabsExcept (int keepA, int keepB)
{
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (i != keepA && i != keepB)
            setTabEnabled (i, false);
}

void MainEditor::enableAllTabs()
{
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        setTabEnabled (i, true);
}
