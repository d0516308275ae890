/*
 * Builds a panel whose knobs and switches come from one table, with two segment bars and two glow
 * lamps added by hand. PanelWidgets places the table's controls, while the bars and lamps draw
 * from two layout records filled by the constructor. Each refresh looks up the unit's meter values
 * by the index held in the indicator: values 0 and 1 serve as bit masks for the bars, values 2 and
 * 3 as opacity for the lamps.
 */
#include "panels/units/SSL_FUSION.h"

#include "panels/framework/FrameMaths.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // The first column, not the row's place, gives the control index: control 3 stands before 2.
    // The last two rows are hidden, so their 0, 0 position is never seen.
    constexpr PanelRow rows[] = {
        //               #  widget          image                               frames    x    y
        PanelControl {   0, continuous,     "SSL_FUSION/fusion_black_90f.png",    90,    42,   52 },
        PanelControl {   1, discrete,       "SSL_FUSION/fusion_black_4f.png",      4,    49,  150 },
        PanelControl {   3, twoState,       "SSL_FUSION/fusion_in.png",            0,   160,  150 },
        PanelControl {   2, continuous,     "SSL_FUSION/fusion_green_90f.png",    90,   129,   82 },
        PanelControl {   4, continuous,     "SSL_FUSION/fusion_green_90f.png",    90,   193,   82 },
        PanelControl {   5, continuous,     "SSL_FUSION/fusion_purple_90f.png",   90,   263,  115 },
        PanelControl {   6, discrete,       "SSL_FUSION/fusion_purple_4f.png",     4,   282,   29 },
        PanelControl {   7, twoState,       "SSL_FUSION/fusion_in.png",            0,   318,  150 },
        PanelControl {   8, discrete,       "SSL_FUSION/fusion_pink_4f.png",       4,   352,   29 },
        PanelControl {   9, continuous,     "SSL_FUSION/fusion_pink_90f.png",     90,   371,  115 },
        PanelControl {  10, continuous,     "SSL_FUSION/fusion_orange_90f.png",   90,   441,   82 },
        PanelControl {  11, twoState,       "SSL_FUSION/fusion_in.png",            0,   475,  150 },
        PanelControl {  12, continuous,     "SSL_FUSION/fusion_orange_90f.png",   90,   508,   82 },
        PanelControl {  13, continuous,     "SSL_FUSION/fusion_blue_90f.png",     90,   587,   82 },
        PanelControl {  14, twoState,       "SSL_FUSION/fusion_in.png",            0,   627,  150 },
        PanelControl {  15, continuous,     "SSL_FUSION/fusion_blue_90f.png",     90,   660,   82 },
        PanelControl {  16, twoState,       "SSL_FUSION/fusion_transformer.png",   0,   700,  150 },
        PanelControl {  17, continuous,     "SSL_FUSION/fusion_black_90f.png",    90,   733,   76 },
        PanelControl {  18, twoState,       "SSL_FUSION/fusion_insert.png",        0,     0,    0, PanelFlag::hidden },
        PanelControl {  19, twoState,       "SSL_FUSION/fusion_preeq.png",         0,     0,    0, PanelFlag::hidden },
    };

    constexpr auto ledImage = "SSL_FUSION/ssl_green_led.png";

    FillBitMapLayout makeBarLayout()
    {
        // Fifteen segments, 4 high at a step of 7, span 14 * 7 + 4 = 102 pixels, which fits the
        // bar height of 105 set in resized().
        FillBitMapLayout layout;
        layout.count = 15;
        layout.shape = 0;
        layout.segmentWidth = 16;
        layout.segmentHeight = 4;
        layout.originX = 6;
        layout.originY = 1;
        layout.step = 7.0f;
        layout.horizontal = false;
        layout.forwardOrder = false;  // bit 0 is the bottom segment
        // Alpha 0 makes an unlit segment transparent.
        layout.offColour = juce::Colour (0x00000000u);

        // One colour is pushed per bit, so the list always has count entries. Bits 0 to 6 are
        // green and 7 to 14 red, giving seven green segments at the bottom and eight red above.
        for (int bit = 0; bit < layout.count; ++bit)
            layout.onColours.push_back (juce::Colour (bit < 7 ? 0xff60a229u : 0xffdc2718u));

        return layout;
    }
}

// C++ builds members in the order of their declaration, whatever this list says, so moving a
// layout below the indicators in the class would hand them the address of an unbuilt record.
SSL_FUSION::SSL_FUSION (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      barLayout (makeBarLayout()),
      lampLayout { 0, 13, 7, juce::Colour (0xff34b95cu) },
      widgets (*this, s, params, rows),
      bar0 (0, &barLayout),
      bar1 (1, &barLayout),
      lamp2 (2, &lampLayout),
      lamp3 (3, &lampLayout),
      led2 (ledImage),
      led3 (ledImage)
{
    // Each glow lamp lies over its LED.
    for (auto* c : std::initializer_list<juce::Component*> { &bar0, &bar1, &led2, &lamp2, &led3, &lamp3 })
        addAndMakeVisible (c);

    showBarMasks();

    for (auto* led : { &led2, &led3 })
    {
        // The LED keeps its on image at 40 % opacity from here on; only the lamp above it follows
        // the meter.
        led->setState (true);
        led->setAlpha (0.4f);
    }
}

void SSL_FUSION::resized()
{
    widgets.layout();
    bar0.setBounds (824, 23, 16, 105);
    bar1.setBounds (849, 23, 16, 105);
    // Each lamp sits one pixel to the right of its LED (132 against 131, 443 against 442), so the
    // two must be moved together.
    led2.setBounds (131, 35, led2.getLampWidth(), led2.getLampHeight());
    lamp2.setBounds (132, 35, 13, 7);
    led3.setBounds (442, 34, led3.getLampWidth(), led3.getLampHeight());
    lamp3.setBounds (443, 34, 13, 7);
}

// The meter value is read as a set of segment bits, not as a level: a mask of 0x7F lights bits 0
// to 6, the seven green segments.
void SSL_FUSION::showBarMasks()
{
    // A bar repaints only when its mask changes.
    for (auto* bar : { &bar0, &bar1 })
        bar->setMask ((int) maskForMeterValue (unit->meterValues[bar->meterIndex], MaskSource::low32Of64));
}

void SSL_FUSION::refreshMeters()
{
    showBarMasks();

    // Values beyond 0..1 are clamped: 1.2 is fully lit. A lamp repaints only on a change.
    for (auto* lamp : { &lamp2, &lamp3 })
    {
        const auto value = unit->meterValues[lamp->meterIndex];

        // Opacities are compared rather than raw values, so a move from 1.0 to 1.2 causes no
        // update.
        if (fillAlpha (value) != lamp->alpha)
            lamp->setMeterValue (value);
    }
}
