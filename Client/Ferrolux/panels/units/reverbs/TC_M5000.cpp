/*
 * Runs the TC_M5000 panel, turning knob moves and program choices into MIDI messages for the unit.
 * A notified knob change just sets the knob's flag; the send timer later sends the value of each
 * flagged knob. Choosing a program writes its values to the parameters, and syncFromParameters()
 * then reads them back, resends them, updates the knobs and clears the flags. The algorithm and
 * program indices come from the factory preset parameter and decide the title, the code digits and
 * which knobs show. Timer ticks also refresh the meters.
 */
#include "panels/units/reverbs/TC_M5000.h"

#include "infra/SafeNames.h"
#include "panels/framework/FrameMaths.h"
#include "panels/framework/PopupMenuSupport.h"
#include "panels/units/reverbs/ReverbParameters.h"
#include "session/Equip.h"
#include "session/Session.h"

#include <cmath>
#include <limits>

namespace
{
    const juce::String knobImage { "TC_M5000/knob_meter_blue_90f.png" };
    const juce::String factoryPresetName { "TC_M5000_1: Factory Preset" };

    /** A knob: its parameter's display name, the name shown above it, and either a unit
        with a divisor (plain knob) or a value-label list (table knob). */
    struct KnobRow
    {
        const char* parameterName;
        const char* shownName;
        const char* unit;
        const std::vector<ValueLabel>* labels;
        int minimum, maximum;
        float divisor;
        int x, y;
    };

    // The row order is shared: row k matches entry k of the unit's parameter list, of a program's
    // values and of the resend values, and its number is m5000ParamNumberBase + k. Moving a row
    // alone would mix up parameters. Rows from m5000FirstAlgorithm2Knob on are shown with
    // algorithm index 1 and hidden with index 0. Minimum and maximum are raw steps, so Decay's 3
    // to 600 with divisor 10 reads as 0.3 to 60 Sec.
    const KnobRow knobRows[m5000KnobCount] = {
        { "TC_M5000_1: Mix", "", "%", nullptr, 0, 100, 1.0f, 35, 17 },
        { "TC_M5000_1: In Level", "", "", &m5000LevelLabels, 0, 100, 1.0f, 35, 107 },
        { "TC_M5000_1: Out Level", "", "", &m5000LevelLabels, 0, 100, 1.0f, 35, 196 },
        { "TC_M5000_1: Decay", "Decay", "Sec", nullptr, 3, 600, 10.0f, 170, 36 },
        { "TC_M5000_1: X Low", "X Low", "X Mult", nullptr, 1, 250, 100.0f, 170, 126 },
        { "TC_M5000_1: X High", "x High", "X Mult", nullptr, 1, 250, 100.0f, 170, 215 },  // the parameter's range
        { "TC_M5000_1: Diffuse", "Diffuse", "", nullptr, 1, 25, 1.0f, 280, 36 },
        { "TC_M5000_1: Shape", "Shape", "", &m5000ShapeNames, 0, 5, 1.0f, 280, 126 },
        { "TC_M5000_1: X Size", "X Size", "", &m5000SizeLabels, 0, 20, 1.0f, 280, 215 },
        { "TC_M5000_1: Pre Delay", "PreDelay", "ms", nullptr, 0, 2000, 10.0f, 390, 36 },
        { "TC_M5000_1: Rev Feed", "Rev Feed", "ms", nullptr, 0, 1000, 10.0f, 390, 126 },
        { "TC_M5000_1: Hi Cut", "HI Cut", "", &m5000HiCutLabels, 14, 30, 1.0f, 390, 215 },
        { "TC_M5000_1: Att", "Attack", "", &m5000AttackLabels, 20, 100, 1.0f, 500, 36 },
        { "TC_M5000_1: Lo XOver", "Lo-XOver", "", &m5000XOverLabels, 0, 30, 1.0f, 500, 126 },
        { "TC_M5000_1: Hi XOver", "Hi-XOver", "", &m5000XOverLabels, 0, 30, 1.0f, 500, 215 },
        { "TC_M5000_1: Init Level", "Init Level", "", &m5000LevelLabels, 0, 100, 1.0f, 610, 36 },
        { "TC_M5000_1: Rev Level", "Rev Level", "", &m5000LevelLabels, 0, 100, 1.0f, 610, 126 },
        { "TC_M5000_1: R Width", "R Width", "%", nullptr, 0, 100, 1.0f, 610, 215 },
        { "TC_M5000_1: I-XFeed", "I-XFeed", "", &m5000OffOnLabels, 0, 1, 1.0f, 720, 36 },
        { "TC_M5000_1: Rev Diff", "Rev Diff", "%", nullptr, 0, 100, 1.0f, 720, 126 },
        { "TC_M5000_1: Buildup", "BuildUp", "", nullptr, 0, 100, 1.0f, 720, 215 },
        { "TC_M5000_1: I Attack", "I Attack", "", &m5000LevelLabels, 0, 100, 1.0f, 830, 36 },
        { "TC_M5000_1: I Decay", "I Decay", "", &m5000LevelLabels, 0, 100, 1.0f, 830, 126 },
    };

    juce::String parameterIdAt (const AudioParameter::ParamList& params, size_t index)
    {
        auto* parameter = params.at (index);
        return parameter != nullptr ? parameter->getParameterID() : juce::String();
    }

    const juce::String characterStrip { "BRIC_M7/bricasti_characters_91f.png" };
    constexpr int firstDigitFrame = 16;
}

// Gives the position, counted from 1, of the highest set bit among the low ten bits of the
// truncated value, or 0 when none is set. 5 is binary 101 and gives frame 3; 1023 gives 10; 1024
// has just bit 10 set and gives 0. The result fits the 11-frame meter strip.
int m5000MeterFrame (double value) noexcept
{
    std::uint64_t bits = 0;

    // Converting a NaN or an out-of-range double to an integer is undefined, so those cases are
    // settled before the cast. The upper limit ends as frame 10, because its low bits are all set,
    // and the lower limit as frame 0.
    if (std::isnan (value))
        bits = 0;
    else if (value >= 9223372036854775807.0)
        bits = (std::uint64_t) std::numeric_limits<std::int64_t>::max();
    else if (value <= -9223372036854775808.0)
        bits = (std::uint64_t) std::numeric_limits<std::int64_t>::min();
    else
        bits = (std::uint64_t) (std::int64_t) value;

    int frame = 0;

    // The loop does not stop at the first hit; a later, higher bit replaces the frame.
    for (int j = 1; j <= 10; ++j)
        if (((bits >> (j - 1)) & 1u) != 0)
            frame = j;

    return frame;
}

// The base class is initialised before the members, so EquipComp gets `unit` before the move into
// equip empties it.
TC_M5000::TC_M5000 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& unitParams)
    : EquipComp (session, unit, "TC_M5000/tc_m5000_interface.jpg"),
      sessionRef (session),
      equip (std::move (unit))
{
    auto& tree = sessionRef.getParameterTree();

    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto& row = knobRows[k];
        const auto id = parameterIdAt (unitParams, k);
        const auto number = m5000ParamNumberBase + (int) k;

        if (row.labels != nullptr)
            knobs[k] = std::make_unique<M5000SliderContinuous> (tree, id, knobImage, *row.labels, row.shownName,
                                                                number, row.minimum, row.maximum);
        else
            knobs[k] = std::make_unique<M5000SliderContinuous> (tree, id, knobImage, row.shownName, row.unit,
                                                                number, row.minimum, row.maximum, row.divisor);
    }

    // The factory preset is the entry right after the last knob's in the unit's parameter list.
    factoryPresetParam = std::make_unique<BricParam> (tree, parameterIdAt (unitParams, (size_t) m5000KnobCount));

    for (int m = 0; m < (int) meters.size(); ++m)
        meters[(size_t) m] = std::make_unique<Indicator> (m, "TC_M5000/meter_single_11f.png", 11);

    for (auto& digit : codeDigits)
        digit = std::make_unique<Indicator> (0, characterStrip, 91);

    for (auto& knob : knobs)
    {
        addAndMakeVisible (*knob);
        knob->addListener (this);
    }

    programButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    programButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    programButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    programButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    programButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
    addAndMakeVisible (programButton);

    for (auto& meter : meters)
        addAndMakeVisible (*meter);

    for (auto& digit : codeDigits)
        addAndMakeVisible (*digit);

    // Needs the knobs, the digits and the button in place, because it writes to all of them. It
    // also sends the current settings to the unit as soon as the panel opens.
    syncFromParameters();

    // The first tick only arms the program button, so early clicks do nothing.
    startTimer (sendTimerId, sendIntervalMs);
}

TC_M5000::~TC_M5000()
{
    // Stopped first, so that no tick reaches a panel being taken down.
    stopTimer (sendTimerId);
    // If the panel closes before the first tick, the button has no listener yet; removing an
    // absent one has no effect.
    programButton.removeListener (this);

    for (auto& knob : knobs)
        knob->removeListener (this);
}

void TC_M5000::resized()
{
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        auto& knob = *knobs[k];
        // The extra 20 pixels hold the value text: a 60-pixel frame gives a knob 80 pixels high.
        knob.setBounds (knobRows[k].x, knobRows[k].y, knob.getFrameWidth(), knob.getFrameHeight() + 20);
    }

    programButton.setBounds (150, 0, 330, 40);
    meters[0]->setBounds (540, 5, meters[0]->getFrameWidth(), meters[0]->getFrameHeight());
    meters[1]->setBounds (540, 18, meters[1]->getFrameWidth(), meters[1]->getFrameHeight());

    const int digitX[] = { 506, 493, 480 };   // units, tens, hundreds

    for (size_t place = 0; place < codeDigits.size(); ++place)
        codeDigits[place]->setBounds (digitX[place], 11, codeDigits[place]->getFrameWidth(), codeDigits[place]->getFrameHeight());
}

//==============================================================================
int TC_M5000::getParamValue (const juce::String& name)
{
    return readReverbParameter (sessionRef.getParameterTree(), name);
}

void TC_M5000::setParamValue (const juce::String& name, int value)
{
    writeReverbParameter (sessionRef.getParameterTree(), name, value);
}

void TC_M5000::sendBytes (const std::uint8_t* data, int size)
{
    // A standard exception from one send is logged and ends here, so the resend loop or the timer
    // tick goes on with its next message. The lost message is not repeated.
    try
    {
        sessionRef.sendMidi (equip->equipId, 0, data, size);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (" tc m5000, send failed: " + sanitiseForLog (e.what()));
    }
}

void TC_M5000::sendParam (int paramNumber, int value)
{
    const auto message = makeM5000ParamMessage (paramNumber, value);
    sendBytes (message.data(), (int) message.size());
}

//==============================================================================
void TC_M5000::sliderValueChanged (juce::Slider* slider)
{
    // Sending is left to the timer, so a fast drag does not produce a message for every small
    // move.
    for (auto& knob : knobs)
        if (slider == knob.get())
            knob->changed = true;
}

void TC_M5000::timerCallback (int timerId)
{
    if (timerId == sendTimerId)
    {
        if (attachButtonPending)
        {
            attachButtonPending = false;
            programButton.addListener (this);
        }
        else
        {
            for (auto& knob : knobs)
            {
                if (! knob->changed)
                    continue;

                // The value is read at the tick, not at the change: a knob turned through 40, 41
                // and 42 since the last tick sends just 42.
                knob->changed = false;
                sendParam (knob->getParamNumber(), saturatingInt (knob->getValue()));
            }
        }

        // Restarting here counts the next interval from the end of the sends.
        startTimer (sendTimerId, sendIntervalMs);
    }

    // Outside the test above, so a tick of any timer id refreshes the meters.
    refreshMeters();
}

void TC_M5000::refreshMeters()
{
    for (size_t m = 0; m < meters.size(); ++m)
        meters[m]->setFrame (m5000MeterFrame (equip->meterValues[(int) m]));
}

//==============================================================================
void TC_M5000::showProgramText()
{
    juce::String algorithmName, programName;
    // Without a matching program the names stay empty and the digits show 001.
    int code = 1;
    const auto id = m5000ProgramId (algorithmIndex, programIndex);

    if (const auto* algorithm = findM5000Algorithm (id))
        algorithmName = algorithm->name;

    if (const auto* program = findM5000Program (id))
    {
        programName = program->name;
        code = program->code;
    }

    programButton.setButtonText ("Alg: " + algorithmName + " Prog: " + programName);
    juce::Logger::writeToLog (" set M5000 preset to " + algorithmName + programName);

    // Units come first, matching the order of codeDigits: code 137 gives 7, 3, 1, which become
    // frames 23, 19 and 17. Thousands are dropped.
    const int digits[] = { code % 10, (code / 10) % 10, (code / 100) % 10 };

    for (size_t place = 0; place < codeDigits.size(); ++place)
        codeDigits[place]->setFrame (firstDigitFrame + digits[place]);
}

// Makes the title, the unit and the knobs follow the parameters. The preset id is decoded first,
// since the algorithm index shapes both the resend messages and the set of knobs updated below.
void TC_M5000::syncFromParameters()
{
    const auto id = getParamValue (factoryPresetName);
    algorithmIndex = m5000AlgorithmIndex (id);
    programIndex = m5000EntryIndex (id);
    showProgramText();

    std::array<int, m5000KnobCount> values {};

    for (size_t k = 0; k < values.size(); ++k)
        values[k] = getParamValue (knobRows[k].parameterName);

    for (const auto& message : makeM5000ResendMessages (algorithmIndex, values))
        sendBytes (message.data(), (int) message.size());

    // Except with algorithm index 1, the knobs from m5000FirstAlgorithm2Knob on keep their old
    // position and text.
    const auto sentKnobs = algorithmIndex == 1 ? m5000KnobCount : m5000FirstAlgorithm2Knob;

    for (int k = 0; k < sentKnobs; ++k)
    {
        // Set without notification, so sliderValueChanged() does not mark the knob for sending.
        // valueChanged() does not run either, which is why the text is refreshed by hand.
        knobs[(size_t) k]->setValue ((double) values[(size_t) k], juce::dontSendNotification);
        knobs[(size_t) k]->updateValueText();
    }

    // Any other index leaves the visibility as it was.
    if (algorithmIndex == 0 || algorithmIndex == 1)
        for (int k = m5000FirstAlgorithm2Knob; k < m5000KnobCount; ++k)
            knobs[(size_t) k]->setVisible (algorithmIndex == 1);

    // This resend carries every current value: nothing is left for the next tick.
    for (auto& knob : knobs)
        knob->changed = false;
}

// Changes parameters and sends nothing itself; the caller follows with syncFromParameters(). An
// unknown id returns before the first write, so a program is not applied in part.
void TC_M5000::applyProgram (int programId)
{
    const auto* program = findM5000Program (programId);

    if (program == nullptr)
        return;

    for (size_t k = 0; k < knobs.size(); ++k)
        setParamValue (knobRows[k].parameterName, program->values[k]);

    setParamValue (factoryPresetName, programId);
}

juce::PopupMenu TC_M5000::makeProgramMenu()
{
    juce::PopupMenu menu;

    for (int a = 0; a < (int) m5000Programs.size(); ++a)
    {
        const auto& algorithm = m5000Programs[(size_t) a];
        juce::PopupMenu programs;

        // Each item carries its program id as the menu result, which handleProgramMenuResult()
        // splits back into algorithm and entry.
        for (int e = 0; e < (int) algorithm.programs.size(); ++e)
        {
            // Id 0 would read as a dismissed menu; it is the placeholder entry anyway.
            if (const auto id = m5000ProgramId (a, e); id != 0)
                programs.addItem (id, algorithm.name + algorithm.programs[(size_t) e].name);
        }

        menu.addSubMenu (algorithm.name, programs);
    }

    return menu;
}

void TC_M5000::selectProgram()
{
    // The menu answers asynchronously, and the panel may be deleted while it is open; the safe
    // pointer is then null and the answer is dropped.
    juce::Component::SafePointer<TC_M5000> safeThis (this);
    makeProgramMenu().showMenuAsync (juce::PopupMenu::Options().withParentComponent (getPopupMenuParent (this)).withMousePosition(),
                                     [safeThis] (int result)
                                     {
                                         if (auto* panel = safeThis.getComponent())
                                             panel->handleProgramMenuResult (result);
                                     });
}

void TC_M5000::handleProgramMenuResult (int result)
{
    const auto algorithm = m5000AlgorithmIndex (result);
    const auto entry = m5000EntryIndex (result);
    // The two indices are worked out from any number, so the result counts only if they encode
    // back to the same id and a program exists there. 0 means the menu was dismissed.
    const auto* program = result != 0 && result == m5000ProgramId (algorithm, entry) ? findM5000Program (result) : nullptr;

    if (program == nullptr)
    {
        // Nothing has been changed at this point, so this shows the current program again.
        showProgramText();
        return;
    }

    algorithmIndex = algorithm;
    programIndex = entry;
    applyProgram (result);
    // Reads back what applyProgram() stored and sends it, so the program message below goes out
    // after the parameter messages.
    syncFromParameters();

    const auto message = makeM5000ProgramMessage (program->code);
    sendBytes (message.data(), (int) message.size());
}

void TC_M5000::buttonClicked (juce::Button* button)
{
    if (button == &programButton)
        selectProgram();
}
