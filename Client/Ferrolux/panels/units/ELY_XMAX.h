/*
 * Declares a panel that leaves its controls and meters to one PanelWidgets member and overrides
 * EquipComp only for layout and meter refresh.
 */
#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A dynamics unit with six lamp meters. Message thread. */
class ELY_XMAX : public EquipComp
{
public:
    static constexpr auto backgroundFile = "ELY_XMAX/xmax_bg.jpg";

    ELY_XMAX (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ELY_XMAX)
};
