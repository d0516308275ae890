#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The mixer with five knobs and no meter. Message thread. */
class ALT_1567A : public EquipComp
{
public:
    static constexpr auto backgroundFile = "ALT_1567A/altec_1567a_bg.jpg";

    ALT_1567A (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ALT_1567A)
};
