/*
 * Builds the plug-in window and keeps it in step with the processor, which holds the state being
 * shown. User input goes straight to the processor through the two onClick lambdas and
 * labelTextChanged. The other direction is polled: timerCallback reads the name, the mono state
 * and the connection and copies them into the controls. Those copies use dontSendNotification, so
 * a refreshed value never comes back to the processor as if the user had entered it.
 */
#include "QuellisAudioProcessorEditor.h"

#include "QuellisAudioProcessor.h"
#include "QuellisBinaryData.h"

QuellisAudioProcessorEditor::QuellisAudioProcessorEditor (QuellisAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (&processorToUse)
{
    setSize (editorWidth, editorHeight);
    setResizable (false, false);
    setLookAndFeel (&lookAndFeel);

    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    versionLabel.setText (juce::String ("v") + QUELLIS_VERSION_STRING, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (14.0f));
    versionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (versionLabel);

    nameTitleLabel.setText ("Name:", juce::dontSendNotification);
    nameTitleLabel.setFont (juce::Font (14.0f));
    nameTitleLabel.setJustificationType (juce::Justification::topRight);
    addAndMakeVisible (nameTitleLabel);

    nameLabel.setText (processor->getSourceName(), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    nameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xffffffff));
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xffffffff));
    nameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    nameLabel.setJustificationType (juce::Justification::topLeft);
    // A single click opens the text editor, and losing the focus commits the typed text instead of
    // discarding it.
    nameLabel.setEditable (true, false, false);
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    useTrackNameButton.setButtonText ("Use Track Name");
    useTrackNameButton.setTooltip ("Clear the custom name and follow the DAW track name. Renaming the track then updates the name automatically.");
    // The label is not touched here; it picks up the resulting name at the next timer tick.
    useTrackNameButton.onClick = [this]
    { processor->clearUserName(); };
    addAndMakeVisible (useTrackNameButton);

    monoToggle.setButtonText ("Show as mono source in Ferrolux");
    monoToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
    monoToggle.setToggleState (processor->isMono(), juce::dontSendNotification);
    monoToggle.setTooltip ("Send only the left channel as a single mono source (useful for DAWs that duplicate mono content across stereo tracks).");
    // The button has already flipped its state when onClick runs, so getToggleState() gives the
    // new value.
    monoToggle.onClick = [this]
    { processor->setMono (monoToggle.getToggleState()); };
    addAndMakeVisible (monoToggle);

    statusLabel.setFont (juce::Font (12.0f));
    statusLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (statusLabel);

    resized();
    // The status label has no text until the first tick, half a second after this call.
    startTimer (500);
}

QuellisAudioProcessorEditor::~QuellisAudioProcessorEditor()
{
    // The look is the last member declared and so the first destroyed, while the controls still
    // exist; it has to be detached before that.
    setLookAndFeel (nullptr);
    nameLabel.removeListener (this);
}

void QuellisAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto background = juce::ImageCache::getFromMemory (QuellisBinaryData::bg_jpg, QuellisBinaryData::bg_jpgSize);
    g.drawImageAt (background, 0, 0);

    const auto logo = juce::ImageCache::getFromMemory (QuellisBinaryData::logo_png, QuellisBinaryData::logo_pngSize);
    // Centres the logo in the top 70 pixels: at 200 x 26 in a window 400 wide it lands at x = 100,
    // y = 22.
    const auto logoArea = juce::Rectangle<int> (0, 0, getWidth(), 70).withSizeKeepingCentre (logo.getWidth(), logo.getHeight());
    g.drawImageAt (logo, logoArea.getX(), logoArea.getY());
}

void QuellisAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    versionLabel.setBounds (w - 98, 30, 60, 18);
    nameTitleLabel.setBounds (30, 105, 60, 30);
    nameLabel.setBounds (nameTitleLabel.getX() + 70, nameTitleLabel.getY(), 250, 30);
    useTrackNameButton.setBounds (nameLabel.getX() + 45, nameLabel.getBottom() + 15, 160, 30);
    monoToggle.setBounds (nameLabel.getX() + 20, nameLabel.getY() - 35, 240, 25);
    statusLabel.setBounds (useTrackNameButton.getX(), useTrackNameButton.getBottom() + 15, useTrackNameButton.getWidth(), 20);
}

void QuellisAudioProcessorEditor::timerCallback()
{
    const auto name = processor->getSourceName();

    // setText closes an open text editor, so calling it on every tick would interrupt the user's
    // typing. getText() returns the committed text, not the half-typed one, so the comparison
    // stays equal during an edit unless the processor's name changes.
    if (name != nameLabel.getText())
        nameLabel.setText (name, juce::dontSendNotification);

    const auto mono = processor->isMono();

    if (mono != monoToggle.getToggleState())
        monoToggle.setToggleState (mono, juce::dontSendNotification);

    // Read once, so that the text and the colour below agree even if the link changes in between.
    const bool isConnected = processor->connected;
    statusLabel.setText (isConnected ? "Connected" : "Not connected", juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (isConnected ? 0xff008000 : 0xff808080));
}

void QuellisAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    if (label == &nameLabel)
        processor->setUserName (nameLabel.getText());
}
