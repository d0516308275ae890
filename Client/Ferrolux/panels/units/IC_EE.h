#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single filter unit: an enable switch and a six-position frequency knob. Message thread. */
class IC_EE : public EquipComp
{
public:
    static constexpr auto backgroundFile = "IC_EE/eliptical_filter_bg.jpg";

    IC_EE (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IC_EE)
};
