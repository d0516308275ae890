#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor of stepped knobs with a needle meter per channel. Message thread. */
class MAS_MLA2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MAS_MLA2/mas_mla2_bg.jpg";

    MAS_MLA2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MAS_MLA2)
};
