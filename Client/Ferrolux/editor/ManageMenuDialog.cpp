/*
 * Collects one add-or-remove request and hands it to onClose. The action box decides which other
 * inputs are visible, and the buttons and the destructor all report through finish, which empties
 * onClose as it goes. Set onClose before the dialog can close, since finish does nothing without
 * it.
 */
#include "editor/ManageMenuDialog.h"

ManageMenuDialog::ManageMenuDialog (const juce::StringArray& childNames)
{
    actionBox.addItem ("Add", 1);
    actionBox.addItem ("Remove", 2);
    actionBox.addListener (this);
    addAndMakeVisible (actionBox);

    typeBox.addItem ("Preset", 1);
    typeBox.addItem ("Category", 2);
    typeBox.setSelectedId (1, juce::dontSendNotification);
    addChildComponent (typeBox);

    // Ids are the list position plus one because JUCE reserves id 0 for "nothing selected". Blank
    // names are skipped but still use up a number: "A", "", "B" get ids 1 and 3.
    for (int i = 0; i < childNames.size(); ++i)
        if (childNames[i].isNotEmpty())
            namesBox.addItem (childNames[i], i + 1);

    namesBox.setSelectedId (1, juce::dontSendNotification);
    addChildComponent (namesBox);

    nameField.setEditable (true, true, false);
    nameField.setFont (juce::Font (12.0f));
    nameField.setJustificationType (juce::Justification::centredLeft);
    nameField.setColour (juce::Label::textColourId, juce::Colours::black);
    nameField.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    nameField.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    nameField.setColour (juce::Label::outlineColourId, juce::Colours::white);
    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    addChildComponent (nameField);

    for (auto* button : { &cancelButton, &okButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setSize (350, 170);
    // The asynchronous notification reaches comboBoxChanged later, and that call first reveals the
    // type box and name field, both added hidden above.
    actionBox.setSelectedId (1, juce::sendNotificationAsync);
}

ManageMenuDialog::~ManageMenuDialog()
{
    // Covers closing without a button; after a click onClose is already empty and this does
    // nothing.
    finish (false);
}

void ManageMenuDialog::finish (bool ok)
{
    if (onClose == nullptr)
        return;

    // Emptied before the call, so a nested or later finish returns early. The explicit nullptr
    // matters because a moved-from std::function has an unspecified state.
    auto callback = std::move (onClose);
    onClose = nullptr;

    // A remove names the item the names box shows; an add the text typed.
    const auto name = actionBox.getSelectedId() == 2 ? namesBox.getText() : nameField.getText();
    callback (ok, actionBox.getSelectedId(), typeBox.getSelectedId(), name);
}

void ManageMenuDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &actionBox)
        return;

    const bool adding = actionBox.getSelectedId() == 1;
    typeBox.setVisible (adding);
    nameField.setVisible (adding);
    namesBox.setVisible (! adding);
    repaint();
}

void ManageMenuDialog::buttonClicked (juce::Button* button)
{
    result = button == &okButton;

    // Commit a name still being typed before it is read.
    if (nameField.isBeingEdited())
        nameField.hideEditor (false);

    // Reported before the modal state ends, while the boxes still hold the choices; the exit code
    // 0 carries no result.
    finish (result);

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void ManageMenuDialog::resized()
{
    const auto w = getWidth();
    auto place = [] (juce::Component& c, int width, int cx, int cy)
    {
        c.setBounds (juce::Rectangle<int> (width, 25).withCentre ({ cx, cy }));
    };

    place (actionBox, 160, w / 2, 30);
    // These two share one spot, as comboBoxChanged shows only one of them at a time.
    place (typeBox, 160, w / 2, 60);
    place (namesBox, 160, w / 2, 60);
    place (nameField, 160, w / 2, 95);
    place (cancelButton, 60, w / 2 - 50, 135);
    place (okButton, 60, w / 2 + 50, 135);
}
