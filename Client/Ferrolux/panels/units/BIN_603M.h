#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** An echo unit with four head switches, "Echo" and "Rec" in one radio group, four knobs
    and a 21-frame strip that shows the highest of bits 0..19 of its reading. Message thread. */
class BIN_603M : public EquipComp
{
public:
    static constexpr auto backgroundFile = "BIN_603M/background.jpg";

    BIN_603M (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BIN_603M)
};
