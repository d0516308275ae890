#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel processor with two long needle meters; its channels are never linked. Message thread. */
class SPL_VIT : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "SPL_VIT/spl_vit_bg.jpg";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    SPL_VIT (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SPL_VIT)
};
