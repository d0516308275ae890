#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel limiter; two of them in a dual slot link their controls. Message
    thread. */
class CHAND_LTD2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "CHAND_LTD2/ch_ltd2_bg.png";

    CHAND_LTD2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;
    std::vector<juce::Component*> getLinkableButtons() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CHAND_LTD2)
};
