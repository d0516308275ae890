#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/LED.h"
#include "panels/framework/ParameterBinding.h"
#include "panels/framework/PanelWidgets.h"
#include "panels/framework/RGBIndicator.h"
#include "panels/units/SslBusPlusRules.h"

#include <array>

/** The two-channel bus compressor. Its controls sit in 40 x 40 boxes; Mode (0 to 3) links
    the right channel to the left (modes 0 and 1: left switches are copied across and the
    mode lamp is lit) or frees it (3 also shows the solos). The Dist section is driven by
    image buttons: the Dist Mode buttons are bound to their controls (53, 54), and turning
    one on also sends it and the 4K Mode switches straight to the unit; the minus and plus
    buttons step the two hidden Dist controls, whose values the labels show. What is
    enabled follows SslBusPlusRules after every listened button and every loaded state.
    Message thread. */
class SSL_BUSPLUS : public EquipComp
{
public:
    static constexpr auto backgroundFile = "SSL_BUSPLUS/ssl_bus+_interface_bg.jpg";
    static constexpr int lampWidth = 14, lampHeight = 7;

    SSL_BUSPLUS (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~SSL_BUSPLUS() override;

    void resized() override;
    void refreshMeters() override;
    void buttonClicked (juce::Button* button) override;

    /** The base's load (one CONTROLS message carrying what the load moved, the copied
        switches and the 4K Mode switches a Dist Mode turns on included; nothing sent
        directly meanwhile), then the mode rules again. */
    void loadState (juce::XmlElement* element) override;

    /** Applies the mode rules to the widgets' current states. */
    void RefreshUI();

    /** What the rules read, taken from the widgets. */
    SslBusPlusRules::Inputs currentInputs() const;

    /** The widget of a rules element (a control index or one of SslBusPlusRules' own), or null. */
    juce::Component* getElement (int element) const noexcept;

    bool isModeLampLit() const noexcept { return modeLamp.getState(); }
    const RGBIndicator& getLamp (int k) const noexcept { return *lamps[(size_t) juce::jlimit (0, 3, k)]; }

    PanelWidgets widgets;

    juce::ImageButton modeButton { "Mode" };
    juce::ImageButton distModeL { "Dist Mode L" }, distMinusL { "Dist Minus L" }, distPlusL { "Dist Plus L" };
    juce::ImageButton distModeR { "Dist Mode R" }, distMinusR { "Dist Minus R" }, distPlusR { "Dist Plus R" };

    RGBIndicator lamp0 { 0, lampWidth, lampHeight }, lamp1 { 1, lampWidth, lampHeight };
    RGBIndicator lamp3 { 3, lampWidth, lampHeight }, lamp4 { 4, lampWidth, lampHeight };
    LED modeLamp { "SSL_BUSPLUS/2_stage_red.png" };

    juce::Label distLabelL, distLabelR;

private:
    juce::Button* switchAt (int control) const noexcept { return widgets.getButton (control); }
    juce::Slider* sliderAt (int control) const noexcept;
    bool isOn (int control) const noexcept;
    bool isLinkedMode() const noexcept;
    void sendDirect (int control, double value);
    void turnOn (int control);
    void stepDist (juce::Slider* dist, bool up);
    void showDistValues();
    std::vector<juce::Button*> listenedButtons() const;

    std::array<RGBIndicator*, 4> lamps { &lamp0, &lamp1, &lamp3, &lamp4 };
    std::unique_ptr<ButtonBinding> distModeLBinding, distModeRBinding;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSL_BUSPLUS)
};
