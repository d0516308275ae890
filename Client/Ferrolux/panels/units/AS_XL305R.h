#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/FillLEDIndicator.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel unit with two segment meters and two glows over bulbs that never light. Message thread. */
class AS_XL305R : public EquipComp
{
public:
    static constexpr auto backgroundFile = "AS_XL305R/xl305r_bg.jpg";

    AS_XL305R (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    /** The two glows over the bulbs, left then right; drawn over every other child. */
    FillLEDLayout glowStyle { 1, 10, 10, juce::Colour (0xFFE0001B) };
    FillLEDIndicator leftGlow { 0, &glowStyle };
    FillLEDIndicator rightGlow { 1, &glowStyle };

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AS_XL305R)
};
