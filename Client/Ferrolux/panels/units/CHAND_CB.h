#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel equaliser of stepped controls only; its 15 slider and 3 button pairs let
    the left/right link modes move both channels together. No meters. Message thread. */
class CHAND_CB : public EquipComp
{
public:
    static constexpr auto backgroundFile = "CHAND_CB/background.jpg";

    CHAND_CB (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CHAND_CB)
};
