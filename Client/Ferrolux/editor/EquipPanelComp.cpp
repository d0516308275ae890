/*
 * Builds the holder for one rack slot and keeps its look in step with the rack tree. A subclass
 * constructor looks up its unit records, passes the left one to showUnit and then creates the
 * title strip, which the tab shows when setSelected marks the slot. The rack tree is the shared
 * state: the bypass button writes "in" to the slot's position and then has the session send the
 * link, while updateAnalogState reads "analog" back from it.
 */
#include "editor/EquipPanelComp.h"

#include "editor/DualTitleComp.h"
#include "editor/SingleTitleComp.h"
#include "panels/framework/EquipImages.h"
#include "session/Session.h"

namespace
{
    // An index past the end gives an invalid child and so false, which lets callers ask about the
    // position after the last one.
    bool analogAt (const juce::ValueTree& rack, int index)
    {
        const auto position = rack.getChild (index);
        return position.isValid() && (bool) position.getProperty ("analog", false);
    }
}

EquipPanelComp::EquipPanelComp (int slot, Session* s)
    : session (s), rackTree (s->getRackTree()), slotIndex (slot)
{
    // The holder itself lets clicks fall through to its parent, while its children, such as the
    // bypass button, can still take them.
    setInterceptsMouseClicks (false, true);

    for (auto* label : { &manufacturerLabel, &nameLabel })
    {
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (greyColour));
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    const auto position = rackTree.getChild (slotIndex);
    bypassButton.setClickingTogglesState (true);
    // The button is the inverse of "in": a position with "in" true starts unlit, and a missing
    // position or property starts lit as bypassed.
    bypassButton.setToggleState (! (position.isValid() && (bool) position.getProperty ("in", false)),
                                 juce::dontSendNotification);
    bypassButton.setColour (juce::TextButton::textColourOffId, juce::Colour (greyColour));
    bypassButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfffdc714));
    addAndMakeVisible (bypassButton);
    bypassButton.addListener (this);
}

EquipPanelComp::~EquipPanelComp()
{
    bypassButton.removeListener (this);
}

void EquipPanelComp::showUnit (const std::shared_ptr<Equip>& unit, bool cutNumber)
{
    if (unit == nullptr)
        return;

    thumbnail = EquipImages::loadThumbnail (unit->getModel());
    manufacturerLabel.setText (unit->getManufacturer(), juce::dontSendNotification);
    // Only the name is shortened for a two-unit slot; the manufacturer stays whole.
    nameLabel.setText (cutNumber ? TitleComp::shortTitle (unit->getLongName()) : unit->getLongName(),
                       juce::dontSendNotification);
    isChain = unit->getCategory() == "chain";

    if (isChain)
        bypassButton.setVisible (false);
}

void EquipPanelComp::setSelected (bool selected)
{
    isSelected = selected;

    if (titleStrip != nullptr)
        titleStrip->setVisible (selected);

    const auto colour = juce::Colour (selected ? selectedColour : greyColour);
    manufacturerLabel.setColour (juce::Label::textColourId, colour);
    nameLabel.setColour (juce::Label::textColourId, colour);
    repaint();
}

void EquipPanelComp::updateAnalogState()
{
    // The link after this slot belongs to the next position, so slot 2 is analog when position 2
    // or position 3 is marked.
    const bool analog = analogAt (rackTree, slotIndex) || analogAt (rackTree, slotIndex + 1);

    // Equality means a mismatch here: analog while enabled, or not analog while disabled.
    // setEnabled therefore runs only on a change.
    if (analog == isEnabled())
        setEnabled (! analog);

    // A chain's strip is built without its mix and keeps it hidden.
    if (titleStrip != nullptr)
    {
        const bool showMix = ! analog && ! isChain;

        if (titleStrip->mixSlider.isVisible() != showMix)
            titleStrip->mixSlider.setVisible (showMix);
    }
}

void EquipPanelComp::paint (juce::Graphics& g)
{
    if (thumbnail.isValid())
        g.drawImage (thumbnail, juce::Rectangle<int> (0, isChain ? 54 : 40, getWidth(), 40).toFloat(),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

void EquipPanelComp::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (isChain ? 16 : 6);
    manufacturerLabel.setBounds (area.removeFromTop (15));
    nameLabel.setBounds (area.removeFromTop (15));
    bypassButton.setBounds (getWidth() / 2 - 35, 89, 70, 25);
}

void EquipPanelComp::buttonClicked (juce::Button* button)
{
    if (button != &bypassButton)
        return;

    // The position is fetched again by index at each click, and a slot that is gone writes
    // nothing.
    auto position = rackTree.getChild (slotIndex);

    if (position.isValid())
        position.setProperty ("in", ! bypassButton.getToggleState(), nullptr);

    session->sendSetAudioLink (slotIndex);
}

//==============================================================================
SingleEquipPanelComp::SingleEquipPanelComp (int slot, Session* s, juce::ValueTree position)
    : EquipPanelComp (slot, s), unitRecord (s->getEquip ((int) position.getProperty ("left", SessionConst::noUnit)))
{
    // showUnit has to run first, because it sets isChain, which the strip's constructor takes.
    showUnit (unitRecord, false);
    titleStrip = std::make_shared<SingleTitleComp> (slot, s, unitRecord, isChain);
}

int SingleEquipPanelComp::getLeftEquipNumber() const
{
    return unitRecord != nullptr ? unitRecord->equipId : SessionConst::noUnit;
}

// A mono unit has no right side and gives noUnit; a unit with any other channel count fills both
// sides and gives its own number twice.
int SingleEquipPanelComp::getRightEquipNumber() const
{
    if (unitRecord == nullptr || unitRecord->channels == 1)
        return SessionConst::noUnit;

    return unitRecord->equipId;
}

DualEquipPanelComp::DualEquipPanelComp (int slot, Session* s, juce::ValueTree position)
    : EquipPanelComp (slot, s),
      leftRecord (s->getEquip ((int) position.getProperty ("left", SessionConst::noUnit))),
      rightRecord (s->getEquip ((int) position.getProperty ("right", SessionConst::noUnit)))
{
    // The thumbnail, texts and chain look come from the left unit alone; the right one reaches
    // only the strip.
    showUnit (leftRecord, true);
    titleStrip = std::make_shared<DualTitleComp> (slot, s, leftRecord, rightRecord, isChain);
}

int DualEquipPanelComp::getLeftEquipNumber() const
{
    return leftRecord != nullptr ? leftRecord->equipId : SessionConst::noUnit;
}

int DualEquipPanelComp::getRightEquipNumber() const
{
    return rightRecord != nullptr ? rightRecord->equipId : SessionConst::noUnit;
}
