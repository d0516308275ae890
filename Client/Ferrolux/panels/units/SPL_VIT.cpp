/*
 * Describes a two-channel processor's face as one constant table and leaves the work to
 * PanelWidgets, which makes the widgets at construction, places them on each resize and moves both
 * needles from the unit's meter values.
 */
#include "panels/units/SPL_VIT.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The # column, not the position in the table, ties a control to its parameter: 2, 9 and 10
    // stand after 14, so the third row is parameter 3. Code that asks PanelWidgets for a widget by
    // row must therefore not pass a parameter number here. Each number from 0 to 14 occurs once.
    constexpr PanelRow rows[] = {
        //               #  widget          image                            frames    x    y
        PanelControl {   0, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,    14,  130 },
        PanelControl {   1, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,    96,  130 },
        PanelControl {   3, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,   180,   33 },
        PanelControl {   4, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,   180,  130 },
        PanelControl {   5, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,   269,   33 },
        PanelControl {   6, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,   267,  130 },
        PanelControl {   7, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,   355,   33 },
        PanelControl {   8, continuous,     "SPL_VIT/spl_vit_knob1_90f.png",   90,   355,  130 },
        PanelControl {  11, continuous,     "SPL_VIT/spl_vit_knob2_90f.png",   90,   535,  125 },
        PanelControl {  12, twoState,       "SPL_VIT/spl_vit_switch_2f.png",    0,   636,  163 },
        PanelControl {  13, continuous,     "SPL_VIT/spl_vit_knob2_90f.png",   90,   694,  125 },
        PanelControl {  14, twoState,       "SPL_VIT/spl_vit_switch_2f.png",    0,   792,  163 },
        PanelControl {   2, twoState,       "SPL_VIT/spl_vit_button_2f.png",    0,   162,  191 },
        PanelControl {   9, twoState,       "SPL_VIT/spl_vit_button_2f.png",    0,   432,   79 },
        PanelControl {  10, twoState,       "SPL_VIT/spl_vit_button_2f.png",    0,   459,  190 },
        PanelMeter   {   0,                 "SPL_VIT/spl_vit_meter_180f.png", 180,   520,   20 },
        PanelMeter   {   1,                 "SPL_VIT/spl_vit_meter_180f.png", 180,   681,   20 },
    };
}

SPL_VIT::SPL_VIT (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Puts both needles at the unit's current values without waiting for the first refresh from
    // outside.
    widgets.refreshMeters (*unit);
}

void SPL_VIT::resized() { widgets.layout(); }
void SPL_VIT::refreshMeters() { widgets.refreshMeters (*unit); }
