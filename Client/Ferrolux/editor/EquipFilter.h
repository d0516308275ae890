#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Equip;
class Session;

/** The SCHEDULE tab's "Equipment" pick list: one toggle per server chain (chains first, by chain
    number), then one per unit of the session's equipment list, leaving out units of category
    "chain" and those whose long name starts with "TBD". A chain row stands for its first unit.

    The ticked rows are restored at construction from attribute "equip_list_indices" of the
    session's "schedule" element and written back there on destruction; without that element
    nothing is restored or written. Message thread. */
class EquipFilter : public juce::Component
{
public:
    struct Row
    {
        std::shared_ptr<Equip> unit;                  // null for a chain whose first unit is missing
        std::unique_ptr<juce::ToggleButton> toggle;   // a child of the filter
    };

    explicit EquipFilter (Session& session);
    ~EquipFilter() override;

    /** Replaces all rows from the session's current chains and units; every toggle starts off
        and without listeners. */
    void rebuild();

    /** The unit of every ticked row, in row order (null for a ticked chain without its first unit). */
    std::vector<std::shared_ptr<Equip>> getSelectedEquipment() const;

    /** Switches every toggle off without notification. */
    void deselectAll();

    void addButtonListener (juce::Button::Listener* listener);
    void removeButtonListener (juce::Button::Listener* listener);

    const std::vector<Row>& getRows() const noexcept { return rows; }

    /** Row i at (10, 5 + 30 i, the width less 10 on each side, 30); a name longer than its
        row is cut on one line and whole in the row's tooltip. */
    void resized() override;

private:
    Session& session;
    std::vector<Row> rows;
    juce::XmlElement* scheduleElement = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquipFilter)
};
