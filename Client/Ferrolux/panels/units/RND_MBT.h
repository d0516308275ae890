#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel strip: filter, equaliser, compressor, width and colour sections. Two colour lamps, two lamps whose opacity follows a level and two segment meters; "Ratio In" has two switches, and "Bypass" lies in front of everything. Message thread. */
class RND_MBT : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_MBT/rnd_mbt_interface_bg.jpg";

    RND_MBT (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_MBT)
};
