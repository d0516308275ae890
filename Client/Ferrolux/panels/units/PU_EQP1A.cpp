/*
 * Builds a row of knobs from a constant table: PanelWidgets makes the controls in the constructor
 * and resized() asks it to place them. getLinkableSliders() turns control numbers back into
 * components for the dual-slot link, so the table and the number list have to agree.
 */
#include "panels/units/PU_EQP1A.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr auto largeKnob = "PU_EQP1A/eqp1a_large_knob_90f.png";

    constexpr PanelControl controls[] = {
        //  #  widget      image                                frames    x    y
        {   0, continuous, largeKnob,                            90,     56,  48 },
        {   1, discrete,   "PU_EQP1A/eqp1a_cps_knob_4f.png",      4,    170,  97 },
        {   2, continuous, largeKnob,                            90,    269,  48 },
        {   3, continuous, largeKnob,                            90,    379,  86 },
        {   4, continuous, largeKnob,                            90,    483,  48 },
        {   5, discrete,   "PU_EQP1A/eqp1a_kcs_knob_7f.png",      7,    582,  98 },
        {   6, continuous, largeKnob,                            90,    684,  48 },
        {   7, discrete,   "PU_EQP1A/eqp1a_atten_knob_3f.png",    3,    804,  50 },
    };

    // Numbers from the # column, stepped knobs included; a knob added to the table stays out of
    // the link until its number is added here.
    constexpr int linkableSliders[] = { 0, 1, 2, 3, 4, 5, 6, 7 };
}

PU_EQP1A::PU_EQP1A (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, controls)
{
}

void PU_EQP1A::resized() { widgets.layout(); }
std::vector<juce::Component*> PU_EQP1A::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
