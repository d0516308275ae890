#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A stereo shelving equaliser with cut filters: shared stepped frequency knobs and engage switch, and left/right gain knobs that follow the slot's "Link L/R:" setting. Message thread. */
class DANG_BAX : public EquipComp
{
public:
    static constexpr auto backgroundFile = "DANG_BAX/bax_bg.jpg";

    DANG_BAX (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DANG_BAX)
};
