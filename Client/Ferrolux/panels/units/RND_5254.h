#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor with two meters, two peak lamps and two inactive buttons. Message thread. */
class RND_5254 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_5254/rnd_5254_bg.jpg";

    RND_5254 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_5254)
};
