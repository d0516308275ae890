#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An overlay panel to walk the local file system and choose a ".wav" or ".aif" file (file
    mode) or a folder (folder mode). "Drives" lists the file-system roots under "Computer";
    the home folder shows as "~". It touches only the local disk. Message thread. */
class LocalFileBrowserComp : public juce::Component,
                             public juce::ListBoxModel
{
public:
    LocalFileBrowserComp();
    ~LocalFileBrowserComp() override;

    std::function<void (const juce::String& path)> onFileChosen;
    std::function<void (const juce::String& path)> onFolderChosen;
    bool showingDrives = false;
    bool folderMode = false;
    juce::String currentFolder;
    juce::Array<juce::File> entries;
    juce::ListBox listBox;
    juce::Label pathLabel;
    juce::TextButton upButton { "<" }, drivesButton { "Drives" }, closeButton { "X" }, selectFolderButton { "Select Folder" };
    juce::DropShadower shadower { juce::DropShadow (juce::Colours::black, 30, {}) };

    /** Lists the start folder (the home folder when it is not an existing folder) and shows the panel. */
    void open (const juce::File& startFolder);
    void showFolder (const juce::File& folder);
    void showDrives();
    void goUp();
    static juce::String driveDisplayName (const juce::File& drive);

    /** What a folder lists: sub-folders, then (in file mode) ".wav" and ".aif" files, each sorted
        by name ignoring case; hidden entries and names starting with "." are left out. */
    static juce::Array<juce::File> listFolder (const juce::File& folder, bool folderMode);
    /** The file-system roots, one per display name (ignoring case), sorted by it. */
    static juce::Array<juce::File> listRoots();
    /** The path label's text: "~" for the home folder and what lies below it. */
    static juce::String displayPath (const juce::String& path, const juce::File& home);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void listed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalFileBrowserComp)
};
