/*
 * Assembles a panel whose two channels are numbered as mirror images, with a needle for each.
 * After building the widgets, the constructor sets the needles from the unit and links the
 * mirrored controls; layout and refreshes then go straight to the PanelWidgets member.
 */
#include "panels/units/MA_ELOPP.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "MA_ELOPP/knob_90f.png",                        90,   48,   41 },
        PanelControl {   1, twoState,       "MA_ELOPP/btn_hp_flat_2f.png",                   0,   89,  165 },
        PanelControl {   2, continuous,     "MA_ELOPP/knob_90f.png",                        90,  129,   41 },
        PanelControl {   3, twoState,       "MA_ELOPP/btn_comp_limit_2f.png",                0,  149,  165 },
        PanelControl {   4, twoState,       "MA_ELOPP/btn_op_red_2f.png",                    0,  198,  165 },
        PanelControl {   5, twoState,       "MA_ELOPP/btn_link_stereo_2f.png",               0,  664,  165 },
        PanelControl {   6, twoState,       "MA_ELOPP/btn_comp_limit_2f.png",                0,  724,  165 },
        PanelControl {   7, continuous,     "MA_ELOPP/knob_90f.png",                        90,  738,   41 },
        PanelControl {   8, twoState,       "MA_ELOPP/btn_hp_flat_2f.png",                   0,  784,  165 },
        PanelControl {   9, continuous,     "MA_ELOPP/knob_90f.png",                        90,  818,   41 },
        PanelMeter   {   0,                 "MA_ELOPP/meter_90f.png",                       90,  204,   29 },
        PanelMeter   {   1,                 "MA_ELOPP/meter_90f.png",                       90,  540,   29 },
    };
    // Numbers in a pair add up to 9 because the right channel counts backwards: 0 with 9, 2 with
    // 7, and in the button list 1 with 8, 3 with 6. Buttons 4 and 5 also add up to 9 but use
    // different images and are not linked.
    constexpr PanelPair sliderLinks[] = { { 0, 9 }, { 2, 7 } };
    constexpr PanelPair buttonLinks[] = { { 1, 8 }, { 3, 6 } };
}

MA_ELOPP::MA_ELOPP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Without this call the needles would stay at their initial frame until the first refresh.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void MA_ELOPP::resized() { widgets.layout(); }
void MA_ELOPP::refreshMeters() { widgets.refreshMeters (*unit); }
