#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Equip;
class RackPresets;
class Session;

/** The SCHEDULE tab's "Presets" pick list: "Chain A" and "Chain B" (the instance's two racks),
    then the user's rack presets of the current server, depth first through their categories.
    Each row stands for the units it holds, in rack order; a unit of a chain counts only as the
    chain's first unit.

    The ticked rows are restored from attribute "preset_list_indices" of the session's
    "schedule" element and written back on destruction, as in EquipFilter. Message thread. */
class PresetFilter : public juce::Component
{
public:
    struct Row
    {
        std::vector<std::shared_ptr<Equip>> units;    // rack order, never a null entry
        std::unique_ptr<juce::ToggleButton> toggle;   // a child of the filter
    };

    explicit PresetFilter (Session& session);
    ~PresetFilter() override;

    /** Replaces all rows; every toggle starts off and without listeners. */
    void rebuild();

    /** Replaces all rows with the stored racks and presets as they are now; a row that keeps
        its place and its text keeps its tick (set without notification). Toggles start without
        listeners. */
    void refreshRows();

    /** The units of every ticked row, concatenated in row order (duplicates kept). */
    std::vector<std::shared_ptr<Equip>> getSelectedEquipment() const;

    void addButtonListener (juce::Button::Listener* listener);
    void removeButtonListener (juce::Button::Listener* listener);

    /** The units of a rack or preset element: its "Single" children's "id" and every child of its
        "Dual" children, looked up in the session; unknown ids and chain units other than a
        chain's first add nothing. */
    std::vector<std::shared_ptr<Equip>> collectUnits (const juce::XmlElement& element) const;

    /** One row per "Preset" child, "Category" children walked in place; other tags passed over. */
    void addPresetRows (const juce::XmlElement& element);

    const std::vector<Row>& getRows() const noexcept { return rows; }

    /** As EquipFilter::resized. */
    void resized() override;

private:
    void addRow (const juce::String& text, std::vector<std::shared_ptr<Equip>> units);
    void addUnit (std::vector<std::shared_ptr<Equip>>& units, int equipId) const;

    Session& session;
    RackPresets& rackPresets;
    std::vector<Row> rows;
    juce::XmlElement* scheduleElement = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFilter)
};
