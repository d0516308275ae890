/*
 * Declares the panel as a thin shell: the base holds the unit and background, and one PanelWidgets
 * member does the layout and meter work.
 */
#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel compressor with a needle meter. Message thread. */
class AS_BCOMP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "AS_BCOMP/bcomp_bg.jpg";

    AS_BCOMP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AS_BCOMP)
};
