#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel strip with two segment meters. Its "Phase" switch is shown off and cannot be clicked; a red push button bound to nothing toggles its own picture. Message thread. */
class RND_NEWT : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_NEWT/newton_bg.jpg";

    RND_NEWT (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;
    std::vector<juce::Component*> getLinkableButtons() override;

    /** The red push button, bound to nothing. */
    juce::ImageButton& redButton() const;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_NEWT)
};
