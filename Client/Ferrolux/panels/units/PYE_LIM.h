#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel limiter whose left and right controls follow the slot's "Link L/R:"
    setting. Message thread. */
class PYE_LIM : public EquipComp
{
public:
    static constexpr auto backgroundFile = "PYE_LIM/pye_lim_bg.png";

    PYE_LIM (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PYE_LIM)
};
