#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

#include <array>

/** A sixteen-channel summing mixer. Each channel's label names the source the server channel
    carries; two adjacent channels with the same source become a pair: their level knobs
    link and their pans go to the two ends. The names are looked at every 750 ms (timer 1).
    Message thread. */
class RND_SUM : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_SUM/rnd_5059_bg.jpg";
    static constexpr int numChannels = 16;
    static constexpr int namesTimer = 1;

    /** The two selectors belong to the title strip that owns the panel and outlive it; either
        may be null (a panel built outside a title strip). */
    RND_SUM (Session& session, std::shared_ptr<Equip> unit,
             juce::ComboBox* linkSelector, juce::ComboBox* midSideSelector,
             const AudioParameter::ParamList& params);

    /** Without a title strip: no selectors. */
    RND_SUM (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    ~RND_SUM() override;

    void resized() override;
    void timerCallback (int timerId) override;

    /** The text a label shows for a channel name: the part after the last "/" (the whole name
        when that is empty), cut to 10 characters and "..." when longer. */
    static juce::String labelTextFor (const juce::String& name);

    juce::Slider& levelKnob (int channel) const;
    juce::Slider& panKnob (int channel) const;

    PanelWidgets widgets;
    std::array<juce::Label, numChannels> labels;

private:
    void rebuildPairs (const juce::StringArray& names);

    juce::ComboBox* linkSelector;
    juce::ComboBox* midSideSelector;
    std::array<juce::String, numChannels> cachedNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_SUM)
};
