/*
 * Builds a wide panel of several pedals from one table, then adds a channel switch and two tempo
 * labels that the table does not cover. The drive pedal has two full sets of controls in the same
 * place, and the channel switch decides which set is visible. Push buttons are reached by their
 * row in the table, other controls by control index. The constructor ends by running the channel
 * switch's own click handler, so the first view and later changes take the same path.
 */
#include "panels/units/PDL1.h"

#include "panels/framework/SliderCustom.h"

namespace
{
    using enum PanelWidgetKind;
    using PanelFlag::ignoresMouse;

    constexpr auto plKnob = "PDL1/pl_white_knob_90f.png";
    constexpr auto plLight = "PDL1/pl_green_light_2f.png";
    constexpr auto dbKnob = "PDL1/db_knob_90f.png";
    constexpr auto dbUpDown = "PDL1/db_updown_switch_2f.png";
    constexpr auto dbLeftRight = "PDL1/db_leftright_switch_2f.png";
    constexpr auto julKnob = "PDL1/jul_knob_90f.png";
    constexpr auto julSwitch = "PDL1/jul_3_switch_3f.png";
    constexpr auto avLarge = "PDL1/av_knob_large_90f.png";
    constexpr auto avSmall = "PDL1/av_knob_small_90f.png";
    // Serves all eight step buttons; the lamps they step have images of their own.
    constexpr auto push = "PDL1/pushbutton_large_2f.png";

    // Controls in list order; each push button comes just before the lamp it steps (a step
    // button row carries the lamp's index). The drive
    // pedal's Right channel (24..35) lies exactly on its Left channel (12..23).
    constexpr PanelRow rows[] = {
        PanelControl {  0, continuous,     plKnob,                          90,   8,  46 },
        PanelControl {  1, continuous,     plKnob,                          90,   8, 106 },
        PanelControl {  2, stepButton,     push,                             2,  21, 238, 0, 47, 47 },  // 2: plDriveEnableButton
        PanelControl {  2, discrete,       "PDL1/pl_white_light_2f.png",     2,  37, 204, ignoresMouse },
        PanelControl {  3, twoState,       plLight,                          0,  50,  34 },
        PanelControl {  4, continuous,     plKnob,                          90,  64,  46 },
        PanelControl {  5, continuous,     plKnob,                          90,  64, 106 },
        PanelControl {  6, continuous,     plKnob,                          90, 121,  46 },
        PanelControl {  7, continuous,     plKnob,                          90, 121, 106 },
        PanelControl {  8, twoState,       plLight,                          0, 164,  34 },
        PanelControl {  9, continuous,     plKnob,                          90, 180,  46 },
        PanelControl { 10, continuous,     plKnob,                          90, 179, 106 },
        PanelControl { 11, stepButton,     push,                             2, 172, 238, 0, 47, 47 },  // 12: plBypassButton
        PanelControl { 11, discrete,       "PDL1/pl_red_light_2f.png",       2, 189, 204, ignoresMouse },
        PanelControl { 12, continuous,     dbKnob,                          90, 243,  57 },              // 14: Left set
        PanelControl { 13, twoState,       dbUpDown,                         0, 260, 122 },
        PanelControl { 14, stepButton,     push,                             2, 248, 205 },              // 16: dbLEngage1
        PanelControl { 14, discrete,       "PDL1/db_bluelight_2f.png",       2, 298, 214, ignoresMouse },
        PanelControl { 15, continuous,     dbKnob,                          90, 308,  57 },
        PanelControl { 16, continuous,     dbKnob,                          90, 308, 117 },
        PanelControl { 17, twoState,       dbLeftRight,                      0, 350, 107 },
        PanelControl { 18, continuous,     dbKnob,                          90, 370,  57 },
        PanelControl { 19, continuous,     dbKnob,                          90, 370, 117 },
        PanelControl { 20, twoState,       dbUpDown,                         0, 416, 105 },
        PanelControl { 21, continuous,     dbKnob,                          90, 432,  57 },
        PanelControl { 22, continuous,     dbKnob,                          90, 432, 117 },
        PanelControl { 23, stepButton,     push,                             2, 442, 205 },              // 26: dbLEngage2
        PanelControl { 23, discrete,       "PDL1/db_greenlight_2f.png",      2, 412, 214, ignoresMouse },
        PanelControl { 24, continuous,     dbKnob,                          90, 243,  57 },              // 28: Right set
        PanelControl { 25, twoState,       dbUpDown,                         0, 260, 122 },
        PanelControl { 26, stepButton,     push,                             2, 248, 205 },              // 30: dbREngage1
        PanelControl { 26, discrete,       "PDL1/db_bluelight_2f.png",       2, 298, 214, ignoresMouse },
        PanelControl { 27, continuous,     dbKnob,                          90, 308,  57 },
        PanelControl { 28, continuous,     dbKnob,                          90, 308, 117 },
        PanelControl { 29, twoState,       dbLeftRight,                      0, 350, 107 },
        PanelControl { 30, continuous,     dbKnob,                          90, 370,  57 },
        PanelControl { 31, continuous,     dbKnob,                          90, 370, 117 },
        PanelControl { 32, twoState,       dbUpDown,                         0, 416, 105 },
        PanelControl { 33, continuous,     dbKnob,                          90, 432,  57 },
        PanelControl { 34, continuous,     dbKnob,                          90, 432, 117 },
        PanelControl { 35, stepButton,     push,                             2, 442, 205 },              // 40: dbREngage2
        PanelControl { 35, discrete,       "PDL1/db_greenlight_2f.png",      2, 412, 214, ignoresMouse },
        PanelControl { 36, continuous,     julKnob,                         90, 502,  16 },
        PanelControl { 37, switchDiscrete, julSwitch,                        3, 512,  96 },
        PanelControl { 38, stepButton,     push,                             2, 507, 260 },              // 44: julBypass
        PanelControl { 38, discrete,       "PDL1/jul_light_2f.png",          2, 515, 230, ignoresMouse },
        PanelControl { 39, switchDiscrete, julSwitch,                        3, 545,  96 },
        PanelControl { 40, continuous,     julKnob,                         90, 558,  16 },
        PanelControl { 41, continuous,     julKnob,                         90, 610,  16 },
        PanelControl { 42, continuous,     julKnob,                         90, 610,  90 },
        PanelControl { 43, textBox,        nullptr,                          0, 615, 275, 0, 35, 20 },
        PanelControl { 44, continuous,     avLarge,                         90, 692,  29 },
        PanelControl { 45, discrete,       "PDL1/av_leftknob_6f.png",        6, 699, 113 },
        PanelControl { 46, stepButton,     push,                             2, 705, 247 },              // 53: avActivate
        PanelControl { 46, discrete,       "PDL1/av_greenlight_2f.png",      2, 717, 218, ignoresMouse },
        PanelControl { 47, continuous,     avLarge,                         90, 752,  29 },
        PanelControl { 48, continuous,     avSmall,                         90, 765,  95 },
        PanelControl { 49, switchDiscrete, "PDL1/av_switch_3f.png",          3, 790, 172 },
        PanelControl { 50, continuous,     avLarge,                         90, 810,  29 },
        PanelControl { 51, continuous,     avSmall,                         90, 805,  95 },
        PanelControl { 52, continuous,     avLarge,                         90, 870,  29 },
        PanelControl { 53, discrete,       "PDL1/av_rightknob_6f.png",       6, 863, 113 },
        PanelControl { 54, textBox,        nullptr,                          0, 885, 272, 0, 35, 20 },
    };

    // Ties a step button's place in the table to its component name, so that other code can refer
    // to it by a small number k.
    struct PushButton
    {
        // A position in rows, counted from 0, and not a control index. Button and lamp share an
        // index, so the index alone cannot tell them apart. Adding or removing an earlier row
        // shifts this number.
        int row;
        const char* name;
    };

    // The order fixes the meaning of k throughout the class. If numPushButtons grew without a new
    // entry here, the extra one would be filled with row 0 and a null name, and row 0 is a knob.
    constexpr PushButton pushButtons[PDL1::numPushButtons] = {
        {  2, "plDriveEnableButton" },
        { 12, "plBypassButton" },
        { 16, "dbLEngage1" },
        { 26, "dbLEngage2" },
        { 30, "dbREngage1" },
        { 40, "dbREngage2" },
        { 44, "julBypass" },
        { 53, "avActivate" },
    };

    // The two sets run in parallel, so a left control plus 12 is its right twin: 12 and 24 at the
    // start, 23 and 35 at the end.
    constexpr int firstLeft = 12, firstRight = 24, channelControls = 12;
    // These are positions in pushButtons, not rows: 2 means dbLEngage1, which is row 16.
    constexpr int leftPushButtons[] = { 2, 3 }, rightPushButtons[] = { 4, 5 };
    // Control indexes of the two text boxes, in the order of bpmLabels. The constructor indexes
    // this array by label, so it needs at least as many entries as there are labels.
    constexpr int tempoBoxes[] = { 43, 54 };

    // The partners in each pair are 12 apart. The last two pairs are lamps, which count as sliders
    // here because they are discrete controls; their push buttons are not listed.
    constexpr PanelPair sliderLinks[] = { { 12, 24 }, { 15, 27 }, { 16, 28 }, { 18, 30 }, { 19, 31 },
                                          { 21, 33 }, { 22, 34 }, { 14, 26 }, { 23, 35 } };
    // The three two-state switches, which with the nine pairs above cover all twelve controls of a
    // channel.
    constexpr PanelPair buttonLinks[] = { { 13, 25 }, { 17, 29 }, { 20, 32 } };
}

PDL1::PDL1 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The widgets already exist at this point, as the initialiser list built them from rows.
    for (int k = 0; k < numPushButtons; ++k)
        pushButton (k).setName (pushButtons[k].name);

    for (size_t k = 0; k < bpmLabels.size(); ++k)
    {
        auto* box = widgets.getControlForIndex (tempoBoxes[k]);
        // Colours are alpha first, so these are opaque black on opaque white; the label below uses
        // the reverse.
        box->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff000000));
        box->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xffffffff));

        auto& label = bpmLabels[k];
        label.setText ("BPM", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::horizontallyCentred);
        label.setFont (juce::Font (10.0f, juce::Font::plain));
        label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
        // With false the label sits above the box instead of to its left. It then follows the box
        // when that moves, which is why resized() sets no bounds for it.
        label.attachToComponent (box, false);
    }

    // The channel switch has no table row, so the panel registers, shows and places it itself.
    channelView.addListener (this);
    addAndMakeVisible (channelView);

    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
    // Hides one of the two overlapping sets before the panel is first seen; without it both would
    // be visible in the same spot.
    buttonClicked (&channelView);  // the Left channel shows first
}

PDL1::~PDL1()
{
    // Pairs with addListener in the constructor, so the switch keeps no pointer to a panel that is
    // being destroyed.
    channelView.removeListener (this);
}

// Finds the button through its table row. The caller must keep k within 0 to numPushButtons - 1,
// as it is not checked here.
juce::ImageButton& PDL1::pushButton (int k) const
{
    // The cast is to a reference, so a row that holds another kind of widget throws std::bad_cast
    // instead of giving null.
    return dynamic_cast<juce::ImageButton&> (*widgets.getWidget (pushButtons[k].row));
}

// Returns the control index of the lamp that button k steps, or -1 when k is out of range. For k =
// 1 the entry names row 12, whose index is 11.
int PDL1::lampSteppedBy (int k) noexcept
{
    // std::get throws if the row is a meter, and in a noexcept function that would end the
    // program, so pushButtons may only name control rows.
    return juce::isPositiveAndBelow (k, numPushButtons) ? std::get<PanelControl> (rows[pushButtons[k].row]).index : -1;
}

void PDL1::resized()
{
    widgets.layout();
    channelView.setBounds (337, 266, 60, 25);
}

// Shows one channel's set and hides the other's, changing visibility only and no control values.
// Controls are found by index and push buttons by row, hence the separate loops.
void PDL1::showChannel (bool right)
{
    for (int k = 0; k < channelControls; ++k)
    {
        // Covers knobs, switches and lamps alike: k = 2 handles lamps 14 and 26.
        widgets.getControlForIndex (firstLeft + k)->setVisible (! right);
        widgets.getControlForIndex (firstRight + k)->setVisible (right);
    }

    // The engage buttons share their lamps' indexes, so they are switched separately; otherwise a
    // hidden channel's button could remain on top of the visible one.
    for (int k : leftPushButtons)
        pushButton (k).setVisible (! right);

    for (int k : rightPushButtons)
        pushButton (k).setVisible (right);
}

// Reads the switch's state after the click: on shows Right, off shows Left.
void PDL1::buttonClicked (juce::Button* button)
{
    // The push buttons step their lamps through the widget engine.
    if (button == &channelView)
        showChannel (channelView.getToggleState());

    // Called for each button, the channel switch included, so clicks on table widgets still reach
    // the base class.
    EquipComp::buttonClicked (button);
}
