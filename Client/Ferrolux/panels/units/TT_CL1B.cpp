/*
 * Lays out a compressor panel from a table of seven controls and one meter, with the widgets
 * member doing the placing and metering on request.
 */
#include "panels/units/TT_CL1B.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                           frames    x    y
        PanelControl {   0, continuous,     "TT_CL1B/tt_cl1b_knob1_90f.png",  90,   152,   30 },
        PanelControl {   1, continuous,     "TT_CL1B/tt_cl1b_knob1_90f.png",  90,   152,  145 },
        PanelControl {   2, continuous,     "TT_CL1B/tt_cl1b_knob1_90f.png",  90,   294,   30 },
        PanelControl {   3, continuous,     "TT_CL1B/tt_cl1b_knob1_90f.png",  90,   294,  145 },
        PanelControl {   4, continuous,     "TT_CL1B/tt_cl1b_knob1_90f.png",  90,   433,   30 },
        PanelControl {   5, discrete,       "TT_CL1B/tt_cl1b_knob2_3f.png",    3,   445,  143 },
        PanelControl {   6, discrete,       "TT_CL1B/tt_cl1b_knob2_3f.png",    3,   557,   35 },
        PanelMeter   {   0,                 "TT_CL1B/tt_cl1b_meter_90f.png",  90,   642,   28 },
    };
}

TT_CL1B::TT_CL1B (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Takes a first reading straight away, so the needle does not wait for the next refresh call.
    // It belongs in the body, where widgets and the inherited unit are both ready; e has been
    // moved from by then.
    widgets.refreshMeters (*unit);
}

void TT_CL1B::resized() { widgets.layout(); }
void TT_CL1B::refreshMeters() { widgets.refreshMeters (*unit); }
