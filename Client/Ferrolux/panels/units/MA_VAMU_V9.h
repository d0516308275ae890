#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor and limiter with side-chain high-pass switches and two level meters, shown from the first moment; its left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class MA_VAMU_V9 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MA_VAMU_V9/ma_vamu_v9_bg.jpg";

    MA_VAMU_V9 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MA_VAMU_V9)
};
