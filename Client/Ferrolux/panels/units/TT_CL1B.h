#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel compressor with one needle meter. Message thread. */
class TT_CL1B : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "TT_CL1B/tt_cl1b_bg.jpg";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    TT_CL1B (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TT_CL1B)
};
