#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel compressor with stepped timing knobs and one needle meter, which shows
    the unit's reading from the moment the panel is built. Message thread. */
class AS_ECOMP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "AS_ECOMP/ecomp_bg.jpg";

    AS_ECOMP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AS_ECOMP)
};
