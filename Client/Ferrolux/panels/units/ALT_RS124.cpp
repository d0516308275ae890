/*
 * Builds three knobs and a needle meter from one table through PanelWidgets, passes meter
 * refreshes on with the unit, and names the knobs that may be linked.
 */
#include "panels/units/ALT_RS124.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Meters are numbered separately from controls, so both a knob and the meter can be 0. Knob 1
    // turns continuously although its strip has only 10 frames.
    constexpr PanelRow rows[] = {
        //               #  widget          image                                 frames    x    y
        PanelControl {   0, continuous,     "ALT_RS124/altec_rs124_knob1_90f.png",  90,    77,   76 },
        PanelControl {   1, continuous,     "ALT_RS124/altec_rs124_knob2_10f.png",  10,   225,   83 },
        PanelControl {   2, discrete,       "ALT_RS124/altec_rs124_knob3_6f.png",    6,   563,   80 },
        PanelMeter   {   0,                 "ALT_RS124/altec_rs124_meter_90f.png",  90,   358,   20 },
    };

    // Control numbers from the table; the meter is left out because these are looked up among the
    // controls.
    constexpr int linkableSliders[] = { 0, 1, 2 };
}

ALT_RS124::ALT_RS124 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The needle rests at frame 0 until the first refresh, whatever the record holds.
}

void ALT_RS124::resized() { widgets.layout(); }
void ALT_RS124::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> ALT_RS124::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
