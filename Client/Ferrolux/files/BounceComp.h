#pragma once

#include "files/BounceRules.h"
#include "files/LocalFileBrowserComp.h"
#include "files/WaveformComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class Session;
class CFSMgr;

/** The BOUNCE tab: the bounce settings, what to bounce (the loaded server files or a file set),
    the start and cancel of an offline bounce on the server, the list of finished and running
    bounces with their row actions, the waveform of the selected one and the automatic download
    of new bounces into the download folder.

    It learns everything from the session and its file store: the main editor calls update()
    every 250 ms. The store's listener only sets two flags that update() consumes. Message thread. */
class BounceComp : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener,
                   public juce::Label::Listener,
                   public juce::ListBoxModel,
                   public juce::ValueTree::Listener
{
public:
    explicit BounceComp (Session& session);
    ~BounceComp() override;

    /** Called once when a started bounce completes and the clear-rack toggle is on; the main
        editor sets it to remove all units from the rack. */
    std::function<void()> onClearRack;

    /** The 250 ms refresh: progress, list, completion, automatic downloads, source box, totals,
        status line and the locked state. */
    void update();

    /** The file set's files within the time limit (see BounceRules::filesWithinTimeLimit). */
    static std::vector<juce::ValueTree> filesWithinTimeLimit (const juce::ValueTree& set, int tailSeconds, int* fileCount)
    {
        return BounceRules::filesWithinTimeLimit (set, tailSeconds, fileCount);
    }

    /** The model of the file-set list: one file node per row. */
    class FileSetListModel : public juce::ListBoxModel
    {
    public:
        std::vector<juce::ValueTree> rows;

        int getNumRows() override { return (int) rows.size(); }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    };

    //==============================================================================
    // Actions (public for the editor and tests)

    void buildFileSetList();
    juce::String getFileSetSignature();
    void buildBounceList();
    void startBounce();
    void handleFileMenuResult (const juce::String& path, int result);
    void handleFolderMenuResult (const juce::String& path, int result);
    void handleSelectionMenuResult (const juce::StringArray& paths, int result);
    void beginRename (int row);
    void commitRename();
    void closeRenameEditor();

    //==============================================================================
    // Controls and state (read by tests)

    juce::Label fileTypeLabel, sampleRateLabel, bitDepthLabel, formatLabel, extendLabel, sourceLabel, limitLabel,
                durationLabel, durationValue, costLabel, costValue, statusLine, bounceFilesLabel, transferStatus,
                folderPath, folderCaption;
    juce::TextButton wavButton { "WAV" }, aifButton { "AIF" }, monoButton { "Mono" }, stereoButton { "Stereo" },
                     bounceButton { "Bounce" }, folderButton { "..." };
    juce::ComboBox sampleRateBox, bitDepthBox, extendBox, sourceBox;
    FileSetListModel fileSetModel;
    juce::ListBox fileSetList, bounceList;
    WaveformComp waveform;
    LocalFileBrowserComp folderBrowser;
    juce::ToggleButton autoDownloadToggle { "Automatically download completed bounces" },
                       clearRackToggle { "Remove all devices from the rack when bounce completes" };
    std::unique_ptr<juce::TextEditor> renameEditor;

    int setFileCount = 0;
    juce::String fileSetNotice;
    bool overLimit = false;
    int statusCountdown = 0;
    int bouncing = 0;
    bool awaitingCompletion = false, cancelRequested = false;
    int completionCountAtStart = 0;
    juce::int64 bounceStartTime = 0;
    std::map<juce::String, juce::int64> startSnapshot;
    std::set<juce::String> downloadedSet;
    std::vector<BounceListRow> rows;
    juce::String selectedBouncePath;
    juce::String renamePath, oldName;
    bool renameDone = true;
    int renameGeneration = 0;

    /** The framed area behind the settings; also the file-set list's x and width. */
    const juce::Rectangle<int> settingsBox { 110, 80, 470, 175 };

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void labelTextChanged (juce::Label* label) override;

    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    Session& session;
    juce::ValueTree bouncesNode;
    std::atomic<bool> rebuildFlag { false }, repaintFlag { false };
    juce::String lastSourceText, lastSetSignature, lastLoadedSignature;
    juce::StringArray lastSourceItems;
    bool lastSetPermission = false;
    bool listeningDesktopWide = false;

    CFSMgr& files();
    int extendId() const;
    bool anyFileLoaded() const;
    juce::StringArray loadedPaths() const;
    bool isRunning() const;
    void setStatus (const juce::String& text);
    void onBounceClicked();
    /** True, with the reason on the status line, when a start request may not go out now. */
    bool refuseStart();
    void refreshSourceBox();
    void applyAutomaticFormat();
    void setSettingsEnabled (bool enabled);
    void renameTrigger();
    void showRowMenu (int row, const juce::MouseEvent& e);
    int findRow (const juce::String& path, bool isFolder) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BounceComp)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BounceComp)
};
