/*
 * Builds the connection page, saves its choices and turns session state into what the controls
 * show. Choices go out through the control listeners into the user settings or straight to the
 * session. State comes back by three paths: refresh() polls and sets what differs, timerCallback()
 * feeds the graphs, and actionListenerCallback() switches the page between connected and
 * disconnected. The constructor must build the server buttons before it applies the connected
 * look, because that look walks over them. After a press the Connect button stays disabled until
 * one of the session's messages enables it again.
 */
#include "editor/ConnectionTab.h"

#include "base/SessionTypes.h"
#include "infra/UserSettings.h"
#include "session/Session.h"

#include <cmath>

namespace
{
    const juce::Colour normalStatusColour { 0x80ffffff };
    const juce::Colour errorColour { 0xffbf0000 };
    const juce::Colour accountOkColour { 0xff90ee90 };

    constexpr auto routingTooltip =
        "The internet routing to use when connecting.  You can connect via the (Standard) public internet, or you "
        "can connect through the Amazon Web Services (AWS) global network. The AWS connection may provide better "
        "performance depending on your location. Note, AWS connection is free to new users, subscribers, or anyone "
        "with a recent paid order.";
    constexpr auto bufferTooltip =
        "The amount of buffering/delay through the entire system.  Higher buffer sizes improve streaming while lower "
        "sizes reduce latency.";
    constexpr auto formatTooltip =
        "The audio streaming format.  Set this to the DAW sample rate for best quality.  If connection problems "
        "occur, use lower bit depths or compressed formats.  This does not affect your final bounce.";
    constexpr auto graphTooltip =
        "One or more overlayed plots of the buffer size at the plugin and the server. Click graph to clear the "
        "history and underflow.";
    constexpr auto resetTooltip = "Reset audio stream to clear streaming issues";

    // The buffer items by id, with the host block duration (ms) each needs to stay below;
    // the last two are always usable.
    struct BufferItem { int id; const char* text; float limitMs; };
    // A limit of 0 means no limit, which is how updateBufferItems() keeps ids 6 and 7 selectable
    // for any host block. The id is also the value stored as "delaySize", so renumbering would
    // change what existing settings select.
    constexpr BufferItem bufferItems[] =
    {
        { 2, "340ms", 340.0f }, { 3, "600ms", 600.0f }, { 4, "1000ms", 1000.0f },
        { 5, "1200ms", 1200.0f }, { 6, "1800ms", 0.0f }, { 7, "2500ms", 0.0f },
    };
    // The fallback when the chosen item is ruled out; it has to name an item without a limit, or
    // the fallback could itself be disabled.
    constexpr int largestBufferId = 7;
    // The pitch is the button height plus a 2 pixel gap. The last row has no gap below it, so n
    // rows take n * 22 - 2 pixels, the formula used wherever a list height is worked out.
    constexpr int serverButtonWidth = 200, serverButtonHeight = 20, serverRowPitch = 22;
    // From the bottom of the listings to the bottom of the round-trip line.
    constexpr int columnBelowListings = 25 + 30 + 7 + 25 + 30 + 90 + 20 + 30 + 10 + 25;
    // The editor's bottom bar lies over the last few pixels of the page.
    constexpr int bottomBarClearance = 10;
    // This minimum wins over the fit: in a very low window three rows stay visible and the
    // controls below them move down past the bottom bar.
    constexpr int minVisibleServerRows = 3;
    // The status line may wrap into the gap above the graphs.
    constexpr int statusWidth = 300, statusLineHeight = 25, statusGap = 30, statusWrapHeight = statusLineHeight + statusGap - 2;

    // A text's position plus one is its combo box id and the stored "format" value, so "Lossless,
    // 48kHz, 24bit" is 2. Append new formats at the end; inserting one earlier would shift the
    // meaning of stored settings.
    constexpr const char* formatTexts[] =
    {
        "Lossless, 44.1kHz, 24bit", "Lossless, 48kHz, 24bit", "Lossless, 88.2kHz, 24bit", "Lossless, 96kHz, 24bit",
        "Lossless, 44.1kHz, 16bit", "Lossless, 48kHz, 16bit", "Lossless, 88.2kHz, 16bit", "Lossless, 96kHz, 16bit",
        "Compressed, 48kHz, 512kBit", "Compressed, 48kHz, 256kBit", "Compressed, 48kHz, 128kBit",
    };

    void styleField (juce::Label& field)
    {
        field.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        field.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
        field.setColour (juce::Label::backgroundColourId, juce::Colour (0xffffffff));
        field.setColour (juce::Label::outlineColourId, juce::Colour (0xffffffff));
        field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
        field.setJustificationType (juce::Justification::left);
        field.setFont (juce::Font (14.0f));
        // One click opens the editor, and losing the focus commits the text instead of discarding
        // it, so clicking elsewhere is enough to store an entry through editorHidden().
        field.setEditable (true, false, false);
    }

    void attachCaption (juce::Label& caption, juce::Component& owner, juce::Justification justification)
    {
        caption.setFont (juce::Font (14.0f));
        caption.setJustificationType (justification);
        // An attached label sits to the left of its owner and follows its position, parent and
        // visibility. That is why resized() places none of these captions and why they are never
        // added to the tab by hand.
        caption.attachToComponent (&owner, true);
    }

    float clampedFill (double levelMs, double bufferMs)
    {
        // A level of 150 ms in a 600 ms buffer gives 0.25, and 700 ms is cut to 1.0. NaN needs its
        // own test because its comparisons are all false and the limiter would let it through.
        const auto fill = levelMs / bufferMs;
        return std::isnan (fill) ? 0.0f : (float) juce::jlimit (0.0, 1.0, fill);
    }

    // Base64 as the setting stores it: standard alphabet, "=" padding.
    int base64Value (juce::juce_wchar c)
    {
        if (c >= 'A' && c <= 'Z') return (int) (c - 'A');
        if (c >= 'a' && c <= 'z') return (int) (c - 'a') + 26;
        if (c >= '0' && c <= '9') return (int) (c - '0') + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    }
}

//==============================================================================
juce::String ConnectionTab::encodePassword (const juce::String& plain)
{
    const auto utf8 = plain.toUTF8();
    // The size counts the terminating null byte, which must not be encoded: "ab" reports 3 bytes
    // and 2 are passed on. It is a byte count, so characters outside ASCII are covered in full.
    return juce::Base64::toBase64 (utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::String ConnectionTab::decodePassword (const juce::String& base64)
{
    juce::MemoryOutputStream bytes;
    auto p = base64.getCharPointer();

    // Group by group; the first bad or incomplete group ends the text.
    for (;;)
    {
        juce::juce_wchar group[4];
        int n = 0;

        while (n < 4 && ! p.isEmpty())
            group[n++] = p.getAndAdvance();

        // Empty input leaves here with n at 0 and yields an empty password. One to three left-over
        // characters are dropped, while the groups decoded before them are kept.
        if (n < 4)
            break;

        int values[4];
        bool valid = true;
        int padding = 0;

        for (int i = 0; i < 4 && valid; ++i)
        {
            // The first two characters of a group must carry data, since one byte needs both of
            // them; "=" is accepted only in the third and fourth place. "YQ=x" fails because data
            // follows the padding.
            values[i] = base64Value (group[i]);

            if (values[i] >= 0)
                valid = padding == 0;        // no data after padding
            else if (group[i] == '=' && i >= 2)
            {
                values[i] = 0;
                ++padding;
            }
            else
                valid = false;
        }

        if (! valid)
            break;

        // Four 6-bit values make 24 bits, hence three bytes, less one for each "=". "YWI=" gives
        // 24, 22, 8 and 0, which is 0x616200; with one padding character the bytes 0x61 and 0x62
        // are written, the text "ab".
        const auto bits = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        bytes.writeByte ((char) ((bits >> 16) & 0xff));

        if (padding < 2) bytes.writeByte ((char) ((bits >> 8) & 0xff));
        if (padding < 1) bytes.writeByte ((char) (bits & 0xff));

        if (padding > 0)
            break;                           // padding ends the text
    }

    // Bytes that are not valid UTF-8 are read as leniently as JUCE reads them, never refused.
    const auto* start = static_cast<const char*> (bytes.getData());
    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + bytes.getDataSize()));
}

bool ConnectionTab::isNormalStatus (const juce::String& text)
{
    // The match is exact, so a status with anything added to one of these texts counts as an error
    // and refresh() shows it in red.
    return text == SessionText::notConnected || text == SessionText::authorizing
        || text == SessionText::connecting || text == SessionText::connected;
}

//==============================================================================
ConnectionTab::ConnectionTab (Session& s)
    : session (s),
      accountDialog (s)
{
    auto& settings = session.getUserSettings();
    // Both sources report to the same callback, which tells messages apart by their text alone.
    session.addActionListener (this);
    settings.addActionListener (this);

    styleField (emailField);
    emailField.setComponentID ("email");
    emailField.addListener (this);
    emailField.setText (settings.getValue ("email"), juce::dontSendNotification);
    attachCaption (emailCaption, emailField, juce::Justification::right);
    addAndMakeVisible (emailField);

    styleField (passwordField);
    passwordField.setComponentID ("password");
    passwordField.addListener (this);
    loadPasswordFromSettings();
    attachCaption (passwordCaption, passwordField, juce::Justification::right);
    addAndMakeVisible (passwordField);

    statusLabel.setComponentID ("status");
    statusLabel.setFont (juce::Font (14.0f));
    statusLabel.setJustificationType (juce::Justification::centredTop);
    statusLabel.setMinimumHorizontalScale (1.0f);   // wrapped and readable, never squeezed
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (statusLabel);

    rackCaption.setJustificationType (juce::Justification::right);
    addAndMakeVisible (rackCaption);

    serverList.setComponentID ("serverList");
    serverList.setViewedComponent (&serverListContent, false);
    serverList.setScrollBarsShown (true, false);
    serverList.setSingleStepSizes (serverRowPitch, serverRowPitch);
    addAndMakeVisible (serverList);

    buildServerButtons();

    routingBox.setComponentID ("routing");
    routingBox.addItem ("Standard Routing", 1);
    routingBox.addItem ("AWS Routing", 2);
    // The notification is asynchronous, so it arrives after the listener below has been added:
    // restoring a selection also runs comboBoxChanged(). The buffer and format boxes work the same
    // way, which hands their restored values to the session.
    routingBox.setSelectedId (settings.getIntValue ("route"), juce::sendNotificationAsync);
    attachCaption (routingCaption, routingBox, juce::Justification::left);
    routingBox.addListener (this);
    routingBox.setTooltip (routingTooltip);
    addAndMakeVisible (routingBox);

    connectButton.setComponentID ("connect");
    connectButton.addListener (this);
    connectButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff90ee90));
    connectButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff90ee90));
    connectButton.setExplicitFocusOrder (4);
    addAndMakeVisible (connectButton);

    createAccountButton.setComponentID ("createAccount");
    createAccountButton.addListener (this);
    createAccountButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    createAccountButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (createAccountButton);

    accountDialog.setComponentID ("accountDialog");
    accountDialog.onClose = [this] { accountDialog.setVisible (false); };
    addChildComponent (accountDialog);

    bufferBox.setComponentID ("buffer");

    for (const auto& item : bufferItems)
        bufferBox.addItem (item.text, item.id);

    bufferBox.setSelectedId (settings.getIntValue ("delaySize"), juce::sendNotificationAsync);
    attachCaption (bufferCaption, bufferBox, juce::Justification::left);
    bufferBox.addListener (this);
    bufferBox.setTooltip (bufferTooltip);
    bufferBox.setExplicitFocusOrder (1);
    addAndMakeVisible (bufferBox);

    formatBox.setComponentID ("format");

    for (int i = 0; i < (int) std::size (formatTexts); ++i)
        formatBox.addItem (formatTexts[i], i + 1);

    formatBox.setSelectedId (settings.getIntValue ("format"), juce::sendNotificationAsync);
    formatBox.setTooltip (formatTooltip);
    attachCaption (formatCaption, formatBox, juce::Justification::left);
    formatBox.addListener (this);
    addAndMakeVisible (formatBox);

    resetButton.setComponentID ("reset");
    resetButton.addListener (this);
    resetButton.setExplicitFocusOrder (4);
    resetButton.setTooltip (resetTooltip);
    addAndMakeVisible (resetButton);

    uplinkGraph.setComponentID ("uplink");
    downlinkGraph.setComponentID ("downlink");

    for (auto* graph : { &uplinkGraph, &downlinkGraph })
    {
        graph->setTooltip (graphTooltip);
        addAndMakeVisible (graph);
    }

    roundTripLabel.setComponentID ("roundTrip");
    roundTripLabel.setColour (juce::Label::textColourId, juce::Colour (0x66ffffff));
    roundTripLabel.setFont (juce::Font (14.0f));
    roundTripLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (roundTripLabel);

    // Zero can't result from usable host figures, so the first refresh() that has them always goes
    // on to update the buffer items.
    lastHostBufferMs = 0.0f;
    // Comes last because it touches the server buttons and, when the session is already connected
    // as the page opens, starts the timer that feeds the graphs.
    setConnectedLook (session.isConnected());
}

ConnectionTab::~ConnectionTab()
{
    stopTimer();
    // The session and its settings are held by reference and go on without the tab, so both must
    // drop their pointer to it before its members are destroyed.
    session.removeActionListener (this);
    session.getUserSettings().removeActionListener (this);

    emailField.removeListener (this);
    passwordField.removeListener (this);
    routingBox.removeListener (this);
    bufferBox.removeListener (this);
    formatBox.removeListener (this);

    for (auto* button : { &connectButton, &createAccountButton, &resetButton })
        button->removeListener (this);

    for (auto& button : serverButtons)
        button->removeListener (this);

    plainPassword.clear();
    passwordLength = 0;
}

//==============================================================================
void ConnectionTab::buildServerButtons()
{
    juce::StringArray names;

    {
        auto& settings = session.getUserSettings();
        // The lock covers only the copying of the names. The buttons are made after it is
        // released, because turning one on runs buttonClicked(), which writes to the same
        // settings.
        const juce::ScopedLock sl (settings.getLock());

        for (const auto& listing : settings.getListings())
            names.add (listing.name);
    }

    // The setting is a position in the listings. A value outside the list matches no row and
    // leaves every button off.
    const auto selected = session.getUserSettings().getIntValue ("server");

    for (auto& button : serverButtons)
        button->removeListener (this);

    serverButtons.clear();
    const auto groupId = juce::Random().nextInt();

    for (int i = 0; i < names.size(); ++i)
    {
        // The reference is to the button itself, not to the vector's slot, so it stays valid when
        // the vector grows.
        auto& button = *serverButtons.emplace_back (std::make_unique<RadioButton> (names[i]));
        button.setComponentID ("server" + juce::String (i));
        button.setRadioGroupId (groupId);
        button.addListener (this);

        // This calls buttonClicked() before returning, so the button must already be in the vector
        // and have its listener. The handler finds it there and stores the same index again.
        if (i == selected)
            button.setToggleState (true, juce::sendNotificationSync);

        button.setBounds (0, i * serverRowPitch, serverButtonWidth, serverButtonHeight);
        serverListContent.addAndMakeVisible (button);
    }

    // Five listings give 5 * 22 - 2 = 108 pixels; with none the formula would give -2, so the
    // height is held at 0.
    serverListContent.setSize (serverButtonWidth, juce::jmax (0, names.size() * serverRowPitch - 2));
    // Asks the next resized() that has a real height to scroll the selected row into view.
    revealSelectedServer = true;

    // Without a listing there is nothing for the caption to name.
    rackCaption.setVisible (! serverButtons.empty());
    serverList.setVisible (! serverButtons.empty());
}

void ConnectionTab::loadPasswordFromSettings()
{
    plainPassword = decodePassword (session.getUserSettings().getValue ("password"));
    // The length is kept next to the text because the mask is built from it. The two must change
    // together, or the comparison in editorHidden() would take an untouched mask for a new
    // password.
    passwordLength = plainPassword.length();

    // Only the mask ever goes into the field.
    passwordField.setText (passwordMask(), juce::dontSendNotification);
}

juce::String ConnectionTab::passwordMask() const
{
    return juce::String::repeatedString ("*", passwordLength);
}

//==============================================================================
void ConnectionTab::resized()
{
    emailField.setBounds (140, 90, 210, 25);
    const auto x = emailField.getX();
    createAccountButton.setBounds (x, emailField.getY() - 45, 150, 30);
    accountDialog.setBounds (20, 40, 400, 240);
    passwordField.setBounds (x, emailField.getBottom() + 10, 210, 25);
    routingBox.setBounds (x, passwordField.getBottom() + 15, 205, 30);
    bufferBox.setBounds (x, routingBox.getBottom() + 10, 205, 30);
    formatBox.setBounds (x, bufferBox.getBottom() + 10, 205, 30);

    const auto listTop = formatBox.getBottom() + 29;
    auto lastBottom = formatBox.getBottom();

    if (! serverButtons.empty())
    {
        // Every listing in one column while the column fits above the bottom bar; past that
        // the column keeps whole rows and scrolls, so Connect and the graphs stay in view.
        const auto fullHeight = serverListContent.getHeight();
        auto listHeight = fullHeight;

        // Before the page has a size its height is 0 and nothing can be judged to fit, so the list
        // keeps its full height until then.
        if (getHeight() > 0 && listTop + fullHeight + columnBelowListings > getHeight() - bottomBarClearance)
        {
            const auto room = getHeight() - bottomBarClearance - columnBelowListings - listTop;
            // The 2 added to the room stands for the gap the last row doesn't need. At a page
            // height of 700 the list starts at 304, the room is 700 - 10 - 292 - 304 = 94, and 96
            // / 22 gives 4 whole rows, 86 pixels high.
            const auto rows = juce::jmax (minVisibleServerRows, (room + 2) / serverRowPitch);
            listHeight = juce::jmin (fullHeight, rows * serverRowPitch - 2);
        }

        const auto scrolls = listHeight < fullHeight;
        serverList.setBounds (x + 10, listTop, serverButtonWidth + (scrolls ? serverList.getScrollBarThickness() : 0), listHeight);
        rackCaption.setBounds (serverList.getX() - 112, serverList.getY() - 3, 100, 25);
        lastBottom = serverList.getBottom();

        if (revealSelectedServer && scrolls)
        {
            // The view moves only if the selected row ends below the visible part, and never past
            // the end of the content. With ten listings (218 pixels) in an 86 pixel view, row 7
            // starts at 154 but the view stops at 218 - 86 = 132.
            for (auto& button : serverButtons)
                if (button->getToggleState() && button->getBottom() > listHeight)
                    serverList.setViewPosition (0, juce::jmin (button->getY(), fullHeight - listHeight));
        }

        // The request is used up by the first layout with a real height, so later resizing doesn't
        // pull the list back from where the user has scrolled it.
        revealSelectedServer = revealSelectedServer && getHeight() <= 0;
    }

    // Without listings this is measured from the format box, so the rest of the column moves up
    // into the empty space.
    connectButton.setBounds (x, lastBottom + 25, 150, 30);
    statusLabel.setBounds (x - 70, connectButton.getBottom() + 7, statusWidth, statusWrapHeight);
    uplinkGraph.setBounds (x - 55, statusLabel.getY() + statusLineHeight + statusGap, 130, 90);
    downlinkGraph.setBounds (uplinkGraph.getRight() + 10, uplinkGraph.getY(), 130, 90);
    resetButton.setBounds (uplinkGraph.getX() + 73, uplinkGraph.getBottom() + 20, 120, 30);
    roundTripLabel.setBounds (x + 10, resetButton.getBottom() + 10, 140, 25);
}

//==============================================================================
void ConnectionTab::refresh()
{
    for (auto [flag, graph] : { std::pair { &session.downlinkUnderflow, &downlinkGraph },
                                std::pair { &session.uplinkUnderflow, &uplinkGraph } })
    {
        // Marks are only set here, never removed: a short underflow stays visible until the mark
        // is cleared. A session flag that is still set brings the mark back on the next call.
        if (flag->load() && ! graph->underflow)
        {
            graph->underflow = true;
            graph->repaint();
        }
    }

    // The uplink graph shows "Not Used" while the rack takes no audio from this instance.
    const auto uplinkUsed = session.uiState == nullptr || session.uiState->getIntAttribute ("audio_source", 1) == 1;

    // With no uiState, or with the attribute absent, the uplink counts as used, since the value
    // read above defaults to 1.
    if (uplinkGraph.isEnabled() != uplinkUsed)
        uplinkGraph.setEnabled (uplinkUsed);

    const auto status = session.getStatusText();

    if (status != statusLabel.getText())
    {
        statusLabel.setText (status, juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, isNormalStatus (status) ? normalStatusColour : errorColour);

        // A text longer than the line wraps; one too long even for that is whole in the tooltip.
        const auto room = statusWidth - statusLabel.getBorderSize().getLeftAndRight();
        statusLabel.setTooltip (statusLabel.getFont().getStringWidthFloat (status) > (float) room ? status : juce::String());
    }

    const auto message = session.getAccountMessage();
    auto& line = accountDialog.getStatusLine();

    if (message != line.getText())
    {
        // The prefix "Error" alone decides the colour; other messages get the green, and so does
        // the empty text set when the dialog opens.
        line.setColour (juce::Label::textColourId, message.startsWith ("Error") ? errorColour : accountOkColour);
        line.setText (message, juce::dontSendNotification);
    }

    const auto rate = session.dawSampleRate.load();
    const auto block = session.dawBlockSize.load();

    // Until the host has given usable figures there is nothing to judge the buffer by.
    if (! std::isfinite (rate) || rate <= 0.0 || block <= 0)
        return;

    // The duration of one host block: 512 samples at 48000 Hz are about 10.7 ms. The checks above
    // rule out a division by zero.
    const auto hostBufferMs = (float) ((double) block / rate * 1000.0);

    // Exact comparison is enough, because the same rate and block size give the same float again.
    // It keeps the log and the item update to real changes.
    if (hostBufferMs == lastHostBufferMs)
        return;

    lastHostBufferMs = hostBufferMs;
    juce::Logger::writeToLog (" audio buffer (ms): " + juce::String (hostBufferMs));
    updateBufferItems (hostBufferMs);
}

void ConnectionTab::updateBufferItems (float hostBufferMs)
{
    // The limit is exclusive. A block of 19200 samples at 48000 Hz lasts 400 ms and disables only
    // the 340 ms item; one of exactly 340 ms disables it too.
    for (const auto& item : bufferItems)
        bufferBox.setItemEnabled (item.id, item.limitMs <= 0.0f || hostBufferMs < item.limitMs);

    const auto selected = bufferBox.getSelectedId();

    // An id of 0 means nothing is selected, as after a stored value that matches no item. The
    // notification takes the replacement through comboBoxChanged() to the session, so the box and
    // the session agree.
    if (selected == 0 || ! bufferBox.isItemEnabled (selected))
        bufferBox.setSelectedId (largestBufferId, juce::sendNotificationAsync);
}

void ConnectionTab::timerCallback()
{
    // The timer runs until the disconnect message is handled, so a tick can come when the session
    // is already down.
    if (! session.isConnected())
        return;

    const auto bufferMs = session.delayMs.load();

    // The test also keeps a zero or NaN divisor out of clampedFill(). Pausing holds back the graph
    // values only; the round trip below goes on updating.
    if (bufferMs > 0.0 && ! graphsPaused)
    {
        uplinkGraph.addValue (clampedFill (session.uplinkLevelMs.load(), bufferMs));
        downlinkGraph.addValue (clampedFill (session.inboundLevelMs[0].load(), bufferMs));
    }

    const auto roundTrip = session.roundTripMs.load();
    // Rounding an infinite or NaN value has no defined result, so such a measurement is shown as
    // 0; 12.6 is shown as 13.
    const auto text = "Round Trip: " + juce::String (std::isfinite (roundTrip) ? (juce::int64) std::llround (roundTrip) : 0) + " ms";

    if (text != roundTripLabel.getText())
        roundTripLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
void ConnectionTab::buttonClicked (juce::Button* button)
{
    if (button == &connectButton)
    {
        const auto connected = session.isConnected();
        juce::Logger::writeToLog (" connect button pressed, isConnected: " + juce::String (connected ? 1 : 0));

        if (connected)
        {
            session.disconnect (-1, juce::InterprocessConnection::Notify::yes);
        }
        else
        {
            // The pool is emptied before the session goes away, so the job may hold the plain pointer.
            auto* s = &session;
            // The job captures the session and not the tab, so it doesn't depend on the tab still
            // existing when it runs.
            session.getThreadPool().addJob ([s] { s->connectToServer(); });
        }

        // The session's action messages enable it again.
        connectButton.setEnabled (false);
    }
    else if (button == &resetButton)
    {
        session.reset (1);
        clearUnderflowMarks();
    }
    else if (button == &createAccountButton)
    {
        // Clears the result of an earlier attempt; the dialog's own line follows at the next
        // refresh().
        session.setAccountMessage ({});
        accountDialog.setVisible (true);
        accountDialog.toFront (true);
    }
    else
    {
        for (size_t i = 0; i < serverButtons.size(); ++i)
        {
            if (button == serverButtons[i].get())
            {
                // Only the button turned on stores its index; the one turned off says nothing.
                if (button->getToggleState())
                {
                    session.getUserSettings().setValue ("server", (int) i);

                    // There is no parent yet when the constructor turns on the stored server,
                    // because the tab has not been added to anything at that point.
                    if (auto* parent = getParentComponent())
                        parent->repaint();
                }

                break;
            }
        }
    }
}

void ConnectionTab::comboBoxChanged (juce::ComboBox* box)
{
    // Routing is only stored as a setting, while the buffer and format choices are handed to the
    // session by its own setters.
    if (box == &routingBox)
        session.getUserSettings().setValue ("route", routingBox.getSelectedId());
    else if (box == &bufferBox)
        session.setDelaySize (bufferBox.getSelectedId());
    else if (box == &formatBox)
        session.setFormat (formatBox.getSelectedId());
}

//==============================================================================
void ConnectionTab::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    if (label == &passwordField && editor.getPasswordCharacter() != '*')
        editor.setPasswordCharacter ('*');
}

void ConnectionTab::editorHidden (juce::Label* label, juce::TextEditor& editor)
{
    if (label == &emailField)
    {
        // The setting gets the lower-case, trimmed address; the field itself keeps the text as it
        // was typed.
        session.getUserSettings().setValue ("email", editor.getText().toLowerCase().trim());
    }
    else if (label == &passwordField)
    {
        const auto typed = editor.getText();

        // An unchanged mask means the password was not edited. Storing it would replace the real
        // password with asterisks. Escape also ends here, because the label first puts its own
        // text, the mask, back into the editor.
        if (typed == passwordMask())
            return;

        plainPassword = typed;
        passwordLength = typed.length();
        session.getUserSettings().setValue ("password", encodePassword (plainPassword));

        // The field takes the editor's text next: hand it the mask, so the typed password
        // never becomes the field's text.
        editor.setText (passwordMask(), false);
    }
}

void ConnectionTab::labelTextChanged (juce::Label* label)
{
    // Called after editorHidden(), when passwordLength already holds the new length. Sending no
    // notification keeps this from calling itself.
    if (label == &passwordField)
        passwordField.setText (passwordMask(), juce::dontSendNotification);
}

//==============================================================================
void ConnectionTab::actionListenerCallback (const juce::String& message)
{
    if (message == SessionText::sessionReset)
    {
        clearUnderflowMarks();
    }
    else if (message == SessionText::serverConnected)
    {
        setConnectedLook (true);
        // A connection can end during a capture or processing job, so a pause left over from it is
        // lifted here.
        graphsPaused = false;
        // The stored format may differ from what the box shows. It is taken over without a
        // notification, so it isn't sent back to the session as a user's choice.
        formatBox.setSelectedId (session.getUserSettings().getIntValue ("format"), juce::dontSendNotification);
    }
    else if (message == SessionText::serverDisconnected)
    {
        // This does not stop the timer; stopAndClearGraphs() below does, and both are needed to
        // leave the connected state.
        setConnectedLook (false);
        roundTripLabel.setText ({}, juce::dontSendNotification);
        stopAndClearGraphs();
    }
    else if (message == SessionText::connectFailed)
    {
        // The page never took on the connected look in this case, so the button is all that has to
        // be restored.
        connectButton.setEnabled (true);
    }
    else if (message == SessionText::accountCreated)
    {
        emailField.setText (session.getUserSettings().getValue ("email"), juce::dontSendNotification);
        loadPasswordFromSettings();
    }
    else if (message == SessionText::captureStart || message == SessionText::processingStart)
    {
        // The stream is held while the server works on the job: its figures mean nothing.
        graphsPaused = true;
        uplinkGraph.reset();
        downlinkGraph.reset();
    }
    else if (message == SessionText::captureStop || message == SessionText::processingStop)
    {
        graphsPaused = false;
    }
}

void ConnectionTab::setConnectedLook (bool connected)
{
    connectButton.setEnabled (true);
    connectButton.setButtonText (connected ? "Disconnect" : "Connect");

    // The server can't be changed during a connection; the buttons are released when it ends.
    for (auto& button : serverButtons)
        button->setEnabled (! connected);

    if (connected)
        startTimer (150);
}

void ConnectionTab::stopAndClearGraphs()
{
    // Only the timer feeds the graphs, so if it isn't running there is no curve to discard. The
    // marks are cleared either way, because refresh() sets them whether or not the timer runs.
    if (isTimerRunning())
    {
        stopTimer();
        uplinkGraph.reset();
        downlinkGraph.reset();
    }

    clearUnderflowMarks();
}

void ConnectionTab::clearUnderflowMarks()
{
    for (auto* graph : { &uplinkGraph, &downlinkGraph })
    {
        graph->underflow = false;
        graph->repaint();
    }
}
