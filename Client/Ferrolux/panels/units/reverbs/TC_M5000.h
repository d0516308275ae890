#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/EquipComp.h"
#include "panels/framework/Indicator.h"
#include "panels/units/reverbs/BricParam.h"
#include "panels/units/reverbs/M5000SliderContinuous.h"
#include "panels/units/reverbs/TcM5000Programs.h"

#include <array>
#include <memory>

/** The meter frame for a meter value: one more than the highest set bit among bits 0 to
    9 of its integer part, 0 when none is set. NaN reads as 0; values beyond the 64-bit
    range read as its ends. Any thread. */
int m5000MeterFrame (double value) noexcept;

/** The panel of the TC_M5000 hardware reverb. Every knob change and program choice goes
    to the unit as a short MIDI message: timer 10 sends, every 500 ms, each knob that
    changed since the last tick once with its latest value; choosing a program sends all
    knob values and then the program message. Knobs 19 to 22 belong to the second
    algorithm and are hidden while a program of the first is chosen.

    Message thread, except ControlMgr::parameterChanged.
*/
class TC_M5000 : public EquipComp
{
public:
    static constexpr int sendTimerId = 10;
    static constexpr int sendIntervalMs = 500;

    /** `params` is the unit's parameter list in catalogue order; a list of fewer than 24
        parameters throws std::out_of_range and no panel is made. Sends every knob's value
        (the program's algorithm decides how many). */
    TC_M5000 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~TC_M5000() override;

    bool hasOwnPresets() const override { return true; }
    void refreshMeters() override;
    void resized() override;
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    /** Opens the program menu at the mouse position; its result goes to
        handleProgramMenuResult. */
    void selectProgram();
    /** A program id chooses that program: its values go into the parameters, every knob is
        sent, then the program message. 0 (dismissed), or an id that names no program,
        only shows the current program again. */
    void handleProgramMenuResult (int result);
    /** One submenu per algorithm; item id = program id. The placeholder (id 0) is left out. */
    static juce::PopupMenu makeProgramMenu();

    /** Sets the 23 knob parameters and "Factory Preset" from the program `programId` names. */
    void applyProgram (int programId);
    /** Shows the stored program and sends every knob of its algorithm with its parameter's
        value; leaves no knob marked changed. */
    void syncFromParameters();
    /** Button text, log line and code digits for the current program. */
    void showProgramText();

    int getParamValue (const juce::String& name);
    void setParamValue (const juce::String& name, int value);

    M5000SliderContinuous& getKnob (int index) { return *knobs[(size_t) index]; }
    juce::TextButton& getProgramButton() noexcept { return programButton; }
    Indicator& getMeter (int index) { return *meters[(size_t) index]; }
    /** 0 units, 1 tens, 2 hundreds. */
    Indicator& getCodeDigit (int place) { return *codeDigits[(size_t) place]; }
    bool isButtonListening() const noexcept { return ! attachButtonPending; }

private:
    void sendBytes (const std::uint8_t* data, int size);
    void sendParam (int paramNumber, int value);

    Session& sessionRef;
    std::shared_ptr<Equip> equip;
    bool attachButtonPending = true;
    std::array<std::unique_ptr<M5000SliderContinuous>, m5000KnobCount> knobs;
    std::unique_ptr<BricParam> factoryPresetParam;
    juce::TextButton programButton;
    int algorithmIndex = 0;
    int programIndex = 0;
    std::array<std::unique_ptr<Indicator>, 2> meters;
    std::array<std::unique_ptr<Indicator>, 3> codeDigits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TC_M5000)
};
