/*
 * Builds a compressor panel from one constant table: the constructor hands the rows to the widgets
 * member, which then does the layout and meter updates when asked. resized and refreshMeters
 * merely forward to it, the latter passing the inherited unit as the source of the readings.
 */
#include "panels/units/TEG_MAG2.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "TEG_MAG2/knob_90f.png",                        90,   75,   90 },
        PanelControl {   1, discrete,       "TEG_MAG2/knob_11f.png",                        11,  137,   12 },
        PanelControl {   2, continuous,     "TEG_MAG2/knob_90f.png",                        90,  205,   90 },
        PanelControl {   3, continuous,     "TEG_MAG2/knob_90f.png",                        90,  292,   12 },
        PanelControl {   4, continuous,     "TEG_MAG2/knob_90f.png",                        90,  378,   90 },
        PanelControl {   5, discrete,       "TEG_MAG2/knob_3f.png",                          3,  442,   12 },
        PanelControl {   6, continuous,     "TEG_MAG2/knob_90f.png",                        90,  507,   90 },
        PanelMeter   {   0,                 "TEG_MAG2/meter_digital_11f.png",               11,  325,  100, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   1,                 "TEG_MAG2/meter_90f.png",                       90,  633,   16 },
    };
}

// e is moved into the base, so code in the body must use the inherited unit instead. The base
// comes first because widgets is given *this.
TEG_MAG2::TEG_MAG2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void TEG_MAG2::resized() { widgets.layout(); }
void TEG_MAG2::refreshMeters() { widgets.refreshMeters (*unit); }
