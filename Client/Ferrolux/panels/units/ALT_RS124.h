#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The single-channel compressor; two of them in a dual slot link their knobs. Its needle
    rests until the first meter refresh. Message thread. */
class ALT_RS124 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "ALT_RS124/altec_rs124_bg.png";

    ALT_RS124 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ALT_RS124)
};
