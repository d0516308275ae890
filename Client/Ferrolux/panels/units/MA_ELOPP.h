#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor and limiter with a needle meter per channel. Message thread. */
class MA_ELOPP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MA_ELOPP/elopp_bg.jpg";

    MA_ELOPP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MA_ELOPP)
};
