/*
 * Combines table-built controls and meters with two lamp rows and a cover image that the panel
 * handles itself. The button returned by transformer() governs control 8: its click enables or
 * disables that control and repaints, and paintOverChildren() draws the cover while the button is
 * off. Meter values take two paths, straight to the lamp rows and through PanelWidgets to the
 * table's meters.
 */
#include "panels/units/RND_MBC.h"

#include "panels/framework/EquipImages.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Controls 0 to 9, the meters, then 10 to 14: the order they lie on the front. The lamp
    // rows go in before the meters.
    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState, "RND_MBC/button_green_2f.png", 0, 90, 63 },
        PanelControl {   1, continuous, "RND_MBC/knob_black_90f.png", 90, 82, 122 },
        PanelControl {   2, continuous, "RND_MBC/knob_red_90f.png", 90, 162, 123 },
        PanelControl {   3, continuous, "RND_MBC/knob_black_90f.png", 90, 246, 124 },
        PanelControl {   4, continuous, "RND_MBC/knob_white_90f.png", 90, 332, 123 },
        PanelControl {   5, twoState, "RND_MBC/button_green_2f.png", 0, 422, 27 },
        PanelControl {   6, twoState, "RND_MBC/button_yellow_2f.png", 0, 422, 75 },
        PanelControl {   7, twoState, "RND_MBC/button_red_2f.png", 0, 492, 27 },
        PanelControl {   8, switchDiscrete, "RND_MBC/button_red_blue_3f.png", 3, 492, 75 },
        PanelControl {   9, continuous, "RND_MBC/knob_white_90f.png", 90, 486, 125 },
        PanelMeter   {   1, "RND_MBC/meter_bottom_9f.png", 9, 245, 47, PanelMeterRule::segmentMask },
        PanelMeter   {   3, "RND_MBC/meter_bottom_9f.png", 9, 733, 47, PanelMeterRule::segmentMask },
        PanelControl {  10, twoState, "RND_MBC/button_green_2f.png", 0, 578, 63 },
        PanelControl {  11, continuous, "RND_MBC/knob_black_90f.png", 90, 570, 122 },
        PanelControl {  12, continuous, "RND_MBC/knob_red_90f.png", 90, 650, 123 },
        PanelControl {  13, continuous, "RND_MBC/knob_black_90f.png", 90, 734, 124 },
        PanelControl {  14, continuous, "RND_MBC/knob_white_90f.png", 90, 820, 123 },
    };

    // Table position counted from 0, after the ten controls 0 to 9; it must follow if rows are
    // added above the meters.
    constexpr int leftMeterRow = 10;

    // The right number is the left plus 10. Controls 5 to 9 lie between the channels and are not
    // paired.
    constexpr PanelPair sliderLinks[] = { { 1, 11 }, { 2, 12 }, { 3, 13 }, { 4, 14 } };
    constexpr PanelPair buttonLinks[] = { { 0, 10 } };

    juce::StringArray lampImages()
    {
        juce::StringArray files;

        // One image per lamp: 0 to 9 green, 10 to 19 yellow, 20 and 21 red.
        for (int i = 0; i < 22; ++i)
            files.add (i < 10 ? "RND_MBC/led_green.png" : i < 20 ? "RND_MBC/led_yellow.png" : "RND_MBC/led_red.png");

        return files;
    }
}

RND_MBC::RND_MBC (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows),
      leftLamps (0, lampImages()),
      rightLamps (2, lampImages()),
      silkCover (EquipImages::loadEquipmentImage ("RND_MBC/button_off.png"))
{
    for (auto* row : { &leftLamps, &rightLamps })
    {
        // Has to come first, because toBehind() reorders children of the same parent.
        addAndMakeVisible (row);
        row->toBehind (widgets.getWidget (leftMeterRow));
    }

    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);

    if (auto* t = transformer())
    {
        // Sets control 8 to match the button's present state, since no click has happened yet.
        buttonClicked (t);
        t->addListener (this);
    }
}

RND_MBC::~RND_MBC()
{
    // Runs while the widgets member still exists, so the button can be reached to unregister.
    if (auto* t = transformer())
        t->removeListener (this);
}

void RND_MBC::resized()
{
    widgets.layout();
    // The lamp rows are not in the table, so widgets.layout() does not place them.
    leftLamps.setBounds (73, 26, 277, 15);
    rightLamps.setBounds (560, 26, 277, 15);
}

void RND_MBC::refreshMeters()
{
    leftLamps.setMeterValue (unit->meterValues[leftLamps.meterIndex]);
    rightLamps.setMeterValue (unit->meterValues[rightLamps.meterIndex]);
    widgets.refreshMeters (*unit);
}

void RND_MBC::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == transformer())
    {
        if (auto* silk = widgets.getControlForIndex (8))
            silk->setEnabled (button->getToggleState());

        // The cover lies over control 8, outside the clicked button, so the button's own repaint
        // would not reach it.
        repaint();
    }

    // The base class gets the click in either case, the transformer() button included.
    EquipComp::buttonClicked (button);
}

void RND_MBC::paintOverChildren (juce::Graphics& g)
{
    auto* t = transformer();

    // Painted after the children so that it lands on top of control 8; if the image failed to
    // load, the control stays uncovered.
    if (t != nullptr && ! t->getToggleState() && silkCover.isValid())
        g.drawImageAt (silkCover, silkX, silkY);
}
