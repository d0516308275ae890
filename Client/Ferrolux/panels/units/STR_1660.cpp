/*
 * Builds a two-channel panel from one table of controls and meters, then ties each left control to
 * its right counterpart. The table must be turned into widgets before the pairs can be linked,
 * which the constructor's order ensures; layout and meter refreshes go straight to PanelWidgets.
 */
#include "panels/units/STR_1660.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The right-hand rows stand outer column first (9 to 11 at x 752, then 6 to 8 at x 644),
    // mirroring the left side's 85 and 184.
    constexpr PanelRow rows[] = {
        //               #  widget          image                           frames    x    y
        PanelControl {   0, continuous,     "STR_1660/strohm_knob1_90f.png",  90,    85,   15 },
        PanelControl {   1, continuous,     "STR_1660/strohm_knob1_90f.png",  90,    85,   98 },
        PanelControl {   2, continuous,     "STR_1660/strohm_knob1_90f.png",  90,    85,  185 },
        PanelControl {   3, discrete,       "STR_1660/strohm_knob2_6f.png",    6,   181,   15 },
        PanelControl {   4, discrete,       "STR_1660/strohm_knob3_12f.png",  12,   181,   98 },
        PanelControl {   5, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   184,  185 },
        PanelControl {   9, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   752,   15 },
        PanelControl {  10, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   752,   98 },
        PanelControl {  11, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   752,  185 },
        PanelControl {   6, discrete,       "STR_1660/strohm_knob2_6f.png",    6,   644,   15 },
        PanelControl {   7, discrete,       "STR_1660/strohm_knob3_12f.png",  12,   644,   98 },
        PanelControl {   8, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   644,  185 },
        PanelMeter   {   0,                 "STR_1660/strohm_meter_90f.png",  90,   285,   40 },
        PanelMeter   {   1,                 "STR_1660/strohm_meter_90f.png",  90,   465,   40 },
    };

    // Pairs follow the mirrored positions, so no fixed offset works: 0 goes with 9, but 3 goes
    // with 6. Both sides of a pair have the same widget kind and frame count, as with the 12-frame
    // knobs 4 and 7.
    constexpr PanelPair sliderLinks[] = { { 0, 9 }, { 1, 10 }, { 2, 11 }, { 3, 6 }, { 4, 7 }, { 5, 8 } };
}

STR_1660::STR_1660 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.refreshMeters (*unit);
    // The empty list stands for button pairs: this panel has no two-state controls.
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void STR_1660::resized() { widgets.layout(); }
void STR_1660::refreshMeters() { widgets.refreshMeters (*unit); }
