/*
 * Shows fourteen controls and six lamp meters from one table, with no links between controls. The
 * constructor turns the table into widgets, and resized() has them placed. Each call of
 * refreshMeters() passes the unit on to widgets, which applies the rule named in each meter row.
 */
#include "panels/units/ELY_XMAX.h"

namespace
{
    using enum PanelWidgetKind;

    // The meters run down each column before moving right: 0 and 1 share x 520, 2 and 3 share x
    // 578, and 4 and 5 share x 642, at y 70 and 95. The rule has to suit the image, so the 8-frame
    // strips use eighths and the 3-frame strips use thirds. Changing a strip's frame count means
    // choosing its rule again.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "ELY_XMAX/knob_90f.png",                        90,   25,   24 },
        PanelControl {   1, continuous,     "ELY_XMAX/knob_90f.png",                        90,  116,   24 },
        PanelControl {   2, continuous,     "ELY_XMAX/knob_90f.png",                        90,  207,   24 },
        PanelControl {   3, continuous,     "ELY_XMAX/knob_90f.png",                        90,   25,  100 },
        PanelControl {   4, continuous,     "ELY_XMAX/knob_90f.png",                        90,  118,  100 },
        PanelControl {   5, continuous,     "ELY_XMAX/knob_90f.png",                        90,  207,  102 },
        PanelControl {   6, twoState,       "ELY_XMAX/button_2f.png",                        0,  314,   71 },
        PanelControl {   7, twoState,       "ELY_XMAX/button_2f.png",                        0,  365,   71 },
        PanelControl {   8, continuous,     "ELY_XMAX/knob_90f.png",                        90,  680,   26 },
        PanelControl {   9, continuous,     "ELY_XMAX/knob_90f.png",                        90,  770,   26 },
        PanelControl {  10, continuous,     "ELY_XMAX/knob_90f.png",                        90,  858,   26 },
        PanelControl {  11, continuous,     "ELY_XMAX/knob_90f.png",                        90,  680,  101 },
        PanelControl {  12, continuous,     "ELY_XMAX/knob_90f.png",                        90,  773,  100 },
        PanelControl {  13, continuous,     "ELY_XMAX/knob_90f.png",                        90,  858,  103 },
        PanelMeter   {   0,                 "ELY_XMAX/meter_red_8f.png",                     8,  520,   70, PanelMeterRule::eighths },
        PanelMeter   {   1,                 "ELY_XMAX/meter_red_8f.png",                     8,  520,   95, PanelMeterRule::eighths },
        PanelMeter   {   2,                 "ELY_XMAX/meter_red_8f.png",                     8,  578,   70, PanelMeterRule::eighths },
        PanelMeter   {   3,                 "ELY_XMAX/meter_yellow_8f.png",                  8,  578,   95, PanelMeterRule::eighths },
        PanelMeter   {   4,                 "ELY_XMAX/meter_3f.png",                         3,  642,   70, PanelMeterRule::thirds },
        PanelMeter   {   5,                 "ELY_XMAX/meter_3f.png",                         3,  642,   95, PanelMeterRule::thirds },
    };
}

// The base class is built before any member, and backgroundFile can be passed to it because it is
// a static constant. No meter refresh happens here, so the first one comes from a later call of
// refreshMeters().
ELY_XMAX::ELY_XMAX (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void ELY_XMAX::resized() { widgets.layout(); }
void ELY_XMAX::refreshMeters() { widgets.refreshMeters (*unit); }
