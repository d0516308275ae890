/*
 * Runs the reverb's control panel: knob moves and menu choices are written as fields into two byte
 * blocks that the panel holds, and a timer sends the changed ones to the unit. An edit to a block
 * sets its dirty flag, and the timer callback clears the flag as it sends. Session parameters hold
 * the values from which a new panel is rebuilt, so the constructor first copies the starting
 * blocks and makes the menu texts, then restores from the parameters, then starts the timer. The
 * tables at the top tie knobs and buttons to parameters by index, so their order matters.
 */
#include "panels/units/reverbs/BRIC_M7.h"

#include "infra/SafeNames.h"
#include "panels/framework/FrameMaths.h"
#include "panels/framework/PopupMenuSupport.h"
#include "panels/units/reverbs/BricM7Programs.h"
#include "panels/units/reverbs/BricM7Tables.h"
#include "panels/units/reverbs/ReverbParameters.h"
#include "session/Equip.h"
#include "session/Session.h"

namespace
{
    // One clock shared by all panels, made at first use. It starts empty, which nowMs takes as
    // "use JUCE's counter".
    std::function<juce::uint32()>& clockInUse()
    {
        static std::function<juce::uint32()> clock;
        return clock;
    }

    juce::uint32 nowMs()
    {
        const auto& clock = clockInUse();
        return clock != nullptr ? clock() : juce::Time::getMillisecondCounter();
    }

    const juce::String knobImage { "BRIC_M7/bricasti_knob_meter_90f.png" };

    // The blanks at the end of the two mix names are part of the name and are passed to the
    // parameter lookup as written.
    const juce::String wetMixName { "BRIC_M7_1: Wet Mix    " };
    const juce::String dryMixName { "BRIC_M7_1: Dry Mix    " };
    const juce::String audioFormatName { "BRIC_M7_1: Audio Format" };
    const juce::String factoryPresetName { "BRIC_M7_1: Factory Preset" };

    // Rows of knobRows, not parameter indexes: knob 0 shows parameter 16 and knob 1 shows
    // parameter 17. Moving those rows means changing these two constants.
    constexpr int wetKnob = 0;
    constexpr int dryKnob = 1;

    /** A knob in layout order: its parameter (index in the unit's list), its step texts
        (none for the two level knobs, which use bricLevelLabels) and its position. */
    struct KnobRow
    {
        int parameterIndex;
        const juce::StringArray* labels;
        int x, y;
    };

    // The row number is the knob index used by knobs, getKnob and sliderValueChanged. Parameter 0
    // is the input gain, which has its own knob, and parameters from 18 on have no row here.
    const KnobRow knobRows[BRIC_M7::numKnobs] = {
        { 16, nullptr, 29, 132 },
        { 17, nullptr, 29, 221 },
        { 1, &bricModulationLabels, 625, 46 },
        { 2, &bricDiffusionLabels, 625, 136 },
        { 3, &bricDensityLabels, 625, 225 },
        { 4, &bricVlfLabels, 285, 45 },
        { 5, &bricSizeLabels, 385, 45 },
        { 6, &bricRolloffLabels, 485, 46 },
        { 7, &bricRolloffLabels, 285, 136 },
        { 8, &bricEarlySelectLabels, 385, 136 },
        { 9, &bricEarlyReverbMixLabels, 485, 136 },
        { 10, &bricDelayLevelLabels, 285, 224 },
        { 11, &bricDelayModLabels, 385, 224 },
        { 12, &bricHfRtMultLabels, 866, 46 },
        { 13, &bricHfRtXoverLabels, 866, 137 },
        { 14, &bricLfRtMultLabels, 765, 46 },
        { 15, &bricLfRtXoverLabels, 765, 137 },
    };

    /** The first 15 program settings are parameters 1 to 15 in order; the knob that
        shows setting s. */
    int knobForProgramSetting (size_t setting)
    {
        // Setting 0 is parameter 1, found in row 2, so the result is 2; setting 14 is parameter
        // 15, found in row 16.
        for (int k = 0; k < BRIC_M7::numKnobs; ++k)
            if (knobRows[k].parameterIndex == (int) setting + 1)
                return k;

        return -1;
    }

    BricField fieldOfKnob (int knobIndex)
    {
        // Not for the wet and dry knobs. Knob 0 has parameter index 16, so it would pick entry 15,
        // which is the pre-delay setting. For knob 2 the index is 1 and the entry is 0.
        return bricProgramParameters[(size_t) knobRows[knobIndex].parameterIndex - 1].field;
    }

    // Entries 0 to 14 of bricProgramParameters belong to knobs; entries 15, 16 and 17 are the time
    // settings, which are chosen from menus.
    constexpr size_t numKnobSettings = 15;

    struct ButtonRow
    {
        BRIC_M7::ButtonId id;
        juce::Rectangle<int> bounds;
        // ARGB with full alpha: white for the factory program, red for the other four.
        juce::uint32 textColour;
    };

    // In the order the buttons are added.
    const ButtonRow buttonRows[] = {
        { BRIC_M7::ButtonId::factoryProgram, { 192, 4, 290, 30 }, 0xffffffff },
        { BRIC_M7::ButtonId::preDelay, { 115, 181, 150, 25 }, 0xffff0000 },
        { BRIC_M7::ButtonId::reverbTime, { 115, 92, 150, 25 }, 0xffff0000 },
        { BRIC_M7::ButtonId::delayTime, { 115, 268, 150, 25 }, 0xffff0000 },
        { BRIC_M7::ButtonId::audioFormat, { 1, 90, 100, 25 }, 0xffff0000 },
    };

    juce::String parameterIdAt (const AudioParameter::ParamList& params, size_t index)
    {
        // at() throws for an index past the end, which is what stops the constructor when the list
        // is too short. A null entry in the list gives an empty id instead.
        auto* parameter = params.at (index);
        return parameter != nullptr ? parameter->getParameterID() : juce::String();
    }

    template <typename Range, size_t numGroups>
    juce::PopupMenu makeTimeMenu (const juce::StringArray& groups, const std::array<Range, numGroups>& ranges,
                                  const juce::StringArray& texts)
    {
        juce::PopupMenu menu;
        // Ids run on from one submenu to the next. With groups of 10 and 5 steps the second group
        // gets ids 11 to 15, and the text for an id is always texts[id - 1]. The ranges must
        // therefore expand to the same steps, in the same order, as the texts.
        int itemId = 1;

        for (size_t g = 0; g < numGroups; ++g)
        {
            juce::PopupMenu group;
            const auto count = expandBricTimeRange (ranges[g]).size();

            for (size_t i = 0; i < count; ++i, ++itemId)
                group.addItem (itemId, texts[itemId - 1]);

            menu.addSubMenu (groups[(int) g], group);
        }

        return menu;
    }
}

// The base class is built before the members, so it receives unit before the pointer is moved into
// equip.
BRIC_M7::BRIC_M7 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& unitParams)
    : EquipComp (session, unit, "BRIC_M7/bricasti_bg_midi.jpg"),
      sessionRef (session),
      equip (std::move (unit)),
      inputKnob (session.getParameterTree(), parameterIdAt (unitParams, 0), "BRIC_M7/knob_input_11f.png", 11)
{
    auto& tree = sessionRef.getParameterTree();

    for (int k = 0; k < numKnobs; ++k)
    {
        const auto& row = knobRows[k];
        const auto id = parameterIdAt (unitParams, (size_t) row.parameterIndex);
        knobs[(size_t) k] = row.labels != nullptr ? std::make_unique<BricSliderContinuous> (tree, id, knobImage, *row.labels)
                                                  : std::make_unique<BricSliderContinuous> (tree, id, knobImage, bricLevelLabels);
    }

    // Takes parameters 18 to 22, the last ones the panel needs.
    for (size_t i = 0; i < hiddenParams.size(); ++i)
        hiddenParams[i] = std::make_unique<BricParam> (tree, parameterIdAt (unitParams, 18 + i));

    for (int k = 0; k < numKnobs; ++k)
    {
        auto& knob = *knobs[(size_t) k];
        const auto& row = knobRows[k];
        // Steps count from 0, so a knob with 5 texts runs from 0 to 4.
        const auto maximum = row.labels != nullptr ? row.labels->size() - 1 : (int) bricLevelLabels.size() - 1;
        knob.setRange (0.0, (double) maximum, 1.0);
        knob.setBounds (row.x, row.y, knob.getFrameWidth(), knob.getFrameHeight() + 20);
        addAndMakeVisible (knob);
        // Added once the range is set, so the panel never hears from a knob that still has another
        // range.
        knob.addListener (this);
    }

    // Both blocks need complete contents before the restore calls below, which only overwrite
    // single fields. The first program's dump also remains the base when "Factory Preset" names no
    // stored program.
    paramBlock = bricParamBlockTemplate;
    programDump = bricFactoryPrograms.front().dump;

    // The input gain can be set from the panel: the knob is shown at its place.
    addAndMakeVisible (inputKnob);
    inputKnob.addListener (this);

    for (const auto& row : buttonRows)
    {
        auto& button = getButton (row.id);
        // Zero alpha lets the panel's picture show through. JUCE draws a text button's outline
        // with the ComboBox colour id, so that one is cleared too.
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
        button.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (row.textColour));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (row.textColour));
        addAndMakeVisible (button);

        // The texts must exist before restoreFactoryPreset runs: showTimeText checks a step
        // against their count, and with an empty list the button would get no text.
        if (row.id == ButtonId::preDelay)
            preDelayTexts = makeBricPreDelayLabels();
        else if (row.id == ButtonId::reverbTime)
            reverbTimeTexts = makeBricReverbTimeLabels();
        else if (row.id == ButtonId::delayTime)
            delayTimeTexts = makeBricDelayTimeLabels();
    }

    // These two calls set both dirty flags, so a new panel sends its parameter block at the first
    // tick and its program dump at the next, about 3000 ms after the start.
    restoreLevels();
    restoreFactoryPreset();

    // The buttons get the panel as listener at the first tick, so they do nothing before.
    timerStartMs = nowMs();
    startTimer (sendTimerId, sendIntervalMs);
}

void BRIC_M7::setClock (std::function<juce::uint32()> clock)
{
    // Install a clock before building a panel. The start time is read in the constructor and
    // compared at the first tick, and readings from two different clocks can't be subtracted
    // sensibly.
    clockInUse() = std::move (clock);
}

BRIC_M7::~BRIC_M7()
{
    // Both timers stop first, so no tick reaches a panel that is being taken apart.
    stopTimer (sendTimerId);
    stopTimer (0);
    inputKnob.removeListener (this);

    for (auto& knob : knobs)
        knob->removeListener (this);

    // If the panel closes before the first tick the buttons never had this listener; JUCE ignores
    // the removal of one that isn't there.
    for (auto& button : buttons)
        button.removeListener (this);
}

void BRIC_M7::resized()
{
    inputKnob.setBounds (22, 4, inputKnob.getFrameWidth(), inputKnob.getFrameHeight());

    for (const auto& row : buttonRows)
        getButton (row.id).setBounds (row.bounds);
}

//==============================================================================
int BRIC_M7::getParamValue (const juce::String& name)
{
    return readReverbParameter (sessionRef.getParameterTree(), name);
}

void BRIC_M7::setParamValue (const juce::String& name, int value)
{
    writeReverbParameter (sessionRef.getParameterTree(), name, value);
}

//==============================================================================
void BRIC_M7::writeLevel (BricField field, int step)
{
    // A level is stored as a code made from the knob step, not as the step itself. restoreLevels
    // uses the same conversion, so an edit and a restore give the same field value.
    writeBricField (paramBlock, field, bricLevelCodeForStep (step));
    blockDirty = true;
}

void BRIC_M7::sliderValueChanged (juce::Slider* slider)
{
    const auto step = saturatingInt (slider->getValue());

    if (slider == &inputKnob)
    {
        try
        {
            sessionRef.sendSetControl (equip->equipId, 0, (double) step);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (" bric m7, send failed: " + sanitiseForLog (e.what()));
        }

        // Neither dirty flag is set, since the input gain has no field in the two blocks.
        return;
    }

    for (int k = 0; k < numKnobs; ++k)
    {
        if (slider != knobs[(size_t) k].get())
            continue;

        if (k == wetKnob)
            writeLevel (bricWetLevelField, step);
        else if (k == dryKnob)
            writeLevel (bricDryLevelField, step);
        else
        {
            // Program settings are written as plain steps, without the conversion that the levels
            // need.
            writeBricField (programDump, fieldOfKnob (k), step);
            dumpDirty = true;
        }

        return;
    }
}

void BRIC_M7::restoreLevels()
{
    const std::pair<int, BricField> levels[] = { { wetKnob, bricWetLevelField }, { dryKnob, bricDryLevelField } };

    for (const auto& [knobIndex, field] : levels)
    {
        auto& knob = *knobs[(size_t) knobIndex];
        const auto v = getParamValue (knobIndex == wetKnob ? wetMixName : dryMixName);
        // The knob moves silently, so sliderValueChanged isn't called; that is why the field is
        // written here directly.
        knob.setValue ((double) v, juce::dontSendNotification);
        knob.updateLabel();
        writeBricField (paramBlock, field, bricLevelCodeForStep (v));
    }

    const auto format = getParamValue (audioFormatName);
    writeBricField (paramBlock, bricAudioFormatField, format);

    if (juce::isPositiveAndBelow (format, audioFormatNames.size()))
        getButton (ButtonId::audioFormat).setButtonText (audioFormatNames[format]);

    blockDirty = true;
}

void BRIC_M7::restoreFactoryPreset()
{
    // The stored program is only the base. The current parameter values go over it below, so
    // settings edited after the program was chosen survive when a panel is reopened. If the number
    // names no program, the dump keeps what it held.
    if (const auto* entry = findBricFactoryProgram (getParamValue (factoryPresetName)))
    {
        getButton (ButtonId::factoryProgram).setButtonText (entry->displayName);
        programDump = entry->dump;
    }

    for (size_t s = 0; s < numKnobSettings; ++s)
    {
        const auto& setting = bricProgramParameters[s];
        const auto v = getParamValue (setting.parameterName);
        writeBricField (programDump, setting.field, v);

        if (const auto k = knobForProgramSetting (s); k >= 0)
        {
            auto& knob = *knobs[(size_t) k];
            knob.setValue ((double) v, juce::dontSendNotification);
            knob.updateLabel();
        }
    }

    // The three settings without a knob: their values appear as button texts instead.
    for (const auto& setting : { preDelaySetting(), reverbTimeSetting(), delayTimeSetting() })
    {
        const auto v = getParamValue (setting.parameterName);
        writeBricField (programDump, setting.field, v);
        showTimeText (setting, v);
    }

    dumpDirty = true;
}

void BRIC_M7::loadFactoryProgram (int index)
{
    const auto* entry = findBricFactoryProgram (index);

    if (entry == nullptr)
        return;

    programDump = entry->dump;

    // The parameters take their values from the fresh dump. Should a bound knob answer by calling
    // sliderValueChanged, it writes the same step back into the same field. This method sets no
    // dirty flag itself; handleFactoryPresetResult calls restoreFactoryPreset next, which does.
    for (const auto& setting : bricProgramParameters)
        setParamValue (setting.parameterName, readBricField (programDump, setting.field));

    setParamValue (factoryPresetName, index);
    juce::Logger::writeToLog (" Set new preset to " + juce::String (index));
}

//==============================================================================
BRIC_M7::TimeSetting BRIC_M7::preDelaySetting() noexcept
{
    return { "BRIC_M7_1: Pre Delay", bricProgramParameters[15].field, &preDelayTexts, ButtonId::preDelay };
}

BRIC_M7::TimeSetting BRIC_M7::reverbTimeSetting() noexcept
{
    return { "BRIC_M7_1: Reverb Time", bricProgramParameters[16].field, &reverbTimeTexts, ButtonId::reverbTime };
}

BRIC_M7::TimeSetting BRIC_M7::delayTimeSetting() noexcept
{
    return { "BRIC_M7_1: Delay Time", bricProgramParameters[17].field, &delayTimeTexts, ButtonId::delayTime };
}

void BRIC_M7::showTimeText (const TimeSetting& setting, int step)
{
    // A step outside the list leaves the old text on the button.
    if (juce::isPositiveAndBelow (step, setting.texts->size()))
        getButton (setting.button).setButtonText ((*setting.texts)[step]);
}

void BRIC_M7::handleTimeResult (const TimeSetting& setting, int result)
{
    // The optional keeps "nothing chosen" apart from index 0, so result 1, the first item, counts
    // as a choice.
    if (const auto index = bricIndexForMenuResult (result, setting.texts->size()))
    {
        showTimeText (setting, *index);
        writeBricField (programDump, setting.field, *index);
        setParamValue (setting.parameterName, *index);
        dumpDirty = true;
        return;
    }

    showTimeText (setting, getParamValue (setting.parameterName));
}

void BRIC_M7::handlePreDelayResult (int result)   { handleTimeResult (preDelaySetting(), result); }
void BRIC_M7::handleReverbTimeResult (int result) { handleTimeResult (reverbTimeSetting(), result); }
void BRIC_M7::handleDelayTimeResult (int result)  { handleTimeResult (delayTimeSetting(), result); }

void BRIC_M7::handleFactoryPresetResult (int result)
{
    if (const auto index = bricFactoryEntryForMenuResult (result))
    {
        if (const auto* entry = findBricFactoryProgram (*index))
        {
            getButton (ButtonId::factoryProgram).setButtonText (entry->displayName);
            // The order matters: restoreFactoryPreset reads the parameters that loadFactoryProgram
            // has just set. The other way round, the previous settings would be written over the
            // new program.
            loadFactoryProgram (*index);
            restoreFactoryPreset();
            return;
        }
    }

    if (const auto* entry = findBricFactoryProgram (getParamValue (factoryPresetName)))
        getButton (ButtonId::factoryProgram).setButtonText (entry->displayName);
}

void BRIC_M7::handleAudioFormatResult (int result)
{
    if (const auto index = bricIndexForMenuResult (result, audioFormatNames.size()))
    {
        getButton (ButtonId::audioFormat).setButtonText (audioFormatNames[*index]);
        writeBricField (paramBlock, bricAudioFormatField, *index);
        setParamValue (audioFormatName, *index);
        blockDirty = true;
        return;
    }

    const auto format = getParamValue (audioFormatName);

    if (juce::isPositiveAndBelow (format, audioFormatNames.size()))
        getButton (ButtonId::audioFormat).setButtonText (audioFormatNames[format]);
}

//==============================================================================
juce::PopupMenu BRIC_M7::makeFactoryPresetMenu()
{
    juce::PopupMenu menu;

    for (int bank = 0; bank < bricBankNames.size(); ++bank)
    {
        juce::PopupMenu programs;
        const auto& names = bricBankProgramNames[(size_t) bank];

        // Ids come from bricFactoryMenuItemId so that the handler can turn them back into table
        // indexes.
        for (int position = 0; position < names.size(); ++position)
            programs.addItem (bricFactoryMenuItemId (bank, position), names[position]);

        menu.addSubMenu (bricBankNames[bank], programs);
    }

    return menu;
}

juce::PopupMenu BRIC_M7::makePreDelayMenu() const
{
    return makeTimeMenu (bricPreDelayGroups, bricPreDelayRanges, preDelayTexts);
}

juce::PopupMenu BRIC_M7::makeReverbTimeMenu() const
{
    return makeTimeMenu (bricReverbTimeGroups, bricReverbTimeRanges, reverbTimeTexts);
}

juce::PopupMenu BRIC_M7::makeDelayTimeMenu() const
{
    return makeTimeMenu (bricDelayTimeGroups, bricDelayTimeRanges, delayTimeTexts);
}

juce::PopupMenu BRIC_M7::makeAudioFormatMenu()
{
    juce::PopupMenu menu;
    // Ids 1 to 3 stand for entries 0 to 2 of audioFormatNames; keep both in the same order.
    menu.addItem (1, "Stereo");
    menu.addItem (2, "Mono L");
    menu.addItem (3, "Mono R");
    return menu;
}

void BRIC_M7::showMenu (juce::PopupMenu menu, void (BRIC_M7::*handler) (int))
{
    // The panel may be gone when the menu closes: then the result is dropped.
    juce::Component::SafePointer<BRIC_M7> safeThis (this);
    // Returns at once; the choice arrives later through the callback.
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (getPopupMenuParent (this)),
                        [safeThis, handler] (int result)
                        {
                            if (auto* panel = safeThis.getComponent())
                                (panel->*handler) (result);
                        });
}

void BRIC_M7::showFactoryPresetMenu() { showMenu (makeFactoryPresetMenu(), &BRIC_M7::handleFactoryPresetResult); }
void BRIC_M7::showPreDelayMenu()      { showMenu (makePreDelayMenu(), &BRIC_M7::handlePreDelayResult); }
void BRIC_M7::showReverbTimeMenu()    { showMenu (makeReverbTimeMenu(), &BRIC_M7::handleReverbTimeResult); }
void BRIC_M7::showDelayTimeMenu()     { showMenu (makeDelayTimeMenu(), &BRIC_M7::handleDelayTimeResult); }
void BRIC_M7::showAudioFormatMenu()   { showMenu (makeAudioFormatMenu(), &BRIC_M7::handleAudioFormatResult); }

void BRIC_M7::buttonClicked (juce::Button* button)
{
    if (button == &getButton (ButtonId::factoryProgram))
        showFactoryPresetMenu();
    else if (button == &getButton (ButtonId::preDelay))
        showPreDelayMenu();
    else if (button == &getButton (ButtonId::reverbTime))
        showReverbTimeMenu();
    else if (button == &getButton (ButtonId::delayTime))
        showDelayTimeMenu();
    else if (button == &getButton (ButtonId::audioFormat))
        showAudioFormatMenu();
}

//==============================================================================
void BRIC_M7::sendBlock (std::span<std::uint8_t> block)
{
    // Sealing happens at each send, so code that edits a block only has to write its field and set
    // the flag.
    sealBricBlock (block);

    try
    {
        sessionRef.sendMidi (equip->equipId, 0, block.data(), (int) block.size());
    }
    catch (const std::exception& e)
    {
        // The flag was cleared before the send, so a failed block is logged and goes out again
        // only after another edit marks it.
        juce::Logger::writeToLog (" bric m7, send failed: " + sanitiseForLog (e.what()));
    }
}

void BRIC_M7::timerCallback (int timerId)
{
    if (timerId != sendTimerId)
    {
        // Parameter changes start the base's batching timer; this unit sends no batches.
        stopTimer (timerId);
        return;
    }

    if (listenersPending)
    {
        // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFF00 to 0x00000100
        // gives 0x200, or 512 ms.
        const auto elapsed = (int) (nowMs() - timerStartMs);

        // A tick after 1400 ms waits another 100 ms. A negative difference, from a clock set back,
        // counts as due, so the panel can't get stuck waiting.
        if (elapsed >= 0 && elapsed < sendIntervalMs)
        {
            startTimer (sendTimerId, sendIntervalMs - elapsed);
            return;
        }

        // Puts the full interval back, since the timer may be running with the short rest.
        startTimer (sendTimerId, sendIntervalMs);
    }

    // With both flags set, the dump waits for the next tick, 1500 ms later.
    if (blockDirty)
    {
        blockDirty = false;
        sendBlock (paramBlock);
    }
    else if (dumpDirty)
    {
        dumpDirty = false;
        sendBlock (programDump);
    }

    if (listenersPending)
    {
        listenersPending = false;

        for (auto& button : buttons)
            button.addListener (this);
    }
}
