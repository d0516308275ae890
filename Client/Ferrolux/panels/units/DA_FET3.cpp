#include "panels/units/DA_FET3.h"

#include "session/Equip.h"
#include "panels/framework/SliderCustom.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                        frames    x    y
        {  0, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,    66,   55 },
        {  1, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,    98,  133 },
        {  2, discrete,       "DA_FET3/fet3_knob2_6f.png",    6,   144,   55 },
        {  3, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   174,  133 },
        {  4, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   217,   55 },
        {  5, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   248,  133 },
        {  6, discrete,       "DA_FET3/fet3_switch_3f.png",   3,   338,  145 },
        {  7, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   411,  133 },
        {  8, discrete,       "DA_FET3/fet3_switch_3f.png",   3,   499,  145 },
        {  9, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   602,   55 },
        { 10, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   636,  133 },
        { 11, discrete,       "DA_FET3/fet3_knob2_6f.png",    6,   680,   55 },
        { 12, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   712,  133 },
        { 13, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   752,   55 },
        { 14, continuous,     "DA_FET3/fet3_knob1_90f.png",  90,   782,  133 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "DA_FET3/fet3_meter_90f.png",  90,  280,   10 },
        { 1, "DA_FET3/fet3_meter_90f.png",  90,  443,   10 },
    };

    // Left control first.
    constexpr std::pair<int, int> sliderPairRows[] = { { 0, 9 }, { 1, 10 }, { 2, 11 }, { 3, 12 }, { 4, 13 }, { 5, 14 }, { 6, 8 } };
}

DA_FET3::DA_FET3 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
    for (auto [left, right] : sliderPairRows)
        sliderPairs.push_back ({ widgets.getSlider (left), widgets.getSlider (right), 0.0f });
    addLinkListeners();
}

DA_FET3::~DA_FET3()
{
    for (auto& pair : sliderPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }
}

void DA_FET3::resized()
{
    widgets.layout();
}

void DA_FET3::refreshMeters()
{
    widgets.refreshMeters (*unit);
}
