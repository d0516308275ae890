#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel processor with two long needle meters; its channels are never linked.
    Message thread. */
class SPL_VIT : public EquipComp
{
public:
    static constexpr auto backgroundFile = "SPL_VIT/spl_vit_bg.jpg";

    SPL_VIT (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SPL_VIT)
};
