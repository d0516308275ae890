/*
 * Builds two knobs from a table and links them as one pair.
 */
#include "panels/units/INFRA_TRANS.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete, "INFRA_TRANS/knob_2f.png", 2, 190, 43 },
        PanelControl {   1, discrete, "INFRA_TRANS/knob_2f.png", 2, 601, 43 },
    };

    // With only two positions these are still discrete knobs, not two-state switches, so the pair
    // goes in the slider list and the button list stays empty.
    constexpr PanelPair sliderLinks[] = { { 0, 1 } };
}

INFRA_TRANS::INFRA_TRANS (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void INFRA_TRANS::resized() { widgets.layout(); }
