#include "panels/units/PYE_LIM.h"

#include "session/Equip.h"
#include "panels/framework/SliderCustom.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelControl controls[] = {
        //  #  widget          image                           frames    x    y
        {  0, continuous,     "PYE_LIM/pye_lim_knob1_90f.png",  90,   101,   46 },
        {  1, discrete,       "PYE_LIM/pye_lim_knob2_6f.png",    6,   100,  136 },
        {  2, discrete,       "PYE_LIM/pye_lim_knob3_21f.png",  21,   178,   44 },
        {  3, discrete,       "PYE_LIM/pye_lim_knob4_5f.png",    5,   178,  135 },
        {  4, twoState,       "PYE_LIM/pye_lim_link.png",        0,   430,  103 },
        {  5, continuous,     "PYE_LIM/pye_lim_knob1_90f.png",  90,   661,   46 },
        {  6, discrete,       "PYE_LIM/pye_lim_knob2_6f.png",    6,   660,  136 },
        {  7, discrete,       "PYE_LIM/pye_lim_knob3_21f.png",  21,   738,   44 },
        {  8, discrete,       "PYE_LIM/pye_lim_knob4_5f.png",    5,   738,  135 },
    };

    constexpr PanelMeter meters[] = {
        { 0, "PYE_LIM/pye_lim_meter_90f.png",  90,  262,   24 },
        { 1, "PYE_LIM/pye_lim_meter_90f.png",  90,  480,   24 },
    };

    // Left control first.
    constexpr std::pair<int, int> sliderPairRows[] = { { 0, 5 }, { 1, 6 }, { 2, 7 }, { 3, 8 } };
}

PYE_LIM::PYE_LIM (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundImage),
      widgets (*this, s, params, controls, meters)
{
    widgets.refreshMeters (*unit);
    for (auto [left, right] : sliderPairRows)
        sliderPairs.push_back ({ widgets.getSlider (left), widgets.getSlider (right), 0.0f });
    addLinkListeners();
}

PYE_LIM::~PYE_LIM()
{
    for (auto& pair : sliderPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }
}

void PYE_LIM::resized()
{
    widgets.layout();
}

void PYE_LIM::refreshMeters()
{
    widgets.refreshMeters (*unit);
}
