#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel limiter and compressor with mid-side switches and two level meters, shown from the first moment; its left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class MA_VAMSTR : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MA_VAMSTR/ma_vamstr_bg.jpg";

    MA_VAMSTR (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MA_VAMSTR)
};
