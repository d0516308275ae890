/*
 * Shows a two-channel compressor from one table of twelve controls and two meters. The constructor
 * lets widgets build them, updates the meters once and then registers the left and right partners;
 * resized and refreshMeters only forward to widgets. Both the table and the pair lists use
 * parameter numbers.
 */
#include "panels/units/DA_COMP2.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                                 frames    x    y
        PanelControl {   0, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   112,   42 },
        PanelControl {   1, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   173,   42 },
        PanelControl {   2, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   229,   59 },
        PanelControl {   3, twoState,       "DA_COMP2/da_comp2_button_red.png",      0,   265,   59 },
        PanelControl {   4, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   300,   59 },
        PanelControl {   5, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   435,   59 },
        PanelControl {   6, twoState,       "DA_COMP2/da_comp2_button_red.png",      0,   471,   59 },
        PanelControl {   7, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   618,   42 },
        PanelControl {   8, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   677,   42 },
        PanelControl {   9, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   736,   59 },
        PanelControl {  10, twoState,       "DA_COMP2/da_comp2_button_red.png",      0,   770,   59 },
        PanelControl {  11, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   805,   59 },
        PanelMeter   {   0,                 "DA_COMP2/da_comp2_meter_90f.png",      90,   332,   10 },
        PanelMeter   {   1,                 "DA_COMP2/da_comp2_meter_90f.png",      90,   509,   10 },
    };

    // A right-hand control is its left partner plus 7, so 0 goes with 7 and 1 with 8.
    constexpr PanelPair sliderLinks[] = { { 0, 7 }, { 1, 8 } };
    // The offset of 7 holds here too. Buttons 5 and 6, which sit between the meters, have no
    // partner and are left out.
    constexpr PanelPair buttonLinks[] = { { 2, 9 }, { 3, 10 }, { 4, 11 } };
}

DA_COMP2::DA_COMP2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The argument e was moved into the base class and is empty here, so the meters read from
    // unit.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void DA_COMP2::resized() { widgets.layout(); }
void DA_COMP2::refreshMeters() { widgets.refreshMeters (*unit); }
