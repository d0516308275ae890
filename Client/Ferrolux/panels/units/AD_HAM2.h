#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel three-band equaliser; left and right link control by control. Message thread. */
class AD_HAM2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "AD_HAM2/ad_ham2_bg.jpg";

    AD_HAM2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AD_HAM2)
};
