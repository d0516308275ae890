#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The compressor with a Crush switch, five knobs and a needle at each end. Message thread. */
class SM_C2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "SM_C2/sm_c2_bg.jpg";

    SM_C2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SM_C2)
};
