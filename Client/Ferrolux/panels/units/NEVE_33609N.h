#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel limiter and compressor: stepped knobs, switches, two needles and three
    lamp pairs that follow the Bypass and Stereo/Mono switches whatever moves them; its left
    and right controls follow the slot's "Link L/R:" setting. Message thread. */
class NEVE_33609N : public EquipComp
{
public:
    static constexpr auto backgroundFile = "NEVE_33609N/neve33609n_bg.png";

    NEVE_33609N (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVE_33609N)
};
