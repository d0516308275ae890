#pragma once

#include "panels/framework/MenuItem.h"

#include <memory>

class Session;
class Equip;

/** A menu row for one unit: its name and, on the right, whether it can be chosen now and
    what it costs. The status is taken each time the menu lays the row out. Message thread. */
class EquipMenuItem : public MenuItem
{
public:
    EquipMenuItem (juce::String text, std::shared_ptr<Equip> equip, Session* session);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

protected:
    Session* session;

private:
    std::shared_ptr<Equip> equip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquipMenuItem)
};

/** A menu row for several units chosen together (a server chain, or the two units of a rack
    position), with one status for all of them. Message thread. */
class ChainMenuItem : public EquipMenuItem
{
public:
    ChainMenuItem (juce::String text, std::vector<std::shared_ptr<Equip>> units, Session* session, bool fromRack);

    /** Works out the status text, colour and (only ever) disabling from the units. */
    void updateStatus();

    void resized() override;

private:
    const bool fromRack;
    std::vector<std::shared_ptr<Equip>> units;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainMenuItem)
};
