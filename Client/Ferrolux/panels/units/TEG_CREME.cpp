/*
 * Sets out a panel of eleven controls and one meter in a single table and leaves the rest to
 * PanelWidgets, which builds the widgets in the constructor, places them in resized() and updates
 * the needle in refreshMeters().
 */
#include "panels/units/TEG_CREME.h"

namespace
{
    using enum PanelWidgetKind;

    // Image, frame count and position belong together in a row: the 6-frame knob picture goes with
    // a count of 6, the 4-frame one with 4, so swapping a picture means checking its count too.
    constexpr PanelRow rows[] = {
        PanelControl {   0, switchDiscrete, "TEG_CREME/switch_3f.png",                       3,   58,  114 },
        PanelControl {   1, twoState,       "TEG_CREME/switch_2f.png",                       0,  100,  114 },
        PanelControl {   2, discrete,       "TEG_CREME/knob_6f.png",                         6,  112,    2 },
        PanelControl {   3, continuous,     "TEG_CREME/knob_90f.png",                       90,  171,   88 },
        PanelControl {   4, discrete,       "TEG_CREME/knob_6f.png",                         6,  226,    2 },
        PanelControl {   5, discrete,       "TEG_CREME/knob_6f.png",                         6,  284,   82 },
        PanelControl {   6, discrete,       "TEG_CREME/knob_6f.png",                         6,  341,    2 },
        PanelControl {   7, discrete,       "TEG_CREME/knob_5f.png",                         5,  402,   86 },
        PanelControl {   8, discrete,       "TEG_CREME/knob_6f.png",                         6,  457,    2 },
        PanelControl {   9, discrete,       "TEG_CREME/knob_4f.png",                         4,  525,   88 },
        PanelControl {  10, continuous,     "TEG_CREME/knob_90f.png",                       90,  574,    8 },
        PanelMeter   {   0,                 "TEG_CREME/meter_90f.png",                      90,  689,   11 },
    };
}

// No meter value is passed on here; the needle gets its first one from refreshMeters().
TEG_CREME::TEG_CREME (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void TEG_CREME::resized() { widgets.layout(); }
void TEG_CREME::refreshMeters() { widgets.refreshMeters (*unit); }
