#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel compressor whose left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class DA_FET3 : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "DA_FET3/fet3_bg.png";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    DA_FET3 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~DA_FET3() override;

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DA_FET3)
};
