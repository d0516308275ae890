/*
 * Stacks three components owned elsewhere from the bottom up: 80 pixels of details, above them the
 * status line, hidden at first, and the tree in the remaining height.
 */
#include "files/FilesTabComp.h"

FilesTabComp::FilesTabComp (juce::Component& tree, juce::Label& uploadStatus, juce::Label& fileInfo)
    : fileTree (tree), uploadStatusLabel (uploadStatus), fileInfoLabel (fileInfo)
{
    addAndMakeVisible (fileTree);
    addAndMakeVisible (fileInfoLabel);
    addChildComponent (uploadStatusLabel);
}

void FilesTabComp::resized()
{
    const int w = getWidth(), h = getHeight();
    fileTree.setBounds (0, 0, w, juce::jmax (0, h - 110));
    uploadStatusLabel.setBounds (0, h - 105, w, 20);
    fileInfoLabel.setBounds (0, h - 80, w, 80);
}
