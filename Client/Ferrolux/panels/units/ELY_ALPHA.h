#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor with side-chain and EQ sections, two 17-frame segment meters and two lamps from the unit's meter values (shown from the first refresh); its left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class ELY_ALPHA : public EquipComp
{
public:
    static constexpr auto backgroundFile = "ELY_ALPHA/alpha_bg.jpg";

    ELY_ALPHA (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ELY_ALPHA)
};
