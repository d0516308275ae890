/*
 * Shows a panel whose upper and lower controls are linked in pairs, with two segment meters and
 * two bulbs. The bulb images stay in their off state; the glow components give the light, their
 * alpha following unit readings 0 and 1, while `widgets` serves the meters. The table, the bulb
 * rows and the link pairs depend on each other and have to change together.
 */
#include "panels/units/AS_XL305R.h"

#include "panels/framework/LED.h"
#include "panels/framework/PanelRules.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "AS_XL305R/knob_90f.png",                       90,  129,   38 },
        PanelControl {   1, continuous,     "AS_XL305R/knob_90f.png",                       90,  129,  154 },
        PanelControl {   2, continuous,     "AS_XL305R/knob_90f.png",                       90,  208,   38 },
        PanelControl {   3, continuous,     "AS_XL305R/knob_90f.png",                       90,  208,  154 },
        PanelControl {   4, continuous,     "AS_XL305R/knob_90f.png",                       90,  286,   38 },
        PanelControl {   5, continuous,     "AS_XL305R/knob_90f.png",                       90,  286,  154 },
        PanelControl {   6, continuous,     "AS_XL305R/knob_90f.png",                       90,  363,   38 },
        PanelControl {   7, continuous,     "AS_XL305R/knob_90f.png",                       90,  363,  154 },
        PanelControl {   8, continuous,     "AS_XL305R/knob_90f.png",                       90,  442,   38 },
        PanelControl {   9, continuous,     "AS_XL305R/knob_90f.png",                       90,  442,  154 },
        PanelControl {  10, continuous,     "AS_XL305R/knob_90f.png",                       90,  517,   38 },
        PanelControl {  11, continuous,     "AS_XL305R/knob_90f.png",                       90,  517,  154 },
        PanelControl {  12, twoState,       "AS_XL305R/switch_2f.png",                       0,  605,   41 },
        PanelControl {  13, twoState,       "AS_XL305R/switch_2f.png",                       0,  605,  157 },
        PanelControl {  14, twoState,       "AS_XL305R/button_2f.png",                       0,  684,   39 },
        PanelControl {  15, twoState,       "AS_XL305R/button_2f.png",                       0,  684,  153 },
        PanelControl {  -1, led,            "AS_XL305R/red_bulb_2f.png",                     0,   94,   49 },
        PanelControl {  -1, led,            "AS_XL305R/red_bulb_2f.png",                     0,   94,  165 },
        PanelMeter   {   2,                 "AS_XL305R/meter_9f.png",                        9,  780,   91, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   3,                 "AS_XL305R/meter_9f.png",                        9,  780,  144, PanelMeterRule::segmentMaskWord },
    };

    // Zero-based positions in `rows`: sixteen controls, 0 to 15, come first, so the bulbs are 16
    // and 17. Both carry control number -1 and cannot be told apart by it; a row inserted above
    // them shifts these values.
    constexpr int leftBulbRow = 16;
    constexpr int rightBulbRow = 17;
    // Each pair joins the upper and lower control of one column; for these rows the position
    // equals the control number.
    constexpr PanelPair sliderLinks[] = { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 }, { 8, 9 }, { 10, 11 } };
    constexpr PanelPair buttonLinks[] = { { 12, 13 } };
}

AS_XL305R::AS_XL305R (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    for (auto row : { leftBulbRow, rightBulbRow })
    {
        // The reference cast throws std::bad_cast if the row is not an LED, so a wrong row
        // constant fails as the panel is built.
        auto& bulb = dynamic_cast<LED&> (*widgets.getWidget (row));
        bulb.setState (false);
        bulb.setAlpha (0.9f);
    }

    // The glows lie over the bulbs and every other child, dark until the first refresh.
    for (auto* glow : { &leftGlow, &rightGlow })
    {
        addAndMakeVisible (*glow);
        glow->setAlwaysOnTop (true);
    }

    widgets.refreshMeters (*unit);
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void AS_XL305R::resized()
{
    widgets.layout();
    // Each glow sits 8 to the right of and 9 below its bulb's table position: 94 + 8 = 102, 49 + 9
    // = 58 and 165 + 9 = 174.
    leftGlow.setBounds (102, 58, glowStyle.width, glowStyle.height);
    rightGlow.setBounds (102, 174, glowStyle.width, glowStyle.height);
}

void AS_XL305R::refreshMeters()
{
    widgets.refreshMeters (*unit);

    for (auto* glow : { &leftGlow, &rightGlow })
    {
        const auto alpha = glowAlpha (unit->meterValues[glow->meterIndex]);

        // A repaint is asked for only when the alpha has changed, so a steady reading costs no
        // drawing.
        if (alpha != glow->alpha)
        {
            glow->alpha = alpha;
            glow->repaint();
        }
    }
}
