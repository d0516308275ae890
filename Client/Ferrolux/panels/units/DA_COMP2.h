#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel compressor whose left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class DA_COMP2 : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "DA_COMP2/da_comp2_bg.jpg";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    DA_COMP2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~DA_COMP2() override;

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DA_COMP2)
};
