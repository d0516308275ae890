/*
 * Builds a single-channel panel from a table and adds the lamp behaviour the table cannot express.
 * Control rows and meter rows go through the shared widget set, while two plain lamps are found by
 * row position and get their opacity here. The constructor puts lamps and segment meters in their
 * starting state; each later refresh first updates the table-driven meters and then the two
 * opacities. All readings come from the unit's meter values, of which 2 and 3 belong to the lamps.
 */
#include "panels/units/RND_MBT.h"

#include "panels/framework/FrameMaths.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/LED.h"
#include "panels/framework/PanelRules.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Parameter 12 has two rows, a button and a LO/HI picture, so both widgets show and set the
    // same value. From there on a row's position is one more than its control number: control 13
    // sits in row 14. Rows numbered -1 are bound to no parameter. Meter numbers jump from 1 to 4
    // because values 2 and 3 drive the two lamp rows. Adding or moving a row before the lamps
    // means changing the row constants below.
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "RND_MBT/knob_red_large_90f.png",               90,   19,  180 },
        PanelControl {   1, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,   80,  100 },
        PanelControl {   2, twoState,       "RND_MBT/button_green_2f.png",                   0,   93,  190 },
        PanelControl {   3, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,  157,  100 },
        PanelControl {   4, continuous,     "RND_MBT/knob_small_red_90f.png",               90,  158,  183 },
        PanelControl {   5, twoState,       "RND_MBT/button_green_2f.png",                   0,  213,  190 },
        PanelControl {   6, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,  245,  100 },
        PanelControl {   7, continuous,     "RND_MBT/knob_small_red_90f.png",               90,  246,  183 },
        PanelControl {   8, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,  318,  183 },
        PanelControl {   9, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,  339,  100 },
        PanelControl {  10, twoState,       "RND_MBT/button_green_2f.png",                   0,  370,  190 },
        PanelControl {  11, continuous,     "RND_MBT/knob_small_white_90f.png",             90,  400,  183 },
        PanelControl {  12, twoState,       "RND_MBT/button_white_2f.png",                   0,  454,  195 },
        PanelControl {  12, twoState,       "RND_MBT/LO_HI_2f.png",                          0,  456,  185 },
        PanelControl {  13, continuous,     "RND_MBT/knob_small_white_90f.png",             90,  459,  100 },
        PanelControl {  14, continuous,     "RND_MBT/knob_small_red_90f.png",               90,  479,  183 },
        PanelControl {  15, twoState,       "RND_MBT/button_green_2f.png",                   0,  547,  190 },
        PanelControl {  16, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,  566,  100 },
        PanelControl {  17, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,  586,  184 },
        PanelControl {  18, twoState,       "RND_MBT/button_blue_2f.png",                    0,  659,  190 },
        PanelControl {  19, continuous,     "RND_MBT/knob_small_navy_90f.png",              90,  653,  100 },
        PanelControl {  20, continuous,     "RND_MBT/knob_small_white_90f.png",             90,  699,  183 },
        PanelControl {  21, continuous,     "RND_MBT/knob_small_red_90f.png",               90,  742,  100 },
        PanelControl {  22, twoState,       "RND_MBT/button_yellow_2f.png",                  0,  758,  190 },
        PanelControl {  23, continuous,     "RND_MBT/knob_red_large_90f.png",               90,  811,  180 },
        PanelMeter   {   0,                 "RND_MBT/light_green_red_3f.png",                3,   13,  108, PanelMeterRule::colourLamp },
        PanelMeter   {   1,                 "RND_MBT/light_green_red_3f.png",                3,   60,  108, PanelMeterRule::colourLampRedAbove },
        PanelControl {  -1, led,            "RND_MBT/light_green_2f.png",                    0,  408,  110 },
        PanelControl {  -1, led,            "RND_MBT/light_red_2f.png",                      0,  708,  110 },
        PanelMeter   {   4,                 "RND_MBT/meter_lights_90f.png",                 17,  880,   94, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   5,                 "RND_MBT/meter_lights_90f.png",                 17,  915,   93, PanelMeterRule::segmentMaskWord },
        PanelControl {  24, twoState,       "RND_MBT/button_red_2f.png",                     0,  825,  108 },
    };

    // Rows of the two opacity lamps, and the segment meters among the meter rows.
    constexpr int greenLampRow = 27;
    constexpr int redLampRow = 28;
    // These count meter rows only, from 0, and not table rows: the two colour lamps are 0 and 1,
    // so the first segment meter is 2 although it reads meter value 4.
    constexpr int firstSegmentMeter = 2;
    constexpr int secondSegmentMeter = 3;
}

RND_MBT::RND_MBT (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Both lamps stay lit; only their opacity follows the levels. The colour lamps wait for
    // the first refresh, the segment meters show what the record already holds.
    for (auto row : { greenLampRow, redLampRow })
    {
        // The cast to a reference throws std::bad_cast if the row holds another kind of widget, so
        // a row constant that no longer matches the table shows up when the panel is built.
        auto& lamp = dynamic_cast<LED&> (*widgets.getWidget (row));
        lamp.setState (true);
        // A dim starting level, which stays until the first refresh replaces it with one computed
        // from the meter values.
        lamp.setAlpha (0.4f);
    }

    // Meter k reads value k + 2: meter 2 takes value 4 and meter 3 takes value 5, as in their
    // table rows. The 17 is the frame count of those rows and must change with them. Setting the
    // two frames directly leaves the colour lamps untouched, which a full refresh would not.
    for (auto k : { firstSegmentMeter, secondSegmentMeter })
        widgets.getMeter (k)->setFrame (frameForSegmentMask (maskWord (unit->meterValues[k + 2]), 17));
}

void RND_MBT::resized() { widgets.layout(); }

void RND_MBT::refreshMeters()
{
    // Covers the meter rows; the two lamp rows carry no meter number, so the lines below have to
    // set them separately.
    widgets.refreshMeters (*unit);
    widgets.getWidget (greenLampRow)->setAlpha (greenLampOpacity (unit->meterValues[2]));
    widgets.getWidget (redLampRow)->setAlpha (redLampOpacity (unit->meterValues[3]));
}
