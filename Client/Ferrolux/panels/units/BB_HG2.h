#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/FillBitMapIndicator.h"
#include "panels/framework/PanelWidgets.h"

/** A tube saturation unit: its meter selector has no knob of its own and is stepped by a
    push button; two segment columns show bit masks from the server. Message thread. */
class BB_HG2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "BB_HG2/hg2_bg.png";

    BB_HG2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;
    FillBitMapLayout barLayout;
    FillBitMapIndicator leftBar { 0, &barLayout };
    FillBitMapIndicator rightBar { 1, &barLayout };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BB_HG2)
};
