#pragma once

#include "files/ArmCircleButton.h"
#include "files/ChannelComp.h"
#include "files/ChannelSetup.h"
#include "files/FileTreeComp.h"
#include "files/FilesTabComp.h"
#include "files/LocalFileBrowserComp.h"
#include "files/PlayheadComp.h"
#include "files/SourceListComp.h"
#include "files/Timeline.h"
#include "filestore/CFSMgr.h"
#include "session/AudioStreamSend.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class Session;

/** The SOURCE tab: what feeds each of the 16 server channels (the DAW input, a track source's
    channel or a server file), their mute, solo and gain, the server's file store as a tree with
    uploads and downloads, captures of live sources into the store, and, in the standalone
    program, the loop and playhead of server-file playback.

    The main editor calls update (1) every 250 ms and update (2) every 30 ms. The channel setup
    lives on in the session's UI state ("SourceComp") while the editor is closed. Message thread. */
class SourceComp : public juce::Component,
                   public juce::DragAndDropContainer,
                   public juce::ActionListener,
                   public juce::Button::Listener
{
public:
    /** clock: the millisecond counter the 3000 ms rules read (tests inject their own). */
    explicit SourceComp (Session& session, SourceListComp::Clock clock = {});
    ~SourceComp() override;

    /** One load waiting for a running capture. */
    struct PendingCaptureLoad
    {
        juce::String sourceName, capturePath;
        std::vector<int> channels;
        bool finished = false;
    };

    /** The bars joining the two strips of one two-channel file. */
    class GapOverlay : public juce::Component
    {
    public:
        explicit GapOverlay (SourceComp& owner);
        void paint (juce::Graphics& g) override;

    private:
        SourceComp& owner;
    };

    //==============================================================================
    // The tab itself
    bool loadState();
    void saveState();
    void actionListenerCallback (const juce::String& message) override;
    /** The message box for an upload or download that failed: which file, and why. */
    void showTransferFailure (const CFSMgr::TransferFailure& failure);
    void buttonClicked (juce::Button* button) override;
    void toggleArmAll();
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintGapBars (juce::Graphics& g);
    float getPlayheadPosition() const noexcept { return playhead.position; }

    //==============================================================================
    // Channel sources and the channel messages
    void updateChannelSources (int firstChannel, const juce::String& uriOrPath);
    void assignLiveSource (int firstChannel, const juce::String& uri);
    void clearChannel (int channel);
    void onLiveSourceChosen (const juce::String& uri, bool altHeld);
    void onServerFileChosen (const juce::String& path, bool altHeld);
    int findFreeChannels (int numChannels);
    void refreshChannelLabels();
    void toggleArm (int channel);
    void onMuteChanged (int channel);
    void onSoloChanged (int channel);
    void onGainChanged (int channel);
    void updateFirstOfSource();
    void updateSoloDim();
    void sendChannelConfig (bool resetFirst);
    void sendChannelGains();
    void markChannelsOutsideRack();
    juce::String getLiveSourceName (int channel) const;
    juce::String getChannelSourceName (int channel) const;
    juce::Colour getSourceColour (const juce::String& path);
    void forEachChannelOfSource (int channel, const std::function<void (ChannelComp&)>& action);
    ChannelSetup::Channels snapshotChannels() const;

    //==============================================================================
    // Timeline and playhead
    Timeline::Span computeTimeline() const;
    bool followsDaw() const;
    void updateFileSpans();
    void refreshTimeline();
    void sendLoop();
    void seekPlayback();
    void syncToDawPlayhead();
    void onPlayheadClicked (float position);
    void onLoopDragged (float start, float end);
    void onLoopSet (float start, float end);

    //==============================================================================
    // Transfers, the periodic refresh and captures
    /** The editor's refresh: type 1 every 250 ms (updateCaptures, then everything the page
        shows), type 2 every 30 ms (the playhead). */
    void update (int type);
    /** What the 250 ms refresh does while the page is not in front: finished captures are
        loaded and confirmed and the capture status follows the running sends. */
    void updateCaptures();
    void uploadLocalFile (const juce::String& localPath, const juce::String& destFolder);
    void confirmServerOverwrite (const juce::String& localPath, const juce::String& serverPath);
    void confirmDownloadOverwrite (const juce::String& serverPath);
    void confirmDeleteFiles (const juce::StringArray& paths);
    bool isPathInUse (const juce::String& path) const;
    void startCaptureRun();
    void cancelCaptureRun();
    void confirmFinishedCaptures();
    void loadFinishedCaptures();
    void refreshCaptureStatus (const std::map<juce::String, std::shared_ptr<AudioStreamSend>>& running);

    //==============================================================================
    Session& session;
    SourceListComp::Clock clock;
    juce::TextButton captureButton;
    juce::Label statusLabel;
    ArmCircleButton armAllButton;
    juce::ToggleButton autoLoadToggle, syncToggle;
    FileTreeComp fileTree;
    SourceListComp sourceList;
    juce::TabbedComponent pages { juce::TabbedButtonBar::TabsAtTop };
    juce::Label storageLabel, uploadStatusLabel, fileInfoLabel, syncStatusLabel;
    FilesTabComp filesPage { fileTree, uploadStatusLabel, fileInfoLabel };
    juce::TextButton resetButton;
    juce::OwnedArray<ChannelComp> channels;
    std::array<juce::String, ChannelSetup::numChannels> liveSourceNames;
    std::vector<PendingCaptureLoad> pendingCaptureLoads;
    juce::int64 statusHideAtMs = 0;
    std::map<juce::String, juce::Colour> fileColours;
    int colourCount = 0;
    GapOverlay gapOverlay { *this };
    PlayheadComp playhead;
    double timelineLengthMs = 0.0, timelineStartMs = 0.0;
    bool stateLoaded = false;
    LocalFileBrowserComp localBrowser;
    juce::String uploadFolder;

private:
    const bool standalone;
    /** Takes the path by value: callers pass a strip's own path, which the first clear empties. */
    void clearFileEverywhere (juce::String path);
    void clearAllFiles();
    juce::int64 nowMs() const { return (juce::int64) clock(); }
    juce::Component* dialogParent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceComp)
};
