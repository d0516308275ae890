#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A compressor whose ratio, detector and audio selectors are displays stepped by push
    buttons, with a lamp-row meter and lamps decoded from bit masks. Message thread. */
class EL_DIST : public EquipComp
{
public:
    static constexpr auto backgroundFile = "EL_DIST/dist_bg.png";

    EL_DIST (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;
    std::vector<juce::Component*> getLinkableButtons() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EL_DIST)
};
