#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor. Every knob has a meter strip bound to the same control; "Ratio"
    is a display stepped by two buttons, "Iron" a lamp toggled by a button, and three radio
    buttons pick the channel configuration. While a channel's Iron is on, its Iron Makeup
    knob takes the Makeup knob's place and its Iron Pad works; the channel buttons turn red
    while both Irons are on. Message thread. */
class WESA_NG : public EquipComp
{
public:
    static constexpr auto backgroundFile = "WESA_NG/wesa_ng_bg.png";
    static constexpr int channelRadioGroup = 0x5745;

    WESA_NG (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~WESA_NG() override;

    void resized() override;
    void refreshMeters() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** Shows Makeup or Iron Makeup by each channel's Iron, enables Iron Pad, then the
        channel buttons' colour. */
    void updateIronControls();

    /** Red channel buttons while both Irons are on, else green. */
    void updateChannelButtons();

    /** The meter strip bound to a knob's control, or null. */
    juce::Component* stripOf (int parameterIndex) const;

    juce::ImageButton& ironToggle (int side) const;
    juce::ImageButton& ratioDown (int side) const;
    juce::ImageButton& ratioUp (int side) const;
    juce::ImageButton& channelButton (int k) const;

    PanelWidgets widgets;

private:
    void showChannelConfig();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WESA_NG)
};
