#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The FILES page: the server file tree above the upload status line and the selected file's
    details. The SOURCE tab owns all three. Message thread. */
class FilesTabComp : public juce::Component
{
public:
    FilesTabComp (juce::Component& fileTree, juce::Label& uploadStatus, juce::Label& fileInfo);

    void resized() override;

private:
    juce::Component& fileTree;
    juce::Label& uploadStatusLabel;
    juce::Label& fileInfoLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilesTabComp)
};
