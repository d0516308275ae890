#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The bus compressor: five knobs, three switches and one needle meter. Message thread. */
class SSL_GCOMP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "SSL_GCOMP/gcomp_bg.png";

    SSL_GCOMP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSL_GCOMP)
};
