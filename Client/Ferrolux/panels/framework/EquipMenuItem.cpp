/*
 * Lays out menu rows with a name on the left and, on the right, whether the unit or units can be
 * chosen and at what price. A single-unit row takes text, colour and enabling from its unit, while
 * a chain row gives its base class no unit and works out one status from its own list. Both do
 * this in resized, so a row shows the state at its last layout and does not follow later changes
 * by itself.
 */
#include "panels/framework/EquipMenuItem.h"

#include "session/Equip.h"
#include "infra/SafeNames.h"
#include "session/Session.h"
#include "infra/UserSettings.h"

namespace
{
    const juce::Colour white (0xffffffff);
    const juce::Colour lightGreen (0xff90ee90);
    const juce::Colour updateOrange (0xffe56728);

    juce::String priceText (float creditsPerHour)
    {
        // The two decimals are fixed, so 1.5 reads "1.50 cr/hr".
        return juce::String (finiteOr (creditsPerHour, 0.0f), 2) + " cr/hr";
    }
}

EquipMenuItem::EquipMenuItem (juce::String text, std::shared_ptr<Equip> equipToUse, Session* sessionToUse)
    : MenuItem (text),
      session (sessionToUse),
      equip (std::move (equipToUse))
{
}

void EquipMenuItem::paint (juce::Graphics& g)
{
    if (isItemHighlighted() && isEnabled())
        g.fillAll (juce::Colour (0xff000000));
}

void EquipMenuItem::resized()
{
    nameLabel.setBounds (16, 0, 120, 20);

    // Without a unit or a session the label keeps its text and the row its enabled state.
    if (equip != nullptr && session != nullptr)
    {
        const auto rackEmpty = session->getRackTree().getNumChildren() == 0;
        const auto status = equip->getStatusDisplay (rackEmpty, session->credits.load());
        statusLabel.setText (status.text, juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (status.argb));
        setEnabled (status.enabled);
    }

    statusLabel.setBounds (205, 0, 95, 20);
    nameLabel.setBounds (10, 0, 200, 20);
}

void EquipMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 300;
    idealHeight = 20;
}

// The base class gets a null unit, so the session is the one thing its fields supply to the status
// code here.
ChainMenuItem::ChainMenuItem (juce::String text, std::vector<std::shared_ptr<Equip>> unitsToUse, Session* sessionToUse, bool fromRackPosition)
    : EquipMenuItem (std::move (text), nullptr, sessionToUse),
      fromRack (fromRackPosition),
      units (std::move (unitsToUse))
{
}

void ChainMenuItem::resized()
{
    nameLabel.setBounds (16, 0, 120, 20);
    updateStatus();
    statusLabel.setBounds (220, 0, 80, 20);
    nameLabel.setBounds (10, 0, 200, 20);
}

void ChainMenuItem::updateStatus()
{
    if (session == nullptr)
        return;

    std::vector<std::shared_ptr<Equip>> present;

    for (auto& u : units)
        if (u != nullptr)
            present.push_back (u);

    // This exit is needed because the "all" flags below start as true: with no units to lower
    // them, the row would read "Reserved".
    if (present.empty())
    {
        statusLabel.setText ({}, juce::dontSendNotification);
        return;
    }

    const auto studio = session->getUserSettings().isStudioServer();
    auto rack = session->getRackTree();

    auto inCurrentRack = [&] (int equipId)
    {
        // A side the position has no property for reads as -1.
        for (const auto& position : rack)
            if ((int) position.getProperty ("left", -1) == equipId || (int) position.getProperty ("right", -1) == equipId)
                return true;

        return false;
    };

    bool anyUpdate = false, allOnline = true, allIdle = true, reserved = true;
    bool inRack = false, anyRepair = false, anyUnavailable = false;

    for (auto& u : present)
    {
        const auto status = u->status.load();
        const auto usage = u->usage.load();
        anyUpdate = anyUpdate || u->needsPluginUpdate;
        allOnline = allOnline && u->isOnline;
        allIdle = allIdle && usage == 0;

        // On a studio server a unit that starts a chain decides about the reservation, and status
        // 4 on the other units counts for nothing. Elsewhere one unit without status 4 is enough
        // to clear it.
        if (studio)
        {
            if (u->startsChain.load())
                reserved = status == 4;
        }
        else
        {
            reserved = reserved && status == 4;
        }

        if (usage == 2 && (fromRack || ! inCurrentRack (u->equipId)))
            inRack = true;

        anyRepair = anyRepair || status == 7;
        anyUnavailable = anyUnavailable || usage == 1;
    }

    // The row's own units are priced, a dual-mono pair too: the live rack's price says nothing
    // about what choosing this row costs.
    const auto price = session->matchSubscriptionDevices (units);
    const auto credits = session->credits.load();

    auto show = [this] (const juce::String& text, std::optional<juce::Colour> colour, bool disable)
    {
        statusLabel.setText (text, juce::dontSendNotification);

        if (colour.has_value())
            statusLabel.setColour (juce::Label::textColourId, *colour);

        // Nothing in this method enables the row again, so once disabled it stays so through later
        // layouts.
        if (disable)
            setEnabled (false);
    };

    // The first match wins, so the order carries meaning. Idle, reserved units read "Reserved"
    // even with no credits, and a price of zero reads "Free" before the credits are looked at. The
    // branches after the last allIdle test are reached only when at least one unit has a usage
    // other than 0.
    if (anyUpdate)
        show ("Update Plugin", updateOrange, true);
    else if (! allOnline)
        show ("Unavailable", white, true);
    else if (anyRepair)
        show ("Out For Repair", white, true);
    else if (allIdle && reserved)
        show ("Reserved", lightGreen, false);
    else if (allIdle && price == 0.0f)
        show ("Free", lightGreen, false);
    else if (allIdle && credits < 0.1f)
        show ("No Credits", white, true);
    else if (allIdle)
        show (priceText (price), white, false);
    else if (inRack)
        show ("In Rack", lightGreen, true);
    else if (anyUnavailable)
        show ("Unavailable", white, true);
    else
        show (priceText (price), white, false);
}
