#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel passive equaliser of knobs only, linked across a dual slot.
    Message thread. */
class PU_EQP1A : public EquipComp
{
public:
    static constexpr auto backgroundFile = "PU_EQP1A/eqp1a_bg.png";

    PU_EQP1A (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    std::vector<juce::Component*> getLinkableSliders() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PU_EQP1A)
};
