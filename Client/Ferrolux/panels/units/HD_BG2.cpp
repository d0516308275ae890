/*
 * Builds a panel with one meter from a table of rows. It holds no left and right pairs of its own;
 * instead it hands out its controls in two lists, sliders and buttons, for linking.
 */
#include "panels/units/HD_BG2.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                           frames    x    y
        PanelControl {   0, continuous,     "HD_BG2/hd_bg2_knob_90f.png",     90,    64,   22 },
        PanelControl {   1, twoState,       "HD_BG2/hd_bg2_hor_switch.png",    0,    78,  149 },
        PanelControl {   2, twoState,       "HD_BG2/hd_bg2_hor_switch.png",    0,   170,  149 },
        PanelControl {   3, continuous,     "HD_BG2/hd_bg2_knob_90f.png",     90,   185,   22 },
        PanelControl {   4, twoState,       "HD_BG2/hd_bg2_hor_switch.png",    0,   253,  149 },
        PanelControl {   5, twoState,       "HD_BG2/hd_bg2_vert_switch.png",   0,   337,   21 },
        PanelControl {   6, discrete,       "HD_BG2/hd_bg2_knob_6f.png",       6,   308,   79 },
        PanelControl {   7, twoState,       "HD_BG2/hd_bg2_vert_switch.png",   0,   728,   22 },
        PanelMeter   {   0,                 "HD_BG2/hd_bg2_meter_160f.png",  160,   532,    6 },
    };

    // Together the two lists name each of the controls 0 to 7 once. Knobs, continuous or discrete,
    // go in the first and two-state switches in the second, so a new row needs its number in the
    // list for its kind.
    constexpr int linkableSliders[] = { 0, 3, 6 };
    constexpr int linkableButtons[] = { 1, 2, 4, 5, 7 };
}

HD_BG2::HD_BG2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Gives the meter a reading at once instead of leaving it until the first refresh.
    widgets.refreshMeters (*unit);
}

void HD_BG2::resized() { widgets.layout(); }
void HD_BG2::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> HD_BG2::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> HD_BG2::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
