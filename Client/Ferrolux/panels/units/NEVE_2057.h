#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel equaliser with presence controls; two of them in a dual slot link
    every control. Message thread. */
class NEVE_2057 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "NEVE_2057/neve_2057_bg.jpg";

    NEVE_2057 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    std::vector<juce::Component*> getLinkableSliders() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVE_2057)
};
