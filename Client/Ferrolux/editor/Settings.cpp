/*
 * Runs a tab with a column of options and an account panel. The constructor loads the stored
 * settings into the controls before attaching most handlers, and from then on each change is
 * written straight to the session's user settings, with no separate save step. Toggles share one
 * table of button and key, which drives their setup, their click handling and their removal in the
 * destructor. The account side is rebuilt by updateAccountPanel whenever the tab becomes visible:
 * it fills timeBankRows, which the list box reads back through getNumRows and paintListBoxItem.
 */
#include "editor/Settings.h"

#include "base/SessionTypes.h"
#include "infra/Paths.h"
#include "infra/UserSettings.h"
#include "session/Equip.h"
#include "session/Session.h"

#include <algorithm>

namespace
{
    // Time-bank products that are whole chains of the partner studios, named by the website's id.
    constexpr int partnerChainA = 14195;
    constexpr int partnerChainB = 44907;
    // The value at and above which timeBankValue shows a word instead of minutes.
    constexpr int unlimitedSeconds = SessionConst::unlimitedTimeBankSeconds;

    constexpr auto defaultLogFileName = "Halvorin.txt";

    // Sets every text and background colour explicitly, the editing colour included, so the label
    // stays black on white while it is being typed in.
    void styleValueLabel (juce::Label& label, bool editable)
    {
        label.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xffffffff));
        label.setColour (juce::Label::outlineColourId, juce::Colour (0xffffffff));
        label.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
        label.setFont (juce::Font (14.0f));
        label.setJustificationType (juce::Justification::left);
        // A single click opens the editor and a double click does not. The last false means that
        // losing focus keeps the typed text rather than discarding it.
        label.setEditable (editable, false, false);
    }

    // JUCE moves an attached label with its owner and puts it in the owner's parent, which is why
    // captions are neither added as children nor given bounds in resized. With onLeft false the
    // caption sits above the owner.
    void styleCaption (juce::Label& caption, juce::Component& owner, bool onLeft)
    {
        caption.setFont (juce::Font (14.0f));
        caption.setJustificationType (onLeft ? juce::Justification::right : juce::Justification::left);
        caption.attachToComponent (&owner, onLeft);
    }

    // Must match the constructor, which counts a toggle as on only when the stored text is exactly
    // "yes".
    juce::String yesNo (bool on) { return on ? "yes" : "no"; }
}

//==============================================================================
Settings::Settings (Session& s)
    : session (s),
      toggleSettings { { &bounceAlertToggle, "bounceCompleteAudioAlert" },
                       { &watchAlertToggle, "watchAudioAlert" },
                       { &ftrtToggle, "detectFTRT" },
                       { &tooltipsToggle, "showTooltips" },
                       { &idleToggle, "enableIdleTimeout" },
                       { &serverAddrToggle, "setServerAddr" },
                       { &loggingToggle, "logToFile" } }
{
    auto& settings = session.getUserSettings();

    accountText.setMultiLine (true, false);
    accountText.setReadOnly (true);
    accountText.setCaretVisible (false);
    accountText.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    accountText.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    accountText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    accountText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    accountText.setFont (juce::Font (14.0f));
    addAndMakeVisible (accountText);

    // Both boxes get their stored selection with an asynchronous notification before their
    // handlers are attached: the first notification writes the setting back as the box reads
    // it, so a stored id that names no item becomes 0.
    uiSizeBox.setComponentID ("uiSize");
    uiSizeBox.setTextWhenNothingSelected ("Interface Size");
    uiSizeBox.addSectionHeading ("Interface Size");
    uiSizeBox.addItem ("Small", 1);
    uiSizeBox.addItem ("Medium", 2);
    uiSizeBox.addItem ("Large", 3);
    uiSizeBox.setSelectedId (settings.getIntValue ("uiSize"), juce::sendNotificationAsync);
    uiSizeBox.onChange = [this] { session.getUserSettings().setValue ("uiSize", uiSizeBox.getSelectedId()); };
    styleCaption (uiSizeCaption, uiSizeBox, false);
    addAndMakeVisible (uiSizeBox);

    for (const auto& t : toggleSettings)
    {
        t.button->setComponentID (t.key);
        // Any value other than "yes", an absent one included, shows as off. No notification is
        // sent, so loading never writes the setting back; it is stored first on a click.
        t.button->setToggleState (settings.getValue (t.key) == "yes", juce::dontSendNotification);
        t.button->addListener (this);
        addAndMakeVisible (t.button);
    }

    idleTimeoutBox.setComponentID ("userTimeout");
    idleTimeoutBox.setTextWhenNothingSelected ("Idle Timeout");
    idleTimeoutBox.addSectionHeading ("Idle Timeout");

    // The setting holds the item's id, not the minutes: id 3 is shown as "15 min" and stored as 3.
    // Changing the step would therefore change what stored values mean.
    for (int id = 1; id <= 6; ++id)
    {
        idleTimeoutBox.addSeparator();
        idleTimeoutBox.addItem (juce::String (id * 5) + " min", id);
    }

    idleTimeoutBox.setSelectedId (settings.getIntValue ("userTimeout"), juce::sendNotificationAsync);
    idleTimeoutBox.onChange = [this] { session.getUserSettings().setValue ("userTimeout", idleTimeoutBox.getSelectedId()); };
    addAndMakeVisible (idleTimeoutBox);

    addressLabel.setComponentID ("serverAddr");
    portLabel.setComponentID ("serverPort");
    logFileLabel.setComponentID ("logFileName");

    // The log file label is read-only, since its path comes from the chooser through
    // logFileChosen. Text is set before the listener is attached and without notification, so
    // loading does not trigger labelTextChanged.
    for (auto [label, caption, key, editable] : { std::tuple { &addressLabel, &addressCaption, "serverAddr", true },
                                                  std::tuple { &portLabel, &portCaption, "serverPort", true },
                                                  std::tuple { &logFileLabel, &logFileCaption, "logFileName", false } })
    {
        styleValueLabel (*label, editable);
        label->setText (settings.getValue (key), juce::dontSendNotification);
        label->addListener (this);
        styleCaption (*caption, *label, true);
        addAndMakeVisible (label);
    }

    browseButton.setComponentID ("browse");
    browseButton.addListener (this);
    addAndMakeVisible (browseButton);

    timeBankList.setComponentID ("timeBank");
    timeBankList.setModel (this);
    timeBankList.setRowHeight (18);
    timeBankList.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    timeBankList.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    addAndMakeVisible (timeBankList);

    // These read the toggle states, so they must come after the loop that loads them. Loading
    // sends no click, so without these calls the labels would keep their default enabled state
    // until the user pressed a toggle.
    updateServerAddressEnablement();
    updateLogFileEnablement();
}

Settings::~Settings()
{
    // Undoes each link back to this object that the constructor made: listeners, the two lambdas
    // that capture this, and the list's model pointer. A control wired up in the constructor needs
    // its counterpart here.
    for (const auto& t : toggleSettings)
        t.button->removeListener (this);

    browseButton.removeListener (this);
    addressLabel.removeListener (this);
    portLabel.removeListener (this);
    logFileLabel.removeListener (this);
    uiSizeBox.onChange = nullptr;
    idleTimeoutBox.onChange = nullptr;
    timeBankList.setModel (nullptr);
}

//==============================================================================
void Settings::buttonClicked (juce::Button* button)
{
    // The browse button is not in the toggle table, so it is handled before the search.
    if (button == &browseButton)
    {
        browseForLogFile();
        return;
    }

    for (const auto& t : toggleSettings)
    {
        if (button != t.button)
            continue;

        // Stored before the branches below, so that applyLogSettings, which is passed no value,
        // runs with the new setting already in place.
        session.getUserSettings().setValue (t.key, yesNo (button->getToggleState()));

        if (button == &serverAddrToggle)
        {
            updateServerAddressEnablement();
        }
        else if (button == &loggingToggle)
        {
            updateLogFileEnablement();
            session.applyLogSettings();
        }
        else if (button == &idleToggle)
        {
            // There is no parent until the tab has been added to one, hence the check.
            if (auto* parent = getParentComponent())
                parent->repaint();
        }

        return;
    }
}

void Settings::labelTextChanged (juce::Label* label)
{
    // Only the stored copy is trimmed; the label keeps the text as typed. The log file label also
    // has this listener but needs no branch, because it cannot be edited and its text is set
    // without notification.
    if (label == &addressLabel)
        session.getUserSettings().setValue ("serverAddr", addressLabel.getText().trim());
    else if (label == &portLabel)
        session.getUserSettings().setValue ("serverPort", portLabel.getText().trim());
}

void Settings::browseForLogFile()
{
    // Modal loops are off: the chooser answers asynchronously. It always starts at the desktop
    // file, whatever file is stored.
    // One chooser at a time: a second press while it is open does nothing.
    if (logFileChooserOpen)
        return;

    // Made only now: on Linux, making a chooser looks for the desktop's dialog programs by running
    // them, which has no place in opening the editor.
    logFileChooserOpen = true;
    // Held in a member because the chooser has to outlive this function: launchAsync returns at
    // once and the answer comes later.
    logFileChooser = std::make_unique<juce::FileChooser> ("Select File", Paths::desktopDir().getChildFile (defaultLogFileName), "");
    // The tab may be deleted while the dialog is open. The SafePointer then reads as null and the
    // callback leaves without touching the object.
    juce::Component::SafePointer<Settings> safeThis (this);
    logFileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                 [safeThis] (const juce::FileChooser& chooser)
                                 {
                                     if (safeThis == nullptr)
                                         return;

                                     // Cleared before the result is examined, so cancelling also
                                     // lets the button work again. If it stayed set, no further
                                     // chooser could be opened from this tab.
                                     safeThis->logFileChooserOpen = false;
                                     const auto file = chooser.getResult();

                                     // A cancelled dialog gives an empty File, and the stored path
                                     // then stays as it was.
                                     if (file != juce::File())
                                         safeThis->logFileChosen (file);
                                 });
}

void Settings::logFileChosen (const juce::File& file)
{
    const auto path = file.getFullPathName();
    // The path is stored before the session is told to apply its log settings. The label is
    // updated by hand, as nothing here watches the setting.
    session.getUserSettings().setValue ("logFileName", path);
    logFileLabel.setText (path, juce::dontSendNotification);
    session.applyLogSettings();
}

void Settings::updateServerAddressEnablement()
{
    const auto on = serverAddrToggle.getToggleState();

    for (auto* c : { &addressLabel, &addressCaption, &portLabel, &portCaption })
        c->setEnabled (on);
}

void Settings::updateLogFileEnablement()
{
    // Only the label follows the toggle. The browse button stays enabled, so a file can be picked
    // before logging is switched on.
    logFileLabel.setEnabled (loggingToggle.getToggleState());
}

//==============================================================================
juce::String Settings::timeBankValue (int seconds)
{
    // Tested with >= so that larger values also read as unlimited. Below it, seconds become
    // minutes with one decimal: 5400 gives "90.0 min" and 100 gives "1.7 min".
    if (seconds >= unlimitedSeconds)
        return "Unlimited";

    return juce::String ((double) seconds / 60.0, 1) + " min";
}

void Settings::updateAccountPanel()
{
    juce::String text;
    const auto subscriptions = session.getSubscriptions();

    if (subscriptions.empty())
        text = "No Subscriptions\n";

    for (const auto& sub : subscriptions)
    {
        text << "\nSubscription:  " << sub.name << "\n";

        // A subscription without a level shows its name alone; the device count is left out with
        // it.
        if (sub.level.isNotEmpty())
            text << "  Level:  " << sub.level << "\n" << "  Devices:  " << juce::String (sub.devices) << "\n";
    }

    accountText.setText (text, false);

    timeBankRows.clear();
    const auto units = session.getEquipMap();

    for (const auto& entry : session.getTimeBank())
    {
        // The fallback name, kept when no unit has this product id and it is neither of the two
        // chains.
        auto name = "Product " + juce::String (entry.prodId);

        // The map is ordered by unit number, so the first match is the lowest-numbered unit.
        for (const auto& [number, unit] : units)
        {
            if (unit != nullptr && unit->productId == entry.prodId)
            {
                name = unit->getLongName();
                break;
            }
        }

        // Runs after the unit search so that the chain's name wins even when a unit carries the
        // same product id.
        if (entry.prodId == partnerChainA)
            name = "Zozoduvazu Chain";
        else if (entry.prodId == partnerChainB)
            name = "Riraz Idodar Chain";

        timeBankRows.push_back ({ name, timeBankValue (entry.seconds) });
    }

    // Sorted by the displayed name, with case mattering. The stable sort keeps entries of equal
    // name in the order the time bank gave them.
    std::stable_sort (timeBankRows.begin(), timeBankRows.end(), [] (const TimeBankRow& a, const TimeBankRow& b)
    {
        return a.name.compare (b.name) < 0;
    });

    // The list box must be told that its row count may have changed. The repaint is for the "Time
    // Bank:" heading, which paint draws on this component only when there are rows.
    timeBankList.updateContent();
    repaint();
}

int Settings::getNumRows()
{
    return (int) timeBankRows.size();
}

void Settings::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // JUCE may ask for rows past the end of the list to fill its visible area, so the index is
    // checked before use.
    if (! juce::isPositiveAndBelow (row, (int) timeBankRows.size()))
        return;

    const auto& r = timeBankRows[(size_t) row];
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (r.name, 6, 0, width - 16, height, juce::Justification::centredLeft, true);
    g.drawText (r.value, 0, 0, width - 10, height, juce::Justification::centredRight, true);
}

//==============================================================================
void Settings::visibilityChanged()
{
    // JUCE calls this on hiding as well as on showing, and only showing needs fresh data.
    if (isVisible())
        updateAccountPanel();
}

void Settings::paint (juce::Graphics& g)
{
    // Fixed coordinates that must agree with resized: the account controls span x 750 to 1130,
    // inside this panel's 700 to 1150.
    const juce::Rectangle<int> settingsPanel { 80, 50, 520, 690 }, accountPanel { 700, 50, 450, 600 };

    g.setColour (juce::Colour (0x66000000));
    g.fillRect (settingsPanel);
    g.fillRect (accountPanel);

    g.setColour (juce::Colour (0x33ffffff));
    g.drawRect (settingsPanel, 1);
    g.drawRect (accountPanel, 1);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (17.0f));
    g.drawText ("Settings", 80, 65, 520, 30, juce::Justification::centredTop);
    g.drawText ("Account", 700, 65, 450, 30, juce::Justification::centredTop);

    if (! timeBankRows.empty())
    {
        const auto list = timeBankList.getBounds();
        g.setFont (juce::Font (14.0f));
        // Placed from the list's bounds so that it follows the list. With the list at y 260 the
        // heading takes 236 to 258, just below the account text, which ends at 230.
        g.drawText ("Time Bank:", list.getX(), list.getY() - 24, list.getWidth(), 22, juce::Justification::left);
    }
}

void Settings::resized()
{
    accountText.setBounds (750, 110, 380, 120);
    timeBankList.setBounds (750, 260, 380, 370);

    // The options column: rows at fixed steps, each step shortened to what is left when the
    // tab is smaller than the column needs.
    auto area = getLocalBounds().withWidth (juce::jmax (0, getWidth() - 500));
    area.removeFromLeft (juce::jmin (135, area.getWidth()));
    area.removeFromTop (135);
    const auto x0 = area.getX();

    // The step is the distance from the previous control's top, not a gap after its bottom,
    // because area loses only the step and never the control's height. Calls must therefore stay
    // in top-to-bottom order: the first boxes land at y 135, 205 and 245.
    const auto place = [&area, x0] (juce::Component& c, int step, int w, int h, int dx = 0)
    {
        area.removeFromTop (step);
        c.setBounds (x0 + dx, area.getY(), w, h);
    };

    place (uiSizeBox, 0, 120, 30);
    place (bounceAlertToggle, 70, 370, 30);
    place (watchAlertToggle, 40, 370, 30);
    place (ftrtToggle, 40, 370, 30);
    place (tooltipsToggle, 40, 370, 30);
    place (idleToggle, 40, 310, 30);
    // Sits on the idle toggle's row without using up a step, so it must follow the toggle's
    // placement, whose bounds it reads.
    idleTimeoutBox.setBounds (idleToggle.getRight() + 4, idleToggle.getY() + 2, 90, idleToggle.getHeight());
    place (serverAddrToggle, 40, 300, 30);
    // The indent of 90 leaves room for the caption attached on the left.
    place (addressLabel, 40, 120, 20, 90);
    place (portLabel, 30, 120, 20, 90);
    place (loggingToggle, 40, 300, 20);
    area.removeFromTop (25);
    area.removeFromTop (10);

    // A copy, so that cutting pieces off the left leaves area unchanged. At full width the label
    // starts at x 225 and is 245 wide, and the browse button follows a gap of 10, at 480.
    auto row = area;
    row.removeFromLeft (juce::jmin (90, row.getWidth()));
    logFileLabel.setBounds (row.getX(), row.getY(), juce::jmin (245, row.getWidth()), 25);
    row.removeFromLeft (logFileLabel.getWidth());
    row.removeFromLeft (juce::jmin (10, row.getWidth()));
    browseButton.setBounds (row.getX(), row.getY(), 25, 25);
}
