/*
 * Sets out fifteen controls and two meters for a two-channel compressor. widgets creates them from
 * rows when the panel is built, after which the meters take a first reading and seven left/right
 * pairs are registered. Layout and later meter updates go straight through to widgets.
 */
#include "panels/units/DA_FET3.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                        frames    x    y
        PanelControl {   0, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,    66,   55 },
        PanelControl {   1, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,    98,  133 },
        PanelControl {   2, discrete,       "DA_FET3/fet3_knob2_6f.png",    6,   144,   55 },
        PanelControl {   3, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   174,  133 },
        PanelControl {   4, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   217,   55 },
        PanelControl {   5, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   248,  133 },
        PanelControl {   6, discrete,       "DA_FET3/fet3_switch_3f.png",   3,   338,  145 },
        PanelControl {   7, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   411,  133 },
        PanelControl {   8, discrete,       "DA_FET3/fet3_switch_3f.png",   3,   499,  145 },
        PanelControl {   9, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   602,   55 },
        PanelControl {  10, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   636,  133 },
        PanelControl {  11, discrete,       "DA_FET3/fet3_knob2_6f.png",    6,   680,   55 },
        PanelControl {  12, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   712,  133 },
        PanelControl {  13, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   752,   55 },
        PanelControl {  14, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   782,  133 },
        PanelMeter   {   0,                 "DA_FET3/fet3_meter_90f.png",  90,   280,   10 },
        PanelMeter   {   1,                 "DA_FET3/fet3_meter_90f.png",  90,   443,   10 },
    };

    // The first six pairs are 9 apart, but the three-position switches are 6 and 8, only 2 apart.
    // Knob 7 sits between them and has no partner. Each pair joins rows of the same kind and frame
    // count: 2 and 11 are both discrete with 6 frames.
    constexpr PanelPair sliderLinks[] = { { 0, 9 }, { 1, 10 }, { 2, 11 }, { 3, 12 }, { 4, 13 }, { 5, 14 }, { 6, 8 } };
}

DA_FET3::DA_FET3 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.refreshMeters (*unit);
    // The table has no two-state rows, so the button list is empty.
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void DA_FET3::resized() { widgets.layout(); }
void DA_FET3::refreshMeters() { widgets.refreshMeters (*unit); }
