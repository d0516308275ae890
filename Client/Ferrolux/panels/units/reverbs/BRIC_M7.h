#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/EquipComp.h"
#include "panels/framework/SliderDiscrete.h"
#include "panels/units/reverbs/BricM7Sysex.h"
#include "panels/units/reverbs/BricParam.h"
#include "panels/units/reverbs/BricSliderContinuous.h"

#include <array>
#include <functional>
#include <memory>

/** The panel of the BRIC_M7 hardware reverb. The unit is set by two system-exclusive
    blocks rather than by control messages: every edit is written into the panel's copy
    of the parameter block (wet and dry level, audio format) or of the program dump (the
    program's settings), and timer 10 sends at most one changed block every 1500 ms,
    the parameter block first. Only the input gain goes out as SET_CONTROL (index 0), at
    once. The factory programs, the three time settings and the audio format are chosen
    from popup menus on five text buttons, which come alive at the first tick.

    Message thread, except ControlMgr::parameterChanged.
*/
class BRIC_M7 : public EquipComp
{
public:
    /** The five text buttons. */
    enum class ButtonId
    {
        reverbTime,
        preDelay,
        delayTime,
        audioFormat,
        factoryProgram
    };

    static constexpr int numKnobs = 17;
    static constexpr int sendTimerId = 10;
    static constexpr int sendIntervalMs = 1500;

    /** `params` is the unit's parameter list in catalogue order; a list of fewer than 23
        parameters throws std::out_of_range and no panel is made. */
    BRIC_M7 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~BRIC_M7() override;

    bool hasOwnPresets() const override { return true; }
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    /** Timer 10 sends; the base's control batching (timer 0) sends nothing for this unit.
        The first tick comes a full interval after the timer started: one that comes early
        (JUCE's timer thread fires a new timer early when it was busy) waits for the rest. */
    void timerCallback (int timerId) override;

    /** The millisecond clock the first tick is measured with: JUCE's, or one that a test
        drives by hand (null gives JUCE's back). Message thread. */
    static void setClock (std::function<juce::uint32()> clock);

    /** A parameter's value in its range, by display name ("BRIC_M7_1: Reverb Time"). */
    int getParamValue (const juce::String& name);
    /** Sets a parameter by display name, telling the host and its bound controls. */
    void setParamValue (const juce::String& name, int value);

    /** Writes the wet and dry level and the audio format from their parameters into the
        parameter block and marks it. */
    void restoreLevels();
    /** Copies the stored program that "Factory Preset" names (when it names one) into the
        program dump, writes the current value of every program setting over it, moves the
        knobs and button texts to them and marks the dump. */
    void restoreFactoryPreset();
    /** Copies entry `index` (already checked) into the dump and sets the 18 program
        settings and "Factory Preset" from it. */
    void loadFactoryProgram (int index);

    /** The popups open asynchronously; their results go to the handlers below. */
    void showFactoryPresetMenu();
    void showPreDelayMenu();
    void showReverbTimeMenu();
    void showDelayTimeMenu();
    void showAudioFormatMenu();

    /** What a popup's result does: item n chooses entry n - 1; 0 (dismissed) and every
        other result only show the parameter's value on the button again. */
    void handleFactoryPresetResult (int result);
    void handlePreDelayResult (int result);
    void handleReverbTimeResult (int result);
    void handleDelayTimeResult (int result);
    void handleAudioFormatResult (int result);

    /** The menus as the popups show them: one submenu per bank or time group, item ids
        counting from 1 across all submenus. */
    static juce::PopupMenu makeFactoryPresetMenu();
    juce::PopupMenu makePreDelayMenu() const;
    juce::PopupMenu makeReverbTimeMenu() const;
    juce::PopupMenu makeDelayTimeMenu() const;
    static juce::PopupMenu makeAudioFormatMenu();

    const BricParamBlock& getParamBlock() const noexcept { return paramBlock; }
    const BricProgramDump& getProgramDump() const noexcept { return programDump; }
    bool isBlockDirty() const noexcept { return blockDirty; }
    bool isDumpDirty() const noexcept { return dumpDirty; }
    bool areButtonsListening() const noexcept { return ! listenersPending; }

    /** Knob index 0 to 16 in layout order: Wet Mix, Dry Mix, Modulation ... LF RT Xover. */
    BricSliderContinuous& getKnob (int knobIndex) { return *knobs[(size_t) knobIndex]; }
    SliderDiscrete& getInputKnob() noexcept { return inputKnob; }
    juce::TextButton& getButton (ButtonId id) noexcept { return buttons[(size_t) id]; }

    const juce::StringArray& getReverbTimeTexts() const noexcept { return reverbTimeTexts; }
    const juce::StringArray& getPreDelayTexts() const noexcept { return preDelayTexts; }
    const juce::StringArray& getDelayTimeTexts() const noexcept { return delayTimeTexts; }

private:
    /** One of the three time settings: its parameter, dump field, texts and button. */
    struct TimeSetting
    {
        const char* parameterName;
        BricField field;
        juce::StringArray* texts;
        ButtonId button;
    };

    TimeSetting preDelaySetting() noexcept;
    TimeSetting reverbTimeSetting() noexcept;
    TimeSetting delayTimeSetting() noexcept;

    void handleTimeResult (const TimeSetting& setting, int result);
    void showTimeText (const TimeSetting& setting, int step);
    void showMenu (juce::PopupMenu menu, void (BRIC_M7::*handler) (int));
    void sendBlock (std::span<std::uint8_t> block);
    void writeLevel (BricField field, int step);

    Session& sessionRef;
    std::shared_ptr<Equip> equip;

    bool blockDirty = false;
    bool dumpDirty = false;
    bool listenersPending = true;
    juce::uint32 timerStartMs = 0;
    BricProgramDump programDump {};
    BricParamBlock paramBlock {};

    SliderDiscrete inputKnob;
    std::array<std::unique_ptr<BricSliderContinuous>, numKnobs> knobs;
    std::array<juce::TextButton, 5> buttons;
    std::array<std::unique_ptr<BricParam>, 5> hiddenParams;

    juce::StringArray reverbTimeTexts, preDelayTexts, delayTimeTexts;
    const juce::StringArray audioFormatNames { "Stereo", "Mono L", "Mono R" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BRIC_M7)
};
