#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A bus compressor whose lamp selectors step on small push buttons below them, wrapping from
    the last position to the first, with two needle meters. Message thread. */
class API_2500P : public EquipComp
{
public:
    static constexpr auto backgroundFile = "API_2500P/api_2500p_bg.jpg";

    API_2500P (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (API_2500P)
};
