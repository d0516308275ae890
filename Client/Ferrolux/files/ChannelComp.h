#pragma once

#include "files/StripGeometry.h"
#include "filestore/PeaksFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** One channel strip of the SOURCE tab: a server file's waveform or a live source's name,
    the capture-arm circle, mute, solo and gain. It decides nothing about routing: every action
    goes to the tab through a callback carrying the strip's channel index (number - 1); the tab
    writes the public state below directly and repaints. Message thread. */
class ChannelComp : public juce::Component,
                    public juce::DragAndDropTarget
{
public:
    explicit ChannelComp (int channelNumber);
    ~ChannelComp() override;

    std::function<std::vector<PeakList> (const juce::String& path)> getPeaks;
    std::function<void (int channel, const juce::String& description)> onDrop;
    std::function<void (int channel)> onClear;
    std::function<void (float position)> onSeek;
    std::function<void (float start, float end)> onLoopDrag;
    std::function<void (float start, float end)> onLoopSet;
    std::function<void (int channel)> onArm;
    std::function<void (int channel)> onMute;
    std::function<void (int channel)> onSolo;
    std::function<void (int channel)> onGainChanged;

    const int channelNumber;
    juce::Label channelLabel, gainLabel;
    PeakList peaks;
    juce::Colour waveColour;
    int fileChannel = 0;
    juce::String filePath, sourceName;
    bool nameDimmed = false, showFileName = false, armable = false, armed = false;
    float fileLength = 1.0f, fileStart = 0.0f;
    bool beyondRackChannels = false, dragOver = false;
    float pressPosition = 0.0f;
    int pressX = 0;
    bool loopDragging = false, muted = false, soloed = false;
    float gainDb = 0.0f;
    bool soloedOut = false, showControls = true, gainDragging = false;
    int gainDragStartY = 0;
    float gainDragStartDb = 0.0f;

    void setFile (const juce::String& path, int channelOfFile, juce::Colour colour, bool showName);
    void clearFile();
    void setSourceName (const juce::String& name, bool dimmed);
    /** Limited to -20..+20; the label shows one decimal. */
    void setGain (float dB);
    /** Takes this strip's channel of the file's peaks once they are known. */
    void tryLoadPeaks();
    void updateControlsLayout();

    bool hasSource() const noexcept { return filePath.isNotEmpty() || sourceName.isNotEmpty(); }
    StripGeometry getGeometry() const { return { getWidth(), getHeight(), hasSource(), showControls }; }
    juce::Rectangle<int> getWaveArea() const { return getGeometry().waveArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    int index() const noexcept { return channelNumber - 1; }
    float positionAt (int x) const;
    void gainTyped();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelComp)
};
