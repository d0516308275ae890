/*
 * Builds and lays out a small form that takes an email address and starts the account request on
 * the session's thread pool. A press on either button arrives in buttonClicked and goes on to
 * create or close. Messages for the user take a detour: create puts them into the session, and the
 * owner of the dialog carries them from there to the status line. Closing therefore has to clear
 * the session's message as well as the form's own fields.
 */
#include "editor/CreateAccountDialog.h"

#include "panels/framework/BuiltInImages.h"
#include "session/Session.h"

namespace
{
    constexpr auto invalidEmailText = "Error - invalid email";

    void styleEntry (juce::Label& label)
    {
        label.setFont (juce::Font (14.0f));
        label.setJustificationType (juce::Justification::left);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xffffffff));
        label.setColour (juce::Label::outlineColourId, juce::Colour (0xffffffff));
        label.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
        // One click starts editing, and losing the focus keeps the typed text, so a press on
        // "Create" straight after typing still finds the address in the label.
        label.setEditable (true, false, false);
    }
}

CreateAccountDialog::CreateAccountDialog (Session& s)
    : session (s)
{
    // Clicks on bare areas stop here instead of reaching components that lie behind the dialog.
    setInterceptsMouseClicks (true, true);
    background = BuiltInImages::dialogBackground();
    shadower.setOwner (this);

    title.setFont (juce::Font (16.0f));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setColour (juce::Label::textColourId, juce::Colour (0xfffdc714));
    addAndMakeVisible (title);

    infoText.setFont (juce::Font (14.0f));
    infoText.setJustificationType (juce::Justification::centred);
    infoText.setMinimumHorizontalScale (1.0f);
    infoText.setColour (juce::Label::textColourId, juce::Colour (0xd9ffffff));
    addAndMakeVisible (infoText);

    styleEntry (entry);
    entry.setComponentID ("entry");
    addAndMakeVisible (entry);

    entryCaption.setFont (juce::Font (14.0f));
    entryCaption.setJustificationType (juce::Justification::right);
    entryCaption.setColour (juce::Label::textColourId, juce::Colour (0xd9ffffff));
    // The caption follows the entry's moves from its left side, which is why resized gives it no
    // bounds.
    entryCaption.attachToComponent (&entry, true);
    addAndMakeVisible (entryCaption);

    statusLine.setFont (juce::Font (14.0f));
    statusLine.setJustificationType (juce::Justification::centred);
    statusLine.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    statusLine.setComponentID ("status");
    addAndMakeVisible (statusLine);

    createButton.setComponentID ("create");
    closeButton.setComponentID ("close");

    for (auto* button : { &createButton, &closeButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

CreateAccountDialog::~CreateAccountDialog()
{
    createButton.removeListener (this);
    closeButton.removeListener (this);
}

void CreateAccountDialog::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll (juce::Colour (0xff555555));

    g.setColour (juce::Colour (0x99fdc714));
    g.drawRect (getLocalBounds(), 1);
}

void CreateAccountDialog::resized()
{
    const int w = getWidth();

    title.setBounds (16, 12, w - 32, 26);
    infoText.setSize (w - 40, 50);
    infoText.setCentrePosition (w / 2, title.getBottom() + 34);
    entry.setSize (210, 22);
    entry.setCentrePosition (w / 2 - 30, infoText.getBottom() + 30);
    createButton.setBounds (entry.getRight() + 8, entry.getY() - 2, 90, 26);
    statusLine.setSize (w, 20);
    statusLine.setCentrePosition (w / 2, entry.getBottom() + 28);
    closeButton.setSize (90, 26);
    closeButton.setCentrePosition (w / 2, statusLine.getBottom() + 30);
}

void CreateAccountDialog::buttonClicked (juce::Button* button)
{
    if (button == &createButton)
        create();
    else if (button == &closeButton)
        close();
}

void CreateAccountDialog::create()
{
    const auto typed = entry.getText();

    // An address without "@" never reaches the website.
    if (! typed.containsChar ('@'))
    {
        session.setAccountMessage (invalidEmailText);
        return;
    }

    // The pool is emptied before the session goes away, so the job may hold the plain pointer.
    auto* s = &session;
    // The text is cleaned up and copied before the job is queued, so the job never touches the
    // label from a pool thread.
    session.getThreadPool().addJob ([s, email = typed.toLowerCase().trim()] { s->createAccount (email); });
}

void CreateAccountDialog::close()
{
    // With only the label cleared, the owner's next refresh would bring the old message back.
    session.setAccountMessage ({});
    entry.setText ({}, juce::dontSendNotification);
    statusLine.setText ({}, juce::dontSendNotification);

    // Called last, so the form is already blank when the owner hides it.
    if (onClose != nullptr)
        onClose();
}
