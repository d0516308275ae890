/*
 * Lays out the panel from a single table and lets `widgets` build, place and refresh what it
 * lists. The constructor builds the widgets first, then pushes the unit's reading into the meter;
 * later calls to resized and refreshMeters pass straight through to the same object.
 */
#include "panels/units/AS_ECOMP.h"

namespace
{
    using enum PanelWidgetKind;

    // "Sidechain" lies over the two buttons beside it, then the meter over everything.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState,       "AS_ECOMP/switch_2f.png",                        0,  222,   10 },
        PanelControl {   1, twoState,       "AS_ECOMP/switch_2f.png",                        0,  222,   67 },
        PanelControl {   2, continuous,     "AS_ECOMP/knob_90f.png",                        90,  281,   33 },
        PanelControl {   3, continuous,     "AS_ECOMP/knob_90f.png",                        90,  339,   33 },
        PanelControl {   4, continuous,     "AS_ECOMP/knob_90f.png",                        90,  397,   33 },
        PanelControl {   5, discrete,       "AS_ECOMP/knob_ratio_6f.png",                    6,  464,   36 },
        PanelControl {   6, discrete,       "AS_ECOMP/knob_11f.png",                        11,  534,   36 },
        PanelControl {   7, discrete,       "AS_ECOMP/knob_11f.png",                        11,  604,   36 },
        PanelControl {   8, continuous,     "AS_ECOMP/knob_90f.png",                        90,  668,   33 },
        PanelControl {  10, twoState,       "AS_ECOMP/button_2f.png",                        0,  801,   32 },
        PanelControl {  11, twoState,       "AS_ECOMP/button_2f.png",                        0,  862,   32 },
        PanelControl {   9, discrete,       "AS_ECOMP/knob_sc_6f.png",                       6,  740,   36 },
        PanelMeter   {   0,                 "AS_ECOMP/meter_90f.png",                       90,   86,   10 },
    };
}

// `e` is moved into the base, so it must not be read after that point; the body goes through
// `unit`. The table is a namespace constant and so outlives the panels built from it.
AS_ECOMP::AS_ECOMP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Without this call the meter would wait for the first refreshMeters to show a reading.
    widgets.refreshMeters (*unit);
}

void AS_ECOMP::resized() { widgets.layout(); }
void AS_ECOMP::refreshMeters() { widgets.refreshMeters (*unit); }
