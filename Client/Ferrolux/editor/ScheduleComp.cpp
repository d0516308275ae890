/*
 * Turns the clock, the filter selection and the units' records into a painted reservation grid,
 * and mouse input on it into requests to the session. resized() sets the grid's geometry and calls
 * attachEquipment(), which makes the columns; refresh() then fills their blocks, and paint() and
 * the mouse handlers work on the same rows, columns and blocks. The timer, session messages and
 * filter clicks all lead back to one of these steps. Blocks added or changed by a click are
 * provisional, since the next refresh() replaces them from the records.
 */
#include "editor/ScheduleComp.h"

#include "panels/framework/BuiltInImages.h"
#include "panels/framework/OverlayDialog.h"
#include "session/Session.h"

#include <array>

namespace
{
    // Used both as the tab bar's depth and as the top offset of the filter lists in resized(), so
    // the lists start just below the bar.
    constexpr int tabDepth = 30;
}

ScheduleComp::ScheduleComp (Session& s)
    : session (s), equipFilter (s), presetFilter (s)
{
    subscriber = session.subscriber.load();

    // One reading of the clock serves the zone text, the rows and the first timer delay, so a
    // quarter-hour boundary passing during construction cannot make them disagree.
    const auto now = juce::Time::currentTimeMillis();
    utcOffsetSeconds = ScheduleRules::utcOffsetSeconds (now);
    timeZoneLabel.setText (ScheduleRules::timeZoneText (now), juce::dontSendNotification);
    timeZoneLabel.setJustificationType (juce::Justification::horizontallyCentred);
    addAndMakeVisible (timeZoneLabel);

    const juce::Colour tabBackground (0x4c000000);
    // The last argument, false, leaves ownership here: both filters are members, and tabs that
    // deleted them would destroy them twice. The viewport below gets filterTabs on the same terms.
    filterTabs.addTab ("Equipment", tabBackground, &equipFilter, false);
    filterTabs.addTab ("Presets", tabBackground, &presetFilter, false);
    filterTabs.setOutline (0);
    filterTabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    auto& bar = filterTabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0x99ffffff));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colours::lightgreen.brighter (0.4f));
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);
    filterTabs.setTabBarDepth (tabDepth);

    viewport.setViewedComponent (&filterTabs, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    listenToFilters (true);
    buildTimeRows (now);

    // A plain pointer into the tree that session.uiState holds. The destructor writes the tab
    // index back through it, so that element has to outlive this component.
    if (session.uiState != nullptr)
        scheduleElement = session.uiState->getChildByName ("schedule");

    if (scheduleElement != nullptr)
    {
        const int tab = scheduleElement->getIntAttribute ("tab", 0);

        // A stored index of a tab that does not exist leaves the first tab selected.
        if (juce::isPositiveAndBelow (tab, filterTabs.getNumTabs()))
            filterTabs.setCurrentTabIndex (tab, false);
    }

    session.addActionListener (this);
    startTimer (ScheduleRules::delayToNextQuarterMs (now));
}

// Takes this object off everything that could still call it. The units are shared and may live on
// after the columns are gone, so a listener left registered would be a dangling pointer.
ScheduleComp::~ScheduleComp()
{
    stopTimer();
    session.removeActionListener (this);

    for (auto& column : columns)
        if (column.unit != nullptr)
            column.unit->removeActionListener (this);

    listenToFilters (false);

    if (scheduleElement != nullptr)
        scheduleElement->setAttribute ("tab", filterTabs.getCurrentTabIndex());
}

// Registers with, or leaves, the toggles the filters hold at the time of the call; after a rebuild
// it has to be called again.
void ScheduleComp::listenToFilters (bool on)
{
    if (on)
    {
        equipFilter.addButtonListener (this);
        presetFilter.addButtonListener (this);
    }
    else
    {
        equipFilter.removeButtonListener (this);
        presetFilter.removeButtonListener (this);
    }
}

void ScheduleComp::rebuildFilters()
{
    equipFilter.rebuild();
    presetFilter.rebuild();
}

void ScheduleComp::buildTimeRows (int64_t nowMs)
{
    rows = ScheduleRules::buildTimeRows (nowMs);
    // Taken from the same nowMs as the rows, because tick() compares against it to decide whether
    // the rows are out of date.
    rowsQuarter = ScheduleRules::quarterKey (nowMs);
}

void ScheduleComp::tick (int64_t nowMs)
{
    // Rebuild whenever the quarter has moved on, however late the tick came (sleep, a clock
    // change), then aim at the next boundary instead of trusting a fixed period.
    if (ScheduleRules::quarterKey (nowMs) != rowsQuarter)
    {
        buildTimeRows (nowMs);
        refresh();
    }

    // Re-armed even when nothing was rebuilt. A tick at 10:14:50 finds the same quarter-hour,
    // leaves the rows alone and waits 11 seconds, to 10:15:01.
    startTimer (ScheduleRules::delayToNextQuarterMs (nowMs));
}

void ScheduleComp::timerCallback()
{
    tick (juce::Time::currentTimeMillis());
}

juce::String ScheduleComp::userEmail() const
{
    return session.getUserSettings().getValue ("email");
}

// Prefers the whole editor, so the dialog can lie over all of it, and falls back to this tab when
// the session has no editor component.
juce::Component* ScheduleComp::dialogOwner()
{
    if (auto* editor = session.editorComponent.getComponent())
        return editor;

    return this;
}

// Replaces each column's block list outright, so a "reserving" block or a "cancelling" state set
// by a click lasts only until this runs. It uses column.unit unchecked, which holds because
// attachEquipment() never makes a column without a unit.
void ScheduleComp::refresh()
{
    const auto email = userEmail();

    for (auto& column : columns)
        column.blocks = ScheduleRules::buildBlocks (rows, column.x, column.width, column.unit->status.load(),
                                                    column.unit->bookingId, column.unit->getReservations(), email);

    repaint();
}

void ScheduleComp::attachEquipment (const std::vector<std::shared_ptr<Equip>>& units)
{
    // Leave the old units before the columns are cleared: afterwards there is no pointer left to
    // reach them by, and their messages would keep coming.
    for (auto& column : columns)
        column.unit->removeActionListener (this);

    columns.clear();

    // A ticked chain whose first unit is missing stands for no record: it gets no column.
    std::vector<std::shared_ptr<Equip>> shown;

    for (const auto& unit : units)
        if (unit != nullptr)
            shown.push_back (unit);

    if (! shown.empty())
    {
        // The emptiness test above also guards this division. It rounds down: 1000 pixels over 3
        // units give columns of 333 and leave 1 pixel free at the right edge.
        const int w = gridWidth / (int) shown.size();

        for (size_t i = 0; i < shown.size(); ++i)
        {
            Column column;
            column.x = gridLeft + (int) i * w;
            column.width = w;
            std::tie (column.line1, column.line2) = ScheduleRules::headerLines (shown[i]->getName());
            column.unit = shown[i];
            column.unit->addActionListener (this);
            columns.push_back (std::move (column));
        }
    }

    refresh();
}

// Judged against the clock and the unit's state at the moment of the call, so the same period can
// be free when the dialog opens and blocked when it is answered. requestReservation() therefore
// asks again in its callback.
bool ScheduleComp::isBlocked (const Column& column, int64_t start, int64_t end) const
{
    return ScheduleRules::isBlocked (column.blocks, column.unit->usage.load(), start, end,
                                     juce::Time::currentTimeMillis());
}

// Ticked presets win over single units. Clearing the equipment list as a side effect keeps the two
// lists from both appearing to drive the grid; when the presets yield no units, the equipment list
// decides.
std::vector<std::shared_ptr<Equip>> ScheduleComp::unitsToShow()
{
    auto units = presetFilter.getSelectedEquipment();

    if (! units.empty())
    {
        equipFilter.deselectAll();
        return units;
    }

    return equipFilter.getSelectedEquipment();
}

void ScheduleComp::resized()
{
    const int n = (int) session.getEquipList().size();
    const int p = (int) presetFilter.getRows().size();
    // Room for the longer list at 30 pixels a row, and at least 600: 10 units and 5 presets need
    // 14 * 30 = 420 and get 600, while 30 units get 34 * 30 = 1020.
    const int contentHeight = juce::jmax (600, 30 * juce::jmax (n + 4, p + 2));

    timeZoneLabel.setBounds (15, 15, 250, 22);
    viewport.setBounds (40, 55, 250, getHeight() - 125);
    filterTabs.setBounds (0, 2, viewport.getWidth(), contentHeight);
    equipFilter.setBounds (3, tabDepth + 2, viewport.getWidth() - 1, contentHeight);
    presetFilter.setBounds (3, tabDepth + 2, viewport.getWidth() - 1, contentHeight);

    // The viewport ends at 40 + 250 = 290, so the grid starts at 380; a tab 1200 wide leaves 1200
    // - 380 - 40 = 780 for the columns. The 90 pixels between hold the time labels.
    gridLeft = viewport.getRight() + 90;
    gridWidth = getWidth() - gridLeft - 40;

    // Column positions derive from gridLeft and gridWidth, so the columns are made anew on each
    // layout. Other methods call resized() directly to get this re-read of the filters.
    attachEquipment (unitsToShow());
}

void ScheduleComp::paint (juce::Graphics& g)
{
    if (! subscriber)
    {
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        g.drawText ("<Subscription Only>", getLocalBounds(), juce::Justification::centred);
        return;
    }

    if (columns.empty())
        return;

    g.setFont (juce::Font());

    // Only what meets the area being drawn is laid down.
    for (const auto& row : rows)
    {
        const juce::Rectangle<int> labelArea (gridLeft - 70, row.y - 11, 60, 21);

        if (row.label.isNotEmpty() && g.clipRegionIntersects (labelArea))
        {
            g.setColour (juce::Colour (0xe6ffffff));
            g.drawText (row.label, labelArea, juce::Justification::centredRight);
        }

        g.setColour (juce::Colours::black);

        for (const auto& column : columns)
        {
            const juce::Rectangle<int> area (column.x, row.y, column.width, rowHeight);

            // The past shading goes down before this row's line and before the blocks, which would
            // otherwise be covered by it.
            if (ScheduleRules::isPastRow (row, column.unit->usage.load()) && g.clipRegionIntersects (area))
                g.fillRect (area);
        }

        // A line one pixel thick is centred on its coordinate and touches the pixels on both
        // sides, hence the margin of one pixel in the test.
        if (g.clipRegionIntersects ({ gridLeft - 1, row.y - 1, gridWidth + 2, 2 }))
        {
            g.setColour (row.colour);
            g.drawLine ((float) gridLeft, (float) row.y, (float) (gridLeft + gridWidth), (float) row.y);
        }
    }

    g.setFont (12.0f);
    const auto cross = BuiltInImages::cancelCross();

    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto& column = columns[i];

        if (! g.clipRegionIntersects ({ column.x - 1, 0, column.width + 2, getHeight() }))
            continue;

        g.setColour (juce::Colours::white);
        g.drawText (column.line1, column.x, gridTop - 35, column.width, 20, juce::Justification::centred);
        g.drawText (column.line2, column.x, gridTop - 20, column.width, 20, juce::Justification::centred);

        // The first column's left edge is the grid's own border, drawn after the loop.
        if (i > 0)
        {
            g.setColour (juce::Colour (0x4cffffff));
            g.drawLine ((float) column.x, (float) gridTop, (float) column.x, (float) (gridTop + gridHeight));
        }

        paintBlocks (g, column, cross);
    }

    g.setColour (juce::Colour (0x4cffffff));
    g.drawLine ((float) gridLeft, (float) gridTop, (float) gridLeft, (float) (gridTop + gridHeight));
    g.drawLine ((float) (gridLeft + gridWidth), (float) gridTop, (float) (gridLeft + gridWidth), (float) (gridTop + gridHeight));

    // anchorX doubles as the "selecting" flag. Zero can stand for "none" because a press counts
    // only from gridLeft on, which lies well to the right of 0.
    if (anchorX > 0)
    {
        g.setColour (juce::Colours::lightgreen);
        g.drawRect (selection, 1);
    }
}

void ScheduleComp::paintBlocks (juce::Graphics& g, const Column& column, const juce::Image& cross)
{
    // Blocks are opaque and lie on the row lines, a block's text and cross inside its first row:
    // what shows in each quarter-hour is the last block over it, its text and cross only in the
    // row it starts in. So each quarter-hour takes the last block over it, touching quarter-hours
    // of one state are filled as one, and text and crosses are drawn once where they show.
    const auto numBands = rows.size() > 1 ? rows.size() - 1 : 0;
    // For each quarter-hour, the index of the block that shows there, or -1 for none.
    std::array<int, ScheduleRules::numRows> top;
    top.fill (-1);

    auto bandOfLine = [this, numBands] (int y) -> int
    {
        const auto i = rowHeight > 0 ? (y - rows.front().y) / rowHeight : -1;
        return (i >= 0 && (size_t) i <= numBands && rows[(size_t) i].y == y) ? i : -1;
    };

    for (size_t b = 0; b < column.blocks.size(); ++b)
    {
        const auto& bounds = column.blocks[b].bounds;
        const auto first = bandOfLine (bounds.getY());
        const auto last = bandOfLine (bounds.getBottom());

        // Nothing has been drawn up to here, so switching to the other method cannot paint a block
        // twice.
        if (first < 0 || last < 0 || numBands > top.size())
        {
            // Off the row lines: drawn as it is, in order (the lists the tab builds never are).
            paintBlocksInOrder (g, column, cross);
            return;
        }

        // Later blocks overwrite earlier ones: block 0 over quarter-hours 0 to 3 and block 1 over
        // 2 and 3 leave 0, 0, 1, 1. `last` is the bottom line's index, so it is excluded.
        for (auto band = first; band < last; ++band)
            top[(size_t) band] = (int) b;
    }

    for (size_t band = 0; band < numBands;)
    {
        if (top[band] < 0)
        {
            ++band;
            continue;
        }

        const auto state = column.blocks[(size_t) top[band]].state;
        auto end = band + 1;

        // Runs join by state and not by block, so two adjoining reservations of one state become a
        // single fill. `end` stops at numBands at the latest, which is still a valid index into
        // rows for the bottom edge.
        while (end < numBands && top[end] >= 0 && column.blocks[(size_t) top[end]].state == state)
            ++end;

        const juce::Rectangle<int> area (column.x, rows[band].y, column.width, rows[end].y - rows[band].y);

        if (g.clipRegionIntersects (area))
        {
            g.setColour (ScheduleRules::stateColour (state));
            g.fillRect (area);
        }

        band = end;
    }

    g.setColour (juce::Colours::white);

    for (size_t band = 0; band < numBands; ++band)
    {
        if (top[band] < 0)
            continue;

        const auto& block = column.blocks[(size_t) top[band]];

        // A block whose first quarter-hour lies under a later block gets no text or cross: there
        // the top index names the other block, and in the rows where this one does show, its start
        // does not match.
        if (block.bounds.getY() != rows[band].y || ! g.clipRegionIntersects ({ column.x, rows[band].y, column.width, rowHeight }))
            continue;

        g.drawText (ScheduleRules::stateText (block.state), block.bounds.getX(), block.bounds.getY() + 1,
                    block.bounds.getWidth(), 20, juce::Justification::centred);

        if (block.state == ScheduleRules::reserved)
            g.drawImage (cross, block.cancelBox.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}

void ScheduleComp::paintBlocksInOrder (juce::Graphics& g, const Column& column, const juce::Image& cross)
{
    // Each block is finished, text included, before the next is filled, so a later block covers an
    // earlier one's text.
    for (const auto& block : column.blocks)
    {
        if (! g.clipRegionIntersects (block.bounds))
            continue;

        g.setColour (ScheduleRules::stateColour (block.state));
        g.fillRect (block.bounds);
        g.setColour (juce::Colours::white);
        g.drawText (ScheduleRules::stateText (block.state), block.bounds.getX(), block.bounds.getY() + 1,
                    block.bounds.getWidth(), 20, juce::Justification::centred);

        if (block.state == ScheduleRules::reserved)
            g.drawImage (cross, block.cancelBox.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}

// Tests the cancel crosses first and returns on a hit, so a click on a cross does not start a
// selection. Otherwise it anchors a selection that mouseDrag() extends and mouseUp() submits.
void ScheduleComp::mouseDown (const juce::MouseEvent& e)
{
    const int x = e.x, y = e.y;

    for (auto& column : columns)
    {
        for (auto& block : column.blocks)
        {
            const auto& box = block.cancelBox;

            if (block.state == ScheduleRules::reserved
                && x >= box.getX() && x < box.getX() + 12 && y >= box.getY() && y < box.getY() + 12)
            {
                // Changed before sending: a second click on the same cross no longer finds a
                // reserved block and sends nothing.
                block.state = ScheduleRules::cancelling;
                // The server takes the period as local wall-clock seconds.
                session.sendReservationCancel (block.reservationId, block.bookingId,
                                               block.start / 1000 + utcOffsetSeconds,
                                               block.end / 1000 + utcOffsetSeconds, userEmail());
                repaint();
                return;
            }
        }
    }

    bool anyIdle = false;

    // One idle unit is enough. The flag goes to firstSelectableRow(), which decides the earliest
    // row a press may take.
    for (const auto& column : columns)
        anyIdle = anyIdle || column.unit->usage.load() == 0;

    // Reset before the bounds test, so after a press outside the grid the drag and release
    // handlers see no anchor and return.
    anchorX = 0;
    startY = 0;

    if (x < gridLeft || x >= gridLeft + gridWidth || columns.empty() || rows.empty())
        return;

    const int row = ScheduleRules::pressRow (rows, ScheduleRules::firstSelectableRow (rows, anyIdle), y);

    if (row < 0)
        return;

    anchorX = x;
    startY = rows[(size_t) row].y;
    // Spans all columns, since one drag applies to each shown unit that is free. A height of 2
    // means no quarter-hour is covered yet; mouseUp() treats it as a plain click.
    selection = { gridLeft, startY, gridWidth, 2 };
    selectionStart = rows[(size_t) row];
    selectionEnd = selectionStart;
    repaint();
}

void ScheduleComp::mouseDrag (const juce::MouseEvent& e)
{
    if (anchorX <= 0)
        return;

    const int row = ScheduleRules::dragRow (rows, selectionStart.y, e.y);

    if (row < 0)
        return;

    const auto& end = rows[(size_t) row];
    // Measured from the start line downwards: from 200 to 240 gives 40, while an end at 180 gives
    // 0, is raised to 2 and so counts as a click.
    selection.setHeight (juce::jmax (2, juce::jmax (selectionStart.y, end.y) - selectionStart.y));
    selectionEnd = end;
    repaint();
}

void ScheduleComp::mouseUp (const juce::MouseEvent&)
{
    if (anchorX <= 0)
        return;

    if (selection.getHeight() <= 2)
    {
        clearSelection();
        return;
    }

    requestReservation();
}

void ScheduleComp::clearSelection()
{
    anchorX = 0;
    startY = 0;
    selection = {};
    repaint();
}

// Collects the shown units that are free for the whole selection, prices them and asks for
// confirmation. The selection stays painted until the dialog's callback clears it.
void ScheduleComp::requestReservation()
{
    const auto start = selectionStart.start;
    // The end row's own start time closes the period, so lines at 10:00 and 10:30 mean two
    // quarter-hours, with 10:30 excluded.
    const auto end = selectionEnd.start;

    std::vector<std::shared_ptr<Equip>> request;
    juce::String lines;

    for (const auto& column : columns)
    {
        if (isBlocked (column, start, end))
            continue;

        request.push_back (column.unit);
        lines << ScheduleRules::requestLine (column.unit->getName(), column.unit->getLongName());
    }

    if (request.empty())
    {
        clearSelection();
        return;
    }

    // Seconds since 1970 here, without the local offset that a cancel adds; the time zone goes
    // separately to sendCalendarInfo().
    const auto entries = session.matchScheduleSubscriptionDevices (request, start / 1000, end / 1000);
    float cost = 0.0f;

    for (const auto& entry : entries)
        cost += entry.price;

    const auto message = ScheduleRules::reservationMessage (start, end, lines, cost, session.credits.load());

    // The tab may be gone when the answer comes, hence the weak reference. Period, entries and
    // cost are captured by value, so what gets sent is what the message showed.
    OverlayDialog::showConfirm (dialogOwner(), "Reserve Devices", message, "Yes", "Cancel",
        [weak = juce::WeakReference<ScheduleComp> (this), start, end, entries, cost] (bool confirmed)
        {
            auto* tab = weak.get();

            if (tab == nullptr)
                return;

            // The credits are read again, because they may have changed while the dialog was open;
            // if they no longer cover the cost, nothing is sent.
            if (confirmed && tab->session.credits.load() >= cost)
            {
                const int top = juce::jmin (tab->selectionStart.y, tab->selectionEnd.y);

                for (auto& column : tab->columns)
                {
                    if (tab->isBlocked (column, start, end))
                        continue;

                    // A provisional block, shown at once while the request is under way. It exists
                    // only in this column, not in the unit's record.
                    Block block;
                    block.bookingId = column.unit->bookingId;
                    block.start = tab->selectionStart.start;
                    block.end = tab->selectionEnd.start;
                    block.bounds = { column.x, top, column.width, tab->selectionEnd.y - top };
                    block.state = ScheduleRules::reserving;
                    column.blocks.push_back (block);
                }

                tab->session.sendCalendarInfo (tab->userEmail(), juce::Time (start).getTimeZone(), entries);

                // Two seconds later the blocks come from the records again, so a provisional block
                // stays only if the record now holds the reservation. The tab can vanish in this
                // interval too, so the weak reference is tested once more.
                juce::Timer::callAfterDelay (2000, [weak]
                {
                    if (auto* later = weak.get())
                        later->refresh();
                });
            }

            tab->clearSelection();
        },
        420, 460);

    repaint();
}

// Makes the preset rows act as a radio group. A newly ticked preset clears the other rows and the
// equipment list; unticking one, or clicking an equipment toggle, clears all presets and shows the
// equipment selection. The toggles change without notification, so this does not call itself.
void ScheduleComp::buttonClicked (juce::Button* button)
{
    std::vector<std::shared_ptr<Equip>> units;
    bool presetChosen = false;

    for (const auto& row : presetFilter.getRows())
    {
        if (row.toggle.get() == button && row.toggle->getToggleState())
        {
            units = row.units;
            presetChosen = true;
        }
        else
        {
            row.toggle->setToggleState (false, juce::dontSendNotification);
        }
    }

    if (presetChosen)
        equipFilter.deselectAll();
    else
        units = equipFilter.getSelectedEquipment();

    attachEquipment (units);
}

void ScheduleComp::visibilityChanged()
{
    if (! isVisible())
        return;

    // The tab is shown before the click that showed it stores the live rack in "RackA" or
    // "RackB": the rows are read once that click is done.
    juce::Component::SafePointer<ScheduleComp> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        // By the time the posted call runs, the tab may have been deleted or hidden again.
        if (safe != nullptr && safe->isVisible())
            safe->refreshPresetRows();
    });
}

void ScheduleComp::refreshPresetRows()
{
    // Off during the refresh, so that nothing refreshRows() does to the toggles reaches
    // buttonClicked() halfway through.
    presetFilter.removeButtonListener (this);
    presetFilter.refreshRows();
    presetFilter.addButtonListener (this);
    resized();   // the grid shows what the ticked rows hold now
}

void ScheduleComp::actionListenerCallback (const juce::String& message)
{
    // New reservations change only the blocks, so the columns and filters stay; the other cases
    // below rebuild the lists and, through resized(), the columns.
    if (message == SessionText::reservationsUpdated)
    {
        refresh();
    }
    else if (message == SessionText::serverConnected || message == SessionText::equipListUpdated)
    {
        // A rebuild drops the toggles with their listeners; without registering again the new
        // toggles of an updated list would not answer until the next "server connected".
        rebuildFilters();
        listenToFilters (true);
        resized();
    }
    else if (message == SessionText::serverDisconnected)
    {
        // The rebuilt toggles get no listener here, so clicks on them do not reach this tab until
        // a connect or list update registers it again.
        listenToFilters (false);
        rebuildFilters();
        resized();
    }
}
