/*
 * Runs the bounce page: settings and source on the left, the list of bounces on the right. User
 * input goes straight to the settings, the session or the file store, while repeated calls of
 * update() bring their state back into the controls. Tree listeners just raise flags, and update()
 * turns these into a rebuild or a repaint. Whether a bounce runs is read from rows in state
 * "bouncing", not from the click that started it. Menus and dialogs answer later, so their
 * callbacks hold paths and safe pointers instead of row numbers.
 */
#include "files/BounceComp.h"

#include "ClientAudioIntf.pb.h"
#include "files/FileTreeRules.h"
#include "filestore/FileTransfers.h"
#include "panels/framework/OverlayDialog.h"
#include "panels/framework/PopupMenuSupport.h"
#include "session/Session.h"

namespace
{
    const juce::Identifier nameId ("name"), stateId ("state"), progressId ("progress"), createdId ("created_at"),
                           durationId ("duration_ms"), channelsId ("num_channels");

    constexpr int rowHeight = 24;

    // JUCE applies a radio group to all buttons of one parent, and both pairs sit in this
    // component, so each pair needs its own number. The result runs from 1 to 0x7ffffff0; 0 is
    // left out because it means no group.
    int randomGroupId()
    {
        return 1 + juce::Random::getSystemRandom().nextInt (0x7ffffff0);
    }

    void styleLabel (juce::Label& label, const juce::String& text, float height, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height));
        label.setJustificationType (justification);
    }

    // A click turns its button on and, through the group, its partner off. Once the constructor
    // has switched one of them on, exactly one of the pair stays on.
    void stylePairButton (juce::TextButton& button, int groupId, int connectedEdges)
    {
        button.setClickingTogglesState (true);
        button.setRadioGroupId (groupId);
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff90ee90));
        button.setConnectedEdges (connectedEdges);
    }

    void styleList (juce::ListBox& list)
    {
        list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha (0.4f));
        list.setColour (juce::ListBox::outlineColourId, juce::Colours::white.withAlpha (0.2f));
        list.setOutlineThickness (1);
        list.setRowHeight (rowHeight);
    }

    // Gives an invalid tree for an invalid parent as well as for a missing child, so lookups can
    // be nested without a check in between.
    juce::ValueTree childNamed (const juce::ValueTree& parent, const juce::String& name)
    {
        return parent.isValid() ? parent.getChildWithProperty (nameId, name) : juce::ValueTree();
    }

    constexpr int confirmWidth = 400, confirmHeight = 160;
}

//==============================================================================
BounceComp::BounceComp (Session& s)
    : session (s)
{
    auto& settings = session.getUserSettings();
    auto addShown = [this] (juce::Component& c) { addAndMakeVisible (c); };

    // File type
    styleLabel (fileTypeLabel, "File Type:", 14.0f, juce::Justification::centredRight);
    addShown (fileTypeLabel);
    // A stored 2 selects AIF and any other value WAV, also when nothing was stored. The mono and
    // stereo pair below works the same way, with 1 for mono and stereo as the fallback.
    const auto typeGroup = randomGroupId();
    stylePairButton (wavButton, typeGroup, juce::Button::ConnectedOnRight);
    stylePairButton (aifButton, typeGroup, juce::Button::ConnectedOnLeft);
    (settings.getIntValue ("bounceFileType") == 2 ? aifButton : wavButton).setToggleState (true, juce::dontSendNotification);
    addShown (wavButton);
    addShown (aifButton);

    // The boxes select their stored item; a stored value that names no item selects the
    // setting's default, which is stored in its place.
    auto selectStored = [&settings] (juce::ComboBox& box, const juce::String& key, std::initializer_list<int> ids, int fallback)
    {
        // With a stored 22050, which is no item of the rate box, 48000 is selected and written
        // back.
        const auto stored = settings.getIntValue (key);
        const auto id = BounceRules::itemOrDefault (stored, ids, fallback);

        if (id != stored)
            settings.setValue (key, id);

        // The notification arrives after the constructor has returned, when the listeners attached
        // at its end are in place. comboBoxChanged() then stores the value once more and, for the
        // extend box, builds the file-set list.
        box.setSelectedId (id, juce::sendNotificationAsync);
    };

    // The rate itself is the item id, so the selected id can be stored and sent without a table.
    // The bit depths do the same.
    for (int rate : { 44100, 48000, 88200, 96000 })
        sampleRateBox.addItem (juce::String (rate) + " Hz", rate);

    selectStored (sampleRateBox, "offlineSampleRate", { 44100, 48000, 88200, 96000 }, 48000);
    styleLabel (sampleRateLabel, "Sample Rate:", 14.0f, juce::Justification::centredLeft);
    // An attached label follows its box and joins the same parent by itself, which is why it is
    // neither added here nor placed in resized().
    sampleRateLabel.attachToComponent (&sampleRateBox, true);
    addShown (sampleRateBox);

    for (int bits : { 16, 24, 32 })
        bitDepthBox.addItem (juce::String (bits) + " Bit", bits);

    selectStored (bitDepthBox, "wavBitsPerSample", { 16, 24, 32 }, 24);
    styleLabel (bitDepthLabel, "Bit Depth:", 14.0f, juce::Justification::centredLeft);
    bitDepthLabel.attachToComponent (&bitDepthBox, true);
    addShown (bitDepthBox);

    // Format
    styleLabel (formatLabel, "Format:", 14.0f, juce::Justification::centredRight);
    addShown (formatLabel);
    const auto formatGroup = randomGroupId();
    stylePairButton (monoButton, formatGroup, juce::Button::ConnectedOnRight);
    stylePairButton (stereoButton, formatGroup, juce::Button::ConnectedOnLeft);
    (settings.getIntValue ("bounceChannelFormat") == 1 ? monoButton : stereoButton).setToggleState (true, juce::dontSendNotification);
    addShown (monoButton);
    addShown (stereoButton);

    // Extend: derived once from the older tail setting when missing
    for (auto [id, text] : { std::pair<int, const char*> { 1, "0 Secs" }, { 3, "2 Secs" }, { 5, "4 Secs" }, { 9, "8 Secs" } })
        extendBox.addItem (text, id);

    // Ids are the seconds plus one, since id 0 means no selection in a combo box: 4 seconds has id
    // 5. That leaves 0 in the settings free to mean that nothing has been stored yet.
    if (settings.getIntValue ("bounceExtension") == 0)
        settings.setValue ("bounceExtension", BounceRules::extendIdFromTailSize (settings.getIntValue ("fileTailSize")));

    selectStored (extendBox, "bounceExtension", { 1, 3, 5, 9 }, 1);
    styleLabel (extendLabel, "Extend:", 14.0f, juce::Justification::centredLeft);
    extendLabel.attachToComponent (&extendBox, true);
    addShown (extendBox);

    // Source and file-set list
    styleLabel (sourceLabel, "Bounce source:", 14.0f, juce::Justification::centredLeft);
    addShown (sourceLabel);
    addShown (sourceBox);
    fileSetList.setModel (&fileSetModel);
    styleList (fileSetList);
    addShown (fileSetList);
    styleLabel (limitLabel, "Max: " + juce::String (BounceRules::limitMinutes) + " min", 12.0f, juce::Justification::centredRight);
    limitLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.5f));
    addShown (limitLabel);

    styleLabel (durationLabel, "Duration:", 14.0f, juce::Justification::centredLeft);
    styleLabel (costLabel, "Cost:", 14.0f, juce::Justification::centredLeft);
    styleLabel (durationValue, "--:--:--", 14.0f, juce::Justification::centredRight);
    styleLabel (costValue, "--", 14.0f, juce::Justification::centredRight);
    addShown (durationLabel);
    addShown (durationValue);
    addShown (costLabel);
    addShown (costValue);

    const auto bounceRed = juce::Colours::red.withBrightness (0.75f);
    bounceButton.setColour (juce::TextButton::textColourOffId, bounceRed);
    bounceButton.setColour (juce::TextButton::textColourOnId, bounceRed);
    addShown (bounceButton);

    styleLabel (statusLine, {}, 13.0f, juce::Justification::centred);
    statusLine.setColour (juce::Label::textColourId, juce::Colour (0xfffdc714));
    addShown (statusLine);

    styleLabel (bounceFilesLabel, "Bounce Files:", 14.0f, juce::Justification::centredLeft);
    addShown (bounceFilesLabel);
    styleLabel (transferStatus, {}, 14.0f, juce::Justification::centred);
    transferStatus.setColour (juce::Label::textColourId, juce::Colour (0xfffdc714));
    // Added hidden; update() shows it while there is a bounce or a download to report.
    addChildComponent (transferStatus);

    bounceList.setModel (this);
    styleList (bounceList);
    bounceList.setMultipleSelectionEnabled (true);
    addShown (bounceList);
    addShown (waveform);

    // Download folder
    folderPath.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    folderPath.setColour (juce::Label::textColourId, juce::Colours::black);
    folderPath.setColour (juce::Label::outlineColourId, juce::Colours::white);
    folderPath.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    folderPath.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    styleLabel (folderPath, settings.getValue ("recorderWavDir"), 14.0f, juce::Justification::centredLeft);
    // One click starts editing, and losing the focus keeps the typed text, which
    // labelTextChanged() then stores.
    folderPath.setEditable (true, false, false);
    addShown (folderPath);
    styleLabel (folderCaption, "Download folder: ", 14.0f, juce::Justification::centredLeft);
    folderCaption.attachToComponent (&folderPath, false);
    addShown (folderButton);

    folderBrowser.folderMode = true;
    folderBrowser.selectFolderButton.setVisible (true);
    // The setting is written here, so the label is changed without a notification that would store
    // it a second time.
    folderBrowser.onFolderChosen = [this] (const juce::String& path)
    {
        session.getUserSettings().setValue ("recorderWavDir", path);
        folderPath.setText (path, juce::dontSendNotification);
    };
    addChildComponent (folderBrowser);

    autoDownloadToggle.setToggleState (settings.getValue ("autoDownloadBounces") == "yes", juce::dontSendNotification);
    clearRackToggle.setToggleState (settings.getValue ("autoClearRackOnBounce") == "yes", juce::dontSendNotification);
    addShown (autoDownloadToggle);
    addShown (clearRackToggle);

    for (auto* b : { &wavButton, &aifButton, &monoButton, &stereoButton, &bounceButton, &folderButton } )
        b->addListener (this);

    autoDownloadToggle.addListener (this);
    clearRackToggle.addListener (this);

    for (auto* box : { &sampleRateBox, &bitDepthBox, &extendBox, &sourceBox })
        box->addListener (this);

    folderPath.addListener (this);
}

BounceComp::~BounceComp()
{
    // Runs whether or not a rename is open, as removing a listener that is not registered does
    // nothing.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);

    // No tree callback may reach this object once its destruction has begun.
    if (bouncesNode.isValid())
        bouncesNode.removeListener (this);

    renameEditor.reset();
    // The members are destroyed after this body has run. Both lists give up their models here, so
    // that neither can ask a half-destroyed component or a dead model for rows.
    bounceList.setModel (nullptr);
    fileSetList.setModel (nullptr);
}

CFSMgr& BounceComp::files()
{
    return session.getCFSMgr();
}

int BounceComp::extendId() const
{
    return extendBox.getSelectedId();
}

// A file spread over several channels gives one entry, and a channel that is flagged but has no
// path gives none. The entries follow the order of the channels, and update() compares the joined
// text, so a changed order counts as a change too.
juce::StringArray BounceComp::loadedPaths() const
{
    juce::StringArray paths;

    for (int ch = 0; ch < SessionConst::maxChannels; ++ch)
        if (session.channelHasFile[(size_t) ch].load())
            paths.addIfNotAlreadyThere (session.getChannelFile (ch));

    paths.removeEmptyStrings();
    return paths;
}

// Goes by the flags alone and not by paths, so it can be true while loadedPaths() is empty.
bool BounceComp::anyFileLoaded() const
{
    for (auto& flag : session.channelHasFile)
        if (flag.load())
            return true;

    return false;
}

// Covers the rows of the last rebuild. Each row refers to its live tree node, so a new state on a
// listed bounce shows at once, while a new bounce counts after buildBounceList() has run.
bool BounceComp::isRunning() const
{
    for (const auto& row : rows)
        if (! row.isFolder && row.node[stateId].toString() == "bouncing")
            return true;

    return false;
}

// The countdown is measured in calls of update(). The eighth call after this one lets the file-set
// notice replace the text, unless a bounce is running by then.
void BounceComp::setStatus (const juce::String& text)
{
    statusLine.setText (text, juce::dontSendNotification);
    statusCountdown = 8;
}

//==============================================================================
void BounceComp::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (settingsBox);
    g.setColour (juce::Colour (0x33ffffff));
    g.drawRect (settingsBox, 1);
}

void BounceComp::resized()
{
    // Each control is placed from settingsBox or from one placed earlier, so the order of these
    // lines matters. With the box at y 0, the WAV button is at 30, the rate box at 70 and the
    // depth box at 110.
    const auto box = settingsBox;
    fileTypeLabel.setBounds (box.getX() + 24, box.getY() + 30, 80, 30);
    wavButton.setBounds (box.getX() + 105, box.getY() + 30, 60, 30);
    aifButton.setBounds (wavButton.getRight(), wavButton.getY(), 60, 30);
    sampleRateBox.setBounds (wavButton.getX(), wavButton.getBottom() + 10, 120, 30);
    bitDepthBox.setBounds (wavButton.getX(), sampleRateBox.getBottom() + 10, 120, 30);
    formatLabel.setBounds (aifButton.getRight() + 14, wavButton.getY(), 80, 30);
    monoButton.setBounds (aifButton.getRight() + 95, wavButton.getY(), 60, 30);
    stereoButton.setBounds (monoButton.getRight(), wavButton.getY(), 60, 30);
    extendBox.setBounds (monoButton.getX(), monoButton.getBottom() + 10, 120, 30);

    sourceLabel.setBounds (box.getX(), bitDepthBox.getBottom() + 75, 110, 30);
    sourceBox.setBounds (sourceLabel.getRight() + 4, sourceLabel.getY(), 200, 30);
    fileSetList.setBounds (box.getX(), bitDepthBox.getBottom() + 115, box.getWidth(), 242);
    limitLabel.setBounds (fileSetList.getRight() - 80, bitDepthBox.getBottom() + 80, 80, 20);
    durationLabel.setBounds (fileSetList.getX() + 330, fileSetList.getBottom() + 10, 70, 20);
    durationValue.setBounds (durationLabel.getRight(), durationLabel.getY(), 70, 20);
    costLabel.setBounds (durationLabel.getX(), durationLabel.getBottom() + 5, 40, 20);
    costValue.setBounds (costLabel.getRight() + 20, costLabel.getY(), 80, 20);
    bounceButton.setBounds (fileSetList.getX() + (fileSetList.getWidth() - 130) / 2, fileSetList.getBottom() + 26, 120, 30);
    statusLine.setBounds (bounceButton.getBounds().getCentreX() - 150, bounceButton.getBottom() + 10, 300, 20);

    bounceFilesLabel.setBounds (stereoButton.getRight() + 120, box.getY() - 25, 120, 20);
    bounceList.setBounds (bounceFilesLabel.getX(), box.getY(), 470, 435);
    transferStatus.setBounds (bounceList.getX(), bounceList.getBottom() + 5, 470, 20);
    waveform.setBounds (bounceList.getX(), transferStatus.getBottom() + 5, 470, 80);
    folderPath.setBounds (bounceList.getX(), waveform.getBottom() + 40, bounceList.getWidth() - 35, 25);
    folderButton.setBounds (folderPath.getRight() + 10, folderPath.getY(), 25, 25);
    autoDownloadToggle.setBounds (bounceList.getX(), folderPath.getBottom() + 10, 300, 25);
    clearRackToggle.setBounds (bounceList.getX(), autoDownloadToggle.getBottom() + 6, 400, 25);
    // With the offsets above, the path field starts 585 below the top of the list, so the browser
    // gets 585 - 100 - 6 = 479 pixels. The minimum of 160 would matter only if those heights were
    // reduced.
    folderBrowser.setBounds (bounceList.getX() - 100, bounceList.getY() + 100, bounceList.getWidth() + 100,
                             std::max (160, folderPath.getY() - (bounceList.getY() + 100) - 6));
}

//==============================================================================
void BounceComp::buttonClicked (juce::Button* button)
{
    auto& settings = session.getUserSettings();

    // Whichever half of a pair reports the click, the radio group has already settled both, so
    // reading one button is enough. For the folder button, a stored path that is not absolute is
    // replaced by an empty File, since juce::File expects absolute paths.
    if (button == &wavButton || button == &aifButton)
        settings.setValue ("bounceFileType", wavButton.getToggleState() ? 1 : 2);
    else if (button == &monoButton || button == &stereoButton)
        settings.setValue ("bounceChannelFormat", monoButton.getToggleState() ? 1 : 2);
    else if (button == &autoDownloadToggle)
        settings.setValue ("autoDownloadBounces", autoDownloadToggle.getToggleState() ? "yes" : "no");
    else if (button == &clearRackToggle)
        settings.setValue ("autoClearRackOnBounce", clearRackToggle.getToggleState() ? "yes" : "no");
    else if (button == &folderButton)
        folderBrowser.open (juce::File::isAbsolutePath (settings.getValue ("recorderWavDir"))
                                ? juce::File (settings.getValue ("recorderWavDir")) : juce::File());
    else if (button == &bounceButton)
        onBounceClicked();
}

void BounceComp::comboBoxChanged (juce::ComboBox* box)
{
    auto& settings = session.getUserSettings();

    if (box == &sampleRateBox)
        settings.setValue ("offlineSampleRate", sampleRateBox.getSelectedId());
    else if (box == &bitDepthBox)
        settings.setValue ("wavBitsPerSample", bitDepthBox.getSelectedId());
    else if (box == &extendBox)
    {
        // The tail counts towards the time limit, so a new value can change which files fit.
        settings.setValue ("bounceExtension", extendBox.getSelectedId());
        buildFileSetList();
    }
    else if (box == &sourceBox)
        buildFileSetList();
}

void BounceComp::labelTextChanged (juce::Label* label)
{
    // The text is stored as typed, without outer blanks. It need not be a valid folder here: the
    // folder button and the download menus test for an absolute path before they use it.
    if (label == &folderPath)
        session.getUserSettings().setValue ("recorderWavDir", folderPath.getText().trim());
}

//==============================================================================
// Starting and cancelling

void BounceComp::onBounceClicked()
{
    if (bouncing == 1)
    {
        // While a bounce runs the button reads Cancel. This sends the request and nothing more:
        // the controls unlock when update() no longer finds a bouncing row. The flag stops the
        // rack from being cleared if the bounce is counted as completed all the same.
        cancelRequested = true;
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::CANCEL_BOUNCE);
        session.send (msg);
        return;
    }

    // A start request is out and its row has not shown yet: one click, one bounce.
    if (refuseStart())
        return;

    // An empty text means that the source can be bounced; any other text is the reason to show.
    const auto check = BounceRules::checkSource (sourceBox.getSelectedId(), anyFileLoaded(), fileSetModel.rows.size());

    if (check.isNotEmpty())
    {
        setStatus (check);
        return;
    }

    const auto total = BounceRules::totalMs (fileSetModel.rows, extendId());
    const auto cost = BounceRules::costOf (total, session.costPerHour.load());
    const auto untilRemoval = BounceRules::secondsUntilRemoval (session.getRackTree(), session.getEquipMap(),
                                                                session.getUserSettings().getValue ("email"),
                                                                juce::Time::currentTimeMillis());
    // Two things can take equipment away before the end: another reservation, judged by the time
    // until removal, or too few credits for the cost. The answer picks the dialog, or none at all.
    const auto question = BounceRules::startQuestion (untilRemoval, total, cost, session.credits.load());

    if (question == BounceRules::StartQuestion::none)
    {
        startBounce();
        return;
    }

    const bool conflict = question == BounceRules::StartQuestion::reservationConflict;
    // The answer arrives after this method has returned, when the component may already be gone.
    // The SafePointer then reads as null and the answer is dropped.
    juce::Component::SafePointer<BounceComp> safe (this);
    // The dialog covers the whole editor if the session knows it, and this page otherwise.
    auto* parent = session.editorComponent.getComponent() != nullptr ? session.editorComponent.getComponent() : this;
    OverlayDialog::showConfirm (parent,
                                conflict ? "Reservation Conflict" : "Insufficient Credits",
                                conflict ? "Equipment will be removed before the bounce completes due to other reservations.  Do you want to continue?"
                                         : "Equipment will be removed before the bounce completes because there are not enough credits.  Do you want to continue?",
                                "Continue", "Cancel",
                                [safe] (bool confirmed) { if (confirmed && safe != nullptr) safe->startBounce(); },
                                confirmWidth, confirmHeight);
}

// Returns true when a start must not go ahead. It is called on the click and again in
// startBounce(), because a dialog may stand open between the two and the connection, the
// permission or a running bounce can change in that time.
bool BounceComp::refuseStart()
{
    // Nothing is sent for a file set without the permission, nor without a granted connection
    // (the request would be dropped and its flag would hold off every later start); then
    // nothing is awaited either. The status line says why.
    const auto refusal = BounceRules::checkStart (files().isBouncing(), session.getConnectionState() == 2,
                                                  sourceBox.getSelectedId() >= 2, session.hasFileSetPermission());

    if (refusal.isEmpty())
        return false;

    setStatus (refusal);
    return true;
}

void BounceComp::startBounce()
{
    // Id 1 stands for the loaded files, 2 and up for the file sets, and 0 for no selection.
    const auto sourceId = sourceBox.getSelectedId();
    const bool fileSet = sourceId >= 2;

    if (sourceId < 1 || refuseStart())
        return;

    const auto sampleRate = sampleRateBox.getSelectedId();
    const auto bits = bitDepthBox.getSelectedId();
    const auto channelFormat = monoButton.getToggleState() ? 1 : 2;
    // Turns the item id back into seconds: "4 Secs" has id 5 and is sent as 4.
    const auto extension = extendId() - 1;
    const auto fileType = wavButton.getToggleState() ? 1 : 2;

    // Everything that update() compares against later is recorded before the request goes out.
    // Were the completion count read after sending, a very quick bounce could already be included
    // and its end would go unnoticed.
    bounceStartTime = juce::Time::currentTimeMillis();
    startSnapshot.clear();

    // The creation times by path let chooseAutoDownloads() tell new or rewritten bounces from
    // those that were here before. Folders are left out because bounces are files.
    for (const auto& row : rows)
        if (! row.isFolder)
            startSnapshot[row.path] = BounceRules::createdAtOf (row.node);

    downloadedSet.clear();
    awaitingCompletion = true;
    cancelRequested = false;
    completionCountAtStart = session.bounceCompletions.load();

    // A file set is named by the text of its entry, which refreshSourceBox() copies from the
    // folder's name.
    if (fileSet)
        session.sendStartFileSetBounce (sourceBox.getText(), sampleRate, bits, channelFormat, extension, fileType);
    else
        session.sendStartBounce (sampleRate, bits, channelFormat, extension, fileType);
}

//==============================================================================
// The refresh

void BounceComp::update()
{
    // One pass of the refresh. The rows are rebuilt before automatic downloads and the locked
    // state are worked out, because both read them. The source box is refilled before the length
    // and cost, which depend on the list built for it.
    auto& store = files();

    // Transfer status
    int queued = 0, finished = 0;
    { const juce::ScopedLock sl (store.getLock()); queued = store.downloadBatchQueued; }
    { const juce::ScopedLock sl (store.getLock()); finished = store.downloadBatchFinished; }

    juce::String transfer;

    // A running bounce takes precedence over downloads. The file in progress is finished + 1,
    // capped at the number queued: of 3 files, none finished gives "1 of 3" and all finished stays
    // at "3 of 3". The cap also helps because the two counts are read under separate locks and may
    // belong to different moments.
    if (isRunning())
        transfer = "Bouncing...";
    else if (queued >= 2)
        transfer = "Downloading file " + juce::String (std::min (finished + 1, queued)) + " of " + juce::String (queued);
    else if (queued == 1)
        transfer = "Downloading...";

    if (transfer.isEmpty())
        transferStatus.setVisible (false);
    else
    {
        transferStatus.setText (transfer, juce::dontSendNotification);
        transferStatus.setVisible (true);
    }

    // The "Bounces" node
    const auto tree = store.getTree();

    // While the store has no valid tree, the node and its rows stay as they are instead of being
    // emptied.
    if (tree.isValid())
    {
        auto node = childNamed (tree, FileTreeRules::bounces);

        // ValueTree compares identity and not content, so this holds when the store has put
        // another node in place of the old one. The listener must move along, and the flag is
        // raised by hand because the swap itself triggers none of the callbacks below.
        if (node != bouncesNode)
        {
            if (bouncesNode.isValid())
                bouncesNode.removeListener (this);

            bouncesNode = node;

            if (bouncesNode.isValid())
                bouncesNode.addListener (this);

            rebuildFlag = true;
        }
    }

    // exchange() clears the flag before the rebuild starts, so a change that arrives during the
    // rebuild is kept for the next pass.
    if (rebuildFlag.exchange (false))
        buildBounceList();

    if (repaintFlag.exchange (false))
        bounceList.repaint();

    // Completion
    if (awaitingCompletion && session.bounceCompletions.load() != completionCountAtStart)
    {
        // Any difference in the counter ends the wait, however many completions were added.
        // Clearing the flag makes sure that one start is answered once.
        awaitingCompletion = false;

        // The toggle is read at the end of the bounce and not at its start, so the user can still
        // change it while the bounce runs.
        if (! cancelRequested && clearRackToggle.getToggleState() && onClearRack)
            onClearRack();
    }

    // Automatic download of new or changed bounces
    if (bounceStartTime > 0 && autoDownloadToggle.getToggleState() && ! awaitingCompletion)
    {
        // bounceStartTime is set by startBounce(), so bounces that were listed before any start
        // are not fetched. As this runs on every pass, downloadedSet goes along to keep a bounce
        // from being chosen again and again.
        for (auto& d : BounceRules::chooseAutoDownloads (rows, startSnapshot, downloadedSet))
        {
            juce::Logger::writeToLog (" auto-download triggered: " + d.path);

            // Nobody asked for these: a local file of the same name is kept (the store picks a free name).
            if (d.subFolder.isEmpty())
                store.queueDownload (d.path, CFSMgr::ExistingFile::keep);
            else
                store.downloadIntoSubfolder (d.path, d.subFolder, CFSMgr::ExistingFile::keep);
        }
    }

    // The selected bounce's peaks may arrive after its file
    if (selectedBouncePath.isNotEmpty() && ! waveform.hasPeaks())
    {
        // An empty result means that the peaks are still missing, and the next pass asks again.
        const auto peaks = store.findEntries (selectedBouncePath);

        if (! peaks.empty())
            waveform.setPeaks (peaks);
    }

    // Refilling can clear the selection when a file set has gone, so it has to happen before the
    // text is compared below.
    refreshSourceBox();
    sourceBox.setEnabled (bouncing == 0);

    // Compared by text and not by id, because an id is a position and can pass to another set when
    // one is added or removed.
    if (sourceBox.getText() != lastSourceText)
    {
        lastSourceText = sourceBox.getText();
        buildFileSetList();
    }
    else if (sourceBox.getSelectedId() >= 2 && getFileSetSignature() != lastSetSignature)
    {
        buildFileSetList();
    }

    // Loaded files
    const auto loaded = loadedPaths();
    const auto loadedSignature = loaded.joinIntoString ("|");

    if (loadedSignature != lastLoadedSignature)
    {
        // With "a|b" before and "a|b|c" now, c is new and the source switches to the loaded files.
        // Going back to "a|b" adds nothing new, so the chosen source stays and its list is rebuilt
        // just if it shows the loaded files.
        const auto old = juce::StringArray::fromTokens (lastLoadedSignature, "|", "");
        bool newFile = false;

        for (auto& p : loaded)
            newFile = newFile || ! old.contains (p);

        lastLoadedSignature = loadedSignature;

        if (newFile && sourceBox.getSelectedId() != 1)
        {
            // The selection changes without a notification, and the remembered text is set along
            // with it. Otherwise the next pass would take this for a change by the user and build
            // the list once more.
            sourceBox.setSelectedId (1, juce::dontSendNotification);
            lastSourceText = sourceBox.getText();
        }

        if (sourceBox.getSelectedId() == 1)
            buildFileSetList();

        // Runs on each change of the loaded files, also when one of several is removed, and
        // replaces a mono or stereo choice made by hand.
        if (! loaded.isEmpty())
            applyAutomaticFormat();
    }

    // Length and cost
    juce::int64 lengths = 0;

    // Summed without the tail to find out whether any length is known at all. The tail alone must
    // not appear as a duration or a cost.
    for (auto& entry : fileSetModel.rows)
        lengths += BounceRules::durationOf (entry);

    if (lengths < 1)
    {
        durationValue.setText ("--:--:--", juce::dontSendNotification);
        costValue.setText ("--", juce::dontSendNotification);
    }
    else
    {
        const auto total = BounceRules::totalMs (fileSetModel.rows, extendId());
        durationValue.setText (BounceRules::durationText (total), juce::dontSendNotification);
        costValue.setText (BounceRules::costText (BounceRules::costOf (total, session.costPerHour.load())), juce::dontSendNotification);
    }

    // Status line
    if (statusCountdown > 0)
        --statusCountdown;

    // A message from setStatus() stays until its countdown has run out, and any text stays while a
    // bounce runs. After that the line falls back to the notice about the source, which may be
    // empty.
    if (statusCountdown == 0 && bouncing == 0 && statusLine.getText() != fileSetNotice)
        statusLine.setText (fileSetNotice, juce::dontSendNotification);

    // While a bounce runs this button cancels, so it has to work even if the source is over the
    // limit.
    bounceButton.setEnabled (bouncing == 1 || ! overLimit);

    // The locked state follows the "bouncing" rows
    const bool running = isRunning();

    // bouncing is what the controls show and running is what the rows say, so each branch runs
    // once per change. As the rows decide, the page also locks for a bouncing row that no click on
    // this page has started.
    if (running && bouncing == 0)
    {
        bouncing = 1;
        bounceButton.setButtonText ("Cancel");
        setSettingsEnabled (false);
        sourceBox.setEnabled (false);
    }
    else if (! running && bouncing == 1)
    {
        // The mirror image of the lock above, except for the source box: the next pass enables it,
        // once it sees bouncing at 0.
        bouncing = 0;
        bounceButton.setButtonText ("Bounce");
        statusLine.setText ({}, juce::dontSendNotification);
        setSettingsEnabled (true);
        bounceList.deselectAllRows();
        selectedBouncePath = {};
        waveform.clearPeaks();
    }
}

void BounceComp::setSettingsEnabled (bool enabled)
{
    // The source box is not in this list because update() sets it on every pass.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &wavButton, &aifButton, &sampleRateBox, &bitDepthBox,
                                                                         &monoButton, &stereoButton, &extendBox })
        c->setEnabled (enabled);
}

void BounceComp::refreshSourceBox()
{
    // The position in this list gives the item id: 1 for the loaded files, 2 for the first file
    // set.
    juce::StringArray items { "Loaded file(s)" };
    const auto sets = childNamed (files().getTree(), FileTreeRules::fileSets);

    // If the tree has no node for file sets, this runs over an invalid tree and adds nothing.
    for (const auto& child : sets)
        if (child.getType().toString() == "dir")
            items.add (child[nameId].toString());

    const bool permission = session.hasFileSetPermission();

    // Refilling clears the selection, so the box is left alone unless the names or the permission
    // have changed. The item count catches a box that does not hold these items yet.
    if (items == lastSourceItems && permission == lastSetPermission && sourceBox.getNumItems() == items.size())
        return;

    lastSourceItems = items;
    lastSetPermission = permission;
    const auto remembered = sourceBox.getText();
    sourceBox.clear (juce::dontSendNotification);

    for (int i = 0; i < items.size(); ++i)
    {
        sourceBox.addItem (items[i], i + 1);

        // Without the permission the file sets stay visible but cannot be chosen; the loaded files
        // are open to everyone.
        if (i > 0)
            sourceBox.setItemEnabled (i + 1, permission);
    }

    // The choice is restored by name. With sets A and B, B has id 3, but once A is gone it has id
    // 2. If the name itself has gone, nothing is selected, and update() notices the changed text.
    const auto index = items.indexOf (remembered);

    if (index >= 0 && remembered.isNotEmpty())
        sourceBox.setSelectedId (index + 1, juce::dontSendNotification);
}

void BounceComp::applyAutomaticFormat()
{
    // Mono needs all of this: channel 0 has a file, no other channel has one, and the tree knows
    // the file as having one channel. A mono file on channels 0 and 1, or a file the tree does not
    // know, gives stereo.
    bool mono = false;

    if (session.channelHasFile[0].load())
    {
        bool others = false;

        for (int ch = 1; ch < SessionConst::maxChannels; ++ch)
            others = others || session.channelHasFile[(size_t) ch].load();

        if (! others)
        {
            const auto node = files().getNode (session.getChannelFile (0));
            mono = node.isValid() && (int) node[channelsId] == 1;
        }
    }

    (mono ? monoButton : stereoButton).setToggleState (true, juce::dontSendNotification);
    // The button was set without a notification, so buttonClicked() does not run and the setting
    // is written here.
    session.getUserSettings().setValue ("bounceChannelFormat", mono ? 1 : 2);
}

//==============================================================================
// The file-set list

juce::String BounceComp::getFileSetSignature()
{
    // A short text that stands for the chosen set, so that update() can notice changed files
    // without keeping a copy of the set.
    const auto set = childNamed (childNamed (files().getTree(), FileTreeRules::fileSets), sourceBox.getText());
    return BounceRules::fileSetSignature (set);
}

void BounceComp::buildFileSetList()
{
    // Taken along with the rows, so that update() compares later states with the one this list was
    // built from.
    lastSetSignature = getFileSetSignature();
    fileSetModel.rows.clear();
    setFileCount = 0;
    fileSetNotice = {};
    overLimit = false;

    const auto sourceId = sourceBox.getSelectedId();
    // With nothing selected the id is 0 and would give a tail of minus one second, hence the lower
    // bound. Id 5 gives 4000 ms.
    const auto tailMs = (juce::int64) std::max (0, extendId() - 1) * 1000;

    if (sourceId == 1)
    {
        const auto paths = loadedPaths();

        if (paths.size() == 1)
        {
            // A file the tree does not know adds no row, which leaves the length unknown and the
            // limit unchecked.
            if (auto node = files().getNode (paths[0]); node.isValid())
                fileSetModel.rows.push_back (node);
        }
        else if (paths.size() > 1)
        {
            // Several loaded files become one made-up row that lasts as long as the longest: files
            // of 3:00 and 4:10 give 4:10. The row belongs to no tree in the store and is there for
            // display, length and cost.
            juce::int64 longest = 0;

            for (auto& p : paths)
                if (auto node = files().getNode (p); node.isValid())
                    longest = std::max (longest, BounceRules::durationOf (node));

            juce::ValueTree multiple ("file");
            multiple.setProperty (nameId, "[Multiple Files]", nullptr);
            multiple.setProperty (durationId, longest, nullptr);
            fileSetModel.rows.push_back (multiple);
        }

        // Here the source counts as a whole, its length plus the tail. A total of exactly the
        // limit is still allowed.
        if (! fileSetModel.rows.empty() && BounceRules::durationOf (fileSetModel.rows.front()) + tailMs > BounceRules::limitMs)
        {
            fileSetNotice = "Maximum time exceeded";
            overLimit = true;
        }
    }
    else if (sourceId >= 2)
    {
        const auto set = childNamed (childNamed (files().getTree(), FileTreeRules::fileSets), sourceBox.getText());

        if (set.isValid())
        {
            // Returns the files that fit, with the tail given in seconds, and puts the number of
            // files in the set into setFileCount.
            fileSetModel.rows = filesWithinTimeLimit (set, extendId() - 1, &setFileCount);
            const auto n = (int) fileSetModel.rows.size();

            // A set whose first file is already too long cannot be bounced, so the button is
            // disabled. A set that fits in part stays allowed with a notice, such as "bouncing 5
            // of 8 files".
            if (setFileCount > 0 && n == 0)
            {
                fileSetNotice = "First file is over the " + juce::String (BounceRules::limitMinutes) + " min limit";
                overLimit = true;
            }
            else if (n < setFileCount)
            {
                fileSetNotice = "Maximum time exceeded, bouncing " + juce::String (n) + " of " + juce::String (setFileCount) + " files";
            }
        }
    }

    fileSetList.updateContent();
    fileSetList.repaint();
}

void BounceComp::FileSetListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list box may ask for rows beyond the end of the model, for instance to fill the space
    // below the last one.
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    if (row % 2 == 1)
        g.fillAll (juce::Colour (0x1affffff));

    if (rowIsSelected)
        g.fillAll (juce::Colour (0x4cadd8e6));

    const auto& entry = rows[(size_t) row];
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (entry[nameId].toString(), 8, 0, width - 96, height, juce::Justification::centredLeft, true);

    const auto ms = BounceRules::durationOf (entry);

    if (ms > 0)
    {
        g.setColour (juce::Colour (0x99ffffff));
        g.setFont (juce::Font (12.0f));
        g.drawText (BounceRules::durationText (ms), width - 88, 0, 80, height, juce::Justification::centredRight, true);
    }
}

//==============================================================================
// The bounce list

void BounceComp::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Progress and state are read from the node while a row is painted, so a repaint is enough for
    // them. A rebuild would also close an open rename editor, which must not happen on each step
    // of progress.
    if (property == nameId || property == createdId)
        rebuildFlag = true;
    else
        repaintFlag = true;
}

// However many of these arrive between two passes of update(), they cost a single rebuild.
void BounceComp::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)        { rebuildFlag = true; }
void BounceComp::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)  { rebuildFlag = true; }
void BounceComp::valueTreeChildOrderChanged (juce::ValueTree&, int, int)         { rebuildFlag = true; }

void BounceComp::buildBounceList()
{
    // The editor sits at the position of a row, and after the rebuild another entry may be there.
    // The text typed so far is dropped and not sent.
    closeRenameEditor();
    rows = BounceRules::bounceRows (bouncesNode);
    bounceList.updateContent();

    if (selectedBouncePath.isNotEmpty())
    {
        // The list box remembers its selection by row number, so the selected bounce is found by
        // path and selected at its new place. Other rows of a multiple selection are deselected by
        // this. If the bounce has gone, its waveform goes too.
        const auto index = findRow (selectedBouncePath, false);

        if (index >= 0)
        {
            bounceList.selectRow (index, false, true);
        }
        else
        {
            selectedBouncePath = {};
            waveform.clearPeaks();
        }
    }

    bounceList.repaint();
}

// The kind has to match as well as the path. The menu handlers rely on the -1 for a missing entry
// to drop a choice whose bounce has gone in the meantime.
int BounceComp::findRow (const juce::String& path, bool isFolder) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isFolder == isFolder && rows[i].path == path)
            return (int) i;

    return -1;
}

void BounceComp::selectedRowsChanged (int lastRowSelected)
{
    closeRenameEditor();

    // Nothing selected, which arrives as a negative row, and a selected folder both end in the
    // other branch and clear the waveform.
    if (juce::isPositiveAndBelow (lastRowSelected, (int) rows.size()) && ! rows[(size_t) lastRowSelected].isFolder)
    {
        selectedBouncePath = rows[(size_t) lastRowSelected].path;
        // The peaks can be missing for a fresh bounce. The path is kept all the same, and update()
        // goes on asking for them.
        const auto peaks = files().findEntries (selectedBouncePath);

        if (peaks.empty())
            waveform.clearPeaks();
        else
            waveform.setPeaks (peaks);
    }
    else
    {
        waveform.clearPeaks();
        selectedBouncePath = {};
    }
}

void BounceComp::paintListBoxItem (int rowNumber, juce::Graphics& g, int w, int h, bool rowIsSelected)
{
    // As in the file-set list, a row number can lie beyond the end and is then left blank.
    if (! juce::isPositiveAndBelow (rowNumber, (int) rows.size()))
        return;

    const auto& row = rows[(size_t) rowNumber];
    const bool busy = ! row.isFolder && BounceRules::isBusy (row.node);

    if (row.isFolder)
        g.fillAll (juce::Colour (0x0dffffff));
    else
    {
        if (rowNumber % 2 == 1)
            g.fillAll (juce::Colour (0x1affffff));

        if (rowIsSelected)
            g.fillAll (juce::Colour (0x4cadd8e6));
    }

    // Files inside a subfolder have a second slash in their path. In "x/a.wav" the first and last
    // slash are the same, so there is no indent; in "x/y/a.wav" they differ and the row moves in
    // by 16.
    const auto indent = ! row.isFolder && row.path.indexOfChar ('/') != row.path.lastIndexOfChar ('/') ? 16 : 0;
    // A missing value reads as 0. NaN or infinity is turned into 0 before the limits apply,
    // because the result is later cast to int for the bar and the percentage.
    const auto progress = juce::jlimit (0.0, 1.0, std::isfinite ((double) row.node[progressId]) ? (double) row.node[progressId] : 0.0);

    if (busy)
    {
        g.setColour (juce::Colour (0x8c5eafff));
        g.fillRect (0, 0, (int) (w * progress), h);
    }

    // The icon takes 65 per cent of the row height and is centred: at 24 pixels it measures 15.6
    // and starts at y 4.2.
    const auto s = 0.65f * (float) h;
    const auto x0 = (float) indent + 4.0f, y0 = ((float) h - s) / 2.0f;

    if (row.isFolder)
    {
        g.setColour (juce::Colour (0xccadd8e6));
        // The body starts 22 per cent down. The tab drawn next reaches 2 pixels into it, so the
        // rounded corners leave no gap.
        g.fillRoundedRectangle (x0, y0 + 0.22f * s, s, s - 0.22f * s, 1.5f);
        g.fillRoundedRectangle (x0, y0, 0.45f * s, 0.22f * s + 2.0f, 1.5f);
    }
    else
    {
        // Size of the cut corner at the top right of the page; the darker triangle below fills it
        // as the fold.
        const auto c = 0.28f * s;
        juce::Path page;
        page.startNewSubPath (x0, y0);
        page.lineTo (x0 + s - c, y0);
        page.lineTo (x0 + s, y0 + c);
        page.lineTo (x0 + s, y0 + s);
        page.lineTo (x0, y0 + s);
        page.closeSubPath();
        g.setColour (juce::Colour (0xccffffff));
        g.fillPath (page);

        juce::Path fold;
        fold.addTriangle (x0 + s - c, y0, x0 + s - c, y0 + c, x0 + s, y0 + c);
        g.setColour (juce::Colour (0x40000000));
        g.fillPath (fold);
    }

    const auto x = (int) (x0 + s + 6.0f);
    // Files keep 180 pixels on the right for the percentage or the date; folders show neither, so
    // their name may use the full width.
    const auto reserve = row.isFolder ? 0 : 180;
    const juce::Font nameFont (14.0f, row.isFolder ? juce::Font::bold : juce::Font::plain);
    g.setFont (nameFont);
    g.setColour (busy ? juce::Colour (0x99ffffff) : juce::Colours::white);
    g.drawText (row.node[nameId].toString(), x, 0, w - x - reserve, h, juce::Justification::centredLeft, true);

    if (row.isFolder)
        return;

    if (busy)
    {
        // The cast cuts off the fraction, so 0.999 shows as 99% and 100% appears just at the very
        // end.
        g.setColour (juce::Colour (0xff90ee90));
        g.drawText (juce::String ((int) (progress * 100.0)) + "%", w - 188, 0, 180, h, juce::Justification::centredRight, true);
    }
    else if (const auto date = BounceRules::dateText (BounceRules::createdAtOf (row.node)); date.isNotEmpty())
    {
        g.setColour (juce::Colour (0x99ffffff));
        g.setFont (juce::Font (12.0f));
        g.drawText (date, w - 188, 0, 180, h, juce::Justification::centredRight, true);
    }
}

void BounceComp::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Other clicks need nothing here, as the list box handles selection itself and reports it
    // through selectedRowsChanged().
    if (juce::isPositiveAndBelow (row, (int) rows.size()) && e.mods.isPopupMenu())
        showRowMenu (row, e);
}

void BounceComp::showRowMenu (int row, const juce::MouseEvent&)
{
    using Kind = BounceRules::RowMenu::Kind;
    // The clicked row and the current selection together decide whether the menu is for one file,
    // one folder or the whole selection.
    const auto choice = BounceRules::rowMenu (rows, bounceList.getSelectedRows(), row);

    if (choice.kind == Kind::none)
        return;

    juce::Component::SafePointer<BounceComp> safe (this);
    auto options = juce::PopupMenu::Options().withMousePosition().withParentComponent (getPopupMenuParent (this));
    juce::PopupMenu menu;

    // Both menus share their ids: 1 downloads, 2 renames, 3 deletes. Renaming takes a single
    // entry, so 2 is missing for a selection.
    if (choice.kind == Kind::selection)
    {
        const auto n = juce::String (choice.paths.size());
        menu.addItem (1, "Download " + n + " files");
        menu.addItem (3, "Delete " + n + " files");
    }
    else
    {
        menu.addItem (1, "Download");
        menu.addItem (2, "Rename");
        menu.addItem (3, "Delete");
    }

    // The choice applies to the entry of that path and kind when it arrives, wherever it is by then.
    menu.showMenuAsync (options, [safe, choice] (int result)
    {
        // Result 0 means that the menu was dismissed.
        if (safe == nullptr || result == 0)
            return;

        if (choice.kind == Kind::selection)
            safe->handleSelectionMenuResult (choice.paths, result);
        else if (choice.kind == Kind::folder)
            safe->handleFolderMenuResult (choice.paths[0], result);
        else
            safe->handleFileMenuResult (choice.paths[0], result);
    });
}

void BounceComp::handleFileMenuResult (const juce::String& path, int result)
{
    const auto index = findRow (path, false);

    if (index < 0)
        return;

    auto& store = files();

    if (result == 1)
    {
        // Asks only about a file the download would really replace; a name the store refuses
        // is left to the store, which writes nothing and reports it.
        const auto base = session.getUserSettings().getValue ("recorderWavDir");
        const auto local = juce::File::isAbsolutePath (base) ? safeDownloadTarget (juce::File (base), path) : juce::File();

        if (local != juce::File() && local.existsAsFile())
        {
            juce::Component::SafePointer<BounceComp> safe (this);
            auto* parent = session.editorComponent.getComponent() != nullptr ? session.editorComponent.getComponent() : this;
            OverlayDialog::showConfirm (parent, "Overwrite File",
                                        "Are you sure you want to overwrite \"" + rows[(size_t) index].node[nameId].toString() + "\" locally?",
                                        "Overwrite", "Cancel",
                                        [safe, path] (bool ok) { if (ok && safe != nullptr) safe->files().queueDownload (path); },
                                        confirmWidth, confirmHeight);
        }
        else
        {
            store.queueDownload (path);
        }
    }
    else if (result == 2)
    {
        beginRename (index);
    }
    else if (result == 3)
    {
        // A single file is deleted without a question; folders and selections ask first.
        store.deleteEntry (path);
    }
}

void BounceComp::handleFolderMenuResult (const juce::String& path, int result)
{
    const auto index = findRow (path, true);

    if (index < 0)
        return;

    const auto name = rows[(size_t) index].node[nameId].toString();
    juce::Component::SafePointer<BounceComp> safe (this);
    auto* parent = session.editorComponent.getComponent() != nullptr ? session.editorComponent.getComponent() : this;

    if (result == 1)
    {
        // Asks just when the target folder already exists. If the download setting is not an
        // absolute path, the target stays an empty File and the request goes to the store without
        // a question.
        const auto base = session.getUserSettings().getValue ("recorderWavDir");
        const auto local = juce::File::isAbsolutePath (base) ? safeDownloadSubfolder (juce::File (base), name) : juce::File();

        if (local != juce::File() && local.isDirectory())
            OverlayDialog::showConfirm (parent, "Overwrite Folder",
                                        "The folder \"" + name + "\" already exists locally. Do you want to overwrite its contents?",
                                        "Overwrite", "Cancel",
                                        [safe, path] (bool ok) { if (ok && safe != nullptr) safe->files().downloadFiles (path); },
                                        confirmWidth, confirmHeight);
        else
            files().downloadFiles (path);
    }
    else if (result == 2)
    {
        beginRename (index);
    }
    else if (result == 3)
    {
        OverlayDialog::showConfirm (parent, "Delete Folder",
                                    "Are you sure you want to delete \"" + name + "\" and all its contents?",
                                    "Delete", "Cancel",
                                    [safe, path] (bool ok) { if (ok && safe != nullptr) safe->files().deleteEntry (path); },
                                    confirmWidth, confirmHeight);
    }
}

void BounceComp::handleSelectionMenuResult (const juce::StringArray& paths, int result)
{
    if (result == 1)
    {
        // The files are queued one by one, without the question that a single file gets when it
        // already exists locally.
        for (auto& p : paths)
            files().queueDownload (p);
    }
    else if (result == 3)
    {
        juce::Component::SafePointer<BounceComp> safe (this);
        auto* parent = session.editorComponent.getComponent() != nullptr ? session.editorComponent.getComponent() : this;
        OverlayDialog::showConfirm (parent, "Delete Files",
                                    "Are you sure you want to delete " + juce::String (paths.size()) + " files?",
                                    "Delete", "Cancel",
                                    [safe, paths] (bool ok)
                                    {
                                        if (ok && safe != nullptr)
                                            for (auto& p : paths)
                                                safe->files().deleteEntry (p);
                                    },
                                    confirmWidth, confirmHeight);
    }
}

//==============================================================================
// Renaming in place

void BounceComp::beginRename (int row)
{
    // Ends an earlier rename without sending it. This also raises the generation, so that a close
    // still pending for the old editor cannot hit the new one.
    closeRenameEditor();

    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    // Path and old name are copied, so the commit does not depend on the row number.
    renamePath = rows[(size_t) row].path;
    oldName = rows[(size_t) row].node[nameId].toString();
    renameDone = false;

    auto& viewport = *bounceList.getViewport();
    const auto x = bounceList.getX() + viewport.getX() + 8;
    // The top of the row in this component's coordinates, less the distance scrolled. Row 10 at 24
    // pixels a row, scrolled by 120, lies 240 - 120 = 120 below the top of the viewport.
    const auto y = bounceList.getY() + viewport.getY() + row * bounceList.getRowHeight() - viewport.getViewPositionY();

    renameEditor = std::make_unique<juce::TextEditor> (juce::String());
    renameEditor->setBounds (x, y, bounceList.getVisibleRowWidth() - 16, bounceList.getRowHeight());
    renameEditor->setFont (juce::Font (14.0f));
    renameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    renameEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    renameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffadd8e6));
    renameEditor->setText (oldName, false);
    renameEditor->onReturnKey = [this] { renameTrigger(); };
    addAndMakeVisible (*renameEditor);
    // Comes after the editor has been added and shown, because a component that is not showing
    // cannot take the keyboard focus.
    renameEditor->grabKeyboardFocus();
    renameEditor->selectAll();

    // Listens on the whole desktop, so a click outside this component ends the rename too. The
    // flag tells closeRenameEditor() that there is a listener to remove.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    listeningDesktopWide = true;
}

void BounceComp::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on this component arrive here even when no rename is open.
    if (renameEditor == nullptr)
        return;

    auto* under = e.originalComponent;

    // A click inside the editor just moves the caret and must not end the rename.
    if (under == renameEditor.get() || renameEditor->isParentOf (under))
        return;

    renameTrigger();
}

void BounceComp::renameTrigger()
{
    // The return key and a click elsewhere can both arrive before the editor is closed; the first
    // one counts.
    if (renameEditor == nullptr || renameDone)
        return;

    // Set before the commit, so that nothing the commit sets off can send the name a second time.
    renameDone = true;
    commitRename();

    // Not while the editor's own key or mouse event is being handled.
    juce::Component::SafePointer<BounceComp> safe (this);
    // By the time the posted call runs, this editor may have been closed and another opened. The
    // new one has a higher generation, so the call leaves it alone.
    const auto generation = renameGeneration;
    juce::MessageManager::callAsync ([safe, generation]
    {
        if (safe != nullptr && safe->renameGeneration == generation)
            safe->closeRenameEditor();
    });
}

void BounceComp::commitRename()
{
    if (renameEditor == nullptr)
        return;

    // Folders keep their extension as files do ("Take 1.2" -> "Final.2"); a name the store
    // would refuse is not sent.
    const auto newName = FileTreeRules::renamedName (oldName, renameEditor->getText(), true);

    // The row is not changed here. It follows when the tree reports the new name and the next
    // update() rebuilds the list.
    if (newName.isNotEmpty())
        files().renameEntry (renamePath, newName);
}

// Closes the editor without sending its text, and can be called when none is open. Sending happens
// in renameTrigger(), before it posts this call.
void BounceComp::closeRenameEditor()
{
    if (listeningDesktopWide)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
        listeningDesktopWide = false;
    }

    renameDone = true;

    if (renameEditor != nullptr)
    {
        // Counts closed editors, which makes a close that was posted for this one out of date.
        ++renameGeneration;
        renameEditor.reset();
    }
}
