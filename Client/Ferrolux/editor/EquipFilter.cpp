/*
 * Builds a column of toggles for server chains and units, and reports which units are ticked. The
 * rows come from copies of the session's lists and sit in one vector, which the other methods walk
 * in order. Ticks outlive the component in the session's UI state: the constructor restores them
 * and the destructor writes them back. A rebuild drops ticks and listeners, so listeners must be
 * added again after it.
 */
#include "editor/EquipFilter.h"

#include "editor/FilterSelection.h"
#include "panels/framework/MyLookAndFeel.h"
#include "session/Session.h"

namespace
{
    constexpr auto storedKey = "equip_list_indices";
}

EquipFilter::EquipFilter (Session& s)
    : session (s)
{
    // The rows must exist before the restore below can tick them.
    rebuild();

    // The element belongs to the session's tree and is used again in the destructor, so it must
    // live at least as long as this filter.
    if (session.uiState != nullptr)
        scheduleElement = session.uiState->getChildByName ("schedule");

    FilterSelection::restore (scheduleElement, storedKey, rows);
}

EquipFilter::~EquipFilter()
{
    FilterSelection::store (scheduleElement, storedKey, rows);
    rows.clear();
}

void EquipFilter::rebuild()
{
    // Two copies, each under the equipment lock; the toggles are built without it.
    const auto units = session.getEquipList();
    const auto chains = session.getChainMap();

    rows.clear();

    auto addRow = [this] (const juce::String& text, std::shared_ptr<Equip> unit)
    {
        Row row;
        row.unit = std::move (unit);
        row.toggle = std::make_unique<juce::ToggleButton> (text);
        row.toggle->setClickingTogglesState (true);
        row.toggle->getProperties().set (MyLookAndFeel::singleLineToggle, true);
        addAndMakeVisible (*row.toggle);
        // Moving the row leaves the toggle itself in place, so the child pointer stays valid when
        // the vector grows.
        rows.push_back (std::move (row));
    };

    for (const auto& [number, chain] : chains)
    {
        juce::ignoreUnused (number);

        // A chain without rows gets no toggle; one whose first unit is missing still does.
        if (chain != nullptr && ! chain->rows.empty())
            addRow (chain->name, Session::getEquip (chain->equipMap, chain->getFirstUnitId()));
    }

    for (const auto& unit : units)
    {
        if (unit == nullptr || unit->getCategory() == "chain" || unit->getLongName().startsWith ("TBD"))
            continue;

        addRow (unit->getLongName(), unit);
    }

    // New toggles have no bounds, and the filter's own size may not change to trigger a layout.
    resized();
}

std::vector<std::shared_ptr<Equip>> EquipFilter::getSelectedEquipment() const
{
    std::vector<std::shared_ptr<Equip>> selected;

    for (const auto& row : rows)
        if (row.toggle->getToggleState())
            selected.push_back (row.unit);

    return selected;
}

void EquipFilter::deselectAll()
{
    for (auto& row : rows)
        row.toggle->setToggleState (false, juce::dontSendNotification);
}

void EquipFilter::addButtonListener (juce::Button::Listener* listener)
{
    for (auto& row : rows)
        row.toggle->addListener (listener);
}

void EquipFilter::removeButtonListener (juce::Button::Listener* listener)
{
    for (auto& row : rows)
        row.toggle->removeListener (listener);
}

void EquipFilter::resized()
{
    // A name too long for its row is cut with "..." and shown whole in the tooltip, rather than
    // squeezed until it cannot be read.
    const juce::Font font (14.0f);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& toggle = *rows[i].toggle;
        toggle.setBounds (10, 5 + 30 * (int) i, juce::jmax (0, getWidth() - 20), 30);
        const auto room = MyLookAndFeel::toggleTextArea (toggle.getWidth(), toggle.getHeight()).getWidth();
        // Set on every layout, so a tooltip from a narrower width disappears once the name fits.
        toggle.setTooltip (font.getStringWidthFloat (toggle.getButtonText()) > (float) room ? toggle.getButtonText() : juce::String());
    }
}
