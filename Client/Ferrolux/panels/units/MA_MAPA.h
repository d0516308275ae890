#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel four-band equaliser with linked channels; each band's boost and cut lamps
    show where its three-position Boost/Cut switch stands. Message thread. */
class MA_MAPA : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MA_MAPA/mapa_bg.jpg";

    MA_MAPA (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** Lights each band's lamps from its Boost/Cut switch: 0 cut, 1 neither, else boost. */
    void updateBandLeds();

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MA_MAPA)
};
