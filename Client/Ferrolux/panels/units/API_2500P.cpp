/*
 * Builds the panel from a single table in which some controls appear twice, as a push button and
 * as the lamp display it steps. PanelWidgets creates both kinds, places them on resize and, when
 * refreshMeters is called, updates the two needles from the unit.
 */
#include "panels/units/API_2500P.h"

namespace
{
    using enum PanelWidgetKind;

    // One button picture serves all the step buttons, so its file can't tell how many positions a
    // button has; that comes from the frame column of each row.
    constexpr auto stepImage = "API_2500P/btn_base.png";
    // Shared by selectors 5, 6 and 15, which each have three positions.
    constexpr auto redYellowGreen = "API_2500P/3state_red_yellow_green.png";

    // Each push button lies just beneath the lamp selector it steps (its index and positions).
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "API_2500P/knob_90f_gray.png",                  90,   12,   27 },
        PanelControl {   1, discrete,       "API_2500P/knob_7f.png",                         7,   58,   92 },
        PanelControl {   2, discrete,       "API_2500P/knob_7f.png",                         7,  139,   92 },
        PanelControl {   3, discrete,       "API_2500P/knob_7f.png",                         7,  224,   92 },
        PanelControl {   4, continuous,     "API_2500P/knob_90f_gray.png",                  90,  284,   27 },
        PanelControl {   5, stepButton,     stepImage,                                       3,  362,  116 },
        PanelControl {   5, discrete,       redYellowGreen,                                  3,  356,   60 },
        PanelControl {   6, stepButton,     stepImage,                                       3,  399,  116 },
        PanelControl {   6, discrete,       redYellowGreen,                                  3,  394,   60 },
        PanelControl {   7, stepButton,     stepImage,                                       2,  436,  116 },
        PanelControl {   7, discrete,       "API_2500P/2state_yellow_green.png",             2,  433,   74 },
        PanelControl {   8, discrete,       "API_2500P/knob_7f.png",                         7,  481,   92 },
        PanelControl {   9, stepButton,     stepImage,                                       4,  479,   43 },
        PanelControl {   9, discrete,       "API_2500P/4state_green.png",                    4,  520,   45 },
        PanelControl {  10, switchDiscrete, "API_2500P/btn_red.png",                         2,  584,   57 },
        PanelControl {  11, continuous,     "API_2500P/knob_90f_red.png",                   90,  563,  104 },
        PanelControl {  12, switchDiscrete, "API_2500P/btn_green.png",                       2,  665,   14 },
        PanelControl {  13, stepButton,     stepImage,                                       3,  665,   60 },
        PanelControl {  13, discrete,       "API_2500P/3state_green.png",                    3,  645,   57 },
        PanelControl {  14, continuous,     "API_2500P/knob_90f_blue.png",                  90,  645,  104 },
        PanelControl {  15, stepButton,     stepImage,                                       3,  836,  116 },
        PanelControl {  15, discrete,       redYellowGreen,                                  3,  833,   60 },
        PanelMeter   {   0,                 "API_2500P/meter_90f.png",                      90,  723,   13 },
        PanelMeter   {   1,                 "API_2500P/meter_90f.png",                      90,  723,  103 },
    };
}

// The base class is constructed first and takes over the unit, leaving e empty. The widgets are
// then built into this component from the table. The two rows of a step button and its selector
// must keep the same number and the same count: control 9, for example, has 4 in both, and a
// different count in one would make the button step through a range that its lamps don't show.
API_2500P::API_2500P (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void API_2500P::resized() { widgets.layout(); }
// Passes on the unit held by the base class, since the constructor's own pointer has been moved
// away. Meters 0 and 1 have their own numbering, apart from controls 0 and 1.
void API_2500P::refreshMeters() { widgets.refreshMeters (*unit); }
