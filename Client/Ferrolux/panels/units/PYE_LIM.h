#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel limiter whose left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class PYE_LIM : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "PYE_LIM/pye_lim_bg.png";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    PYE_LIM (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~PYE_LIM() override;

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PYE_LIM)
};
