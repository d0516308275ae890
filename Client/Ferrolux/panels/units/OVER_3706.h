#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel compressor: engage and non-linear switches, knobs, an engage lamp that follows "Engage" whatever moves it, and two segment meters lit from a bit mask, shown from the first moment. Message thread. */
class OVER_3706 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "OVER_3706/over_bg.jpg";

    OVER_3706 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OVER_3706)
};
