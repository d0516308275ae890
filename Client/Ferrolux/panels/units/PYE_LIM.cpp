/*
 * Describes two channels of knobs, a switch between them and two meters in one constant table,
 * from which PanelWidgets builds the panel. The constructor first loads the meters, then registers
 * the left/right pairs; later meter updates come through refreshMeters().
 */
#include "panels/units/PYE_LIM.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget          image                           frames    x    y
        PanelControl {   0, continuous,     "PYE_LIM/pye_lim_knob1_90f.png",  90,   101,   46 },
        PanelControl {   1, discrete,       "PYE_LIM/pye_lim_knob2_6f.png",    6,   100,  136 },
        PanelControl {   2, discrete,       "PYE_LIM/pye_lim_knob3_21f.png",  21,   178,   44 },
        PanelControl {   3, discrete,       "PYE_LIM/pye_lim_knob4_5f.png",    5,   178,  135 },
        PanelControl {   4, twoState,       "PYE_LIM/pye_lim_link.png",        0,   430,  103 },
        PanelControl {   5, continuous,     "PYE_LIM/pye_lim_knob1_90f.png",  90,   661,   46 },
        PanelControl {   6, discrete,       "PYE_LIM/pye_lim_knob2_6f.png",    6,   660,  136 },
        PanelControl {   7, discrete,       "PYE_LIM/pye_lim_knob3_21f.png",  21,   738,   44 },
        PanelControl {   8, discrete,       "PYE_LIM/pye_lim_knob4_5f.png",    5,   738,  135 },
        PanelMeter   {   0,                 "PYE_LIM/pye_lim_meter_90f.png",  90,   262,   24 },
        PanelMeter   {   1,                 "PYE_LIM/pye_lim_meter_90f.png",  90,   480,   24 },
    };

    // The right channel's number is the left's plus 5, so knob 1 pairs with knob 6. Switch 4 lies
    // between the channels and has no partner.
    constexpr PanelPair sliderLinks[] = { { 0, 5 }, { 1, 6 }, { 2, 7 }, { 3, 8 } };
}

PYE_LIM::PYE_LIM (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Uses the base class's unit because e has already been moved from. Without this call the
    // meters would wait for the first refreshMeters() to get the unit's values.
    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void PYE_LIM::resized() { widgets.layout(); }
void PYE_LIM::refreshMeters() { widgets.refreshMeters (*unit); }
