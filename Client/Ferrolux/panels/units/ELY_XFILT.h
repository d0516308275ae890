#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A four-band equaliser whose five switches each light a lamp that follows the switch; "Hit It" has no widget. Message thread. */
class ELY_XFILT : public EquipComp
{
public:
    static constexpr auto backgroundFile = "ELY_XFILT/xfilter_bg.jpg";

    ELY_XFILT (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ELY_XFILT)
};
