/*
 * Builds a two-channel panel from one table, with four knobs and a lamp strip for each channel,
 * and ties the channels' knobs together. The constructor registers the pairs once the widgets
 * exist. No meter is read there, so the strips get their first reading when refreshMeters is
 * called.
 */
#include "panels/units/WA_T805.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr auto knob = "WA_T805/knob_90f.png";

    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     knob,                                           90,   39,  104 },
        PanelControl {   1, continuous,     knob,                                           90,  150,  104 },
        PanelControl {   2, continuous,     knob,                                           90,  268,  104 },
        PanelControl {   3, continuous,     knob,                                           90,  378,  104 },
        PanelControl {   4, continuous,     knob,                                           90,  507,  104 },
        PanelControl {   5, continuous,     knob,                                           90,  618,  104 },
        PanelControl {   6, continuous,     knob,                                           90,  737,  104 },
        PanelControl {   7, continuous,     knob,                                           90,  846,  104 },
        PanelMeter   {   0,                 "WA_T805/lights_5f.png",                         5,  202,   42, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   1,                 "WA_T805/lights_5f.png",                         5,  670,   42, PanelMeterRule::segmentMaskWord },
    };

    // A right knob has its left partner's index plus 4, so 1 goes with 5. The third argument of
    // addLinkPairs stays empty because no row is a button.
    constexpr PanelPair sliderLinks[] = { { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
}

WA_T805::WA_T805 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.addLinkPairs (*this, sliderLinks, {});
}

void WA_T805::resized() { widgets.layout(); }
void WA_T805::refreshMeters() { widgets.refreshMeters (*unit); }
