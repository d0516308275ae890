#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel FET compressor with a needle meter per channel. Message thread. */
class UA_2_1176 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "UA_2_1176/background.jpg";

    UA_2_1176 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UA_2_1176)
};
