/*
 * Builds the panel from a table of rows and links six knob pairs across the channels. PanelWidgets
 * does the layout and moves the meter when refreshMeters hands it the unit.
 */
#include "panels/units/GYRAF_G24.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The first number, not the place in the table, identifies a control: 12 comes after 15 here.
    // Rows can therefore be reordered as long as each keeps its number.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous, "GYRAF_G24/knob_large_90f.png", 90, 60, 11 },
        PanelControl {   1, continuous, "GYRAF_G24/knob_large_90f.png", 90, 60, 120 },
        PanelControl {   2, continuous, "GYRAF_G24/knob_large_90f.png", 90, 145, 11 },
        PanelControl {   3, continuous, "GYRAF_G24/knob_large_90f.png", 90, 145, 120 },
        PanelControl {   4, continuous, "GYRAF_G24/knob_large_90f.png", 90, 234, 11 },
        PanelControl {   5, continuous, "GYRAF_G24/knob_large_90f.png", 90, 234, 120 },
        PanelControl {   6, continuous, "GYRAF_G24/knob_large_90f.png", 90, 321, 11 },
        PanelControl {   7, continuous, "GYRAF_G24/knob_large_90f.png", 90, 321, 120 },
        PanelControl {   8, continuous, "GYRAF_G24/knob_large_90f.png", 90, 408, 11 },
        PanelControl {   9, continuous, "GYRAF_G24/knob_large_90f.png", 90, 408, 120 },
        PanelControl {  10, continuous, "GYRAF_G24/knob_large_90f.png", 90, 490, 11 },
        PanelControl {  11, continuous, "GYRAF_G24/knob_large_90f.png", 90, 490, 120 },
        PanelControl {  13, continuous, "GYRAF_G24/knob_large_90f.png", 90, 588, 11 },
        PanelControl {  14, continuous, "GYRAF_G24/knob_large_90f.png", 90, 588, 120 },
        PanelControl {  15, discrete, "GYRAF_G24/knob_small_3f.png", 3, 840, 24 },
        PanelControl {  12, continuous, "GYRAF_G24/knob_small_90f.png", 90, 842, 140 },
        PanelMeter   {   0, "GYRAF_G24/meter_90f.png", 90, 676, 24 },
    };

    // The two knobs of a pair share a column, one above the other: 0 is at (60, 11) and 1 at (60,
    // 120). Sharing a column does not make a pair, though: 13 and 14 do so as well, but they are
    // left out like 12 and 15.
    constexpr PanelPair sliderLinks[] = { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 }, { 8, 9 }, { 10, 11 } };
}

GYRAF_G24::GYRAF_G24 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void GYRAF_G24::resized() { widgets.layout(); }
void GYRAF_G24::refreshMeters() { widgets.refreshMeters (*unit); }
