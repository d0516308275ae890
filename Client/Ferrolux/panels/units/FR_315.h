#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"
#include "panels/framework/RGBIndicator.h"

/** A two-channel four-band equaliser with filters and a Vari section; one round lamp per
    channel glows red from the red byte of its meter value (half red at least once
    refreshed, transparent before). Left and right controls follow the slot's "Link L/R:"
    setting. Message thread. */
class FR_315 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "FR_315/focusrite_315_bg.jpg";
    static constexpr int lampWidth = 12, lampHeight = 12;

    FR_315 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;
    RGBIndicator leftLamp { 0, lampWidth, lampHeight }, rightLamp { 1, lampWidth, lampHeight };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FR_315)
};
