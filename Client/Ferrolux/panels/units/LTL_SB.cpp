/*
 * Draws a panel in which three lamps are worked out from two controls, while the other lamps are
 * meter rows refreshed from the unit. A change to the type knob or the in/out button arrives in a
 * listener callback, which calls showMojoState(); that reads both controls afresh and sets the
 * three lamps through setMojoLamps() or turns them off. The callbacks then pass the event to
 * EquipComp. The constructor must find the lamps before it first shows their state.
 */
#include "panels/units/LTL_SB.h"

#include "panels/framework/FrameMaths.h"
#include "panels/framework/LED.h"
#include "panels/framework/SliderCustom.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The order of the three led rows matters: the constructor collects them from top to bottom
    // and treats them as left, middle and right (x 276, 359, 442), which is also the column order
    // of mojoPattern.
    constexpr PanelRow rows[] = {
        //               #  widget          image                       frames    x    y
        PanelControl {   0, discrete,       "LTL_SB/sb_knob3_4f.png",      4,   126,   27 },
        PanelControl {   1, twoState,       "LTL_SB/sb_button.png",        0,   134,  109 },
        PanelControl {   2, continuous,     "LTL_SB/sb_knob1_90f.png",    90,   220,   99 },
        PanelControl {   3, continuous,     "LTL_SB/sb_knob2_90f.png",    90,   293,   99 },
        PanelControl {   4, continuous,     "LTL_SB/sb_knob1_90f.png",    90,   385,   99 },
        PanelControl {   5, continuous,     "LTL_SB/sb_knob2_90f.png",    90,   458,   99 },
        PanelControl {   6, twoState,       "LTL_SB/sb_button.png",        0,   523,  109 },
        PanelControl {   7, twoState,       "LTL_SB/sb_button.png",        0,   552,  109 },
        PanelControl {   8, continuous,     "LTL_SB/sb_knob2_90f.png",    90,   596,   99 },
        PanelControl {   9, twoState,       "LTL_SB/sb_button.png",        0,   651,  109 },
        PanelControl {  10, twoState,       "LTL_SB/sb_button.png",        0,   686,  109 },
        PanelControl {  11, continuous,     "LTL_SB/sb_knob2_90f.png",    90,   728,   99 },
        PanelControl {  12, twoState,       "LTL_SB/sb_button.png",        0,   785,  109 },
        PanelMeter   {   0,                 "LTL_SB/sb_meter_stack.png",  20,   453,   27, PanelMeterRule::stack },
        PanelMeter   {   1,                 "LTL_SB/sb_meter_stack.png",  20,   453,   56, PanelMeterRule::stack },
        PanelControl {  -1, led,            "LTL_SB/sb_blue_led.png",      2,   276,  135 },
        PanelControl {  -1, led,            "LTL_SB/sb_blue_led.png",      2,   359,  135 },
        PanelControl {  -1, led,            "LTL_SB/sb_blue_led.png",      2,   442,  135 },
        PanelMeter   {   5,                 "LTL_SB/sb_blue_led.png",      2,   679,  135, PanelMeterRule::level, 7 },
    };

    // These are the control numbers from the table's first column. If the table is renumbered,
    // they must change with it.
    constexpr int mojoTypeIndex = 0, mojoInOutIndex = 1;

    // Which Mojo lamps each Mojo Type lights, left to right.
    constexpr bool mojoPattern[4][3] = {
        { true,  false, false },
        { false, false, true  },
        { true,  false, true  },
        { true,  true,  true  },
    };
}

// The two references are bound from widgets, so widgets must stay declared before them in the
// class, as members are initialised in declaration order. Both lookups are dereferenced at once,
// so control 0 must remain a slider and control 1 a button.
LTL_SB::LTL_SB (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows),
      mojoType (*widgets.getSlider (mojoTypeIndex)),
      mojoInOut (*widgets.getButton (mojoInOutIndex))
{
    // The panel's only unbound lamps are the Mojo lamps, left to right.
    for (int row = 0, found = 0; row < widgets.getNumRows() && found < 3; ++row)
        if (auto* lamp = dynamic_cast<LED*> (widgets.getWidget (row)))
            mojoLamps[(size_t) found++] = lamp;

    // By now e has been moved into the base class, so the unit must be reached through the
    // inherited member.
    widgets.refreshMeters (*unit);
    mojoType.addListener (this);
    mojoInOut.addListener (this);
    // Sets the lamps for the values the controls already have, since no change callback has
    // reached this panel yet.
    showMojoState();
}

// The controls belong to widgets, which is still alive while this body runs, so both references
// are valid here.
LTL_SB::~LTL_SB()
{
    mojoType.removeListener (this);
    mojoInOut.removeListener (this);
}

void LTL_SB::setMojoLamps (int t)
{
    if (! juce::isPositiveAndBelow (t, 4))
        return;

    // Each lamp is set, lit or dark, so nothing of the previous pattern remains. Type 1, for
    // instance, gives false, false, true and leaves just the right lamp lit.
    for (size_t i = 0; i < mojoLamps.size(); ++i)
        mojoLamps[i]->setState (mojoPattern[t][i]);
}

bool LTL_SB::isMojoLampLit (int i) const
{
    // The range test comes first, so an index such as -1 or 3 returns false without touching the
    // array.
    return juce::isPositiveAndBelow (i, 3) && mojoLamps[(size_t) i]->getState();
}

void LTL_SB::showMojoState()
{
    if (mojoInOut.getToggleState())
    {
        // With the button on and the knob at 2, this selects the row true, false, true: the outer
        // lamps light and the middle one goes dark.
        setMojoLamps (saturatingInt (mojoType.getValue()));
        return;
    }

    // The knob is not read while the stage is out. Switching it back in shows whatever type the
    // knob has by then, even if it was turned in the meantime.
    for (auto* lamp : mojoLamps)
        lamp->setState (false);
}

void LTL_SB::resized() { widgets.layout(); }
void LTL_SB::refreshMeters() { widgets.refreshMeters (*unit); }

void LTL_SB::buttonClicked (juce::Button* button)
{
    if (button == &mojoInOut)
        showMojoState();

    // The event goes on to the base class even when it was handled above; returning early would
    // hide clicks on this button from EquipComp.
    EquipComp::buttonClicked (button);
}

void LTL_SB::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &mojoType)
        showMojoState();

    EquipComp::sliderValueChanged (slider);
}
