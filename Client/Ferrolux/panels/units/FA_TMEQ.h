#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel equaliser of stepped controls with one shared "Bypass" switch; the red lamp under it is lit while "Bypass" is off, whatever moves the switch. Left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class FA_TMEQ : public EquipComp
{
public:
    static constexpr auto backgroundFile = "FA_TMEQ/fairman_bg.jpg";

    FA_TMEQ (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FA_TMEQ)
};
