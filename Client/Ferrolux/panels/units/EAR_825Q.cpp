/*
 * Builds the panel from a table of 22 controls and two lists that tie them together in pairs. The
 * constructor gives the table to widgets first and then registers the pairs, which refer to
 * controls by number. There are no meter rows and no meter refresh here, so after construction the
 * only work left is the layout in resized().
 */
#include "panels/units/EAR_825Q.h"

namespace
{
    using enum PanelWidgetKind;

    // Even numbers form the upper row and odd numbers the lower one: control 4 is at y 16 and its
    // partner 5 at y 176. The link lists rely on this numbering, so renumbering a row means
    // changing its pair too.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState,       "EAR_825Q/switch_2f.png",                        0,    3,    7 },
        PanelControl {   1, twoState,       "EAR_825Q/switch_2f.png",                        0,    3,  140 },
        PanelControl {   2, discrete,       "EAR_825Q/triangle_knob_4f.png",                 4,   42,   48 },
        PanelControl {   3, discrete,       "EAR_825Q/triangle_knob_4f.png",                 4,   32,  208 },
        PanelControl {   4, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  130,   16 },
        PanelControl {   5, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  119,  176 },
        PanelControl {   6, discrete,       "EAR_825Q/triangle_knob_6f.png",                 6,  213,   48 },
        PanelControl {   7, discrete,       "EAR_825Q/triangle_knob_6f.png",                 6,  205,  208 },
        PanelControl {   8, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  320,   16 },
        PanelControl {   9, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  309,  176 },
        PanelControl {  10, discrete,       "EAR_825Q/triangle_knob_5f.png",                 5,  395,   45 },
        PanelControl {  11, discrete,       "EAR_825Q/triangle_knob_5f.png",                 5,  385,  205 },
        PanelControl {  12, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  500,   16 },
        PanelControl {  13, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  490,  176 },
        PanelControl {  14, discrete,       "EAR_825Q/triangle_knob_5f.png",                 5,  573,   45 },
        PanelControl {  15, discrete,       "EAR_825Q/triangle_knob_5f.png",                 5,  566,  205 },
        PanelControl {  16, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  677,   16 },
        PanelControl {  17, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  670,  176 },
        PanelControl {  18, discrete,       "EAR_825Q/triangle_knob2_4f.png",                4,  755,   45 },
        PanelControl {  19, discrete,       "EAR_825Q/triangle_knob2_4f.png",                4,  751,  205 },
        PanelControl {  20, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  856,   16 },
        PanelControl {  21, continuous,     "EAR_825Q/round_knob_90f.png",                  90,  852,  176 },
    };
    // Stepped and continuous knobs both count as sliders here: { 2, 3 } joins two 4-frame knobs
    // and { 4, 5 } two 90-frame ones. Both knobs of a pair have the same frame count.
    constexpr PanelPair sliderLinks[] = { { 2, 3 }, { 4, 5 }, { 6, 7 }, { 8, 9 }, { 10, 11 }, { 12, 13 }, { 14, 15 }, { 16, 17 }, { 18, 19 }, { 20, 21 } };
    // The two switches are the only two-state controls, so this one pair completes the set: ten
    // slider pairs and one button pair cover all 22 controls once.
    constexpr PanelPair buttonLinks[] = { { 0, 1 } };
}

EAR_825Q::EAR_825Q (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Both lists are arrays of PanelPair, so only the argument order tells sliders from buttons.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void EAR_825Q::resized() { widgets.layout(); }
