#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/LEDArray.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel dynamics unit: per channel a side-chain switch, four knobs, a row of 22
    lamps (a bit each) and a segment meter, shown from the first refresh; in the middle
    Limiter, Transformer, Link, the three-position Silk switch and Texture. Silk works only
    while Transformer is on: otherwise it is disabled and covered by the "off" picture. Left
    and right controls follow the slot's "Link L/R:" setting. Message thread. */
class RND_MBC : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_MBC/mbc_bg.jpg";
    static constexpr int silkX = 492, silkY = 75;

    RND_MBC (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~RND_MBC() override;

    void resized() override;
    void refreshMeters() override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    PanelWidgets widgets;
    LEDArray leftLamps, rightLamps;

private:
    juce::Button* transformer() const noexcept { return widgets.getButton (6); }

    juce::Image silkCover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_MBC)
};
