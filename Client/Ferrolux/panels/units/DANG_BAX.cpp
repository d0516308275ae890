/*
 * Builds nine controls from a table and links the two pairs of continuous knobs in the middle. The
 * stepped knobs and the button have no partner, so they stay out of the links.
 */
#include "panels/units/DANG_BAX.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete, "DANG_BAX/knob_small_8f.png", 8, 88, 49 },
        PanelControl {   1, discrete, "DANG_BAX/knob_small_8f.png", 8, 177, 49 },
        PanelControl {   2, continuous, "DANG_BAX/knob_large_90f.png", 90, 278, 41 },
        PanelControl {   3, continuous, "DANG_BAX/knob_large_90f.png", 90, 385, 41 },
        PanelControl {   4, continuous, "DANG_BAX/knob_large_90f.png", 90, 495, 41 },
        PanelControl {   5, continuous, "DANG_BAX/knob_large_90f.png", 90, 604, 41 },
        PanelControl {   6, discrete, "DANG_BAX/knob_small_8f.png", 8, 711, 49 },
        PanelControl {   7, discrete, "DANG_BAX/knob_small_8f.png", 8, 805, 49 },
        PanelControl {   8, twoState, "DANG_BAX/button_2f.png", 0, 459, 114 },
    };

    // Partners are neighbours by number: 2 goes with 3 and 4 with 5, not 2 with 4.
    constexpr PanelPair sliderLinks[] = { { 2, 3 }, { 4, 5 } };
}

DANG_BAX::DANG_BAX (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The empty list means no button pairs, as 8 is the only button.
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void DANG_BAX::resized() { widgets.layout(); }
