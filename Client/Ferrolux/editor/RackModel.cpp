/*
 * Turns a numeric choice into a change of the rack tree and reports in an Outcome what the caller
 * still has to do. Control enters through apply, which handles clear, remove and the overwrite
 * question first, then refuses units already present, and then picks a handler by the id range.
 * The handlers edit the shared tree and keep selectedSlot and the "selected" attribute equal
 * through setSelectedSlot. Those that insert or load units leave the trailing position of a new
 * rack to apply, which appends it and only then copies stored audio settings on.
 */
#include "editor/RackModel.h"

#include "base/SessionTypes.h"

namespace
{
    using SessionConst::noUnit, SessionConst::maxChainRows;

    // The ranges do not overlap. For units and chains the part above the base is the id or key:
    // 1005 is unit 5, 20003 is chain key 3. Pair and preset ids are looked up whole.
    bool isChainId (int choice)    { return choice >= 20000 && choice < 30000; }
    bool isUnitId (int choice)     { return choice >= 1000 && choice < 20000; }
    bool isPairId (int choice)     { return choice >= 32000; }
    bool isFactoryId (int choice)  { return choice >= 30000 && choice < 31000; }
    bool isUserId (int choice)     { return choice >= 31000 && choice < 32000; }

    int leftOf (const juce::ValueTree& position)  { return (int) position.getProperty ("left", noUnit); }
    int rightOf (const juce::ValueTree& position) { return (int) position.getProperty ("right", noUnit); }
}

// A ValueTree is a handle to shared data, so the model edits the caller's live tree, not a copy.
// The top element and the lookup are held by reference and must outlive the model.
RackModel::RackModel (juce::ValueTree rackTree, juce::XmlElement& topElement, juce::ValueTree configured,
                      const Lookup& unitLookup)
    : rack (std::move (rackTree)), top (topElement), configuredRack (std::move (configured)), lookup (unitLookup)
{
}

//==============================================================================
RackModel::Outcome RackModel::apply (int choice, int position, int numSlotHolders)
{
    Outcome outcome;
    // Notes whether the rack starts out empty, because then the first insertion has to be followed
    // by a trailing position. The loading handlers may overwrite it to suit what they loaded.
    bool trailing = rack.getNumChildren() == 0;
    outcome.runFinalSteps = true;

    if (choice == 1)
    {
        clearRack();
        outcome.presetAction = PresetAction::clear;
        return outcome;
    }

    // The last test leaves out the trailing position: with three units there are four positions,
    // and only 0 to 2 can be removed.
    if (choice == 2 && position >= 0 && position < numSlotHolders && position < rack.getNumChildren() - 1)
    {
        const bool chainSlot = lookup.isChainUnit (leftOf (rack.getChild (position)));
        removeSlot (position);

        if (chainSlot)
            outcome.presetAction = PresetAction::clear;

        return outcome;
    }

    if (choice == 3)
    {
        outcome.runFinalSteps = false;
        outcome.askOverwrite = true;
        return outcome;
    }

    if (isAlreadyInRack (choice))
    {
        juce::Logger::writeToLog (" insert ignored, device already in rack, choice: " + juce::String (choice));
        outcome.runFinalSteps = false;
        outcome.refused = true;
        return outcome;
    }

    juce::XmlElement* element = nullptr;

    if (isPairId (choice))
    {
        // A fresh Outcome has all its flags false, so a choice that could not be carried out
        // triggers no final steps.
        if (! insertPair (choice, position))
            return Outcome {};

        outcome.presetAction = PresetAction::clear;
    }
    else if (isUserId (choice) || isFactoryId (choice))
    {
        const auto target = findPreset != nullptr ? findPreset (choice) : PresetTarget {};

        if (target.element == nullptr)
            return Outcome {};   // a choice from a menu whose preset has gone since

        element = applyPreset (target, isUserId (choice), trailing, outcome);

        // The dialog case has left the rack untouched, so nothing below may run.
        if (outcome.presetAction == PresetAction::openDialog)
            return outcome;
    }
    else if (isChainId (choice))
    {
        if (! insertChain (choice - 20000, position))
            return Outcome {};

        outcome.presetAction = PresetAction::clear;
    }
    else if (isUnitId (choice))
    {
        insertUnit (choice - 1000, position);
    }
    else if (choice == 4 || choice == 5)
    {
        element = selectRack (choice == 4 ? "RackA" : "RackB", trailing);
        outcome.presetAction = PresetAction::clear;
    }
    else if (choice == 6)
    {
        takeOverConfiguration();
        outcome.presetAction = PresetAction::clear;
        return outcome;
    }

    // Checks the count as well, because a stored rack may name no unit that still exists and so
    // leave the rack empty.
    if (trailing && rack.getNumChildren() > 0)
        rack.appendChild (lookup.makePosition (noUnit, noUnit), nullptr);

    // Comes after the trailing position is appended, so that it too can take its stored values.
    if (element != nullptr)
        applyStoredAudio (rack, element);

    outcome.stored = element;
    return outcome;
}

// Clearing, stored racks and presets give no candidates and so are not refused. An unknown chain
// or pair also gives false here; its insert handler then fails instead.
bool RackModel::isAlreadyInRack (int choice) const
{
    std::vector<int> candidates;

    if (isUnitId (choice))
    {
        candidates.push_back (choice - 1000);
    }
    else if (isChainId (choice))
    {
        const auto rows = lookup.getChainRows (choice - 20000);

        if (! rows.has_value())
            return false;

        for (const auto& [left, right] : *rows)
        {
            candidates.push_back (left);
            candidates.push_back (right);
        }
    }
    else if (isPairId (choice))
    {
        const auto it = dualMonoPairs.find (choice);

        if (it == dualMonoPairs.end())
            return false;

        candidates.push_back (it->second.first);
        candidates.push_back (it->second.second);
    }

    for (const auto id : candidates)
        if (id != noUnit && unitInRack (id))
            return true;

    return false;
}

bool RackModel::unitInRack (int unitId) const
{
    for (const auto& position : rack)
    {
        const auto left = leftOf (position), right = rightOf (position);

        if ((left != noUnit && left == unitId) || (right != noUnit && right == unitId))
            return true;
    }

    return false;
}

//==============================================================================
void RackModel::clearRack()
{
    // Called while the positions still exist, so that the receiver can let go of them before they
    // are removed.
    if (onRackChanged != nullptr)
        onRackChanged (-1);

    rack.removeAllChildren (nullptr);
    setSelectedSlot (-1);
}

void RackModel::removeSlot (int slot)
{
    const auto numPositions = rack.getNumChildren();

    if (slot < 0 || slot >= numPositions)
        return;

    auto leftAt = [this] (int i) { return leftOf (rack.getChild (i)); };

    if (lookup.isChainUnit (leftAt (slot)))
    {
        if (onRackChanged != nullptr)
            onRackChanged (-1);

        // Back to the chain's first unit, but never into the chain before it.
        int first = slot;

        // With chains A1 A2 B1 B2 and slot 3, this steps from B2 to B1 and stops there, because B1
        // starts a chain.
        while (first > 0 && ! lookup.startsChain (leftAt (first)) && lookup.isChainUnit (leftAt (first - 1)))
            --first;

        // Forward to the end of this chain: the next chain's first unit stays.
        for (bool firstUnit = true; first < rack.getNumChildren(); firstUnit = false)
        {
            const auto unit = leftAt (first);

            // The firstUnit flag lets the chain's own first unit through; without it B1 would end
            // the loop at once and nothing would be removed.
            if (! lookup.isChainUnit (unit) || (! firstUnit && lookup.startsChain (unit)))
                break;

            // The index stays put because each removal shifts the next position down to it.
            rack.removeChild (first, nullptr);
        }

        // A single position left over is the trailing one, and an empty rack has none.
        if (rack.getNumChildren() < 2)
            rack.removeAllChildren (nullptr);

        setSelectedSlot (-1);
        return;
    }

    if (onRackChanged != nullptr)
        onRackChanged (slot);

    if (numPositions == 2)
        rack.removeAllChildren (nullptr);
    else
        rack.removeChild (slot, nullptr);

    const auto remaining = rack.getNumChildren();

    // Index remaining - 1 is the trailing position, which is not to be selected: with three
    // positions left, a selection of 2 falls back to 0, while 1 is kept.
    if (remaining == 0)
        setSelectedSlot (-1);
    else
        setSelectedSlot (selectedSlot >= remaining - 1 ? 0 : selectedSlot);
}

void RackModel::insertPosition (juce::ValueTree position, int before)
{
    rack.addChild (position, before, nullptr);
}

void RackModel::insertUnit (int unitId, int position)
{
    const auto n = rack.getNumChildren();
    // The upper limit n - 1 puts the unit in front of the trailing position: with n = 4, a
    // position of 9 becomes 3. The inner jmax keeps the limit at 0 for an empty rack.
    const auto p = juce::jlimit (0, juce::jmax (0, n - 1), position);

    insertPosition (lookup.makePosition (unitId, unitId), p);

    // True when the unit landed directly before the trailing position: from two positions,
    // inserting at 1 gives three. The new last unit then takes over link and gains, and the
    // trailing position is reset. The first unit of an empty rack does not match, as no trailing
    // position exists yet.
    if (rack.getNumChildren() == p + 2)
    {
        auto added = rack.getChild (p);
        auto trailingPosition = rack.getChild (p + 1);

        for (const auto* name : { "link", "gain_left", "gain_right" })
            added.setProperty (name, trailingPosition.getProperty (name), nullptr);

        // The link mode that a fresh trailing position carries (an int, like every "link").
        trailingPosition.setProperty ("link", 2, nullptr);
        trailingPosition.setProperty ("gain_left", 0, nullptr);
        trailingPosition.setProperty ("gain_right", 0, nullptr);
    }

    setSelectedSlot (p);
}

bool RackModel::insertChain (int key, int position)
{
    const auto rows = lookup.getChainRows (key);

    if (! rows.has_value() || rows->empty())
        return false;

    const auto n = rack.getNumChildren();
    const auto p = juce::jlimit (0, juce::jmax (0, n - 1), position);

    // Deselects during the inserts, so that tree listeners called by each one do not find a
    // half-inserted chain selected.
    setSelectedSlot (-1);

    const auto count = juce::jmin ((int) rows->size(), maxChainRows);

    for (int k = 0; k < count; ++k)
        insertPosition (lookup.makePosition ((*rows)[(size_t) k].first, (*rows)[(size_t) k].second), p + k);

    setSelectedSlot (p);
    return true;
}

bool RackModel::insertPair (int choice, int position)
{
    const auto it = dualMonoPairs.find (choice);

    if (it == dualMonoPairs.end())
        return false;

    const auto n = rack.getNumChildren();
    const auto p = juce::jlimit (0, juce::jmax (0, n - 1), position);

    insertPosition (lookup.makePosition (it->second.first, it->second.second), p);
    setSelectedSlot (p);
    return true;
}

juce::XmlElement* RackModel::selectRack (const juce::String& name, bool& trailing)
{
    auto* element = top.getChildByName (name);

    if (element == nullptr)
        element = top.createNewChildElement (name);

    clearRack();

    // The stored element decides about the trailing position, not the rack before the switch: an
    // empty stored rack must stay without one.
    if (element->getNumChildElements() > 0)
    {
        trailing = true;
        addPresetPositions (*element);
    }
    else
    {
        trailing = false;
    }

    return element;
}

void RackModel::takeOverConfiguration()
{
    clearRack();

    if (! configuredRack.isValid())
        return;

    rack.copyPropertiesFrom (configuredRack, nullptr);
    rack.removeAllChildren (nullptr);

    // A tree can have only one parent, so each position is copied instead of moved across.
    for (const auto& position : configuredRack)
        rack.appendChild (position.createCopy(), nullptr);

    // Choosing 6 again without a new configuration therefore leaves an empty rack.
    configuredRack.removeAllChildren (nullptr);
}

void RackModel::addPresetPositions (const juce::XmlElement& preset)
{
    for (auto* child : preset.getChildIterator())
    {
        if (child->hasTagName ("Single"))
        {
            const auto id = child->getIntAttribute ("id", 0);

            if (lookup.hasUnit (id))
                rack.appendChild (lookup.makePosition (id, id), nullptr);
        }
        else if (child->hasTagName ("Dual") && child->getNumChildElements() >= 2)
        {
            const auto left = child->getChildElement (0)->getIntAttribute ("id", 0);
            const auto right = child->getChildElement (1)->getIntAttribute ("id", 0);

            // Both sides must exist; a pair with one unknown unit is left out whole.
            if (lookup.hasUnit (left) && lookup.hasUnit (right))
                rack.appendChild (lookup.makePosition (left, right), nullptr);
        }
    }

    setSelectedSlot (preset.getFirstChildElement() == nullptr ? -1 : 0);
}

juce::XmlElement* RackModel::applyPreset (const PresetTarget& target, bool isUser, bool& trailing, Outcome& outcome)
{
    if (target.isLevel)
    {
        trailing = false;
        outcome.runFinalSteps = false;
        outcome.presetAction = PresetAction::openDialog;
        outcome.presetElement = target.element;
        return nullptr;
    }

    rack.removeAllChildren (nullptr);
    addPresetPositions (*target.element);

    if (rack.getNumChildren() > 0)
        trailing = true;

    if (isUser)
    {
        outcome.presetAction = PresetAction::select;
        outcome.presetElement = target.element;
    }
    else
    {
        setSelectedSlot (0);
        outcome.presetAction = PresetAction::clear;
    }

    return target.element;
}

void RackModel::copyStoredRack (const juce::String& from, const juce::String& to)
{
    auto* source = top.getChildByName (from);
    auto* target = top.getChildByName (to);

    if (target == nullptr)
        target = top.createNewChildElement (to);

    // Emptied even when the source is missing, so copying an absent rack gives an empty one.
    target->deleteAllChildElements();

    if (source != nullptr)
        for (auto* child : source->getChildIterator())
            target->addChildElement (new juce::XmlElement (*child));
}

//==============================================================================
void RackModel::applyStoredAudio (juce::ValueTree rack, const juce::XmlElement* element)
{
    if (element == nullptr || ! rack.isValid())
        return;

    int i = 0;

    for (auto* audio : element->getChildWithTagNameIterator ("Audio"))
    {
        if (i >= rack.getNumChildren())
            break;

        // Matched by order alone: the third "Audio" child goes to position 2. The handle shares
        // its data with the rack, so setting properties on it changes the rack.
        auto position = rack.getChild (i++);

        auto setInt = [&] (const char* name)
        {
            if (audio->hasAttribute (name))
                position.setProperty (name, audio->getIntAttribute (name), nullptr);
        };

        auto setNumber = [&] (const char* name)
        {
            if (audio->hasAttribute (name))
                position.setProperty (name, audio->getDoubleAttribute (name), nullptr);
        };

        setInt ("link");
        setInt ("mid_side");
        setNumber ("gain_left");
        setNumber ("gain_right");
        setInt ("gain_link");

        if (audio->hasAttribute ("analog"))
            position.setProperty ("analog", audio->getBoolAttribute ("analog"), nullptr);

        setNumber ("mix");
        setInt ("in");
    }
}

// Adds to whatever the element holds, so old "Audio" children must be removed first, or
// applyStoredAudio would read those. A property that is not set is written as 0.
void RackModel::appendAudio (const juce::ValueTree& rack, juce::XmlElement& element)
{
    for (const auto& position : rack)
    {
        auto* audio = element.createNewChildElement ("Audio");
        audio->setAttribute ("link", (int) position.getProperty ("link"));
        audio->setAttribute ("mid_side", (int) position.getProperty ("mid_side"));
        audio->setAttribute ("gain_left", (double) position.getProperty ("gain_left"));
        audio->setAttribute ("gain_right", (double) position.getProperty ("gain_right"));
        audio->setAttribute ("gain_link", (int) position.getProperty ("gain_link"));
        audio->setAttribute ("analog", (bool) position.getProperty ("analog") ? 1 : 0);
        audio->setAttribute ("mix", (double) position.getProperty ("mix"));
        audio->setAttribute ("in", (int) position.getProperty ("in"));
    }
}

int RackModel::getFreeSlotCount (const juce::ValueTree& rack)
{
    if (! rack.isValid() || rack.getNumChildren() == 0)
        return 8;

    // The trailing position is counted, hence 9: three units make four positions and leave 5 of 8
    // free.
    return juce::jmax (0, 9 - rack.getNumChildren());
}

int RackModel::getAppendPosition (const juce::ValueTree& rack)
{
    return rack.isValid() && rack.getNumChildren() > 0 ? rack.getNumChildren() - 1 : 0;
}

juce::String RackModel::getCurrentRackName() const
{
    return top.getIntAttribute ("rack_sel", 1) == 1 ? "RackA" : "RackB";
}

void RackModel::setSelectedSlot (int slot)
{
    // Stored as text; readSelectedSlot parses it back as an int.
    selectedSlot = slot;
    top.setAttribute ("selected", juce::String (slot));
}

void RackModel::readSelectedSlot (int defaultValue)
{
    selectedSlot = top.getIntAttribute ("selected", defaultValue);
}
