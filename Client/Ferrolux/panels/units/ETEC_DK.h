#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel dynamics unit: stepped attack, level and release knobs per side, limit and power switches, and two segment meters lit from a bit mask, shown from the first moment; its left and right knobs follow the slot's "Link L/R:" setting. Message thread. */
class ETEC_DK : public EquipComp
{
public:
    static constexpr auto backgroundFile = "ETEC_DK/etec_bg.jpg";

    ETEC_DK (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ETEC_DK)
};
