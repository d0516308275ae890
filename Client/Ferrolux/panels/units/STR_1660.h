#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel compressor whose mirrored left and right columns follow the slot's "Link L/R:" setting. Message thread. */
class STR_1660 : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "STR_1660/strohm_bg.jpg";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    STR_1660 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~STR_1660() override;

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (STR_1660)
};
