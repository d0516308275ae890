#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel tape unit of stepped knobs; each left knob pairs with its right one. Message thread. */
class HA_ZULU : public EquipComp
{
public:
    static constexpr auto backgroundFile = "HA_ZULU/zulu_bg.jpg";

    HA_ZULU (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HA_ZULU)
};
