#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel four-band equaliser of stepped controls; the channel enables pair with each other. Message thread. */
class MAS_MEA2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MAS_MEA2/mas_mea2_bg.jpg";

    MAS_MEA2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MAS_MEA2)
};
