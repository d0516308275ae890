/*
 * Builds a two-channel panel with a needle for each channel from one table. The constructor
 * creates the widgets, sets the needles from the unit's current values and then links the
 * channels. Later refreshes take the same path through the PanelWidgets member, so the first
 * picture and the following ones are drawn by the same rule.
 */
#include "panels/units/MAS_MLA2.h"

namespace
{
    using enum PanelWidgetKind;

    // The right channel sits about 456 pixels to the right of the left one, give or take a pixel:
    // control 1 goes from x 56 to 512, control 4 from 205 to 662.
    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete,       "MAS_MLA2/knob_6f.png",                          6,   42,   25 },
        PanelControl {   1, discrete,       "MAS_MLA2/knob_21f.png",                        21,   56,  145 },
        PanelControl {   2, discrete,       "MAS_MLA2/knob_6f.png",                          6,  124,   25 },
        PanelControl {   3, discrete,       "MAS_MLA2/knob_21f.png",                        21,  175,  145 },
        PanelControl {   4, discrete,       "MAS_MLA2/knob_6f.png",                          6,  205,   25 },
        PanelControl {   5, twoState,       "MAS_MLA2/switch_2f.png",                        0,  293,  148 },
        PanelControl {   6, twoState,       "MAS_MLA2/switch_2f.png",                        0,  375,  148 },
        PanelControl {   7, twoState,       "MAS_MLA2/switch_2f.png",                        0,  378,  206 },
        PanelControl {   8, discrete,       "MAS_MLA2/knob_6f.png",                          6,  498,   25 },
        PanelControl {   9, discrete,       "MAS_MLA2/knob_21f.png",                        21,  512,  145 },
        PanelControl {  10, discrete,       "MAS_MLA2/knob_6f.png",                          6,  579,   25 },
        PanelControl {  11, discrete,       "MAS_MLA2/knob_21f.png",                        21,  631,  145 },
        PanelControl {  12, discrete,       "MAS_MLA2/knob_6f.png",                          6,  662,   25 },
        PanelControl {  13, twoState,       "MAS_MLA2/switch_2f.png",                        0,  748,  148 },
        PanelControl {  14, twoState,       "MAS_MLA2/switch_2f.png",                        0,  826,  148 },
        PanelMeter   {   0,                 "MAS_MLA2/meter_90f.png",                       90,  285,    7 },
        PanelMeter   {   1,                 "MAS_MLA2/meter_90f.png",                       90,  740,    7 },
    };
    // A partner is the control number plus 8, for knobs and switches alike: 3 pairs with 11, 6
    // with 14. Switch 7 is left out, as the table ends at control 14 and has no 15.
    constexpr PanelPair sliderLinks[] = { { 0, 8 }, { 1, 9 }, { 2, 10 }, { 3, 11 }, { 4, 12 } };
    constexpr PanelPair buttonLinks[] = { { 5, 13 }, { 6, 14 } };
}

MAS_MLA2::MAS_MLA2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Gives the needles their first position now, so they need not wait for the next refresh. The
    // unit is read through the base class because e has already been moved from.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void MAS_MLA2::resized() { widgets.layout(); }
void MAS_MLA2::refreshMeters() { widgets.refreshMeters (*unit); }
