#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel dynamics processor; its four lamp columns light up to the highest set
    bit of their meter values. Message thread. */
class RND_MBP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_MBP/rnd_mbp_bg.jpg";

    RND_MBP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_MBP)
};
