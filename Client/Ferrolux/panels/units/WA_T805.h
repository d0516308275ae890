#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel tape-style unit: four knob pairs linked left to right and a five-frame lamp
    strip per channel that shows the highest of bits 0..3 of its reading. Message thread. */
class WA_T805 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "WA_T805/wa_t805_bg.jpg";

    WA_T805 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WA_T805)
};
