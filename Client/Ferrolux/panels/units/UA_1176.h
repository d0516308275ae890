#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel FET compressor: four knobs, ratio and meter-select button columns (one
    lit each) and a needle meter. Message thread. */
class UA_1176 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "UA_1176/ua1176_bg.png";

    UA_1176 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;
    std::vector<juce::Component*> getLinkableButtons() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UA_1176)
};
