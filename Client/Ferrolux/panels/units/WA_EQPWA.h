#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The passive equaliser: knobs and stepped selectors, no meter. Message thread. */
class WA_EQPWA : public EquipComp
{
public:
    static constexpr auto backgroundFile = "WA_EQPWA/eqpwa_bg.png";

    WA_EQPWA (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WA_EQPWA)
};
