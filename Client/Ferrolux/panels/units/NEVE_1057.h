#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel equaliser; two of them in a dual slot link every control. Message
    thread. */
class NEVE_1057 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "NEVE_1057/neve_1057_bg.jpg";

    NEVE_1057 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    std::vector<juce::Component*> getLinkableSliders() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVE_1057)
};
