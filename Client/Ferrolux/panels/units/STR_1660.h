#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel compressor whose mirrored left and right columns follow the slot's "Link
    L/R:" setting. Message thread. */
class STR_1660 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "STR_1660/strohm_bg.jpg";

    STR_1660 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (STR_1660)
};
