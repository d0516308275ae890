/*
 * Runs a two-channel compressor panel in which plain image buttons drive controls that the mouse
 * cannot reach. The buttons, found by row number, step the Ratio displays, flip the Iron lamps and
 * choose the channel configuration; buttonClicked turns each click into a change of the bound
 * control. updateIronControls then reads the lamps and decides which make-up knob shows, while
 * showChannelConfig lights the channel button that matches slider 11. Row numbers and control
 * indices are separate numberings, and the constants after the table use both.
 */
#include "panels/units/WESA_NG.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/SliderDiscrete.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;
    using PanelFlag::hidden;
    using PanelFlag::ignoresMouse;

    constexpr auto blackButton = "WESA_NG/black_button_2f.png";
    constexpr auto greenChannelButton = "WESA_NG/white_green_button_2f.png";
    constexpr auto redChannelButton = "WESA_NG/white_red_button_2f.png";

    // In adding order: the step and toggle buttons, each control's knob followed by its
    // meter strip (bound to the same control), the channel buttons between the channels.
    constexpr PanelRow rows[] = {
        PanelControl { -1, imageButton, blackButton,                            0, 185, 191 },  // 0: Iron L toggle
        PanelControl { -1, imageButton, blackButton,                            0, 733, 191 },  // 1: Iron R toggle
        PanelControl { -1, imageButton, blackButton,                            0, 126, 141 },  // 2: Ratio L down
        PanelControl { -1, imageButton, blackButton,                            0, 245, 141 },  // 3: Ratio L up
        PanelControl { -1, imageButton, blackButton,                            0, 708, 141 },  // 4: Ratio R down (right edge)
        PanelControl { -1, imageButton, blackButton,                            0, 825, 141 },  // 5: Ratio R up (right edge)
        PanelControl {  0, continuous,  "WESA_NG/knob_large_90f.png",          90,  27,  24 },
        PanelControl {  0, continuous,  "WESA_NG/meter_white_17f.png",         17,  14,  13 },
        PanelControl {  1, discrete,    "WESA_NG/knob_small_8f.png",            8,  17, 127 },
        PanelControl {  1, discrete,    "WESA_NG/meter_green_8f.png",           8,  19, 128 },
        PanelControl {  2, continuous,  "WESA_NG/knob_small_90f.png",          90,  25, 227 },
        PanelControl {  2, continuous,  "WESA_NG/meter_white_17f.png",         17,  15, 219 },
        PanelControl {  3, continuous,  "WESA_NG/knob_large_90f.png",          90, 119, 230 },
        PanelControl {  3, continuous,  "WESA_NG/meter_green_17f.png",         17, 106, 219 },
        PanelControl {  4, continuous,  "WESA_NG/knob_large_90f.png",          90, 119, 230 },
        PanelControl {  4, continuous,  "WESA_NG/meter_red_17f.png",           17, 106, 219 },
        PanelControl {  5, discrete,    "WESA_NG/meter_ratio_5f.png",           5, 163, 139, ignoresMouse },
        PanelControl {  6, twoState,    "WESA_NG/iron_light_2f.png",            0, 192, 179, ignoresMouse },
        PanelControl {  7, discrete,    "WESA_NG/knob_large_15f.png",          15, 211, 230 },
        PanelControl {  7, discrete,    "WESA_NG/meter_red_15f.png",           15, 203, 222 },
        PanelControl {  8, continuous,  "WESA_NG/knob_large_90f.png",          90, 302,  24 },
        PanelControl {  8, continuous,  "WESA_NG/meter_white_17f.png",         17, 289,  13 },
        PanelControl {  9, discrete,    "WESA_NG/knob_small_8f.png",            8, 293, 124 },
        PanelControl {  9, discrete,    "WESA_NG/meter_green_8f.png",           8, 295, 125 },
        PanelControl { 10, discrete,    "WESA_NG/knob_7f.png",                  7, 307, 239 },
        PanelControl { 10, discrete,    "WESA_NG/meter_green_7f.png",           7, 301, 232 },
        PanelControl { 11, discrete,    "WESA_NG/bcomp_knob_3f.png",            3,   0,   0, hidden },
        PanelControl { -1, imageButton, greenChannelButton,                     0, 405, 118 },  // 27: channel 0
        PanelControl { -1, imageButton, greenChannelButton,                     0, 455, 118 },  // 28: channel 1
        PanelControl { -1, imageButton, greenChannelButton,                     0, 505, 118 },  // 29: channel 2
        PanelControl { 12, continuous,  "WESA_NG/knob_large_90f.png",          90, 574,  24 },
        PanelControl { 12, continuous,  "WESA_NG/meter_white_17f.png",         17, 561,  13 },
        PanelControl { 13, discrete,    "WESA_NG/knob_small_8f.png",            8, 564, 127 },
        PanelControl { 13, discrete,    "WESA_NG/meter_green_8f.png",           8, 566, 128 },
        PanelControl { 14, continuous,  "WESA_NG/knob_small_90f.png",          90, 572, 227 },
        PanelControl { 14, continuous,  "WESA_NG/meter_white_17f.png",         17, 562, 219 },
        PanelControl { 15, continuous,  "WESA_NG/knob_large_90f.png",          90, 665, 230 },
        PanelControl { 15, continuous,  "WESA_NG/meter_green_17f.png",         17, 652, 219 },
        PanelControl { 16, continuous,  "WESA_NG/knob_large_90f.png",          90, 665, 230 },
        PanelControl { 16, continuous,  "WESA_NG/meter_red_17f.png",           17, 652, 219 },
        PanelControl { 17, discrete,    "WESA_NG/meter_ratio_5f.png",           5, 710, 139, ignoresMouse },
        PanelControl { 18, twoState,    "WESA_NG/iron_light_2f.png",            0, 739, 179, ignoresMouse },
        PanelControl { 19, discrete,    "WESA_NG/knob_large_15f.png",          15, 758, 230 },
        PanelControl { 19, discrete,    "WESA_NG/meter_red_15f.png",           15, 750, 222 },
        PanelControl { 20, continuous,  "WESA_NG/knob_large_90f.png",          90, 850,  24 },
        PanelControl { 20, continuous,  "WESA_NG/meter_white_17f.png",         17, 837,  13 },
        PanelControl { 21, discrete,    "WESA_NG/knob_small_8f.png",            8, 840, 124 },
        PanelControl { 21, discrete,    "WESA_NG/meter_green_8f.png",           8, 842, 125 },
        PanelControl { 22, discrete,    "WESA_NG/knob_7f.png",                  7, 854, 239 },
        PanelControl { 22, discrete,    "WESA_NG/meter_green_7f.png",           7, 848, 233 },
        PanelMeter   {  0,              "WESA_NG/meter_level_11f.png",         11, 116,  30, PanelMeterRule::levelStrip },
        PanelMeter   {  1,              "WESA_NG/meter_comp_90f.png",          90, 145,  30 },
        PanelMeter   {  2,              "WESA_NG/meter_level_11f.png",         11, 270,  30, PanelMeterRule::levelStrip },
        PanelMeter   {  3,              "WESA_NG/meter_level_11f.png",         11, 663,  30, PanelMeterRule::levelStrip },
        PanelMeter   {  4,              "WESA_NG/meter_comp_90f.png",          90, 692,  30 },
        PanelMeter   {  5,              "WESA_NG/meter_level_11f.png",         11, 817,  30, PanelMeterRule::levelStrip },
    };

    // These are positions in the table, so a row added or moved above them shifts the buttons they
    // find. The unbound buttons are found this way because their index is -1.
    constexpr int ironToggleRow = 0;
    constexpr int ratioDownRow = 2;
    constexpr int ratioUpRow = 3;
    constexpr int channelButtonRow = 27;
    // Indexed by row number, hence the four zeros that fill the places before rows 4 and 5.
    constexpr int ratioRightEdge[] = { 0, 0, 0, 0, 708, 825 };

    constexpr int channelConfig = 11;
    // Each array holds the left and right channel's control, picked by side 0 or 1; the right
    // index is the left plus 12.
    constexpr int ironLamp[] = { 6, 18 };
    constexpr int ratioDisplay[] = { 5, 17 };
    constexpr int makeup[] = { 3, 15 };
    constexpr int ironMakeup[] = { 4, 16 };
    constexpr int ironPad[] = { 7, 19 };

    // Control 6 is a button and has its link below; 11 is shared by both channels and has no
    // partner.
    constexpr PanelPair sliderLinks[] = { { 0, 12 }, { 1, 13 }, { 2, 14 }, { 3, 15 }, { 4, 16 }, { 5, 17 },
                                          { 7, 19 }, { 8, 20 }, { 9, 21 }, { 10, 22 } };
    constexpr PanelPair buttonLinks[] = { { 6, 18 } };
}

WESA_NG::WESA_NG (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    updateChannelButtons();

    // The group makes the three buttons exclusive and must exist before showChannelConfig, which
    // turns one on and leaves it to the group to turn the others off.
    for (int k = 0; k < 3; ++k)
    {
        channelButton (k).setRadioGroupId (channelRadioGroup, juce::dontSendNotification);
        channelButton (k).setClickingTogglesState (true);
    }

    showChannelConfig();
    updateIronControls();

    // Rows 0 to 5 are the toggle and step buttons. The reference cast throws std::bad_cast if one
    // of these rows is no longer a button.
    for (int row = 0; row < 6; ++row)
        dynamic_cast<juce::Button&> (*widgets.getWidget (row)).addListener (this);

    for (int k = 0; k < 3; ++k)
        channelButton (k).addListener (this);

    // The buttons follow the configuration whatever sets it (a preset, automation).
    widgets.getSlider (channelConfig)->addListener (this);

    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

// Mirrors the constructor's registrations; the widgets member still exists while this body runs.
WESA_NG::~WESA_NG()
{
    for (int row = 0; row < 6; ++row)
        dynamic_cast<juce::Button&> (*widgets.getWidget (row)).removeListener (this);

    for (int k = 0; k < 3; ++k)
        channelButton (k).removeListener (this);

    widgets.getSlider (channelConfig)->removeListener (this);
}

juce::ImageButton& WESA_NG::ironToggle (int side) const { return dynamic_cast<juce::ImageButton&> (*widgets.getWidget (ironToggleRow + side)); }
// Down and up alternate in the table, so the stride is 2: side 1 gives row 4 here and row 5 for
// ratioUp.
juce::ImageButton& WESA_NG::ratioDown (int side) const  { return dynamic_cast<juce::ImageButton&> (*widgets.getWidget (ratioDownRow + 2 * side)); }
juce::ImageButton& WESA_NG::ratioUp (int side) const    { return dynamic_cast<juce::ImageButton&> (*widgets.getWidget (ratioUpRow + 2 * side)); }
juce::ImageButton& WESA_NG::channelButton (int k) const { return dynamic_cast<juce::ImageButton&> (*widgets.getWidget (channelButtonRow + k)); }

// Finds the second widget of a control: the row with the same index whose widget is not the one
// getControlForIndex returns. For control 3 these are the knob and its strip. Control 5 has a
// single row and gives nullptr, so updateIronControls, which uses the result directly, must name
// controls with two rows.
juce::Component* WESA_NG::stripOf (int parameterIndex) const
{
    auto* knob = widgets.getControlForIndex (parameterIndex);

    for (int r = 0; r < widgets.getNumRows(); ++r)
    {
        // Meter rows give null here, which keeps meter 3 from being taken for control 3.
        const auto* control = std::get_if<PanelControl> (widgets.getRow (r));

        if (control != nullptr && control->index == parameterIndex && widgets.getWidget (r) != knob
            && PanelWidgets::isBound (*widgets.getRow (r)))
            return widgets.getWidget (r);
    }

    return nullptr;
}

void WESA_NG::resized()
{
    widgets.layout();

    // The right Ratio buttons are placed by their right edges.
    for (int row : { 4, 5 })
    {
        // layout has put the left edge at the table's x, so the button is moved back by its own
        // width: one 20 pixels wide at 708 would end up spanning 688 to 708.
        auto* button = widgets.getWidget (row);
        button->setTopLeftPosition (ratioRightEdge[row] - button->getWidth(), button->getY());
    }
}

void WESA_NG::refreshMeters()
{
    widgets.refreshMeters (*unit);
}

void WESA_NG::showChannelConfig()
{
    const auto value = widgets.getSlider (channelConfig)->getValue();
    // Values other than exactly 1 or 2 select channel 0, so a button is lit whatever the slider
    // holds.
    const int selected = value == 2.0 ? 2 : value == 1.0 ? 1 : 0;
    // No notification, as this only mirrors the slider; a notified change would come back through
    // buttonClicked and set the slider again.
    channelButton (selected).setToggleState (true, juce::dontSendNotification);
}

void WESA_NG::sliderValueChanged (juce::Slider* slider)
{
    if (slider == widgets.getSlider (channelConfig))
        showChannelConfig();

    EquipComp::sliderValueChanged (slider);
}

void WESA_NG::buttonClicked (juce::Button* button)
{
    for (int side = 0; side < 2; ++side)
    {
        // stepDown is called through SliderDiscrete, so controls 5 and 17 have to remain discrete
        // rows for this cast to succeed.
        auto* display = dynamic_cast<SliderDiscrete*> (widgets.getSlider (ratioDisplay[side]));

        if (button == &ironToggle (side))
        {
            // The Iron button keeps no state of its own; the lamp, control 6 or 18, holds it.
            // Notifying lets the lamp's listeners learn of the change as they would from a click.
            auto* lamp = widgets.getButton (ironLamp[side]);
            lamp->setToggleState (! lamp->getToggleState(), juce::sendNotificationSync);
        }
        else if (button == &ratioDown (side))
        {
            display->stepDown();
        }
        else if (button == &ratioUp (side))
        {
            // The slider limits the value to its range, so a press at the top step changes
            // nothing.
            display->setValue (display->getValue() + 1.0, juce::sendNotificationSync);
        }
    }

    // The slider takes the value at once and its listeners hear of it later; sliderValueChanged
    // then lights the same button again.
    for (int k = 0; k < 3; ++k)
        if (button == &channelButton (k))
            widgets.getSlider (channelConfig)->setValue ((double) k, juce::sendNotificationAsync);

    EquipComp::buttonClicked (button);
    // Last, so that it sees the lamp state this click has left.
    updateIronControls();
}

// Two make-up knobs share one spot on each channel, and the lamp decides which is visible. With
// the left lamp on, control 4 and its strip show, control 3 and its strip hide, and knob 7 is
// enabled with its strip. With the lamp off, knob 7 is disabled and its strip hidden.
void WESA_NG::updateIronControls()
{
    for (int side = 0; side < 2; ++side)
    {
        const auto on = widgets.getButton (ironLamp[side])->getToggleState();
        widgets.getControlForIndex (ironMakeup[side])->setVisible (on);
        stripOf (ironMakeup[side])->setVisible (on);
        widgets.getControlForIndex (makeup[side])->setVisible (! on);
        stripOf (makeup[side])->setVisible (! on);
        widgets.getControlForIndex (ironPad[side])->setEnabled (on);
        stripOf (ironPad[side])->setVisible (on);
    }

    // The channel buttons depend on both lamps, so they are redone after the two sides.
    updateChannelButtons();
}

void WESA_NG::updateChannelButtons()
{
    // Red needs both lamps on; one alone keeps green.
    const auto bothOn = widgets.getButton (ironLamp[0])->getToggleState() && widgets.getButton (ironLamp[1])->getToggleState();
    const auto image = EquipImages::loadEquipmentImage (bothOn ? redChannelButton : greenChannelButton);

    for (int k = 0; k < 3; ++k)
    {
        auto& button = channelButton (k);
        // Saved and put back so that new images cannot shift the button, whatever setHalfImages
        // does to its bounds.
        const auto position = button.getPosition();
        setHalfImages (button, image);
        button.setTopLeftPosition (position);
        button.repaint();
    }
}
