/*
 * Builds a panel of stepped knobs and two-state switches from a table and links the matching
 * controls of the two sides. After construction its own code only passes resizing on to
 * PanelWidgets.
 */
#include "panels/units/INFRA_CON.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState, "INFRA_CON/infra_con_button_small_2f.png", 0, 85, 57 },
        PanelControl {   1, discrete, "INFRA_CON/infra_con_knob_23f.png", 23, 40, 94 },
        PanelControl {   2, twoState, "INFRA_CON/infra_con_button_small_2f.png", 0, 300, 57 },
        PanelControl {   3, discrete, "INFRA_CON/infra_con_knob_23f.png", 23, 253, 94 },
        PanelControl {   4, twoState, "INFRA_CON/infra_con_button_1_2f.png", 0, 448, 27 },
        PanelControl {   5, twoState, "INFRA_CON/infra_con_button_2_2f.png", 0, 448, 101 },
        PanelControl {   6, twoState, "INFRA_CON/infra_con_button_3_2f.png", 0, 448, 173 },
        PanelControl {   7, twoState, "INFRA_CON/infra_con_button_small_2f.png", 0, 608, 57 },
        PanelControl {   8, discrete, "INFRA_CON/infra_con_knob_23f.png", 23, 563, 95 },
        PanelControl {   9, twoState, "INFRA_CON/infra_con_button_small_2f.png", 0, 815, 57 },
        PanelControl {  10, discrete, "INFRA_CON/infra_con_knob_23f.png", 23, 769, 95 },
    };

    // Knobs are linked as sliders and the small switches as buttons, each with a partner two
    // numbers higher: 8 with 10, and 7 with 9. Switches 4, 5 and 6 stand between the two groups
    // and have no partner, so they are in neither list.
    constexpr PanelPair sliderLinks[] = { { 1, 3 }, { 8, 10 } };
    constexpr PanelPair buttonLinks[] = { { 0, 2 }, { 7, 9 } };
}

INFRA_CON::INFRA_CON (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void INFRA_CON::resized() { widgets.layout(); }
