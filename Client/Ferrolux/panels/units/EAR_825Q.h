#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel five-band equaliser whose list alternates left and right. Message thread. */
class EAR_825Q : public EquipComp
{
public:
    static constexpr auto backgroundFile = "EAR_825Q/ear_825q_bg.jpg";

    EAR_825Q (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EAR_825Q)
};
