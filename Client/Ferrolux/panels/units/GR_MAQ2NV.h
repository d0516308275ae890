#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel four-band equaliser. Each left band's shelf or Q selector is a lamp strip
    stepped by a push button while the band is enabled; a disabled band's lamp is hidden and
    an all-off picture drawn in its place. A lamp shows the left bypass. Message thread. */
class GR_MAQ2NV : public EquipComp
{
public:
    static constexpr auto backgroundFile = "GR_MAQ2NV/gr_maq_2nv_bg.jpg";
    static constexpr int numBands = 4;

    GR_MAQ2NV (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    /** Each band's stage lamp is visible while its enable switch is on. */
    void updateStageLamps();

    juce::ImageButton& stageButton (int band) const;
    juce::Component& bypassLamp() const;

    PanelWidgets widgets;

private:
    juce::Image twoStageAllOff;
    juce::Image threeStageAllOff;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GR_MAQ2NV)
};
