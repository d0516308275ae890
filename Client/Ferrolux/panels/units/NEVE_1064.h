#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel equaliser with a high-pass selector; two of them in a dual slot link
    every control. Message thread. */
class NEVE_1064 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "NEVE_1064/neve_1064_bg.jpg";

    NEVE_1064 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    std::vector<juce::Component*> getLinkableSliders() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVE_1064)
};
