/*
 * Builds a two-stage compressor panel from a table and keeps some widgets in step with three of
 * its switches. The panel listens to those switches: two of them together choose which lamps are
 * lit, and the third enables or disables another switch. The constructor applies both rules once
 * for the starting state, and each click applies the rule it affects before the base class handles
 * it. Meters, layout and linking are passed on to the widget set.
 */
#include "panels/units/RND_OPFET.h"

#include "panels/framework/LED.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr auto greenLamp = "RND_OPFET/light_green_2f.png";

    // Controls 0 to 22 sit in the row of the same number, followed by eight unbound lamps in rows
    // 23 to 30 and then the meters. The lamps run down each column and then to the right, four at
    // x 404 and 416, four at x 458 and 470. Their order must match the combination list below, as
    // lamp i is taken from row 23 + i.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "RND_OPFET/knob_red_90f.png",                   90,   23,  110 },
        PanelControl {   1, continuous,     "RND_OPFET/knob_white_90f.png",                 90,   97,   24 },
        PanelControl {   2, twoState,       "RND_OPFET/button_green_2f.png",                 0,  108,  124 },
        PanelControl {   3, continuous,     "RND_OPFET/knob_blue_90f.png",                  90,  141,  110 },
        PanelControl {   4, twoState,       "RND_OPFET/button_green_2f.png",                 0,  201,  124 },
        PanelControl {   5, continuous,     "RND_OPFET/knob_red_90f.png",                   90,  236,  110 },
        PanelControl {   6, continuous,     "RND_OPFET/knob_white_90f.png",                 90,  288,   23 },
        PanelControl {   7, twoState,       "RND_OPFET/button_white_2f.png",                 0,  284,  124 },
        PanelControl {   8, twoState,       "RND_OPFET/button_yellow_2f.png",                0,  347,   38 },
        PanelControl {   9, continuous,     "RND_OPFET/knob_white_90f.png",                 90,  338,  111 },
        PanelControl {  10, twoState,       "RND_OPFET/button_yellow_2f.png",                0,  404,   23 },
        PanelControl {  11, continuous,     "RND_OPFET/knob_blue_90f.png",                  90,  421,  110 },
        PanelControl {  12, twoState,       "RND_OPFET/button_red_2f.png",                   0,  460,   23 },
        PanelControl {  13, continuous,     "RND_OPFET/knob_white_90f.png",                 90,  505,   24 },
        PanelControl {  14, twoState,       "RND_OPFET/button_green_2f.png",                 0,  516,  124 },
        PanelControl {  15, continuous,     "RND_OPFET/knob_blue_90f.png",                  90,  549,  110 },
        PanelControl {  16, twoState,       "RND_OPFET/button_green_2f.png",                 0,  609,  124 },
        PanelControl {  17, continuous,     "RND_OPFET/knob_red_90f.png",                   90,  644,  110 },
        PanelControl {  18, continuous,     "RND_OPFET/knob_white_90f.png",                 90,  696,   23 },
        PanelControl {  19, twoState,       "RND_OPFET/button_white_2f.png",                 0,  692,  124 },
        PanelControl {  20, twoState,       "RND_OPFET/button_yellow_2f.png",                0,  755,   38 },
        PanelControl {  21, continuous,     "RND_OPFET/knob_white_90f.png",                 90,  747,  110 },
        PanelControl {  22, continuous,     "RND_OPFET/knob_red_90f.png",                   90,  810,  110 },
        PanelControl {  -1, led,            greenLamp,                                       0,  404,   67 },
        PanelControl {  -1, led,            greenLamp,                                       0,  404,   80 },
        PanelControl {  -1, led,            greenLamp,                                       0,  416,   67 },
        PanelControl {  -1, led,            greenLamp,                                       0,  416,   80 },
        PanelControl {  -1, led,            greenLamp,                                       0,  458,   67 },
        PanelControl {  -1, led,            greenLamp,                                       0,  458,   80 },
        PanelControl {  -1, led,            greenLamp,                                       0,  470,   67 },
        PanelControl {  -1, led,            greenLamp,                                       0,  470,   80 },
        PanelMeter   {   0,                 "RND_OPFET/meter_r_l_9f.png",                    9,  146,   26, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   1,                 "RND_OPFET/meter_r_l_9f.png",                    9,  554,   26, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   2,                 "RND_OPFET/meter_l_r_9f.png",                    9,  806,   26, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   3,                 "RND_OPFET/light_green_red_3f.png",              3,   32,   70, PanelMeterRule::threeLevel },
    };

    constexpr int firstLampRow = 23;

    // The (X Over In, Flip) combination each lamp stands for: the first group reads it as
    // two bits, the second group in its own order.
    struct Combination { bool crossover; bool flip; };
    // Each combination occurs once in either half, so exactly one lamp per group is lit. In the
    // first half the index is 2 * crossover + flip; in the second it is 4 + 2 * crossover, plus 1
    // while flip is off. With crossover on and flip off, lamps 2 and 7 light up.
    constexpr Combination lampCombinations[8] = {
        { false, false }, { false, true }, { true, false }, { true, true },
        { false, true }, { false, false }, { true, true }, { true, false },
    };

    // Together with the buttons below this covers all 23 controls, 13 knobs and 10 two-state
    // switches, each in one list.
    constexpr int linkableSliders[] = { 0, 1, 3, 5, 6, 9, 11, 13, 15, 17, 18, 21, 22 };
    constexpr int linkableButtons[] = { 2, 4, 7, 8, 10, 12, 14, 16, 19, 20 };
}

// The three button references are bound to widgets that the table creates, so `widgets` has to
// stay declared before them in the class: members are initialised in declaration order.
RND_OPFET::RND_OPFET (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows),
      crossover (*widgets.getButton (crossoverIndex)),
      flip (*widgets.getButton (flipIndex)),
      grit (*widgets.getButton (gritIndex))
{
    // A pointer cast gives null for a row that is not a lamp, and updateLamps() dereferences each
    // entry without a check. The array must therefore be filled before that call, and the eight
    // rows must all be lamps.
    for (size_t i = 0; i < lamps.size(); ++i)
        lamps[i] = dynamic_cast<LED*> (widgets.getWidget (firstLampRow + (int) i));

    updateLamps();
    applyGritRule();  // a panel built while Grit is on shows the filter switch disabled at once

    // Adding a listener does not report the current state, which is why both rules were applied
    // directly above.
    crossover.addListener (this);
    flip.addListener (this);
    grit.addListener (this);
}

RND_OPFET::~RND_OPFET()
{
    // The destructor body runs before the members are destroyed, so the buttons owned through
    // `widgets` still exist here.
    crossover.removeListener (this);
    flip.removeListener (this);
    grit.removeListener (this);
}

const LED& RND_OPFET::lamp (int i) const
{
    // at() throws std::out_of_range outside 0 to 7. A negative i becomes a huge size_t and is
    // caught in the same way.
    return *lamps.at ((size_t) i);
}

void RND_OPFET::updateLamps()
{
    const bool a = crossover.getToggleState();
    const bool b = flip.getToggleState();

    // Sets all eight lamps each time, so the ones lit before go out without the old combination
    // being remembered.
    for (size_t i = 0; i < lamps.size(); ++i)
        lamps[i]->setState (lampCombinations[i].crossover == a && lampCombinations[i].flip == b);
}

// Only the enabled state changes: the filter switch keeps its on or off position while it is
// disabled and has it again when Grit goes off.
void RND_OPFET::applyGritRule()
{
    // Only the FET section has this rule; Opto Grit leaves Opto SC HPF alone.
    if (auto* filter = widgets.getButton (scHpfIndex))
        filter->setEnabled (! grit.getToggleState());
}

// JUCE changes the toggle state before it calls its listeners, so both rules read the new position
// here.
void RND_OPFET::buttonClicked (juce::Button* button)
{
    if (button == &crossover || button == &flip)
        updateLamps();

    if (button == &grit)
        applyGritRule();

    // Clicks on the three switches go to the base class too, as do those of any other button, so
    // its own handling is not lost.
    EquipComp::buttonClicked (button);
}

void RND_OPFET::resized() { widgets.layout(); }
void RND_OPFET::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> RND_OPFET::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> RND_OPFET::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
