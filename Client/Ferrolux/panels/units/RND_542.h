#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel tape saturation unit with four segment meters. Message thread. */
class RND_542 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_542/rnd_542_bg.jpg";

    RND_542 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_542)
};
