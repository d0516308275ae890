#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel transformer unit: one two-position stepped knob per side, linked left to right by the slot's "Link L/R:" setting. Message thread. */
class INFRA_TRANS : public EquipComp
{
public:
    static constexpr auto backgroundFile = "INFRA_TRANS/infra_trans_bg.jpg";

    INFRA_TRANS (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (INFRA_TRANS)
};
