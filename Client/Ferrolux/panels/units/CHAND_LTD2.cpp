/*
 * Shows one limiter channel: widgets builds six controls and a meter from rows, and the
 * constructor updates the meter from the unit once. No pairs are registered inside the panel;
 * instead the two getLinkable methods hand out its controls so that they can be linked with those
 * of a second panel.
 */
#include "panels/units/CHAND_LTD2.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                              frames    x    y
        PanelControl {   0, twoState,       "CHAND_LTD2/ch_ltd2_switch_2f.png",   0,    78,   40 },
        PanelControl {   1, twoState,       "CHAND_LTD2/ch_ltd2_switch_2f.png",   0,   275,   40 },
        PanelControl {   2, discrete,       "CHAND_LTD2/ch_ltd2_knob2_21f.png",  21,   346,   47 },
        PanelControl {   3, discrete,       "CHAND_LTD2/ch_ltd2_knob3_16f.png",  16,   431,   46 },
        PanelControl {   4, discrete,       "CHAND_LTD2/ch_ltd2_knob1_6f.png",    6,   508,   47 },
        PanelControl {   5, discrete,       "CHAND_LTD2/ch_ltd2_knob1_6f.png",    6,   596,   47 },
        PanelMeter   {   0,                 "CHAND_LTD2/ch_ltd2_meter_90f.png",  90,   128,    0 },
    };

    // Controls are listed apart by widget kind: 2 to 5 are the discrete rows, 0 and 1 the
    // two-state ones. Both panels of a dual slot list them in the same order.
    constexpr int linkableSliders[] = { 2, 3, 4, 5 };
    constexpr int linkableButtons[] = { 0, 1 };
}

CHAND_LTD2::CHAND_LTD2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.refreshMeters (*unit);
}

void CHAND_LTD2::resized() { widgets.layout(); }
void CHAND_LTD2::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> CHAND_LTD2::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> CHAND_LTD2::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
