#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel saturation unit: its left and right controls form link pairs, and four two-
    frame lamps light above 0.48. Message thread. */
class LOOP_SA : public EquipComp
{
public:
    static constexpr auto backgroundFile = "LOOP_SA/loop_sa_bg.jpg";

    LOOP_SA (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LOOP_SA)
};
