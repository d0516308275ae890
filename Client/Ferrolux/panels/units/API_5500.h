#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel stepped equaliser: each frequency knob lies over its gain knob, and every
    left control is linked to its right twin. Message thread. */
class API_5500 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "API_5500/api5500_bg.png";

    API_5500 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (API_5500)
};
