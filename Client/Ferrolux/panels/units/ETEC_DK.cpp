/*
 * Sets up two groups of three stepped knobs, two switches and two segment meters from one table.
 * The constructor fills the meters straight away and then links the knob groups. Later calls only
 * place the widgets or refresh the meters.
 */
#include "panels/units/ETEC_DK.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete, "ETEC_DK/etec_knob_black_6f.png", 6, 85, 40 },
        PanelControl {   1, discrete, "ETEC_DK/etec_knob_grey_12f.png", 12, 174, 40 },
        PanelControl {   2, discrete, "ETEC_DK/etec_knob_red_6f.png", 6, 258, 39 },
        PanelControl {   3, discrete, "ETEC_DK/etec_knob_black_6f.png", 6, 495, 40 },
        PanelControl {   4, discrete, "ETEC_DK/etec_knob_grey_12f.png", 12, 581, 40 },
        PanelControl {   5, discrete, "ETEC_DK/etec_knob_red_6f.png", 6, 664, 39 },
        PanelControl {   6, twoState, "ETEC_DK/etec_switch_2f.png", 0, 748, 57 },
        PanelControl {   7, twoState, "ETEC_DK/etec_switch_2f.png", 0, 798, 57 },
        PanelMeter   {   0, "ETEC_DK/etec_meter_left_5f.png", 5, 340, 25, PanelMeterRule::segmentMask },
        PanelMeter   {   1, "ETEC_DK/etec_meter_right_5f.png", 5, 415, 25, PanelMeterRule::segmentMask },
    };

    // The partner is three numbers on, with the same frame count: knobs 1 and 4 both have 12
    // frames.
    constexpr PanelPair sliderLinks[] = { { 0, 3 }, { 1, 4 }, { 2, 5 } };
}

ETEC_DK::ETEC_DK (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.refreshMeters (*unit);
    // The empty second list leaves switches 6 and 7 unlinked.
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void ETEC_DK::resized() { widgets.layout(); }
void ETEC_DK::refreshMeters() { widgets.refreshMeters (*unit); }
