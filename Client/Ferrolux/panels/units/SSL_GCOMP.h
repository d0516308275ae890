#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The bus compressor: five knobs, three switches and one needle meter. Message thread. */
class SSL_GCOMP : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "SSL_GCOMP/gcomp_bg.png";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    SSL_GCOMP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSL_GCOMP)
};
