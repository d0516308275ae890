/*
 * Builds a list of toggles, each standing for the units of a stored rack or preset, and reports
 * the units of the ticked ones. XML elements are read into unit lists by collectUnits, and addRow
 * pairs each list with a toggle; the other methods then work on the rows. Ticks are restored when
 * the filter is built and stored when it goes. A rebuild creates new toggles, so button listeners
 * must be added again afterwards.
 */
#include "editor/PresetFilter.h"

#include "editor/FilterSelection.h"
#include "session/Session.h"

namespace
{
    constexpr auto storedKey = "preset_list_indices";
}

PresetFilter::PresetFilter (Session& s)
    : session (s), rackPresets (s.getRackPresets())
{
    rebuild();

    if (session.uiState != nullptr)
        scheduleElement = session.uiState->getChildByName ("schedule");

    // Works on the toggles that exist, so the rows must be built first.
    FilterSelection::restore (scheduleElement, storedKey, rows);
}

PresetFilter::~PresetFilter()
{
    // Takes the ticks from the rows, so it has to run before they are cleared.
    FilterSelection::store (scheduleElement, storedKey, rows);
    rows.clear();
}

void PresetFilter::rebuild()
{
    rows.clear();

    auto rack = [this] (const char* name)
    {
        const auto* element = session.uiState != nullptr ? session.uiState->getChildByName (name) : nullptr;
        return element != nullptr ? collectUnits (*element) : std::vector<std::shared_ptr<Equip>>();
    };

    // Both chain rows are added even when their element is absent, so the presets start at row 2.
    addRow ("Chain A", rack ("RackA"));
    addRow ("Chain B", rack ("RackB"));

    if (auto* user = rackPresets.getUserRackPresets())
        addPresetRows (*user);

    resized();
}

void PresetFilter::refreshRows()
{
    std::vector<std::pair<juce::String, bool>> before;

    for (const auto& row : rows)
        before.emplace_back (row.toggle->getButtonText(), row.toggle->getToggleState());

    rebuild();

    // Matches by index and text together: if a new preset pushes a ticked row with a unique name
    // from index 2 to 3, that row loses its tick.
    for (size_t i = 0; i < rows.size() && i < before.size(); ++i)
        if (before[i].second && before[i].first == rows[i].toggle->getButtonText())
            rows[i].toggle->setToggleState (true, juce::dontSendNotification);
}

void PresetFilter::addRow (const juce::String& text, std::vector<std::shared_ptr<Equip>> units)
{
    Row row;
    row.units = std::move (units);
    row.toggle = std::make_unique<juce::ToggleButton> (text);
    row.toggle->setClickingTogglesState (true);
    addAndMakeVisible (*row.toggle);
    rows.push_back (std::move (row));
}

void PresetFilter::addPresetRows (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("Preset"))
            addRow (child->getStringAttribute ("name"), collectUnits (*child));
        else if (child->hasTagName ("Category"))
            addPresetRows (*child);
    }
}

std::vector<std::shared_ptr<Equip>> PresetFilter::collectUnits (const juce::XmlElement& element) const
{
    std::vector<std::shared_ptr<Equip>> units;

    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("Single"))
            addUnit (units, child->getIntAttribute ("id", -1));
        else if (child->hasTagName ("Dual"))
            for (auto* side : child->getChildIterator())
                addUnit (units, side->getIntAttribute ("id", -1));
    }

    return units;
}

void PresetFilter::addUnit (std::vector<std::shared_ptr<Equip>>& units, int equipId) const
{
    auto unit = session.getEquip (equipId);   // takes the equipment lock for the lookup only

    if (unit == nullptr)
        return;

    // Later units of a chain are dropped, so a chain of three adds one entry, not three.
    if (unit->getCategory() == "chain" && ! unit->startsChain.load())
        return;

    units.push_back (std::move (unit));
}

std::vector<std::shared_ptr<Equip>> PresetFilter::getSelectedEquipment() const
{
    std::vector<std::shared_ptr<Equip>> selected;

    for (const auto& row : rows)
        if (row.toggle->getToggleState())
            selected.insert (selected.end(), row.units.begin(), row.units.end());

    return selected;
}

void PresetFilter::addButtonListener (juce::Button::Listener* listener)
{
    for (auto& row : rows)
        row.toggle->addListener (listener);
}

void PresetFilter::removeButtonListener (juce::Button::Listener* listener)
{
    for (auto& row : rows)
        row.toggle->removeListener (listener);
}

void PresetFilter::resized()
{
    // Row 2 starts at y = 65, from 5 + 30 * 2.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].toggle->setBounds (10, 5 + 30 * (int) i, getWidth(), 30);
}
