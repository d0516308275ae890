#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A compressor with a segment display and a meter. Message thread. */
class TEG_MAG2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "TEG_MAG2/mag2_bg.jpg";

    TEG_MAG2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEG_MAG2)
};
