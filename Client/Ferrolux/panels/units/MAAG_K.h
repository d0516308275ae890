#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/FillLEDIndicator.h"
#include "panels/framework/PanelWidgets.h"

#include <array>

/** A dynamics unit with EQ bands: 21 controls, nine lamps that follow their switches
    whatever moves them (two of them inverted), five fixed lamps that stay dark, and five
    filled lamps whose brightness follows meter values 0 to 4 (fully lit until the first
    refresh). It offers every knob and switch for linking across a dual slot. Message thread. */
class MAAG_K : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MAAG_K/maag_k_bg.jpg";

    MAAG_K (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;
    std::vector<juce::Component*> getLinkableButtons() override;

    PanelWidgets widgets;

    const FillLEDLayout red { 1, 6, 6, juce::Colour (0xffff0015) };
    const FillLEDLayout green { 1, 6, 6, juce::Colour (0xff0ffa4e) };
    const FillLEDLayout blue { 1, 6, 6, juce::Colour (0xff9feefa) };

    FillLEDIndicator lamp0 { 0, &green }, lamp1 { 1, &red }, lamp2 { 2, &blue }, lamp3 { 3, &red }, lamp4 { 4, &blue };

    /** The filled lamps in the order they are added and refreshed. */
    std::array<FillLEDIndicator*, 5> filledLamps() noexcept { return { &lamp0, &lamp1, &lamp4, &lamp2, &lamp3 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MAAG_K)
};
