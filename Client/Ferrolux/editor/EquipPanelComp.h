#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Session;
class Equip;
class TitleComp;

/** The holder of one rack slot in the EQUIPMENT tab's row: the unit's manufacturer and name,
    its thumbnail and a "Bypass" button (lit = bypassed, "in" false). It owns the slot's title
    strip, which the tab shows below the row while the slot is selected. A chain unit's holder
    has no "Bypass" and sits its texts 10 pixels lower.

    Clicks on its free area reach the tab (which selects the slot). Message thread. */
class EquipPanelComp : public juce::Component,
                       public juce::Button::Listener
{
public:
    ~EquipPanelComp() override;

    /** Unit number of the slot's (left) unit. */
    virtual int getLeftEquipNumber() const = 0;

    /** Unit number of the right unit, 200 for none. */
    virtual int getRightEquipNumber() const = 0;

    /** Disables the holder and hides the strip's mix while "analog" is set on this position or
        the next one; enables and shows otherwise. Touches only what changes. */
    void updateAnalogState();

    /** Marks the holder selected or not: label colours and the strip's visibility. */
    void setSelected (bool selected);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    Session* const session;
    juce::ValueTree rackTree;
    const int slotIndex;
    bool isSelected = false;
    bool isChain = false;
    juce::Label nameLabel, manufacturerLabel;
    juce::TextButton bypassButton { "Bypass" };
    juce::Image thumbnail;
    std::shared_ptr<TitleComp> titleStrip;   // null when the slot's unit is unknown

    static constexpr juce::uint32 selectedColour = 0xffaff2af;   // light green brightened by 0.4
    static constexpr juce::uint32 greyColour = 0xff808080;

protected:
    EquipPanelComp (int slotIndex, Session* session);

    /** Sets texts, thumbnail and chain look from the slot's (left) unit record. */
    void showUnit (const std::shared_ptr<Equip>& unit, bool cutNumber);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquipPanelComp)
};

/** A slot of one unit (mono or stereo). */
class SingleEquipPanelComp : public EquipPanelComp
{
public:
    SingleEquipPanelComp (int slotIndex, Session* session, juce::ValueTree position);

    int getLeftEquipNumber() const override;
    int getRightEquipNumber() const override;

    std::shared_ptr<Equip> unitRecord;
};

/** A slot of two units, left and right. */
class DualEquipPanelComp : public EquipPanelComp
{
public:
    DualEquipPanelComp (int slotIndex, Session* session, juce::ValueTree position);

    int getLeftEquipNumber() const override;
    int getRightEquipNumber() const override;

    std::shared_ptr<Equip> leftRecord, rightRecord;
};
