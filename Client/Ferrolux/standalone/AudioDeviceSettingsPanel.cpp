/*
 * Builds the controls that switch an audio output device, and keeps them in step with the device
 * manager. The panel and its channel list store no choice of their own: both read the manager's
 * setup and its open device each time they refresh. A user's change travels one way round: a box
 * or list row copies the current setup, edits one part and hands it to the manager, whose change
 * broadcast comes back through changeListenerCallback and rebuildControls. Refilling a box must
 * therefore stay silent, or showing the state would count as a new choice. Layout runs after each
 * rebuild, because controls come and go with the open device.
 */
#include "standalone/AudioDeviceSettingsPanel.h"

#include "standalone/DeviceSelectorComponent.h"

namespace
{
    // The limit works twice: a device is listed only if its highest rate reaches it, and the rate
    // box leaves out the rates below it.
    constexpr double lowestOfferedRate = 44100.0;
    // In pixels. The list shows whole rows within this height and scrolls for the rest.
    constexpr int maxListHeight = 100;

    // Items and the current rate both get their text here, because setText picks an item only when
    // the texts are equal.
    juce::String rateText (int rate)
    {
        return juce::String (rate) + " Hz";
    }

    /** One row's text in the channel list, dimmed when its channels are off. */
    void drawRowText (juce::Graphics& g, juce::Component& owner, const juce::String& text,
                      juce::Rectangle<int> bounds, bool active)
    {
        const auto colour = owner.findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (active ? 1.0f : 0.6f);

        juce::AttributedString string (text);
        string.setColour (colour);
        // The text scales with the row: a 22 pixel row gives a 13.2 pixel font.
        string.setFont (juce::Font ((float) bounds.getHeight() * 0.6f));
        string.setJustification (juce::Justification::centredLeft);
        string.setWordWrap (juce::AttributedString::WordWrap::none);

        juce::TextLayout layout;
        layout.createLayout (string, (float) bounds.getWidth(), (float) bounds.getHeight());
        layout.draw (g, bounds.toFloat());
    }
}

//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& t, const DeviceSetupDetails& details,
                                                    bool /*hideAdvancedOptionsWithButton: nothing is hidden*/,
                                                    DeviceSelectorComponent& selector)
    : type (t), setup (details), owner (selector)
{
    // The scan has to come first, since getDeviceNames only reports what the last scan found.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
    rebuildControls();
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    setup.manager->removeChangeListener (this);
    // The alert is a window of its own, not a child of the panel, so it would stay on screen after
    // the panel is gone.
    dismissErrorAlert();
}

juce::String AudioDeviceSettingsPanel::bufferSizeText (int samples, double sampleRate)
{
    return juce::String (samples) + " samples (" + juce::String ((double) samples * 1000.0 / sampleRate, 1) + " ms)";
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildControls();
}

// Brings the controls into line with the open device. The device box and test button always exist
// after this; the list, rate and buffer boxes exist only while a device is open.
void AudioDeviceSettingsPanel::rebuildControls()
{
    refreshOutputBox();
    refreshControlPanelButton();
    refreshResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // The list is worth showing only if there is something to choose. With a minimum of 2, a
        // two-channel device gets no list and a four-channel device does.
        if (setup.maxNumOutputChannels > 0
            && setup.minNumOutputChannels < device->getOutputChannelNames().size())
        {
            if (outputChannelList == nullptr)
            {
                outputChannelList = std::make_unique<ChannelSelectorListBox> (setup, TRANS ("(no audio output channels found)"));
                addAndMakeVisible (*outputChannelList);
                outputChannelLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active output channels:"));
                outputChannelLabel->setJustificationType (juce::Justification::centredRight);
                outputChannelLabel->attachToComponent (outputChannelList.get(), true);
            }

            outputChannelList->refresh();
        }
        else
        {
            // List and label are made and dropped together, because resized() uses the label
            // unchecked whenever the list exists.
            outputChannelLabel.reset();
            outputChannelList.reset();
        }

        refreshRateBox (*device);
        refreshBufferSizeBox (*device);
    }
    else
    {
        outputChannelLabel.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        outputChannelList.reset();
        sampleRateBox.reset();
        bufferSizeBox.reset();

        // -1 is the id of the "no device" entry that fillDeviceBox adds.
        if (deviceBox != nullptr)
            deviceBox->setSelectedId (-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    resized();
}

// The box, its label and the test button are made once and kept; only the entries are refilled on
// later calls.
void AudioDeviceSettingsPanel::refreshOutputBox()
{
    if (deviceBox == nullptr)
    {
        deviceBox = std::make_unique<juce::ComboBox>();
        // This handler stays attached while the box is refilled, so code that changes the box must
        // pass dontSendNotification.
        deviceBox->onChange = [this] { applyBoxChange (Box::device); };
        addAndMakeVisible (*deviceBox);

        deviceLabel = std::make_unique<juce::Label> (juce::String(), type.hasSeparateInputsAndOutputs() ? TRANS ("Output:")
                                                                                                        : TRANS ("Device:"));
        deviceLabel->attachToComponent (deviceBox.get(), true);

        testButton = std::make_unique<juce::TextButton> (TRANS ("Test"), TRANS ("Plays a test tone"));
        addAndMakeVisible (*testButton);
        testButton->onClick = [this] { setup.manager->playTestSound(); };
    }

    fillDeviceBox (*deviceBox);
    showSetupOutputDevice();
}

// Each name is tried by making a device for it, just to ask for its sample rates. Ids are the
// index in the type's full name list plus one, since a ComboBox reserves 0 for "nothing selected".
// Skipped names leave gaps: if the second of three is left out, the others keep ids 1 and 3, which
// showSetupOutputDevice relies on.
void AudioDeviceSettingsPanel::fillDeviceBox (juce::ComboBox& box)
{
    const auto names = type.getDeviceNames (false);
    box.clear (juce::dontSendNotification);

    for (int i = 0; i < names.size(); ++i)
    {
        // A name the type cannot make a device for is left out; the rest are still listed.
        std::unique_ptr<juce::AudioIODevice> device (type.createDevice (names[i], names[i]));

        if (device == nullptr)
            continue;

        // The rates are copied out so that this device can be released before the next one is
        // made.
        const auto rates = device->getAvailableSampleRates();
        device.reset();

        // The empty check must come first, as max_element would return the end iterator. A device
        // with 22050 and 44100 Hz is listed; one that stops at 32000 Hz is not.
        if (! rates.isEmpty() && *std::max_element (rates.begin(), rates.end()) >= lowestOfferedRate)
            box.addItem (names[i], i + 1);
    }

    box.addItem (DeviceSelectorComponent::getNoDeviceString(), -1);
    box.setSelectedId (-1, juce::dontSendNotification);
}

// Returns the position in the type's full name list, not in the box, or -1 if the setup's output
// is not among this type's devices.
int AudioDeviceSettingsPanel::indexOfSetupDevice() const
{
    const auto name = setup.manager->getAudioDeviceSetup().outputDeviceName;
    const auto names = type.getDeviceNames (false);

    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;

    return -1;
}

// Reads the setup back from the manager rather than trusting the last click, so after a failed
// change the box shows what the manager holds.
void AudioDeviceSettingsPanel::showSetupOutputDevice()
{
    const auto index = indexOfSetupDevice();

    if (deviceBox != nullptr)
        deviceBox->setSelectedId (index >= 0 ? index + 1 : -1, juce::dontSendNotification);

    if (testButton != nullptr)
        testButton->setEnabled (index >= 0);
}

// The button is made anew each time, and only for a device that has a control panel.
void AudioDeviceSettingsPanel::refreshControlPanelButton()
{
    controlPanelButton.reset();
    auto* device = setup.manager->getCurrentAudioDevice();

    if (device != nullptr && device->hasControlPanel())
    {
        controlPanelButton = std::make_unique<juce::TextButton> (TRANS ("Control Panel"), TRANS ("Opens the device's own control panel"));
        addAndMakeVisible (*controlPanelButton);
        controlPanelButton->onClick = [this]
        {
            // True means the device has to be closed and opened again for the panel's changes to
            // take effect.
            if (openDeviceControlPanel())
            {
                // Closing comes first because restartLastAudioDevice does nothing while a device
                // is still open.
                setup.manager->closeAudioDevice();
                setup.manager->restartLastAudioDevice();

                if (auto* top = getTopLevelComponent())
                    top->toFront (true);
            }
        };
    }

    resized();
}

void AudioDeviceSettingsPanel::refreshResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();

    // Offered under the same condition as the control panel button. An existing button is kept,
    // since its handler asks the manager for the device and so fits whichever one is current.
    if (device != nullptr && device->hasControlPanel())
    {
        if (resetButton == nullptr)
        {
            resetButton = std::make_unique<juce::TextButton> (TRANS ("Reset Device"),
                TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
            addAndMakeVisible (*resetButton);
            resetButton->onClick = [this]
            {
                setup.manager->closeAudioDevice();
                setup.manager->restartLastAudioDevice();
            };
            resized();
        }

        return;
    }

    resetButton.reset();
}

void AudioDeviceSettingsPanel::refreshRateBox (juce::AudioIODevice& device)
{
    if (sampleRateBox == nullptr)
    {
        sampleRateBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateBox);
        sampleRateLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Sample rate:"));
        sampleRateLabel->attachToComponent (sampleRateBox.get(), true);
    }
    else
    {
        sampleRateBox->clear (juce::dontSendNotification);
        // The handler is off while the box is refilled and goes back on as the last step.
        sampleRateBox->onChange = nullptr;
    }

    for (auto rate : device.getAvailableSampleRates())
    {
        // The rounded rate doubles as the item's id, and applyBoxChange reads it back from there:
        // 44100.0 becomes id 44100.
        const auto r = (int) std::lround (rate);

        if (r >= (int) lowestOfferedRate)
            sampleRateBox->addItem (rateText (r), r);
    }

    // A current rate below the offered range matches no item. It still shows as plain text, with
    // the selected id at 0.
    sampleRateBox->setText (rateText ((int) std::lround (device.getCurrentSampleRate())), juce::dontSendNotification);
    sampleRateBox->onChange = [this] { applyBoxChange (Box::sampleRate); };
}

void AudioDeviceSettingsPanel::refreshBufferSizeBox (juce::AudioIODevice& device)
{
    if (bufferSizeBox == nullptr)
    {
        bufferSizeBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeBox);
        bufferSizeLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio buffer size:"));
        bufferSizeLabel->attachToComponent (bufferSizeBox.get(), true);
    }
    else
    {
        bufferSizeBox->clear (juce::dontSendNotification);
        bufferSizeBox->onChange = nullptr;
    }

    auto rate = device.getCurrentSampleRate();

    // Without a known rate the durations are worked out for 48000 Hz, which also avoids dividing
    // by zero.
    if (rate == 0.0)
        rate = 48000.0;

    // The size is the item's id too, and an id of 0 is not allowed.
    for (auto size : device.getAvailableBufferSizes())
        if (size > 0)
            bufferSizeBox->addItem (bufferSizeText (size, rate), size);

    // Uses the same rate as the items, otherwise the texts would differ and no item would be
    // selected.
    bufferSizeBox->setText (bufferSizeText (device.getCurrentBufferSizeSamples(), rate), juce::dontSendNotification);
    bufferSizeBox->onChange = [this] { applyBoxChange (Box::bufferSize); };
}

// Starts from the manager's current setup, so the parts the user did not touch are passed back
// unchanged.
void AudioDeviceSettingsPanel::applyBoxChange (Box which)
{
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (which == Box::device)
    {
        // The "no device" entry has a negative id; its display text must not reach the setup as a
        // device name.
        config.outputDeviceName = deviceBox->getSelectedId() < 0 ? juce::String() : deviceBox->getText();

        // Where one device serves both directions, the two names have to agree.
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // The channel bits in the setup belong to the previous device, so the new one starts with
        // its default channels.
        config.useDefaultOutputChannels = true;
        error = setup.manager->setAudioDeviceSetup (config, true);

        showSetupOutputDevice();
        refreshControlPanelButton();
        resized();
    }
    else if (which == Box::sampleRate)
    {
        // An id of 0 means the box shows text without a matching item, so there is no rate to
        // apply.
        if (sampleRateBox->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateBox->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (bufferSizeBox->getSelectedId() > 0)
    {
        config.bufferSize = bufferSizeBox->getSelectedId();
        error = setup.manager->setAudioDeviceSetup (config, true);
    }

    // The manager reports success as an empty string.
    if (error.isNotEmpty())
        showErrorAlert (error);
}

// Only one alert is up at a time: a new error replaces the previous one.
void AudioDeviceSettingsPanel::showErrorAlert (const juce::String& error)
{
    dismissErrorAlert();

    auto* alert = new juce::AlertWindow (TRANS ("Error when trying to open audio device!"), error,
                                         juce::MessageBoxIconType::WarningIcon);
    alert->addButton (TRANS ("OK"), 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    errorAlert = alert;
    // This returns at once instead of waiting for the user. The last argument makes JUCE delete
    // the alert when it is dismissed; errorAlert then turns null by itself, so dismissErrorAlert
    // does not delete it twice.
    alert->enterModalState (true, nullptr, true);
}

void AudioDeviceSettingsPanel::dismissErrorAlert()
{
    // Deleting a modal component takes it out of the modal stack at once.
    if (auto* alert = errorAlert.getComponent())
        delete alert;
}

bool AudioDeviceSettingsPanel::openDeviceControlPanel()
{
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // While the device's own panel is up, this modal component keeps mouse and keyboard input
        // from the application's other windows. It has no size and is never made visible, and it
        // ends its modal state when it goes out of scope, before the caller restarts the device.
        juce::Component blocker;
        blocker.setOpaque (true);
        blocker.addToDesktop (0);
        blocker.enterModalState();
        return device->showControlPanel();
    }

    return false;
}

// Cuts rows off the top of one tall column, so the column's remaining top edge is always the
// height used so far.
void AudioDeviceSettingsPanel::resized()
{
    const auto h = owner.getItemHeight();
    const auto space = h / 4;
    // At a width of 500 the controls start at x 175 and are 300 wide; the labels take the space to
    // the left. The 3000 is only room to cut from.
    juce::Rectangle<int> r (proportionOfWidth (0.35f), 0, proportionOfWidth (0.6f), 3000);

    if (deviceBox != nullptr)
    {
        auto row = r.removeFromTop (h);

        if (testButton != nullptr)
        {
            // This sets the button's width to suit its text; the next line reads that width and
            // limits it to the row.
            testButton->changeWidthToFitText (h);
            testButton->setBounds (row.removeFromRight (juce::jmin (testButton->getWidth(), row.getWidth())));
            row.removeFromRight (space);
        }

        deviceBox->setBounds (row);
        r.removeFromTop (space);
    }

    if (outputChannelList != nullptr)
    {
        // The row height must be set before getPreferredHeight, which calculates with it.
        outputChannelList->setRowHeight (juce::jmin (22, h));
        outputChannelList->setBounds (r.removeFromTop (outputChannelList->getPreferredHeight (maxListHeight)));
        const auto list = outputChannelList->getBounds();
        // Has to follow the list's setBounds, because the attached label moves with the list. It
        // centres the label on the list: for a list at y 30 with height 90 and h 24, the label's y
        // is 30 + 45 - 12 = 63.
        outputChannelLabel->setBounds (0, list.getY() + list.getHeight() / 2 - h / 2, r.getX(), h);
        r.removeFromTop (space);
    }

    r.removeFromTop (space * 2);

    for (auto* box : { sampleRateBox.get(), bufferSizeBox.get() })
    {
        if (box != nullptr)
        {
            box->setVisible (true);
            box->setBounds (r.removeFromTop (h));
            r.removeFromTop (space);
        }
    }

    r.removeFromTop (space);

    if (controlPanelButton != nullptr || resetButton != nullptr)
    {
        auto buttons = r.removeFromTop (h);

        for (auto* button : { controlPanelButton.get(), resetButton.get() })
        {
            if (button != nullptr)
            {
                button->setVisible (true);
                button->changeWidthToFitText (h);
                button->setBounds (buttons.removeFromLeft (juce::jmin (button->getWidth(), buttons.getWidth())));
                buttons.removeFromLeft (space);
            }
        }

        r.removeFromTop (space);
    }

    // A new height makes JUCE call resized() again. The second pass arrives at the same height, so
    // it ends there. With h 24 and no open device the sum is 24 + 6 + 12 + 6 = 48.
    setSize (getWidth(), r.getY());
}

//==============================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const DeviceSetupDetails& details,
                                                                          const juce::String& textWhenEmpty)
    : juce::ListBox (juce::String(), nullptr), setup (details), emptyText (textWhenEmpty)
{
    // The names are filled in before setModel, which asks for the row count straight away.
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

AudioDeviceSettingsPanel::ChannelSelectorListBox::~ChannelSelectorListBox() = default;

// Without an open device the names stay empty, and paint() shows the replacement text.
void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
{
    rowNames.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto names = device->getOutputChannelNames();

        if (setup.useStereoPairs)
        {
            // Row p stands for channels 2p and 2p + 1. With an odd count the last channel has a
            // row to itself: five channels give three rows.
            for (int i = 0; i < names.size(); i += 2)
                rowNames.add (i + 1 < names.size() ? getPairName (names[i], names[i + 1]) : names[i].trim());
        }
        else
        {
            rowNames = names;
        }
    }

    // The list box has to be told when the row count changes. The repaint covers the case where
    // the count is the same but names or ticks differ.
    updateContent();
    repaint();
}

// Finds the longest shared beginning, ignoring case, and leaves it out of the second name. 'Line
// Left' and 'Line Right' share 'Line ' and give 'Line Left + Right'; 'Left' and 'Right' share
// nothing and give 'Left + Right'.
juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::getPairName (const juce::String& name1, const juce::String& name2)
{
    juce::String common;

    // The loop stops one short of the whole first name, so its last character never counts as
    // shared. Two names 'Out 1' thus give 'Out 1 + 1'.
    for (int j = 0; j < name1.length(); ++j)
        if (name1.substring (0, j).equalsIgnoreCase (name2.substring (0, j)))
            common = name1.substring (0, j);

    // Cut only after a blank: 'input 11' and 'input 12' share 'input ', not 'input 1'.
    while (common.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (common.getLastCharacter()))
        common = common.dropLastCharacters (1);

    return name1.trim() + " + " + name2.substring (common.length()).trim();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleBit (juce::BigInteger& bits, int index, int minimum, int maximum)
{
    const auto active = bits.countNumberOfSetBits();

    if (bits[index])
    {
        if (active > minimum)
            bits.setBit (index, false);

        return;
    }

    // Makes room first. With a maximum of 2 and bits 0 and 2 on, choosing 3 clears 0 and leaves 2
    // and 3. With 2 and 3 on, choosing 0 finds no lower bit, so 3 is cleared and 0 and 2 remain.
    if (active >= maximum)
    {
        const auto lowest = bits.findNextSetBit (0);

        if (lowest >= 0)
            bits.clearBit (index > lowest ? lowest : bits.getHighestBit());
    }

    bits.setBit (index, true);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleRow (int row)
{
    if (! juce::isPositiveAndBelow (row, rowNames.size()))
        return;

    auto config = setup.manager->getAudioDeviceSetup();

    if (setup.useStereoPairs)
    {
        juce::BigInteger pairs;

        // Folds 256 channel bits into 128 pair bits; a pair counts as on if either of its channels
        // is.
        for (int p = 0; p < 128; ++p)
            pairs.setBit (p, config.outputChannels[2 * p] || config.outputChannels[2 * p + 1]);

        // With the default flag still set, the manager would choose the channels itself and ignore
        // the bits set below.
        config.useDefaultOutputChannels = false;
        // The limits count channels, so they are halved for pairs: a minimum and maximum of 2
        // allow exactly one pair.
        toggleBit (pairs, row, setup.minNumOutputChannels / 2, setup.maxNumOutputChannels / 2);

        // Writes both channels of each pair from its one bit, so a pair that was half on becomes
        // fully on. Pair 1 sets channels 2 and 3.
        for (int c = 0; c < 256; ++c)
            config.outputChannels.setBit (c, pairs[c / 2]);
    }
    else
    {
        config.useDefaultOutputChannels = false;
        toggleBit (config.outputChannels, row, setup.minNumOutputChannels, setup.maxNumOutputChannels);
    }

    // The manager's change broadcast rebuilds the panel, which refreshes this list.
    setup.manager->setAudioDeviceSetup (config, true);
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
{
    return rowNames.size();
}

// Asks the manager's setup each time, so a tick shows what the manager holds and not merely what
// was clicked.
bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isRowActive (int row) const
{
    const auto config = setup.manager->getAudioDeviceSetup();

    if (setup.useStereoPairs)
        return config.outputChannels[row * 2] || config.outputChannels[row * 2 + 1];

    return config.outputChannels[row];
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A ListBox may ask for rows past the end of the list.
    if (! juce::isPositiveAndBelow (row, rowNames.size()))
        return;

    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    const auto active = isRowActive (row);
    // The tick column is as wide as a row is high, and listBoxItemClicked tests against the same
    // width. At 22 pixels the tick box is 16.5 wide, from x 5.5 to 22, and the text starts at 27.
    const auto tickX = getRowHeight();
    const auto side = (float) height * 0.75f;

    getLookAndFeel().drawTickBox (g, *this, (float) tickX - side, ((float) height - side) * 0.5f, side, side,
                                  active, true, true, false);
    drawRowText (g, *this, rowNames[row], { tickX + 5, 0, width - tickX - 5, height }, active);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // A click on the text only selects the row; the channels switch only from the tick column.
    if (e.x < getRowHeight())
        toggleRow (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleRow (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row)
{
    toggleRow (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paint (juce::Graphics& g)
{
    // The list paints its background first, so that the message ends up on top of it.
    juce::ListBox::paint (g);

    if (rowNames.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (0.5f * (float) getRowHeight());
        g.drawText (emptyText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getPreferredHeight (int maxHeight)
{
    // The inner jmax keeps the upper limit from falling below 2, as jlimit needs ordered limits.
    // With 22 pixel rows, a maximum of 100 and an outline of 1, seven rows are cut to four: 88 + 2
    // = 90. A single row still gets the height of two: 44 + 2 = 46.
    const auto rowHeight = getRowHeight();
    return rowHeight * juce::jlimit (2, juce::jmax (2, maxHeight / rowHeight), getNumRows()) + getOutlineThickness() * 2;
}
