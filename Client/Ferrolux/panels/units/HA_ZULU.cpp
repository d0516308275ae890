/*
 * Builds ten stepped knobs from a table and links them in five left and right pairs. There is no
 * meter row, so the class has no meter refresh and only passes resizing on to PanelWidgets.
 */
#include "panels/units/HA_ZULU.h"

namespace
{
    using enum PanelWidgetKind;

    // Control numbers do not follow the positions on the panel: 8 and 9 are the leftmost knobs, at
    // x 96.
    constexpr PanelRow rows[] = {
        PanelControl {   0, discrete,       "HA_ZULU/knob_4f.png",                           4,  240,   47 },
        PanelControl {   1, discrete,       "HA_ZULU/knob_12f.png",                         12,  351,   31 },
        PanelControl {   2, discrete,       "HA_ZULU/knob_11f.png",                         11,  482,   29 },
        PanelControl {   3, discrete,       "HA_ZULU/knob_3f.png",                           3,  608,   34 },
        PanelControl {   4, discrete,       "HA_ZULU/knob_4f.png",                           4,  241,  217 },
        PanelControl {   5, discrete,       "HA_ZULU/knob_12f.png",                         12,  353,  228 },
        PanelControl {   6, discrete,       "HA_ZULU/knob_11f.png",                         11,  482,  226 },
        PanelControl {   7, discrete,       "HA_ZULU/knob_3f.png",                           3,  608,  227 },
        PanelControl {   8, discrete,       "HA_ZULU/knob_4f.png",                           4,   96,   47 },
        PanelControl {   9, discrete,       "HA_ZULU/knob_4f.png",                           4,   96,  217 },
    };
    // The first four pairs lie four numbers apart, but 8 pairs with 9, so a partner cannot be
    // worked out by adding a fixed offset. Partners have equal frame counts.
    constexpr PanelPair sliderLinks[] = { { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 }, { 8, 9 } };
}

HA_ZULU::HA_ZULU (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void HA_ZULU::resized() { widgets.layout(); }
