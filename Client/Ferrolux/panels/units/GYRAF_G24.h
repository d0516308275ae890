#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor: knob pairs per channel, shared Control, Emphasis and Output knobs, a three-position Bypass knob and one meter (shown from the first refresh); its left and right knobs follow the slot's "Link L/R:" setting. Message thread. */
class GYRAF_G24 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "GYRAF_G24/gyraf_g24_interface_bg.jpg";

    GYRAF_G24 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GYRAF_G24)
};
