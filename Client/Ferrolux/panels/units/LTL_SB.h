#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

#include <array>

class LED;

/** The tone unit: a Mojo stage whose three lamps show the chosen Mojo Type as a pattern
    while the stage is in, a Tone lamp that follows the Tone switch, and two lamp stacks
    that rise to the highest set bit of their meter values. Message thread. */
class LTL_SB : public EquipComp
{
public:
    static constexpr auto backgroundFile = "LTL_SB/sb_bg.png";

    LTL_SB (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~LTL_SB() override;

    /** Lights the Mojo lamps in the pattern of Mojo Type t (0 to 3); any other t leaves
        them as they are. */
    void setMojoLamps (int t);

    /** True when Mojo lamp i (0 to 2, left to right) is lit. */
    bool isMojoLampLit (int i) const;

    void resized() override;
    void refreshMeters() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    PanelWidgets widgets;

private:
    /** The pattern of the current Mojo Type while Mojo In/Out is on, all dark while off.
        Also runs when a preset or the host moves either control. */
    void showMojoState();

    juce::Slider& mojoType;
    juce::Button& mojoInOut;
    std::array<LED*, 3> mojoLamps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LTL_SB)
};
