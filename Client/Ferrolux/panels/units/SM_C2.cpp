/*
 * Builds a compressor's face from a constant table: PanelWidgets turns the table into controls and
 * meters on the panel, and the class only forwards layout and meter updates to it.
 */
#include "panels/units/SM_C2.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                       frames    x    y
        PanelControl {   0, twoState,       "SM_C2/sm_c2_crush.png",       0,     7,   57 },
        PanelControl {   1, continuous,     "SM_C2/sm_c2_knob3_90f.png",  90,   196,   26 },
        PanelControl {   2, discrete,       "SM_C2/sm_c2_knob1_6f.png",    6,   309,   26 },
        PanelControl {   3, discrete,       "SM_C2/sm_c2_knob2_7f.png",    7,   423,   26 },
        PanelControl {   4, discrete,       "SM_C2/sm_c2_knob1_6f.png",    6,   538,   24 },
        PanelControl {   5, continuous,     "SM_C2/sm_c2_knob3_90f.png",  90,   659,   24 },
        PanelMeter   {   0,                 "SM_C2/sm_c2_meter_90f.png",  90,    50,    2 },
        PanelMeter   {   1,                 "SM_C2/sm_c2_meter_90f.png",  90,   780,    2 },
    };
}

SM_C2::SM_C2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // By now e has been moved into the base class, so the meters are read through the inherited
    // unit. Refreshing here shows its present values as soon as the panel exists.
    widgets.refreshMeters (*unit);
}

void SM_C2::resized() { widgets.layout(); }
void SM_C2::refreshMeters() { widgets.refreshMeters (*unit); }
