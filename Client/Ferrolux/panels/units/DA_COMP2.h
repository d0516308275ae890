#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel compressor whose left and right controls follow the slot's "Link L/R:"
    setting. Message thread. */
class DA_COMP2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "DA_COMP2/da_comp2_bg.jpg";

    DA_COMP2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DA_COMP2)
};
