/*
 * Describes the panel as a table of controls and leaves the work to PanelWidgets, which builds the
 * widgets from the table and places them in resized(). Two further tables pair the controls of the
 * left half with those of the right, and the constructor registers these links once the widgets
 * exist.
 */
#include "panels/units/AD_HAM2.h"

namespace
{
    using enum PanelWidgetKind;

    // The columns are control number, widget kind, image, frame count, x and y. Numbers 0 to 8
    // form the left half and 9 to 17 repeat it in the same order. The two-state switches give 0 as
    // their frame count.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState,       "AD_HAM2/switch_2f.png",                         0,   35,   80 },
        PanelControl {   1, twoState,       "AD_HAM2/switch_2f.png",                         0,   35,  120 },
        PanelControl {   2, twoState,       "AD_HAM2/switch_2f.png",                         0,   35,  160 },
        PanelControl {   3, continuous,     "AD_HAM2/knob_90f.png",                         90,  110,   46 },
        PanelControl {   4, discrete,       "AD_HAM2/knob_12f.png",                         12,  111,  145 },
        PanelControl {   5, continuous,     "AD_HAM2/knob_90f.png",                         90,  229,   46 },
        PanelControl {   6, discrete,       "AD_HAM2/knob_12f.png",                         12,  230,  145 },
        PanelControl {   7, continuous,     "AD_HAM2/knob_90f.png",                         90,  353,   46 },
        PanelControl {   8, discrete,       "AD_HAM2/knob_12f.png",                         12,  356,  145 },
        PanelControl {   9, twoState,       "AD_HAM2/switch_2f.png",                         0,  491,   80 },
        PanelControl {  10, twoState,       "AD_HAM2/switch_2f.png",                         0,  491,  120 },
        PanelControl {  11, twoState,       "AD_HAM2/switch_2f.png",                         0,  491,  160 },
        PanelControl {  12, continuous,     "AD_HAM2/knob_90f.png",                         90,  576,   46 },
        PanelControl {  13, discrete,       "AD_HAM2/knob_12f.png",                         12,  577,  145 },
        PanelControl {  14, continuous,     "AD_HAM2/knob_90f.png",                         90,  690,   46 },
        PanelControl {  15, discrete,       "AD_HAM2/knob_12f.png",                         12,  693,  145 },
        PanelControl {  16, continuous,     "AD_HAM2/knob_90f.png",                         90,  813,   46 },
        PanelControl {  17, discrete,       "AD_HAM2/knob_12f.png",                         12,  816,  145 },
    };
    // Pairs hold control numbers, not row positions, and each right control is its left twin plus
    // 9, as in 3 and 12. Renumbering a control in the table means changing its pair too.
    constexpr PanelPair sliderLinks[] = { { 3, 12 }, { 4, 13 }, { 5, 14 }, { 6, 15 }, { 7, 16 }, { 8, 17 } };
    constexpr PanelPair buttonLinks[] = { { 0, 9 }, { 1, 10 }, { 2, 11 } };
}

// The unit is moved into the base class, so e is empty afterwards and must not be used in the
// constructor body.
AD_HAM2::AD_HAM2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void AD_HAM2::resized() { widgets.layout(); }
