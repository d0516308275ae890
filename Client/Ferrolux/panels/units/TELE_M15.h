#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/PanelWidgets.h"
#include "panels/framework/SwitchCustom.h"

#include <cstdint>

/** A tape machine. Wind, Rec/Play and Stop are buttons bound to no parameter: a click sends
    its control straight to the server, and their lamps and enabled states follow the
    transport state the server reports. Counters show the tape position and the auto-rewind
    point, a status line counts down to the rewind, and the reels turn while the tape runs
    (timer 2). Presets never move the tape: loading one does nothing. Only "Input Gain" is an
    ordinary control. Message thread. */
class TELE_M15 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "TELE_M15/m15_bg.jpg";
    static constexpr int reelTimer = 2;
    static constexpr int reelInterval = 45;
    /** Control indices of the transport, also the buttons' order. */
    enum Transport { wind = 0, recPlay = 1, stop = 2 };
    static constexpr int inputGain = 3;

    TELE_M15 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~TELE_M15() override;

    void resized() override;
    void refreshMeters() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerId) override;
    /** Does nothing, whatever it is given: a preset must neither start, stop nor wind the
        tape, and no CONTROLS message is sent for this unit. */
    void loadState (juce::XmlElement* element) override;

    /** "hh:mm:ss" of a count of seconds; each field is at least 0 (a point before the start
        of the tape reads 00:00:00), the hours as many digits as they need. */
    static juce::String formatTime (std::int64_t seconds);

    /** The button of a transport control (wind, recPlay or stop). */
    SwitchCustom& transportButton (int index) noexcept;
    Indicator& reel (int k) noexcept { return k == 0 ? leftReel : rightReel; }

    juce::Label autoRewindCounter;
    juce::Label positionCounter;
    juce::Label statusLine;

private:
    SwitchCustom windButton;
    SwitchCustom recPlayButton;
    SwitchCustom stopButton;

public:
    PanelWidgets widgets;  // the Input Gain slider

private:
    Indicator leftReel;
    Indicator rightReel;

    void applyState (int state);
    void setLamps (int lit);

    int lastState = -1;
    std::int64_t autoRewindPoint = 2640;
    float leftReelPosition = 0.0f;
    float rightReelPosition = 0.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TELE_M15)
};
