#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A tube and tape colour unit with three knobs: "Triode", "Pentode" and "Tape". Message thread. */
class CS_HEDD : public EquipComp
{
public:
    static constexpr auto backgroundFile = "CS_HEDD/cs_hedd_bg.jpg";

    CS_HEDD (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CS_HEDD)
};
