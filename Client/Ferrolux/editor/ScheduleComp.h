#pragma once

#include "editor/EquipFilter.h"
#include "editor/PresetFilter.h"
#include "editor/ScheduleRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Equip;
class Session;

/** The SCHEDULE tab: a reservation calendar of the units picked in the two filter lists on the
    left, over a grid of 32 quarter-hours from the start of the current local hour. Each column
    draws its unit's reservations as blocks; dragging over one or two quarter-hours opens the
    "Reserve Devices" dialog for every free shown unit, and the cross on the user's own
    reservations cancels them at once. The tab only renders what the units' records hold.

    The main editor owns it, rewrites `subscriber` every 250 ms and shows it as the fifth tab.
    Message thread. */
class ScheduleComp : public juce::Component,
                     public juce::Timer,
                     public juce::ActionListener,
                     public juce::Button::Listener
{
public:
    using TimeRow = ScheduleRules::TimeRow;
    using Column = ScheduleRules::Column;
    using Block = ScheduleRules::Block;

    explicit ScheduleComp (Session& session);
    ~ScheduleComp() override;

    /** Whether the logged-in account is a subscriber; written by the main editor. */
    bool subscriber = false;

    /** Rebuilds the 33 row lines from the local hour of nowMs. */
    void buildTimeRows (int64_t nowMs);

    /** Rebuilds every column's blocks from its unit record and repaints. */
    void refresh();

    /** One column per record, in order (null entries skipped), then refresh. */
    void attachEquipment (const std::vector<std::shared_ptr<Equip>>& units);

    /** True when the column's unit cannot be reserved for [start, end) (ms since 1970) now. */
    bool isBlocked (const Column& column, int64_t start, int64_t end) const;

    /** The quarter-hour tick at nowMs: rebuilds the rows and refreshes when nowMs lies in another
        quarter-hour than the rows were built in, then re-arms for one second after the next
        boundary. timerCallback() runs it with the current time. */
    void tick (int64_t nowMs);

    const std::vector<TimeRow>& getRows() const noexcept { return rows; }
    const std::vector<Column>& getColumns() const noexcept { return columns; }
    juce::Rectangle<int> getSelection() const noexcept { return selection; }
    bool isSelecting() const noexcept { return anchorX > 0; }
    int getGridLeft() const noexcept { return gridLeft; }
    int getGridWidth() const noexcept { return gridWidth; }
    juce::String getTimeZoneText() const { return timeZoneLabel.getText(); }
    EquipFilter& getEquipFilter() noexcept { return equipFilter; }
    PresetFilter& getPresetFilter() noexcept { return presetFilter; }
    juce::TabbedComponent& getFilterTabs() noexcept { return filterTabs; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void visibilityChanged() override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;

private:
    /** A column's blocks as they show: the last block over each quarter-hour wins. */
    void paintBlocks (juce::Graphics& g, const Column& column, const juce::Image& cross);
    /** Every block in list order; for blocks off the row lines. */
    void paintBlocksInOrder (juce::Graphics& g, const Column& column, const juce::Image& cross);
    void requestReservation();
    void clearSelection();
    void listenToFilters (bool on);
    void rebuildFilters();
    void refreshPresetRows();
    std::vector<std::shared_ptr<Equip>> unitsToShow();
    juce::String userEmail() const;
    juce::Component* dialogOwner();

    Session& session;
    juce::XmlElement* scheduleElement = nullptr;

    int gridLeft = 0;
    int gridTop = ScheduleRules::gridTop;
    int gridWidth = 0;
    int gridHeight = ScheduleRules::gridHeight;
    int rowHeight = ScheduleRules::rowHeight;
    int64_t utcOffsetSeconds = 0;
    int64_t rowsQuarter = 0;

    juce::Label timeZoneLabel;
    juce::Viewport viewport;
    juce::TabbedComponent filterTabs { juce::TabbedButtonBar::TabsAtTop };
    EquipFilter equipFilter;
    PresetFilter presetFilter;

    std::vector<TimeRow> rows;
    std::vector<Column> columns;
    juce::Rectangle<int> selection;
    TimeRow selectionStart, selectionEnd;
    int anchorX = 0;
    int startY = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScheduleComp)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScheduleComp)
};
