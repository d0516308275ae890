#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The compressor with an automatic attack and release switch. Its needle rests until the first meter refresh. Message thread. */
class DBX_165A : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "DBX_165A/dbx_165a_bg.jpg";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    DBX_165A (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBX_165A)
};
