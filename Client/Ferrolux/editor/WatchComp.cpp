/*
 * Shows the user's watched equipment as a row of tiles and turns clicks on them into append
 * commands. On connection the tiles are rebuilt from the watch list stored for that server; on
 * disconnection they go, but the stored list stays. refresh writes each unit's status into its
 * tile, and that displayed text then decides whether the tile can be added to the chain. Menus are
 * asynchronous, so their results come back as numbers that are looked up again before use. Adding
 * or removing a favorite changes the tiles and the user settings together.
 */
#include "editor/WatchComp.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/PopupMenuSupport.h"
#include "session/Chain.h"
#include "session/Equip.h"
#include "session/Session.h"

namespace
{
    // An exact, case-sensitive match against the status text that refresh puts on the tile, so
    // rewording a status also changes what can be added.
    bool canBeAddedText (const juce::String& text)
    {
        return text == "Free" || text == "Available" || text == "Reserved";
    }

    // Unit numbers that an add-menu id (1000 + n, below 20000) can carry.
    bool isMenuUnitNumber (int n)
    {
        // The upper bound keeps unit ids out of the chain range: with bases 1000 and 20000, unit
        // 18999 gives 19999, the last id still read as a unit.
        return n >= 0 && n < WatchComp::chainIdBase - WatchComp::unitIdBase;
    }
}

//==============================================================================
WatchItem::WatchItem (std::shared_ptr<Equip> u, const juce::String& name, juce::ValueTree tree, int key)
    : rackTree (std::move (tree)), unit (std::move (u)), chainKey (key)
{
    nameLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    nameLabel.setJustificationType (juce::Justification::horizontallyCentred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    // A given name wins, which is how a chain tile shows the chain's name instead of its first
    // unit's. Without one, the unit's long name is used.
    nameLabel.setText (name.isNotEmpty() || unit == nullptr ? name : unit->getLongName(), juce::dontSendNotification);

    availabilityLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    availabilityLabel.setJustificationType (juce::Justification::horizontallyCentred);

    if (unit != nullptr)
        thumbnail = EquipImages::loadThumbnail (unit->getModel());

    for (auto* l : { &nameLabel, &availabilityLabel })
    {
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }

    // Neither the tile nor its labels take clicks, so mouse events land on the WatchComp behind
    // them, which finds the tile by position.
    setInterceptsMouseClicks (false, false);
}

WatchItem::~WatchItem() = default;

// Gives "append equip 42" for unit 42 and "append chain 7" for a chain with key 7. An empty result
// means there is nothing to send: the tile has no unit, or it is a chain whose key was not found.
juce::String WatchItem::getAppendCommand() const
{
    if (unit == nullptr)
        return {};

    if (unit->getCategory() == "chain")
        return chainKey >= 0 ? "append chain " + juce::String (chainKey) : juce::String();

    return "append equip " + juce::String (unit->equipId);
}

// Before the first refresh the label is empty, so a new tile cannot be added yet.
bool WatchItem::canBeAdded() const
{
    return canBeAddedText (availabilityLabel.getText());
}

void WatchItem::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x0dffffff));

    if (thumbnail.isValid())
    {
        g.setColour (juce::Colours::white);
        // The image area starts at 46, below the two labels, which end at 41. Larger pictures are
        // shrunk to fit and smaller ones keep their size.
        g.drawImageWithin (thumbnail, 2, 46, getWidth() - 4, 40,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
}

void WatchItem::resized()
{
    nameLabel.setBounds (0, 5, getWidth(), 18);
    availabilityLabel.setBounds (0, 23, getWidth(), 18);
}

//==============================================================================
WatchComp::WatchComp (Session& s) : session (s)
{
    session.addActionListener (this);
    rackTree = session.getRackTree();

    // When the session is already connected, its connection message has gone by, so the tiles are
    // built here instead of in actionListenerCallback.
    if (session.isConnected())
        rebuild();

    addAndMakeVisible (addButton);
    addButton.addListener (this);

    alertHook = [this] { getLookAndFeel().playAlertSound(); };
}

WatchComp::~WatchComp()
{
    session.removeActionListener (this);
    addButton.removeListener (this);
}

void WatchComp::refresh (Session& s)
{
    const bool alertOn = s.getUserSettings().getValue ("watchAudioAlert") == "yes";
    // Read once, so all tiles in this pass are judged by the same credits.
    const auto credits = s.credits.load();

    for (auto& tile : tiles)
    {
        const bool rackEmpty = tile->rackTree.getNumChildren() == 0;
        juce::String text;
        juce::Colour colour (0x00000000);

        if (tile->unit != nullptr)
            tile->unit->getStatus (text, colour, rackEmpty, credits);

        // Alerts on the change, not on the state: "Unavailable" to "Free" sounds once, and the
        // next pass compares "Free" with "Free" and stays quiet. Several tiles changing in one
        // pass each call the hook.
        if (alertOn && text != "Unavailable" && tile->lastAvailability == "Unavailable" && alertHook != nullptr)
            alertHook();

        // Stored after the comparison and also while alerts are off, so switching the option on
        // does not announce an earlier change.
        tile->lastAvailability = text;
        tile->availabilityLabel.setColour (juce::Label::textColourId, colour);
        tile->availabilityLabel.setText (text, juce::dontSendNotification);
    }
}

// Destroys the tiles, so pointers obtained from tileAt are invalid afterwards.
void WatchComp::removeAllTiles()
{
    for (auto& tile : tiles)
        removeChildComponent (tile.get());

    tiles.clear();
}

int WatchComp::chainKeyForFirstUnit (int unitNumber) const
{
    // Returns the first match in map order. Chains without rows are passed over before their first
    // unit is asked for.
    for (const auto& [key, chain] : session.getChainMap())
        if (chain != nullptr && ! chain->rows.empty() && chain->getFirstUnitId() == unitNumber)
            return key;

    return -1;
}

void WatchComp::rebuild()
{
    // Without this, a second connection message would add the same favorites again.
    removeAllTiles();

    auto& settings = session.getUserSettings();

    for (const auto& entry : settings.getWatchedEquipment (session.getServerName()))
    {
        // An entry whose unit the session does not know gets no tile, but nothing here takes it
        // off the stored list.
        if (auto unit = session.getEquip (entry.equipId))
        {
            // The key is worked out before the unit is moved into the tile. Ordinary units get -1,
            // and so does a chain unit with no matching chain; the latter is shown but has no
            // append command.
            const auto key = unit->getCategory() == "chain" ? chainKeyForFirstUnit (unit->equipId) : -1;
            auto& tile = tiles.emplace_back (std::make_unique<WatchItem> (std::move (unit), entry.name, rackTree, key));
            addAndMakeVisible (*tile);
        }
    }

    settings.save();
    resized();
}

void WatchComp::resized()
{
    const auto h = std::max (0, getHeight());

    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i]->setBounds (13 + 158 * (int) i, 0, 147, h);

    const auto n = (int) tiles.size();

    // Tile 2 starts at 13 + 316 = 329, and with two tiles the button sits at 366. At the limit the
    // button shrinks to nothing; rebuild has no such limit and shows all stored entries that it
    // can resolve.
    if (n < maxTilesFromMenu)
        addButton.setBounds (50 + 158 * n, 35, 25, 25);
    else
        addButton.setBounds (0, 0, 0, 0);
}

void WatchComp::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
        showAddMenu();
}

void WatchComp::actionListenerCallback (const juce::String& message)
{
    if (message == SessionText::serverConnected)
    {
        rebuild();
        repaint();
    }
    else if (message == SessionText::serverDisconnected)
    {
        removeAllTiles();
        repaint();
    }
}

//==============================================================================
juce::PopupMenu WatchComp::buildAddMenu (const std::vector<std::shared_ptr<Equip>>& units, const ChainMap& chains)
{
    // The first seven headings pair with the entries of words by index, followed by "Other" and
    // "Chains". Adding a category means changing both arrays, the two index constants and the size
    // of subMenus.
    static const char* const headings[] = { "Compressors", "Limiters", "Equalizers", "Multi Function",
                                            "Reverbs", "Saturation", "Utilities", "Other", "Chains" };
    static const char* const words[] = { "compressor", "limiter", "equalizer", "multi_function",
                                         "reverb", "saturation", "utility" };
    constexpr int otherIndex = 7, chainsIndex = 8, numSwitches = 5;

    std::array<juce::PopupMenu, 9> subMenus;
    std::array<juce::PopupMenu, numSwitches> switchMenus;

    for (const auto& unit : units)
    {
        if (unit == nullptr || ! isMenuUnitNumber (unit->equipId))
            continue;

        // A unit is listed once per category part, with the same id each time:
        // "compressor/switch2" appears under Compressors and under Analog Switch (#2). An empty
        // category yields no parts and so no entry.
        for (const auto& token : juce::StringArray::fromTokens (unit->getCategory(), "/", ""))
        {
            if (token.isEmpty())
                continue;

            juce::PopupMenu* target = &subMenus[otherIndex];

            for (int w = 0; w < (int) std::size (words); ++w)
            {
                // A part matches if it contains the word, and the first word in the array wins.
                if (token.contains (words[w]))
                {
                    target = &subMenus[(size_t) w];
                    break;
                }
            }

            // Switch parts have to match exactly, "switch1" to "switch5"; anything else unmatched
            // stays under "Other".
            if (target == &subMenus[otherIndex])
                for (int s = 0; s < numSwitches; ++s)
                    if (token == "switch" + juce::String (s + 1))
                        target = &switchMenus[(size_t) s];

            target->addItem (unitIdBase + unit->equipId, unit->getLongName(), true, false);
        }
    }

    // Keys that would overflow int once the base is added are left out, since their ids could not
    // be turned back into keys.
    for (const auto& [key, chain] : chains)
        if (chain != nullptr && key >= 0 && key <= std::numeric_limits<int>::max() - chainIdBase)
            subMenus[chainsIndex].addItem (chainIdBase + key, chain->name, true, false);

    juce::PopupMenu menu;

    for (size_t i = 0; i < subMenus.size(); ++i)
        if (subMenus[i].containsAnyActiveItems())
            menu.addSubMenu (headings[i], subMenus[i]);

    bool anySwitch = false;

    for (auto& m : switchMenus)
        anySwitch = anySwitch || m.containsAnyActiveItems();

    if (anySwitch)
    {
        menu.addSeparator();

        for (int s = 0; s < numSwitches; ++s)
            if (switchMenus[(size_t) s].containsAnyActiveItems())
                menu.addSubMenu ("Analog Switch (#" + juce::String (s + 1) + ")", switchMenus[(size_t) s]);
    }

    return menu;
}

void WatchComp::showAddMenu()
{
    // Both maps are copied and handed to the callback, so a chosen id is resolved against the
    // lists held when the menu opened, even if the session's lists change meanwhile.
    auto units = session.getEquipMap();
    auto chains = session.getChainMap();
    auto menu = buildAddMenu (session.getEquipList(), chains);

    if (menu.getNumItems() == 0)
        return;

    // The component may be deleted while the menu is open; the safe pointer then becomes null and
    // the result is dropped. A result of 0 means the menu was dismissed.
    juce::Component::SafePointer<WatchComp> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addButton)
                                                  .withParentComponent (getPopupMenuParent (this)),
                        [safe, units = std::move (units), chains = std::move (chains)] (int result)
                        {
                            if (result > 0 && safe != nullptr)
                                safe->handleAddMenuResult (result, units, chains);
                        });
}

// Resolves an id against the session's present maps, for callers that hold no copies from a menu.
void WatchComp::handleAddMenuResult (int result)
{
    handleAddMenuResult (result, session.getEquipMap(), session.getChainMap());
}

void WatchComp::handleAddMenuResult (int result, const EquipMap& units, const ChainMap& chains)
{
    if (result < unitIdBase)
        return;

    // The id range tells units from chains: with the bases above, 1042 is unit 42 and 20007 is the
    // chain with key 7.
    if (result < chainIdBase)
    {
        if (auto unit = Session::getEquip (units, result - unitIdBase))
        {
            const auto key = unit->getCategory() == "chain" ? chainKeyForFirstUnit (unit->equipId) : -1;
            addTile (std::move (unit), {}, key);
        }

        return;
    }

    const auto it = chains.find (result - chainIdBase);

    if (it == chains.end() || it->second == nullptr || it->second->rows.empty())
        return;

    const auto& chain = *it->second;

    // A chain is represented by its first unit, taken from the chain's own map. The settings keep
    // that unit's number and the chain's name, while the key lives in the tile and is looked up
    // again by rebuild.
    if (auto first = Session::getEquip (chain.equipMap, chain.getFirstUnitId()))
        addTile (std::move (first), chain.name, it->first);
}

void WatchComp::addTile (std::shared_ptr<Equip> unit, const juce::String& name, int chainKey)
{
    // Read before the unit is moved away. The unit must not be null, which both callers check.
    const auto unitNumber = unit->equipId;
    auto& tile = tiles.emplace_back (std::make_unique<WatchItem> (std::move (unit), name, rackTree, chainKey));
    session.getUserSettings().addWatchedEquipment (session.getServerName(), unitNumber, name);
    addAndMakeVisible (*tile);
    resized();
    repaint();
}

//==============================================================================
WatchItem* WatchComp::tileAt (juce::Point<int> position) const
{
    for (auto& tile : tiles)
        if (tile->getBounds().contains (position))
            return tile.get();

    return nullptr;
}

juce::PopupMenu WatchComp::buildItemMenu (const WatchItem& tile)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Remove Favorite");

    if (tile.canBeAdded())
        menu.addItem (2, "Add To Chain");

    return menu;
}

void WatchComp::mouseDown (const juce::MouseEvent& e)
{
    // Accepts the right button, or Ctrl with the left button, the usual secondary click on macOS.
    if (! (e.mods.isRightButtonDown() || (e.mods.isCtrlDown() && e.mods.isLeftButtonDown())))
        return;

    const auto* tile = tileAt (e.getEventRelativeTo (this).getPosition());

    if (tile == nullptr || tile->unit == nullptr)
        return;

    // The callback keeps the unit number rather than the tile, because a rebuild while the menu is
    // open would destroy the tile.
    const auto unitNumber = tile->unit->equipId;
    juce::Component::SafePointer<WatchComp> safe (this);
    buildItemMenu (*tile).showMenuAsync (juce::PopupMenu::Options()
                                             .withTargetScreenArea (juce::Rectangle<int> (1, 1).withPosition (e.getScreenPosition()))
                                             .withParentComponent (getPopupMenuParent (this)),
                                         [safe, unitNumber] (int result)
                                         {
                                             if (result > 0 && safe != nullptr)
                                                 safe->handleItemMenu (result, unitNumber);
                                         });
}

void WatchComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A triple click calls this again with a count of 3; accepting only 2 keeps it to one append.
    if (e.getNumberOfClicks() != 2)
        return;

    const auto position = e.getEventRelativeTo (this).getPosition();

    for (auto& tile : tiles)
        if (tile->getBounds().contains (position) && tile->canBeAdded())
            sendAppend (*tile);
}

void WatchComp::handleItemMenu (int result, int unitNumber)
{
    if (result != 1 && result != 2)
        return;

    // Searches again by number, and does nothing if the tile has gone since the menu opened.
    const auto it = std::find_if (tiles.begin(), tiles.end(),
                                  [unitNumber] (const auto& t) { return t->unit != nullptr && t->unit->equipId == unitNumber; });

    if (it == tiles.end())
        return;

    if (result == 1)
    {
        session.getUserSettings().removeWatchedEquipment (session.getServerName(), unitNumber);
        removeChildComponent (it->get());
        tiles.erase (it);
        // Closes the gap left by the tile and moves the add button, which reappears if the count
        // has dropped below the limit.
        resized();
        repaint();
        return;
    }

    sendAppend (**it);
}

void WatchComp::sendAppend (const WatchItem& tile)
{
    const auto command = tile.getAppendCommand();

    if (command.isEmpty())
        return;

    // The target must still exist before the command goes out: a chain needs its key in the map
    // and at least one row, a unit needs its number known to the session. The unit pointer can be
    // used in the second branch because a tile without a unit has no command and returned above.
    if (tile.chainKey >= 0 && command.startsWith ("append chain "))
    {
        const auto chains = session.getChainMap();
        const auto it = chains.find (tile.chainKey);

        if (it == chains.end() || it->second == nullptr || it->second->rows.empty())
            return;
    }
    else if (session.getEquip (tile.unit->equipId) == nullptr)
    {
        return;
    }

    sendActionMessage (command);
}
