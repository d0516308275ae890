#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"
#include "panels/framework/SwitchCustom.h"

#include <array>

/** A chain of four effect pedals in one unit. Eight push buttons toggle the pedals' on/off
    lamps (the lamps take no clicks themselves); the drive pedal's Left and Right channels
    share one place on the front and a view switch shows one of them, the other staying bound
    and linked while hidden; two tempo boxes read "BPM". Message thread. */
class PDL1 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "PDL1/pedal1_bg.jpg";
    static constexpr int numPushButtons = 8;

    PDL1 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~PDL1() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Push button k (0..7, front order) and the lamp control it steps. */
    juce::ImageButton& pushButton (int k) const;
    static int lampSteppedBy (int k) noexcept;

    /** Off: the Left channel's controls show; on: the Right channel's. Not saved anywhere. */
    juce::Button& viewSwitch() noexcept { return channelView; }
    juce::Label& bpmLabel (int k) noexcept { return bpmLabels[(size_t) k]; }

    PanelWidgets widgets;

private:
    void showChannel (bool right);

    std::array<juce::Label, 2> bpmLabels;
    SwitchCustom channelView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PDL1)
};
