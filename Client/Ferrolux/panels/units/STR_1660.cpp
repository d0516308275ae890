#include "panels/units/STR_1660.h"

#include "session/Equip.h"
#include "panels/framework/SliderCustom.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                           frames    x    y
        {  0, continuous,     "STR_1660/strohm_knob1_90f.png",  90,    85,   15 },
        {  1, continuous,     "STR_1660/strohm_knob1_90f.png",  90,    85,   98 },
        {  2, continuous,     "STR_1660/strohm_knob1_90f.png",  90,    85,  185 },
        {  3, discrete,       "STR_1660/strohm_knob2_6f.png",    6,   181,   15 },
        {  4, discrete,       "STR_1660/strohm_knob3_12f.png",  12,   181,   98 },
        {  5, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   184,  185 },
        {  9, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   752,   15 },
        { 10, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   752,   98 },
        { 11, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   752,  185 },
        {  6, discrete,       "STR_1660/strohm_knob2_6f.png",    6,   644,   15 },
        {  7, discrete,       "STR_1660/strohm_knob3_12f.png",  12,   644,   98 },
        {  8, continuous,     "STR_1660/strohm_knob1_90f.png",  90,   644,  185 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "STR_1660/strohm_meter_90f.png",  90,  285,   40 },
        { 1, "STR_1660/strohm_meter_90f.png",  90,  465,   40 },
    };

    // Left control first.
    constexpr std::pair<int, int> sliderPairRows[] = { { 0, 9 }, { 1, 10 }, { 2, 11 }, { 3, 6 }, { 4, 7 }, { 5, 8 } };
}

STR_1660::STR_1660 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
    for (auto [left, right] : sliderPairRows)
        sliderPairs.push_back ({ widgets.getSlider (left), widgets.getSlider (right), 0.0f });
    addLinkListeners();
}

STR_1660::~STR_1660()
{
    for (auto& pair : sliderPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }
}

void STR_1660::resized()
{
    widgets.layout();
}

void STR_1660::refreshMeters()
{
    widgets.refreshMeters (*unit);
}
