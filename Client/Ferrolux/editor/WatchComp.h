#pragma once

#include "base/SessionTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class Equip;
class Session;

/** One favourite on the favourites list: name, availability and thumbnail of a unit or of
    a server chain (shown through its first unit). Takes no clicks, so every click reaches
    the list. Message thread. */
class WatchItem : public juce::Component
{
public:
    /** name: the stored name (a chain's name), or "" to show the unit's long name.
        chainKey: the server key of the chain this tile stands for, or -1 for a unit. */
    WatchItem (std::shared_ptr<Equip> unit, const juce::String& name, juce::ValueTree rackTree,
               int chainKey = -1);
    ~WatchItem() override;

    /** "append chain " + the chain's key for a chain tile (a unit of category "chain"),
        "append equip " + the unit number otherwise; "" for a chain unit whose chain is not
        known (nothing can be inserted). */
    juce::String getAppendCommand() const;

    /** True while the availability reads "Free", "Available" or "Reserved". */
    bool canBeAdded() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label nameLabel;
    juce::Label availabilityLabel;
    juce::Image thumbnail;
    juce::ValueTree rackTree;
    std::shared_ptr<Equip> unit;
    juce::String lastAvailability { "Available" };
    const int chainKey;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WatchItem)
};

/** The favourites list along the bottom of the EQUIPMENT tab: one tile per watched unit or
    chain of the connected server (stored per server name in user.xml), availabilities
    refreshed every 250 ms, an alert when a favourite leaves "Unavailable" (setting
    "watchAudioAlert"), and "append equip N" / "append chain K" action messages to the tab
    from a double click or the tile menu. Message thread. */
class WatchComp : public juce::Component,
                  public juce::ActionBroadcaster,
                  public juce::ActionListener,
                  public juce::Button::Listener
{
public:
    static constexpr int unitIdBase = 1000;
    static constexpr int chainIdBase = 20000;
    static constexpr int maxTilesFromMenu = 8;

    /** Listens to the session; shows the stored list at once when the link is connected. */
    explicit WatchComp (Session& session);
    ~WatchComp() override;

    /** Every 250 ms from the editor's timer: availabilities, colours and the alert. */
    void refresh (Session& session);

    /** Rebuilds the tiles from the stored list of the current server (units the server does
        not list are skipped and stay stored), then writes user.xml. */
    void rebuild();

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** "server connected": rebuild; "server disconnected": no tiles. */
    void actionListenerCallback (const juce::String& message) override;

    /** The add menu ("+"): units under their category headings (id 1000 + unit number),
        chains under "Chains" (id 20000 + chain key). Opens asynchronously. */
    void showAddMenu();

    /** The menu as showAddMenu builds it from these copies (empty when there is nothing). */
    static juce::PopupMenu buildAddMenu (const std::vector<std::shared_ptr<Equip>>& units,
                                         const ChainMap& chains);

    /** Result of the add menu, against the maps copied when it opened. */
    void handleAddMenuResult (int result, const EquipMap& units, const ChainMap& chains);
    /** The same against the session's current maps. */
    void handleAddMenuResult (int result);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** The tile menu's items for a tile: 1 "Remove Favorite", and 2 "Add To Chain" while it
        can be added. */
    static juce::PopupMenu buildItemMenu (const WatchItem& tile);

    /** Result of a tile menu: 1 removes the first tile of that unit (and its stored entry),
        2 sends its append command; anything else does nothing. */
    void handleItemMenu (int result, int unitNumber);

    /** Plays the alert when a favourite becomes available; defaults to the look and feel's
        alert sound. Tests replace it. */
    std::function<void()> alertHook;

    const std::vector<std::unique_ptr<WatchItem>>& getTiles() const noexcept { return tiles; }

    juce::TextButton addButton { "+" };

private:
    /** Appends and shows a tile, stores the entry, lays out and repaints. */
    void addTile (std::shared_ptr<Equip> unit, const juce::String& name, int chainKey);
    void removeAllTiles();
    WatchItem* tileAt (juce::Point<int> position) const;
    int chainKeyForFirstUnit (int unitNumber) const;
    /** Sends the tile's append command unless its unit or chain has gone from the server's lists. */
    void sendAppend (const WatchItem& tile);

    std::vector<std::unique_ptr<WatchItem>> tiles;
    Session& session;
    juce::ValueTree rackTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WatchComp)
};
