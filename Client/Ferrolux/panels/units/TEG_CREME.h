#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A compressor with a two-band boost equaliser and one meter. Message thread. */
class TEG_CREME : public EquipComp
{
public:
    static constexpr auto backgroundFile = "TEG_CREME/creme_bg.jpg";

    TEG_CREME (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEG_CREME)
};
