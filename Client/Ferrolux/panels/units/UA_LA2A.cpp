/*
 * Builds a levelling amplifier panel from one table and reports which of its controls can be
 * linked to those of a second panel.
 */
#include "panels/units/UA_LA2A.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                           frames    x    y
        PanelControl {   0, twoState,       "UA_LA2A/la2a_switch_stack.png",   0,    90,   79 },
        PanelControl {   1, continuous,     "UA_LA2A/la2a_knob_90f.png",      90,   225,   51 },
        PanelControl {   2, continuous,     "UA_LA2A/la2a_knob_90f.png",      90,   605,   52 },
        PanelControl {   3, discrete,       "UA_LA2A/la2a_knob_3f.png",        3,   732,   54 },
        PanelControl {   4, twoState,       "UA_LA2A/la2a_switch_stack.png",   0,   442,  126 },
        PanelMeter   {   0,                 "UA_LA2A/la2a_meter_180f.png",   180,   396,   70 },
    };

    // The lists split the controls by widget type, not by position: the stepped knob 3 counts as a
    // slider, the two-state switches 0 and 4 as buttons. A control changed to the other type has
    // to change lists.
    constexpr int linkableSliders[] = { 1, 2, 3 };
    constexpr int linkableButtons[] = { 0, 4 };
}

UA_LA2A::UA_LA2A (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Shows the unit's current reading before the first refresh.
    widgets.refreshMeters (*unit);
}

void UA_LA2A::resized() { widgets.layout(); }
void UA_LA2A::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> UA_LA2A::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> UA_LA2A::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
