/*
 * Lays out and runs the controls that strips share, keeping their values in the rack tree position
 * of the slot. The constructor restores link, mid/side and mix from that position and announces
 * them asynchronously, so the handlers run once the derived strip has its panel. User changes are
 * written back to the same position; mid/side and mix changes also make the session send the
 * slot's audio link. Preset actions go to the panel by name, and the preset list is refilled after
 * each save or delete. Two timers share one callback: one refreshes the status display, the other
 * limits how often mix moves are sent.
 */
#include "editor/TitleComp.h"

#include "editor/PanelFactory.h"
#include "infra/RackPresets.h"
#include "infra/SafeNames.h"
#include "session/Equip.h"
#include "session/Session.h"

const juce::Identifier TitleComp::linkId ("link"), TitleComp::midSideId ("mid_side"), TitleComp::mixId ("mix");

TitleComp::TitleComp (int slot, Session& s, bool chain)
    : session (&s), rackTree (s.getRackTree()), isChain (chain), slotIndex (slot)
{
    // A unit in slot 3 gets columns for positions 3 and 4. A chain over a rack tree with 5
    // children gets 0 and 4, and an invalid tree gives -1 on the right.
    if (isChain)
    {
        leftMeterIndex = 0;
        rightMeterIndex = rackTree.isValid() ? rackTree.getNumChildren() - 1 : -1;
    }
    else
    {
        leftMeterIndex = slotIndex;
        rightMeterIndex = slotIndex + 1;
    }

    const auto pos = position();

    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff16127));
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    linkLabel.setText ("Link L/R:", juce::dontSendNotification);
    linkLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    linkLabel.setJustificationType (juce::Justification::left);
    linkLabel.attachToComponent (&linkChooser, true);
    linkChooser.addItem ("None", 1);
    linkChooser.addItem ("Absolute", 2);
    linkChooser.addItem ("Relative", 3);
    addAndMakeVisible (linkChooser);
    // The listener is added a few lines later, yet still gets this change: the asynchronous
    // notification is delivered from the message loop, after construction. With nothing stored the
    // id stays 0, which is no change, so no notification goes out.
    linkChooser.setSelectedId ((int) pos.getProperty (linkId, 0), juce::sendNotificationAsync);
    linkChooser.setTooltip ("For devices that have left and right physical controls, this will link them.  "
                            "Absolute sets them to the same value.  Relative links them while preserving any "
                            "delta between them.");
    linkChooser.addListener (this);

    midSideLabel.setText ("Mid/Side:", juce::dontSendNotification);
    midSideLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    midSideLabel.setJustificationType (juce::Justification::left);
    midSideLabel.attachToComponent (&midSideChooser, true);
    midSideChooser.addItem ("Disabled", 1);
    midSideChooser.addItem ("Enabled", 2);
    // Added without being shown; a derived strip decides whether its unit offers mid/side. The
    // attached label follows the chooser's visibility.
    addChildComponent (midSideChooser);
    midSideChooser.setSelectedId ((int) pos.getProperty (midSideId, 0), juce::sendNotificationAsync);
    midSideChooser.addListener (this);

    converterLabel.setFont (juce::Font (14.0f, juce::Font::italic));
    converterLabel.setJustificationType (juce::Justification::left);
    converterLabel.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    converterLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (converterLabel);

    mixLabel.setText ("Mix: ", juce::dontSendNotification);
    mixLabel.attachToComponent (&mixSlider, true);
    mixSlider.setRange (0.0, 1.0, 0.01);
    mixSlider.setSliderStyle (juce::Slider::LinearBar);
    mixSlider.setTextBoxStyle (juce::Slider::TextBoxRight, true, 40, 40);
    mixSlider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    mixSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff808080).withAlpha (0.5f));
    mixSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    addAndMakeVisible (mixSlider);
    // A stored mix other than 0 reaches sliderValueChanged later and starts the mix timer, so
    // rebuilding a strip also sends its audio link. Link and mid/side take the same asynchronous
    // route.
    mixSlider.setValue ((double) pos.getProperty (mixId, 0.0), juce::sendNotificationAsync);
    mixSlider.addListener (this);

    if (isChain)
    {
        mixSlider.setVisible (false);
        mixLabel.setVisible (false);
    }

    presetChooser.setTextWhenNothingSelected ("<Equipment Presets>");
    addAndMakeVisible (presetChooser);
    presetChooser.addListener (this);

    addPresetButton.setTooltip ("Creates a preset with the current equipment settings");
    addAndMakeVisible (addPresetButton);
    addPresetButton.addListener (this);
    deletePresetButton.setTooltip ("Deletes the currently selected preset");
    addAndMakeVisible (deletePresetButton);
    deletePresetButton.addListener (this);

    presetNameLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    presetNameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    presetNameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    presetNameLabel.setColour (juce::Label::outlineColourId, juce::Colours::white);
    presetNameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    presetNameLabel.setJustificationType (juce::Justification::left);
    presetNameLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    // One click opens the editor. The last argument keeps the text when focus is lost, so clicking
    // elsewhere with a name typed saves the preset just as Return does.
    presetNameLabel.setEditable (true, false, false);
    presetNameLabel.addListener (this);
    addChildComponent (presetNameLabel);

    timeBankLabel.setBorderSize (juce::BorderSize<int> (2));
    timeBankLabel.setJustificationType (juce::Justification::horizontallyCentred);
    timeBankLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    timeBankLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    timeBankLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    addAndMakeVisible (timeBankLabel);

    // The bar holds a reference to previewProgress and reads it by itself, so the status timer has
    // to write that member and nothing else to move the bar.
    previewBar.setTextToDisplay ("Preview");
    previewBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff000000));
    previewBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffac451b));
    addChildComponent (previewBar);

    // The first tick comes from the message loop, so it can't reach a half-built strip.
    startTimer (statusTimer, 100);
}

TitleComp::~TitleComp()
{
    stopTimer (statusTimer);
    stopTimer (mixTimer);
    mixSlider.removeListener (this);
    linkChooser.removeListener (this);
    midSideChooser.removeListener (this);

    // The summing panels keep pointers to the choosers: the panel goes before them.
    panel.reset();
    rightMeterColumn.reset();
    leftMeterColumn.reset();
}

//==============================================================================
std::unique_ptr<EquipComp> TitleComp::createEquipPanel (Session& s, std::shared_ptr<Equip> unit)
{
    return PanelFactory::create (s, std::move (unit), &linkChooser, &midSideChooser);
}

std::unique_ptr<EquipComp> TitleComp::createEquipPanel (Session* s, std::shared_ptr<Equip> unit)
{
    return s != nullptr ? createEquipPanel (*s, std::move (unit)) : nullptr;
}

// Works on the panel member, so a strip has to assign its panel before calling this. Without a
// panel, a unit or any preset name the chooser is left empty and its visibility is not touched.
void TitleComp::updatePresetList()
{
    presetChooser.clear (juce::dontSendNotification);

    if (panel == nullptr || panel->getUnit() == nullptr)
        return;

    const auto& model = panel->getUnit()->getModel();
    auto& presets = session->getRackPresets();

    juce::StringArray factoryNames, userNames;
    RackPresets::getEquipPresetNames (factoryNames, presets.getFactoryEquipment(), model);
    RackPresets::getEquipPresetNames (userNames, presets.getUserEquipment(), model);

    if (factoryNames.isEmpty() && userNames.isEmpty())
        return;

    presetChooser.setVisible (true);

    // Ids follow the list index, not the number of items added: names "A", "", "B" get 1001 and
    // 1003. comboBoxChanged takes ids below 2000 as factory presets, so this numbering has room
    // for 999 factory names.
    for (int i = 0; i < factoryNames.size(); ++i)
        if (factoryNames[i].isNotEmpty())
            presetChooser.addItem (factoryNames[i], factoryPresetBaseId + i);

    presetChooser.addSeparator();

    for (int j = 0; j < userNames.size(); ++j)
        if (userNames[j].isNotEmpty())
            presetChooser.addItem (userNames[j], userPresetBaseId + j);
}

juce::String TitleComp::timeBankText (int seconds)
{
    // The unlimited value is a marker, not a duration, so it is tested before the division. Other
    // values become minutes: 100 seconds give "Time Bank: 1.67 min".
    if (seconds == unlimitedTimeBank)
        return "Time Bank: Unlimited";

    return "Time Bank: " + juce::String ((float) seconds / 60.0f, 2) + " min";
}

juce::String TitleComp::shortTitle (const juce::String& longName)
{
    // For "Unit 76 (#2)" the cut is at index 7, which leaves "Unit 76" without the trailing space.
    const auto cut = longName.indexOf (" (#");
    return cut < 0 ? longName : longName.substring (0, cut);
}

void TitleComp::addSingleState (juce::XmlElement& parent, EquipComp* unitPanel, const Equip* unit)
{
    // The element is appended before anything is known about the unit, so a strip with neither
    // panel nor unit still leaves an empty "Single" and the saved slots keep their order.
    auto* single = parent.createNewChildElement ("Single");

    if (unitPanel != nullptr)
    {
        unitPanel->saveEquipState (*single);
    }
    else if (unit != nullptr)
    {
        single->setAttribute ("name", unit->getName());
        single->setAttribute ("id", unit->equipId);
    }
}

juce::ValueTree TitleComp::position() const
{
    // A ValueTree is a handle to shared data, so setting a property on the returned copy changes
    // the rack itself. An index outside the rack gives an invalid tree, whose getProperty returns
    // the default; writers check isValid first.
    return rackTree.isValid() ? rackTree.getChild (slotIndex) : juce::ValueTree();
}

bool TitleComp::setUpPresetControls (EquipComp* front)
{
    const bool ownPresets = front != nullptr && front->hasOwnPresets();

    if (ownPresets)
    {
        presetChooser.setVisible (false);
        addPresetButton.setVisible (false);
        deletePresetButton.setVisible (false);
    }
    else
    {
        updatePresetList();
    }

    return ownPresets;
}

juce::Rectangle<int> TitleComp::centrePanel (EquipComp& p)
{
    const auto w = p.getImageWidth(), h = p.getImageHeight();
    // Uses the strip's current size, so it belongs in resized. In a strip 1280 wide, an image 900
    // wide starts at 640 - 450 = 190.
    const juce::Rectangle<int> area (getWidth() / 2 - w / 2, getHeight() / 2 - h / 2, w, h);
    p.setBounds (area);
    return area;
}

//==============================================================================
void TitleComp::resized()
{
    const auto w = getWidth();

    // The link, mid/side and mix labels have no bounds here because they are attached to their
    // controls and move with them. At a width of 1280 the preset chooser spans 840 to 1120, "+"
    // starts at 1120 and "-" at 1152.
    titleLabel.setBounds (540, 0, 200, 30);
    linkChooser.setBounds (185, 0, 100, 30);
    midSideChooser.setBounds (395, 0, 100, 30);
    presetChooser.setBounds (w - 440, 0, 280, 30);
    addPresetButton.setBounds (presetChooser.getRight(), presetChooser.getY(), 30, 30);
    deletePresetButton.setBounds (addPresetButton.getRight() + 2, presetChooser.getY(), 30, 30);
    // The name field lies exactly over the chooser and covers it while a new preset is being
    // named.
    presetNameLabel.setBounds (presetChooser.getBounds());
    previewBar.setBounds (20, 5, 80, 20);
    converterLabel.setBounds (177, 400, 160, 25);
    mixSlider.setBounds (w / 2 - 70, 401, 140, 20);
    timeBankLabel.setBounds (w - 360, 400, 180, 25);

    // The columns are made by the derived constructor, so they may not exist yet when a size is
    // set.
    if (leftMeterColumn != nullptr)
        leftMeterColumn->setBounds (16, 38, 139, 395);

    if (rightMeterColumn != nullptr)
        rightMeterColumn->setBounds (1124, 38, 139, 395);
}

void TitleComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetChooser)
    {
        const auto id = presetChooser.getSelectedId();

        // Id 0 means that nothing is selected, as after the list was cleared.
        if (id < 1000 || panel == nullptr)
            return;

        const auto name = presetChooser.getText();

        if (id < 2000)
        {
            panel->loadFactoryPreset (name);
            juce::Logger::writeToLog (" factory preset selected: " + sanitiseForLog (name, 200));
        }
        else
        {
            panel->loadUserPreset (name);
            juce::Logger::writeToLog (" user preset selected: " + sanitiseForLog (name, 200));
        }
    }
    else if (box == &linkChooser)
    {
        // The base just stores the link mode; applying it to a panel is left to the derived
        // override.
        auto pos = position();

        if (pos.isValid())
            pos.setProperty (linkId, linkChooser.getSelectedId(), nullptr);
    }
    else if (box == &midSideChooser)
    {
        auto pos = position();

        if (pos.isValid())
        {
            // The property is written before the call, which is given the slot index but not the
            // new mode.
            pos.setProperty (midSideId, midSideChooser.getSelectedId(), nullptr);
            session->sendSetAudioLink (slotIndex);
        }
    }
}

void TitleComp::buttonClicked (juce::Button* button)
{
    if (button == &addPresetButton)
    {
        // Shown before its editor opens, because a hidden component cannot take the keyboard
        // focus.
        presetNameLabel.setVisible (true);
        presetNameLabel.showEditor();
        repaint();
    }
    else if (button == &deletePresetButton)
    {
        if (panel != nullptr)
            panel->deleteUserPreset (presetChooser.getText());

        updatePresetList();
    }
}

void TitleComp::editorHidden (juce::Label* label, juce::TextEditor& editor)
{
    if (label != &presetNameLabel)
        return;

    // The label takes the editor's text only after this call; the name is read from the
    // editor, which is then emptied so the next "+" starts with an empty field.
    const auto name = editor.getText();

    // Escape puts the label's own text back into the editor before hiding it. Since the label is
    // kept empty between uses, a cancelled entry arrives here empty and saves nothing.
    if (name.isNotEmpty())
    {
        if (panel != nullptr)
            panel->saveUserPreset (name);

        editor.setText ({}, false);
        presetNameLabel.setText ({}, juce::dontSendNotification);
    }

    presetNameLabel.setVisible (false);
    // Refilled after the save, so a new name is in the list at once.
    updatePresetList();
}

void TitleComp::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &mixSlider)
        return;

    auto pos = position();

    if (pos.isValid())
        pos.setProperty (mixId, mixSlider.getValue(), nullptr);

    // A running timer is not restarted, since that would hold back the send for as long as the
    // user keeps dragging. Moves at 0, 40 and 90 ms share one send at about 100 ms; a move at 120
    // ms starts the next wait. The final move is therefore always followed by a send.
    if (! isTimerRunning (mixTimer))
        startTimer (mixTimer, 100);
}

void TitleComp::timerCallback (int timerId)
{
    // Handled before the panel check, so a strip without a panel still sends its mix. The timer
    // would repeat, so stopping it here makes it a one-shot and lets the next move start it again.
    if (timerId == mixTimer)
    {
        stopTimer (mixTimer);
        session->sendSetAudioLink (slotIndex);
        return;
    }

    if (timerId != statusTimer || panel == nullptr || panel->getUnit() == nullptr)
        return;

    // This copy keeps the unit alive until the callback ends.
    const std::shared_ptr<Equip> unit = panel->getUnit();
    const auto preview = unit->previewTime.load();

    if (preview < 1)
    {
        previewProgress = 0.0;
        previewBar.setVisible (false);
    }
    else
    {
        // The share of fullPreviewTime: 22500 of 45000 fills half the bar. Values below 1 took the
        // other branch and hide it.
        previewProgress = (double) ((float) preview / (float) fullPreviewTime);
        previewBar.setTextToDisplay ("Preview");
        previewBar.setVisible (true);
    }

    timeBankLabel.setText (timeBankText (unit->timeBankSecs.load()), juce::dontSendNotification);
}
