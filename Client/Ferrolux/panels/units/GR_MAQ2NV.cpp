/*
 * Runs a panel whose band selectors are lamps that ignore the mouse, each stepped by a separate
 * push button. PanelWidgets builds the controls from the rows table, and the bands table ties each
 * enable switch to its lamp. A click enters buttonClicked, which steps a stage lamp or sets the
 * bypass lamp; updateStageLamps then shows or hides the stage lamps, and paintOverChildren fills
 * the places of hidden ones. The enable state is read from the switches each time, so there is no
 * second copy to keep in step.
 */
#include "panels/units/GR_MAQ2NV.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/SliderCustom.h"
#include "panels/framework/LED.h"
#include "panels/framework/PanelRules.h"

namespace
{
    using enum PanelWidgetKind;
    using PanelFlag::ignoresMouse;

    constexpr auto button = "GR_MAQ2NV/button_2f.png";

    // Rows 0 to 26 carry a control number equal to their place. Rows 27 to 31 carry -1 and are
    // fetched by place alone, so adding or moving a row above them shifts what bypassLampRow and
    // firstStageButtonRow must say.
    constexpr PanelRow rows[] = {
        PanelControl {  0, twoState,    button,                              0,  47,  35 },
        PanelControl {  1, discrete,    "GR_MAQ2NV/knob_7f.png",             7,  31, 162 },
        PanelControl {  2, twoState,    button,                              0, 123,  35 },
        PanelControl {  3, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 112,  74 },
        PanelControl {  4, discrete,    "GR_MAQ2NV/knob_7f.png",             7, 116, 162 },
        PanelControl {  5, discrete,    "GR_MAQ2NV/light_2_stage.png",       2, 122,  20, ignoresMouse },
        PanelControl {  6, twoState,    button,                              0, 212,  35 },
        PanelControl {  7, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 201,  74 },
        PanelControl {  8, discrete,    "GR_MAQ2NV/knob_10f.png",           10, 205, 166 },
        PanelControl {  9, discrete,    "GR_MAQ2NV/light_3_stage.png",       3, 205,  20, ignoresMouse },
        PanelControl { 10, twoState,    button,                              0, 297,  35 },
        PanelControl { 11, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 288,  74 },
        PanelControl { 12, discrete,    "GR_MAQ2NV/knob_10f.png",           10, 290, 166 },
        PanelControl { 13, discrete,    "GR_MAQ2NV/light_3_stage.png",       3, 292,  20, ignoresMouse },
        PanelControl { 14, twoState,    button,                              0, 384,  35 },
        PanelControl { 15, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 377,  74 },
        PanelControl { 16, discrete,    "GR_MAQ2NV/knob_7f.png",             7, 379, 162 },
        PanelControl { 17, discrete,    "GR_MAQ2NV/light_2_stage.png",       2, 385,  20, ignoresMouse },
        PanelControl { 18, discrete,    "GR_MAQ2NV/knob_7f.png",             7, 514, 162 },
        PanelControl { 19, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 594,  74 },
        PanelControl { 20, discrete,    "GR_MAQ2NV/knob_7f.png",             7, 599, 162 },
        PanelControl { 21, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 681,  74 },
        PanelControl { 22, discrete,    "GR_MAQ2NV/knob_10f.png",           10, 688, 166 },
        PanelControl { 23, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 768,  74 },
        PanelControl { 24, discrete,    "GR_MAQ2NV/knob_10f.png",           10, 772, 166 },
        PanelControl { 25, continuous,  "GR_MAQ2NV/knob_23f.png",           23, 854,  74 },
        PanelControl { 26, discrete,    "GR_MAQ2NV/knob_7f.png",             7, 861, 162 },
        PanelControl { -1, led,         "GR_MAQ2NV/red_light_2f.png",        0,  48,  20 },  // 27: bypass lamp
        PanelControl { -1, imageButton, button,                              0, 144,  35 },  // 28..31: stage buttons
        PanelControl { -1, imageButton, button,                              0, 233,  35 },
        PanelControl { -1, imageButton, button,                              0, 318,  35 },
        PanelControl { -1, imageButton, button,                              0, 405,  35 },
    };

    constexpr int bypassLampRow = 27;
    constexpr int firstStageButtonRow = 28;
    constexpr int bypassSwitch = 0;

    // enable and lamp are control numbers. steps matches the frame count in the lamp's row, and it
    // also picks which all-off picture is drawn.
    struct Band
    {
        int enable;
        int lamp;
        int steps;
        const char* buttonName;
    };

    // The order must follow rows 28 to 31, because a band's index is added to the first of them:
    // band 1 has enable switch 6, lamp 9 with three steps, and the push button in row 29.
    constexpr Band bands[GR_MAQ2NV::numBands] = {
        { 2, 5, 2, "Lo Shelf" },
        { 6, 9, 3, "Lo Mid Q" },
        { 10, 13, 3, "Hi Mid Q" },
        { 14, 17, 2, "Hi Shelf" },
    };

    // Both halves of a pair have the same kind and frame count, as with 8 and 22 at ten frames.
    // The switches and lamps (0, 2, 5, 6, 9, 10, 13, 14, 17) have no partner and stay out.
    constexpr PanelPair sliderLinks[] = { { 1, 18 }, { 3, 19 }, { 4, 20 }, { 7, 21 }, { 8, 22 },
                                          { 11, 23 }, { 12, 24 }, { 15, 25 }, { 16, 26 } };
}

GR_MAQ2NV::GR_MAQ2NV (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows),
      twoStageAllOff (EquipImages::loadEquipmentImage ("GR_MAQ2NV/light_2_stage_alloff.png")),
      threeStageAllOff (EquipImages::loadEquipmentImage ("GR_MAQ2NV/light_3_stage_alloff.png"))
{
    widgets.getButton (bypassSwitch)->addListener (this);

    for (int b = 0; b < numBands; ++b)
    {
        stageButton (b).setName (bands[b].buttonName);
        stageButton (b).addListener (this);
    }

    for (const auto& band : bands)
        widgets.getButton (band.enable)->addListener (this);

    // No click has happened yet, so the stage lamps and the bypass lamp are set here from the
    // switches' starting states.
    updateStageLamps();
    dynamic_cast<LED&> (bypassLamp()).setState (widgets.getButton (bypassSwitch)->getToggleState());
    widgets.addLinkPairs (*this, sliderLinks, {});
}

// band must be 0 to 3: band 2 reads row 30. The cast to a reference throws if that row is not an
// image button.
juce::ImageButton& GR_MAQ2NV::stageButton (int band) const
{
    return dynamic_cast<juce::ImageButton&> (*widgets.getWidget (firstStageButtonRow + band));
}

juce::Component& GR_MAQ2NV::bypassLamp() const { return *widgets.getWidget (bypassLampRow); }

void GR_MAQ2NV::resized() { widgets.layout(); }

void GR_MAQ2NV::updateStageLamps()
{
    // Hiding a lamp makes JUCE repaint the area it covered, which is how the all-off picture comes
    // to be drawn there.
    for (const auto& band : bands)
        widgets.getControlForIndex (band.lamp)->setVisible (widgets.getButton (band.enable)->getToggleState());
}

void GR_MAQ2NV::buttonClicked (juce::Button* button)
{
    if (button == widgets.getButton (bypassSwitch))
    {
        dynamic_cast<LED&> (bypassLamp()).setState (button->getToggleState());
    }
    else
    {
        for (int b = 0; b < numBands; ++b)
        {
            // A push button does nothing while its band is off, so a hidden lamp keeps its value
            // until the band is enabled again.
            if (button == &stageButton (b) && widgets.getButton (bands[b].enable)->getToggleState())
            {
                auto* lamp = widgets.getSlider (bands[b].lamp);
                // The notification tells the slider's listeners about the step, as a direct move
                // of the slider would.
                lamp->setValue (nextStep (lamp->getValue(), bands[b].steps), juce::sendNotification);
            }
        }
    }

    // Runs after either branch, because an enable switch matches no push button in the loop and
    // has its effect only here.
    updateStageLamps();
    EquipComp::buttonClicked (button);
}

void GR_MAQ2NV::paintOverChildren (juce::Graphics& g)
{
    for (const auto& band : bands)
    {
        const auto& allOff = band.steps == 2 ? twoStageAllOff : threeStageAllOff;

        // A hidden component keeps its bounds, so the picture lands exactly where the lamp was. If
        // the picture failed to load, the place stays empty.
        if (! widgets.getButton (band.enable)->getToggleState() && allOff.isValid())
            g.drawImageAt (allOff, widgets.getControlForIndex (band.lamp)->getX(), widgets.getControlForIndex (band.lamp)->getY());
    }
}
