#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The compressor with an automatic attack and release switch. Its needle rests until the
    first meter refresh. Message thread. */
class DBX_165A : public EquipComp
{
public:
    static constexpr auto backgroundFile = "DBX_165A/dbx_165a_bg.jpg";

    DBX_165A (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBX_165A)
};
