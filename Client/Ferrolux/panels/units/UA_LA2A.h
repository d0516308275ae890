#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel levelling amplifier; two of them in a dual slot link their controls.
    Message thread. */
class UA_LA2A : public EquipComp
{
public:
    static constexpr auto backgroundFile = "UA_LA2A/la2a_bg.png";

    UA_LA2A (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;
    std::vector<juce::Component*> getLinkableButtons() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UA_LA2A)
};
