#include "panels/units/DA_COMP2.h"

#include "session/Equip.h"
#include "panels/framework/SliderCustom.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                                 frames    x    y
        {  0, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   112,   42 },
        {  1, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   173,   42 },
        {  2, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   229,   59 },
        {  3, twoState,       "DA_COMP2/da_comp2_button_red.png",      0,   265,   59 },
        {  4, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   300,   59 },
        {  5, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   435,   59 },
        {  6, twoState,       "DA_COMP2/da_comp2_button_red.png",      0,   471,   59 },
        {  7, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   618,   42 },
        {  8, continuous,     "DA_COMP2/da_comp2_knob_90f.png",       90,   677,   42 },
        {  9, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   736,   59 },
        { 10, twoState,       "DA_COMP2/da_comp2_button_red.png",      0,   770,   59 },
        { 11, twoState,       "DA_COMP2/da_comp2_button_orange.png",   0,   805,   59 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "DA_COMP2/da_comp2_meter_90f.png",  90,  332,   10 },
        { 1, "DA_COMP2/da_comp2_meter_90f.png",  90,  509,   10 },
    };

    // Left control first.
    constexpr std::pair<int, int> sliderPairRows[] = { { 0, 7 }, { 1, 8 } };
    constexpr std::pair<int, int> buttonPairRows[] = { { 2, 9 }, { 3, 10 }, { 4, 11 } };
}

DA_COMP2::DA_COMP2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
    for (auto [left, right] : sliderPairRows)
        sliderPairs.push_back ({ widgets.getSlider (left), widgets.getSlider (right), 0.0f });
    for (auto [left, right] : buttonPairRows)
        buttonPairs.push_back ({ widgets.getButton (left), widgets.getButton (right), false });
    addLinkListeners();
}

DA_COMP2::~DA_COMP2()
{
    for (auto& pair : sliderPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }
    for (auto& pair : buttonPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }
}

void DA_COMP2::resized()
{
    widgets.layout();
}

void DA_COMP2::refreshMeters()
{
    widgets.refreshMeters (*unit);
}
