#pragma once

#include "filestore/PeaksFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The BOUNCE tab's view of the selected bounce: a translucent box with the first one or two
    channels' peaks, drawn at half opacity while disabled. No mouse or key behaviour. Message thread. */
class WaveformComp : public juce::Component
{
public:
    WaveformComp();

    /** Copies the per-channel peaks (as CFSMgr::findEntries gives them) and repaints. */
    void setPeaks (const std::vector<PeakList>& newPeaks);
    /** Empties the view and repaints; nothing when already empty. */
    void clearPeaks();
    bool hasPeaks() const noexcept { return ! peaks.empty(); }

    static constexpr juce::uint32 waveColour = 0xffe56728;

    void paint (juce::Graphics& g) override;
    void enablementChanged() override;

private:
    std::vector<PeakList> peaks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformComp)
};
