/*
 * Declares a compressor panel that keeps its controls and its meter in a single widgets member.
 */
#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel compressor with one needle meter. Message thread. */
class TT_CL1B : public EquipComp
{
public:
    static constexpr auto backgroundFile = "TT_CL1B/tt_cl1b_bg.jpg";

    TT_CL1B (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    /* Constructed after the base it is attached to and destroyed before it. */
    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TT_CL1B)
};
