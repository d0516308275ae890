#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel gain stage: stepped gain knobs with cut switches per side and three insert switches; "Trans Left" and "Trans Right" belong to the unit but are shown on INFRA_TRANS's front, so they get no widget here. Its left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class INFRA_CON : public EquipComp
{
public:
    static constexpr auto backgroundFile = "INFRA_CON/infra_con_bg.jpg";

    INFRA_CON (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (INFRA_CON)
};
