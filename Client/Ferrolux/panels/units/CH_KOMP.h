#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The twelve-control compressor. It binds its widgets in an order of its own; the
    catalogue holds no controls for it yet, so the panel factory shows its picture alone.
    Message thread. */
class CH_KOMP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "CH_KOMP/chudy_bg.png";

    CH_KOMP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CH_KOMP)
};
