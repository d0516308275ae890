#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel drive unit: per channel Drive, Bias and Output knobs, a ten-position Function knob, three-position Presence and Overdrive switches, LPF and Output Range; two level meters, shown from the first moment. Left and right controls follow the slot's "Link L/R:" setting. Message thread. */
class TC_CV : public EquipComp
{
public:
    static constexpr auto backgroundFile = "TC_CV/cv_bg.jpg";

    TC_CV (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TC_CV)
};
