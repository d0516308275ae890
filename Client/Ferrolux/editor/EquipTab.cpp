/*
 * Runs the equipment tab: the row of slot holders and meter columns, the menus that change the
 * rack, and the storing and recalling of racks and presets. Menu results, buttons and session
 * messages are turned into a choice number for insertEquipment, which lets the rack model change
 * the rack tree and then rebuilds the holders from that tree. Panel state lives in the holders'
 * title strips, so it has to be saved before the holders are deleted. Menus and dialogs answer
 * later, so their callbacks hold a safe pointer and find presets again by path or name.
 */
#include "editor/EquipTab.h"

#include "editor/DualTitleComp.h"
#include "editor/EquipPanelComp.h"
#include "editor/ManageMenuDialog.h"
#include "editor/MeterPanelComp.h"
#include "editor/SingleTitleComp.h"
#include "editor/WatchComp.h"
#include "panels/framework/BuiltInImages.h"
#include "panels/framework/EquipImagePreload.h"
#include "panels/framework/EquipImages.h"
#include "panels/framework/EquipMenuItem.h"
#include "panels/framework/MenuItem.h"
#include "panels/framework/OverlayDialog.h"
#include "panels/framework/PopupMenuSupport.h"
#include "session/Session.h"

#include <algorithm>

namespace
{
    // The bases split the choice numbers into ranges. Units use 1000 to 19999, chains 20000 to
    // 29999, factory presets 30000 to 30999, user presets 31000 to 31999, and dual mono pairs
    // start at 32000.
    constexpr int factoryBase = 30000, userBase = 31000, dualMonoBase = 32000;
    constexpr int idsPerPresetTree = 1000;

    /** The disabled last row of a preset tree that holds more presets than its ids; never a result. */
    constexpr int leftOutNoticeId = -1;

    /** The "Preset" elements the preset menu would offer below level: its own and those of
        its "Category" children, at any depth. */
    int countPresets (const juce::XmlElement* level)
    {
        // A null level counts as 0, and elements other than "Preset" and "Category" add nothing. A
        // level with two presets and a category of three gives 5.
        int n = 0;

        if (level != nullptr)
            for (auto* child : level->getChildIterator())
                n += child->hasTagName ("Preset") ? 1 : (child->hasTagName ("Category") ? countPresets (child) : 0);

        return n;
    }

    /** "top" attribute: the live rack was emptied by a dropped connection after being stored. */
    const juce::Identifier rackKeptAfterDrop ("rack_kept_after_drop");

    const juce::String tooltipChooser = "Use this to select between two different active chains, which can then be "
                                        "compared for quickly trying alternate settings.  Build each chain "
                                        "independently, or copy the chain from one active area to another and "
                                        "change from there.";

    /** Category word -> submenu heading, in menu order ("" = "Other"). */
    const std::pair<const char*, const char*> categoryHeadings[] = {
        { "compressor", "Compressors" }, { "limiter", "Limiters" },     { "equalizer", "Equalizers" },
        { "multi_function", "Multi Function" }, { "saturation", "Saturation" }, { "reverb", "Reverbs" },
        { "utility", "Utilities" },
    };

    const char* const switchWords[] = { "switch1", "switch2", "switch3", "switch4", "switch5" };

    /** The first "Preset" below start, depth-first in document order, with that name. */
    juce::XmlElement* findUserPreset (juce::XmlElement* start, const juce::String& name)
    {
        if (start == nullptr)
            return nullptr;

        for (auto* child : start->getChildIterator())
        {
            // The child itself is tested before its descendants, so a preset is found ahead of
            // anything nested in it or in later siblings.
            if (child->hasTagName ("Preset") && child->getStringAttribute ("name") == name)
                return child;

            if (auto* found = findUserPreset (child, name))
                return found;
        }

        return nullptr;
    }
}

//==============================================================================
class EquipTab::SessionLookup : public RackModel::Lookup
{
public:
    explicit SessionLookup (Session& s) : session (s) {}

    bool hasUnit (int unitId) const override { return session.getEquip (unitId) != nullptr; }

    bool isChainUnit (int unitId) const override
    {
        // An unknown unit number counts as no chain, so callers need no check of their own.
        const auto unit = session.getEquip (unitId);
        return unit != nullptr && unit->getCategory() == "chain";
    }

    bool startsChain (int unitId) const override
    {
        const auto unit = session.getEquip (unitId);
        return unit != nullptr && unit->startsChain.load();
    }

    // An unknown key or a null chain gives nullopt, which differs from a chain with an empty row
    // list. The rows are returned as a copy and stay valid after the local chain map is gone.
    std::optional<std::vector<std::pair<int, int>>> getChainRows (int key) const override
    {
        const auto chains = session.getChainMap();
        const auto it = chains.find (key);

        if (it == chains.end() || it->second == nullptr)
            return std::nullopt;

        return it->second->rows;
    }

    juce::ValueTree makePosition (int left, int right) const override { return session.makeRackPosition (left, right); }

private:
    Session& session;
};

//==============================================================================
EquipTab::EquipTab (Session& s, SourceComp* source)
    : session (s),
      presets (s.getRackPresets()),
      sourceTab (source),
      rackTree (s.getParameterTree().state.getOrCreateChildWithName ("rack", nullptr)),
      lookup (std::make_unique<SessionLookup> (s)),
      model (rackTree, *s.uiState, s.getConfiguredRack(), *lookup)
{
    session.addActionListener (this);
    auto& top = *session.uiState;

    // A negative slot means the whole rack and tells each strip; slot 2 tells only the third
    // holder's strip. Holders without a strip are passed over.
    model.onRackChanged = [this] (int slot)
    {
        for (int i = 0; i < (int) slotHolders.size(); ++i)
            if ((slot < 0 || slot == i) && slotHolders[(size_t) i]->titleStrip != nullptr)
                slotHolders[(size_t) i]->titleStrip->rackChanged();
    };
    // The model knows presets only by menu number; this hook turns the number into an element
    // through presetIds.
    model.findPreset = [this] (int choice) { return findPreset (choice); };

    rackChooser.setTextWhenNothingSelected ("<Chain>");
    rackChooser.addItem ("Chain A", 1);
    rackChooser.addItem ("Chain B", 2);
    rackChooser.addSeparator();
    rackChooser.getRootMenu()->addCustomItem (3, std::make_unique<MenuItem> ("Copy A to B"), nullptr, "Copy A to B");
    rackChooser.getRootMenu()->addCustomItem (4, std::make_unique<MenuItem> ("Copy B to A"), nullptr, "Copy B to A");
    rackChooser.addListener (this);
    rackChooser.setTooltip (tooltipChooser);
    // No notification here, as comboBoxChanged would store and reload a rack while the tab is
    // still being built. Any value other than 1 selects Chain B.
    rackChooser.setSelectedId (top.getIntAttribute ("rack_sel", 1) == 1 ? 1 : 2, juce::dontSendNotification);
    addAndMakeVisible (rackChooser);

    bypassAllButton.setClickingTogglesState (true);
    bypassAllButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));
    bypassAllButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfffdc714));
    bypassAllButton.addListener (this);
    bypassAllButton.setTooltip ("Click here to bypass all audio processing.");
    // The listener is already attached, so a stored bypass that is on switches the button and
    // reaches the session through buttonClicked at once. A stored off changes nothing and sends
    // nothing.
    bypassAllButton.setToggleState (top.getBoolAttribute ("master_bypass", false), juce::sendNotificationSync);
    addAndMakeVisible (bypassAllButton);

    for (auto* button : { &clearButton, &addButton, &presetsButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    presetLabel.setText ("Preset: ", juce::dontSendNotification);
    presetLabel.setJustificationType (juce::Justification::centredRight);
    presetLabel.setFont (juce::Font (14.0f));
    presetNameLabel.setJustificationType (juce::Justification::centredLeft);
    presetNameLabel.setFont (juce::Font (14.0f));
    presetNameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.3f));
    presetNameLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xff808080).withAlpha (0.3f));
    presetLabel.attachToComponent (&presetNameLabel, true);
    addAndMakeVisible (presetNameLabel);

    saveButton.setTooltip ("Updates the current preset with the currently loaded equipment and controls");
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);

    // A preset chosen before the editor was closed is shown again.
    if (presets.getSelectedName().isNotEmpty())
        showSelectedPreset();

    watchComp = std::make_shared<WatchComp> (session);
    watchComp->addActionListener (this);
    addAndMakeVisible (*watchComp);

    model.readSelectedSlot (-1);
    // setSize calls resized straight away, and resized places watchComp, so watchComp has to exist
    // by now.
    setSize (1230, 670);

    // A first open spends its time decoding images: the backgrounds', the thumbnails' and the
    // rack's panels' images are decoded side by side first, and held until the panels have theirs.
    auto imageFiles = EquipImages::modelImageFiles (rackModels());

    for (const auto* background : { "hv_bg.png", "infra_bg.png", "mg_bg.png" })
        imageFiles.add (EquipImages::resolve ("Images/Servers/Backgrounds/" + juce::String (background)));

    // The variable is not read again; its scope is what keeps the decoded images alive until
    // buildSlotHolders has run below.
    const auto images = EquipImages::preloadImages (imageFiles);

    serverBackgrounds.clear();
    serverBackgrounds["Halvorin"] = EquipImages::loadServerBackground ("hv_bg.png");
    serverBackgrounds["Zerovovevi Veduvevir"] = EquipImages::loadServerBackground ("infra_bg.png");
    serverBackgrounds["Zozoduvazu"] = EquipImages::loadServerBackground ("infra_bg.png");
    serverBackgrounds["Riraz Idodar"] = EquipImages::loadServerBackground ("mg_bg.png");

    if (! session.isConnected() && rackTree.getNumChildren() > 0)
    {
        // Without the link there are no strips to store the rack from: what was stored for
        // this rack stays, and no switch stores the emptied rack over it.
        top.setAttribute (rackKeptAfterDrop, 1);
        rackTree.removeAllChildren (nullptr);
    }

    // Without a connection this makes no holders and only lays out and repaints the tab.
    buildSlotHolders();
}

EquipTab::~EquipTab()
{
    session.uiState->setAttribute ("selected", juce::String (model.getSelectedSlot()));
    // Both broadcasters hold a plain pointer to the tab, so it has to leave their lists before it
    // is destroyed.
    watchComp->removeActionListener (this);
    session.removeActionListener (this);
    deleteSlotHolders();
}

//==============================================================================
void EquipTab::insertEquipment (int choice, int position)
{
    // Each rack change comes through here as one number: 1 clears, 2 removes, 3 saves the preset,
    // 4 and 5 load rack A and B, 6 follows a received configuration, and the higher ranges name
    // units, chains, presets and pairs. The model changes the tree, and the outcome tells which
    // parts of the tab must follow.
    skipRebuild = false;
    const auto outcome = model.apply (choice, position, (int) slotHolders.size());

    // The question is answered later, so nothing else happens now; overwritePreset does the
    // writing once the user agrees.
    if (outcome.askOverwrite)
    {
        confirmOverwritePreset();
        return;
    }

    switch (outcome.presetAction)
    {
        case RackModel::PresetAction::clear:
            clearSelectedPreset();
            break;

        case RackModel::PresetAction::select:
            presets.setSelected (outcome.presetElement);
            showSelectedPreset();
            break;

        case RackModel::PresetAction::openDialog:
            // The dialog only edits the preset tree, so the holders stay and the final steps are
            // skipped, whatever the outcome says about them.
            skipRebuild = true;
            showAddPresetDialog (outcome.presetElement);
            break;

        case RackModel::PresetAction::keep:
            break;
    }

    // Loading a stored rack, or building on the empty one, makes the live rack the one to store.
    if (choice == 4 || choice == 5 || rackTree.getNumChildren() > 0)
        session.uiState->removeAttribute (rackKeptAfterDrop);

    // Holders are rebuilt only when the outcome asks for it; otherwise they and their strips keep
    // their state.
    if (! outcome.runFinalSteps || skipRebuild)
        return;

    runFinalSteps (outcome.stored);
}

// The order matters: panel states are loaded into title strips, so the new holders have to be
// built before applyPanelStates. A null stored element makes that call give new positions their
// defaults instead.
void EquipTab::runFinalSteps (juce::XmlElement* stored)
{
    session.sendConfig();
    buildSlotHolders();
    // A rack change ends the overall bypass. The synchronous notification runs buttonClicked, so
    // the session and "master_bypass" are switched off along with the button.
    bypassAllButton.setToggleState (false, juce::sendNotificationSync);
    applyPanelStates (rackTree, stored);
}

void EquipTab::clearSelectedPreset()
{
    presets.setSelected (nullptr);
    presetNameLabel.setText ({}, juce::dontSendNotification);
    presetNameLabel.setVisible (false);
    saveButton.setVisible (false);
}

// An empty name hides both the label and the save button, so saving is offered only while a preset
// is selected.
void EquipTab::showSelectedPreset()
{
    const auto name = presets.getSelectedName();
    presetNameLabel.setText (name, juce::dontSendNotification);
    presetNameLabel.setVisible (name.isNotEmpty());
    saveButton.setVisible (name.isNotEmpty());
}

void EquipTab::storeRackState()
{
    auto& top = *session.uiState;

    // The rack a dropped connection emptied was stored then: until the user builds a rack
    // again or loads one, there is nothing newer to store over it.
    if (top.getBoolAttribute (rackKeptAfterDrop) && rackTree.getNumChildren() == 0)
        return;

    // From here on the live rack is the newer one, so the mark of a dropped connection no longer
    // applies.
    top.removeAttribute (rackKeptAfterDrop);
    const auto name = model.getCurrentRackName();
    auto* element = top.getChildByName (name);

    if (element == nullptr)
        element = top.createNewChildElement (name);

    // The old contents go first because writeRackToPreset only adds; without this, each store
    // would pile another copy of the rack into the element.
    element->deleteAllChildElements();
    writeRackToPreset (*element);
}

void EquipTab::refreshMeters (int kind)
{
    // Only kind 2 drives this tab; other kinds are ignored.
    if (kind != 2)
        return;

    // The analog state is read from the rack tree at each refresh, so holders follow a change
    // without being told of it.
    for (auto& holder : slotHolders)
        holder->updateAnalogState();

    for (auto& column : meterColumns)
        column->feed();

    // Only the selected slot's strip is visible, so only its meters are refreshed. With nothing
    // selected the value is -1 and the range check skips this.
    const auto selected = model.getSelectedSlot();

    if (selected >= 0 && selected < (int) slotHolders.size())
        if (auto& strip = slotHolders[(size_t) selected]->titleStrip)
            strip->refreshMeters();
}

void EquipTab::applyStoredAudio (juce::ValueTree rack, juce::XmlElement* element)
{
    RackModel::applyStoredAudio (std::move (rack), element);
}

void EquipTab::applyPanelStates (juce::ValueTree rack, juce::XmlElement* element)
{
    // Stored panels are matched by unit number and not by slot, so they still find their units
    // when the order differs. An entry whose unit is not in the rack is passed over.
    if (element != nullptr)
    {
        for (auto* child : element->getChildIterator())
        {
            if (child->hasTagName ("Single"))
            {
                const auto id = child->getIntAttribute ("id", 0);

                for (auto& holder : slotHolders)
                    if (holder->getLeftEquipNumber() == id && holder->titleStrip != nullptr)
                        holder->titleStrip->loadPanelState (child);
            }
            else if (child->hasTagName ("Dual") && child->getNumChildElements() >= 2)
            {
                // The first child is the left unit and the second the right, and both must match.
                // A pair stored as 12 and 15 is not loaded into a holder of 15 and 12.
                const auto left = child->getChildElement (0)->getIntAttribute ("id", 0);
                const auto right = child->getChildElement (1)->getIntAttribute ("id", 0);

                for (auto& holder : slotHolders)
                    if (holder->getLeftEquipNumber() == left && holder->getRightEquipNumber() == right
                        && holder->titleStrip != nullptr)
                        holder->titleStrip->loadPanelState (child);
            }
        }

        return;
    }

    // Without a stored element, only positions not yet marked "initialized" get default panels.
    // Adding a unit to a rack of three thus resets the new strip and leaves the others alone.
    // Holder i belongs to position i, as both follow the order of the tree.
    for (int i = 0; i < (int) slotHolders.size(); ++i)
    {
        auto position = rack.getChild (i);

        if (! position.isValid() || (bool) position.getProperty ("initialized", false))
            continue;

        // The mark is set even when the slot has no strip, so the position is not visited again.
        position.setProperty ("initialized", true, nullptr);

        if (auto& strip = slotHolders[(size_t) i]->titleStrip)
            strip->loadPanelState (nullptr);
    }
}

//==============================================================================
void EquipTab::deleteSlotHolders()
{
    // The strips are children of the tab and not of their holders, and they are shared, so they
    // are taken off the tab explicitly before the holders let go of them.
    for (auto& holder : slotHolders)
        if (holder->titleStrip != nullptr)
            removeChildComponent (holder->titleStrip.get());

    slotHolders.clear();
    meterColumns.clear();
}

// Rebuilds the row from scratch out of the rack tree. Panel state held only in the old strips is
// lost here, so callers store it first or load it again afterwards.
void EquipTab::buildSlotHolders()
{
    deleteSlotHolders();

    if (session.isConnected())
    {
        const auto n = rackTree.isValid() ? rackTree.getNumChildren() : 0;

        // The panels' images, decoded side by side before the panels are built one by one.
        const auto images = EquipImages::preloadImages (EquipImages::modelImageFiles (rackModels()));

        // The last position has no holder and only feeds the output meter. Four positions give
        // three holders and four meter columns; an empty rack gives none of either.
        for (int i = 0; i < n - 1; ++i)
        {
            const auto position = rackTree.getChild (i);
            const int left = position.getProperty ("left", SessionConst::noUnit), right = position.getProperty ("right", SessionConst::noUnit);

            // A unit that fills both sides, such as 12 and 12, or the left side only, such as 12
            // and noUnit, gets a single holder. Two different units, such as 12 and 15, get a dual
            // one.
            if (left == right || right == SessionConst::noUnit)
            {
                slotHolders.push_back (std::make_unique<SingleEquipPanelComp> (i, &session, position));
                meterColumns.push_back (std::make_unique<SingleMeterPanelComp> (i, &session, position));
            }
            else
            {
                slotHolders.push_back (std::make_unique<DualEquipPanelComp> (i, &session, position));
                meterColumns.push_back (std::make_unique<DualMeterPanelComp> (i, &session, position));
            }
        }

        if (n > 0)
            meterColumns.push_back (std::make_unique<OutputMeterPanelComp> (n - 1, &session));

        model.readSelectedSlot (0);

        // There is always one meter column more than there are holders, so each holder's index is
        // valid for the columns too. The extra one is added after the loop.
        for (size_t i = 0; i < slotHolders.size(); ++i)
        {
            addAndMakeVisible (*slotHolders[i]);
            addAndMakeVisible (*meterColumns[i]);
        }

        if (n > 0)
            addAndMakeVisible (*meterColumns.back());

        // This also attaches the new strips to the tab and lays everything out, so the connected
        // path needs nothing more.
        applySelectionLook();
        return;
    }

    resized();
    repaint();
}

// Collects the model names of both sides without repeats, so a unit standing left and right, or
// used in several slots, has its images listed once.
juce::StringArray EquipTab::rackModels() const
{
    juce::StringArray models;

    for (int i = 0; rackTree.isValid() && i < rackTree.getNumChildren(); ++i)
        for (const auto* side : { "left", "right" })
            if (const auto unit = session.getEquip ((int) rackTree.getChild (i).getProperty (side, SessionConst::noUnit)))
                models.addIfNotAlreadyThere (unit->getModel());

    return models;
}

// Brings holders and strips in line with the model's selection. It may be called repeatedly, since
// a strip is attached only if it is not yet a child of the tab.
void EquipTab::applySelectionLook()
{
    const auto selected = model.getSelectedSlot();

    for (int i = 0; i < (int) slotHolders.size(); ++i)
    {
        auto& holder = *slotHolders[(size_t) i];
        addAndMakeVisible (holder);

        // The strip is added hidden; setSelected below then shows the selected one and hides the
        // rest, so no two overlap.
        if (holder.titleStrip != nullptr && holder.titleStrip->getParentComponent() != this)
            addChildComponent (*holder.titleStrip);

        holder.setSelected (i == selected);
    }

    resized();
    repaint();
}

// Returns null for an index out of range, and the pointer is valid only until the holders are next
// rebuilt.
EquipPanelComp* EquipTab::getSlotHolder (int slot) const
{
    return juce::isPositiveAndBelow (slot, (int) slotHolders.size()) ? slotHolders[(size_t) slot].get() : nullptr;
}

// Accepts one index more than getSlotHolder: with three holders, index 3 is the output column.
MeterPanelComp* EquipTab::getMeterColumn (int index) const
{
    return juce::isPositiveAndBelow (index, (int) meterColumns.size()) ? meterColumns[(size_t) index].get() : nullptr;
}

//==============================================================================
void EquipTab::paint (juce::Graphics& g)
{
    const auto backdrop = BuiltInImages::equipTabBackdrop();

    if (backdrop.isValid())
        g.drawImageAt (backdrop, -5, 10);

    // The server picture fills the space that a selected slot's strip would cover, so it is drawn
    // only when nothing is selected.
    if (model.getSelectedSlot() == -1)
    {
        juce::String serverName;
        auto& settings = session.getUserSettings();

        {
            // The list and the index are read under one lock so that they belong together. The
            // copy is taken inside it, and the drawing happens after it is released.
            const juce::ScopedLock lock (settings.getLock());
            const auto listings = settings.getListings();
            const auto index = settings.getIntValue ("server");

            if (juce::isPositiveAndBelow (index, (int) listings.size()))
                serverName = listings[(size_t) index].name;
        }

        // A name without an entry in the table, or the empty name left by an invalid index, draws
        // no picture.
        const auto it = serverBackgrounds.find (serverName);

        if (it != serverBackgrounds.end() && it->second.isValid())
            g.drawImage (it->second, juce::Rectangle<int> (400, 300, getWidth() / 3, getHeight() / 3).toFloat(),
                         juce::RectanglePlacement::centred);
    }

    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.setFont (20.0f);
    // The heading takes the 40 pixels above the favorites row. At a height of 670 that row starts
    // at 560 and the heading at 520.
    g.drawText ("Favorites", juce::Rectangle<int> (0, watchComp->getY() - 40, getWidth(), 40),
                juce::Justification::centred);
}

void EquipTab::resized()
{
    const auto w = getWidth(), h = getHeight();

    bypassAllButton.setBounds (33, 32, 105, 30);
    clearButton.setBounds (185, 32, 110, 30);
    rackChooser.setBounds (w / 2 - 60, 32, 120, 30);
    presetsButton.setBounds (780, 32, 130, 30);
    presetNameLabel.setBounds (presetsButton.getRight() + 65, 32, 210, 30);
    saveButton.setBounds (presetNameLabel.getRight() + 5, 32, 50, 30);

    // All strips share the same area, from 230 down to 663, which also reaches over the favorites
    // row. This works because at most one is visible.
    for (auto& holder : slotHolders)
        if (holder->titleStrip != nullptr)
            holder->titleStrip->setBounds (0, 230, w, 433);

    watchComp->setBounds (0, h - 110, w, 105);

    auto row = juce::Rectangle<int> (0, 72, w, 123);
    row.removeFromLeft (16);

    // Each slot takes 154 pixels: 15 for its meter, a gap of 5, 128 for the holder and a gap of 6.
    // After the left margin of 16, the first holder starts at 36 and the second at 190.
    for (size_t i = 0; i < slotHolders.size(); ++i)
    {
        meterColumns[i]->setBounds (row.removeFromLeft (15));
        row.removeFromLeft (5);
        slotHolders[i]->setBounds (row.removeFromLeft (128));
        row.removeFromLeft (6);
    }

    // The last column is the output meter, which directly follows the last slot.
    if (! meterColumns.empty())
        meterColumns.back()->setBounds (row.removeFromLeft (16));

    // What remains to the right of the output meter is where a right click opens the rack menu;
    // mouseDown tests against this area.
    freeRackArea = row;

    const auto holders = (int) slotHolders.size();
    // The button sits where the next holder would go. With two holders its left edge is 2 * 154 +
    // 79 = 387, in the middle of the place from 344 to 472. From eight holders on it gets an empty
    // rectangle and so disappears.
    addButton.setBounds (holders < 8 ? juce::Rectangle<int> (holders * 154 + 79, 117, 40, 30) : juce::Rectangle<int>());
}

//==============================================================================
void EquipTab::actionListenerCallback (const juce::String& message)
{
    if (message == SessionText::receivedConfig)
    {
        // The holders go before the model changes the rack, so no strip is left working on
        // positions that are being removed.
        deleteSlotHolders();
        insertEquipment (6, 0);
        showAlert ("Alert", "Equipment was removed due to reservation conflict or idle period.");
    }
    else if (message.startsWith ("append equip") || message.startsWith ("append chain"))
    {
        // The message ends in the unit or chain number: "append equip 12" becomes choice 1012 and
        // "append chain 7" becomes 20007. The limits keep the largest results at 19999 and 29999,
        // just below the next range.
        const auto chain = message.startsWith ("append chain");
        const auto n = message.getTrailingIntValue();

        // Only numbers that stay inside their id range name a unit or a chain.
        if (n < 0 || n >= (chain ? 10000 : 19000))
            return;

        insertEquipment ((chain ? 20000 : 1000) + n, RackModel::getAppendPosition (rackTree));
    }
    else if (message == SessionText::serverConnected)
    {
        model.setSelectedSlot (-1);

        // The server's presets were loaded just before; an unreadable file was moved aside.
        if (const auto kept = presets.takeKeptAsideFile(); kept != juce::File())
            showAlert ("Alert", "Your chain presets file could not be read. It was kept as " + kept.getFullPathName()
                                    + ", and new presets are saved to a fresh file.", 230);   // room for a long path
    }
    else if (message == SessionText::serverDisconnected)
    {
        // The rack is stored as a switch stores it, while its strips still hold their state;
        // a later switch or copy then finds it in its stored element.
        storeRackState();
        session.uiState->setAttribute (rackKeptAfterDrop, 1);

        // From here the order no longer matters to the stored rack: it was written above, while
        // the strips and the positions still existed.
        model.setSelectedSlot (-1);
        deleteSlotHolders();
        // Only the button's look is reset; without a notification buttonClicked does not run, so
        // the stored "master_bypass" is left as it was.
        bypassAllButton.setToggleState (false, juce::dontSendNotification);
        presets.setSelected (nullptr);
        rackTree.removeAllChildren (nullptr);
        resized();
        repaint();
    }
}

void EquipTab::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &rackChooser)
        return;

    // The live rack is stored before anything else, since loading the other chain replaces it and
    // the copy choices work on the stored racks, which must hold the latest settings.
    storeRackState();
    auto& top = *session.uiState;
    // Tells which chain is live, which decides below whether a copy has changed the stored form of
    // the rack on screen.
    const bool rackA = top.getIntAttribute ("rack_sel", 1) == 1;

    switch (rackChooser.getSelectedId())
    {
        case 1:
            // "rack_sel" changes only after the rack is loaded, so during the load it still names
            // the previous chain.
            insertEquipment (4, 0);
            top.setAttribute ("rack_sel", 1);
            break;

        case 2:
            insertEquipment (5, 0);
            top.setAttribute ("rack_sel", 2);
            break;

        case 3:
            // With B live, its stored form has just been replaced by A, so B is loaded again. With
            // A live, the rack on screen is the source and can stay.
            model.copyStoredRack ("RackA", "RackB");

            if (! rackA)
            {
                rackChooser.setText ("Chain B", juce::sendNotificationAsync);
                insertEquipment (5, 0);
            }
            else
            {
                // The chooser now shows a copy command, so it is set back to the live chain. The
                // text matches an item, so that item is selected, and comboBoxChanged later runs
                // once more as for an ordinary choice of it.
                rackChooser.setText ("Chain A", juce::sendNotificationAsync);
            }
            break;

        case 4:
            model.copyStoredRack ("RackB", "RackA");

            // The mirror of the case above: only a live A has been overwritten and must be loaded
            // again.
            if (rackA)
            {
                rackChooser.setText ("Chain A", juce::sendNotificationAsync);
                insertEquipment (4, 0);
            }
            else
            {
                rackChooser.setText ("Chain B", juce::sendNotificationAsync);
            }
            break;

        default:
            break;
    }
}

//==============================================================================
std::function<void (int)> EquipTab::appendResult()
{
    // The append position is worked out when the user chooses and not when the menu opens, so a
    // rack that changed in between is still extended at its end. The safe pointer covers a tab
    // closed in the meantime.
    return [safe = juce::Component::SafePointer<EquipTab> (this)] (int result)
    {
        // A menu closed without a choice answers 0, and valid choices start at 1.
        if (result <= 0 || safe == nullptr)
            return;

        safe->insertEquipment (result, RackModel::getAppendPosition (safe->rackTree));
    };
}

void EquipTab::buttonClicked (juce::Button* button)
{
    if (button == &bypassAllButton)
    {
        // The button has already toggled when this runs, so its state is the new one. It also runs
        // when code sets the state with a notification.
        const auto on = bypassAllButton.getToggleState();
        session.setAllBypass (on);
        session.uiState->setAttribute ("master_bypass", on ? 1 : 0);
    }
    else if (button == &saveButton)
    {
        insertEquipment (3, 0);
    }
    else if (button == &clearButton)
    {
        insertEquipment (1, 0);
    }
    else if (button == &addButton)
    {
        juce::PopupMenu menu;
        // The menu is rebuilt at each click, because the offered chains depend on the free slots
        // and the units on the session's current list.
        buildEquipmentMenu (menu, getFreeSlotCount());
        showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&addButton), appendResult());
    }
    else if (button == &presetsButton)
    {
        juce::PopupMenu menu;
        buildPresetMenu (menu);
        showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&presetsButton), appendResult());
    }
}

void EquipTab::mouseDown (const juce::MouseEvent& event)
{
    if (! session.isConnected())
        return;

    // The event may come from another component, so its point is converted to the tab's
    // coordinates before it is compared with the holders' bounds.
    const auto at = event.getEventRelativeTo (this).getPosition();
    // Ctrl with the left button opens the menu on each platform, also where the system does not
    // treat it as a popup click.
    const auto popup = event.mods.isPopupMenu() || (event.mods.isLeftButtonDown() && event.mods.isCtrlDown());

    if (popup)
    {
        if (freeRackArea.contains (at))
        {
            showRackMenu();
        }
        else
        {
            for (int i = 0; i < (int) slotHolders.size(); ++i)
            {
                if (slotHolders[(size_t) i]->getBounds().contains (at))
                {
                    showSlotMenu (i);
                    break;
                }
            }
        }
    }
    else
    {
        // A click beside the holders keeps the current selection, because the value changes only
        // when a holder contains the point.
        auto selected = model.getSelectedSlot();

        for (int i = 0; i < (int) slotHolders.size(); ++i)
            if (slotHolders[(size_t) i]->getBounds().contains (at))
                selected = i;

        model.setSelectedSlot (selected);
        repaint();
    }

    applySelectionLook();
}

//==============================================================================
int EquipTab::getFreeSlotCount() const
{
    return RackModel::getFreeSlotCount (rackTree);
}

void EquipTab::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> onResult)
{
    // A presenter, when set, takes over the menu together with its callback, and nothing is shown
    // here; the results then follow the same path.
    if (menuPresenter != nullptr)
    {
        menuPresenter (std::move (menu), std::move (options), std::move (onResult));
        return;
    }

    menu.showMenuAsync (options.withParentComponent (getPopupMenuParent (this)), std::move (onResult));
}

void EquipTab::showAlert (const juce::String& title, const juce::String& text, int height)
{
    // A presenter gets the title and the text only; the height matters just for the overlay.
    if (alertPresenter != nullptr)
        alertPresenter (title, text);
    else
        OverlayDialog::showMessage (session.editorComponent.getComponent(), title, text, nullptr, height);
}

void EquipTab::buildEquipmentMenu (juce::PopupMenu& menu, int freeSlots)
{
    // Fills menu with everything that can be added. Each submenu is filled first and attached only
    // if it has items, so no empty heading appears. freeSlots limits only the chains here.
    const auto units = session.getEquipList();
    const auto chains = session.getChainMap();

    juce::PopupMenu dualMono;
    buildDualMonoMenu (dualMono);

    constexpr int numHeadings = (int) std::size (categoryHeadings);
    juce::PopupMenu headed[numHeadings], other, chainMenu, switches[5];

    for (const auto& unit : units)
    {
        if (unit == nullptr)
            continue;

        const auto id = 1000 + unit->equipId;

        // A unit number from 19000 up would run into the chain range at 20000, so such a unit is
        // not offered.
        if (! juce::isPositiveAndBelow (id, 20000))
            continue;

        // A unit is listed once for each word of its category. "compressor/equalizer/switch2" puts
        // it under Compressors, Equalizers and the second analog switch, with the same id each
        // time.
        for (const auto& word : juce::StringArray::fromTokens (unit->getCategory(), "/", ""))
        {
            if (word.isEmpty() || word == "chain")
                continue;

            // A word that matches neither a heading nor a switch leaves the target at "Other".
            auto* target = &other;

            for (int h = 0; h < numHeadings; ++h)
                if (word == categoryHeadings[h].first)
                    target = &headed[h];

            for (int k = 0; k < 5; ++k)
                if (word == switchWords[k])
                    target = &switches[k];

            target->addCustomItem (id, std::make_unique<EquipMenuItem> (unit->getLongName(), unit, &session), nullptr,
                                   unit->getLongName());
        }
    }

    // Chains by their real keys (the server's chain ids).
    for (const auto& [key, chain] : chains)
    {
        // A chain takes one slot for each row, so one with three rows is not offered when only two
        // are free. The key limit keeps 20000 + key below the factory presets at 30000.
        if (chain == nullptr || chain->rows.empty() || (int) chain->rows.size() > freeSlots
            || ! juce::isPositiveAndBelow (key, 10000))
            continue;

        // The row needs a unit to show, and it comes from the chain's own unit map and not from
        // the session's list.
        const auto first = Session::getEquip (chain->equipMap, chain->getFirstUnitId());

        if (first == nullptr)
            continue;

        chainMenu.addCustomItem (20000 + key, std::make_unique<EquipMenuItem> (chain->name, first, &session), nullptr,
                                 chain->name);
    }

    auto addIfAny = [&menu] (const juce::PopupMenu& sub, const juce::String& heading)
    {
        if (sub.getNumItems() > 0)
            menu.addSubMenu (heading, sub, true);
    };

    for (int h = 0; h < numHeadings; ++h)
        addIfAny (headed[h], categoryHeadings[h].second);

    addIfAny (other, "Other");
    addIfAny (chainMenu, "Chains");

    if (menu.getNumItems() > 0)
    {
        // Only when the menu does not already end with one.
        bool endsWithSeparator = false;

        // The flag is overwritten for each item, so after the loop it describes the last one. The
        // rack menu arrives here with "Clear All" and a separator; if no heading was added, a
        // second separator would follow directly.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            endsWithSeparator = it.getItem().isSeparator;

        if (! endsWithSeparator)
            menu.addSeparator();
    }

    addIfAny (dualMono, "Dual Mono");

    for (int k = 0; k < 5; ++k)
        addIfAny (switches[k], "Analog Switch (#" + juce::String (k + 1) + ")");
}

void EquipTab::buildDualMonoMenu (juce::PopupMenu& menu)
{
    // The pairs are numbered afresh for each menu, so an id is valid only for the menu built last.
    model.dualMonoPairs.clear();
    auto* pairs = presets.getFactoryDualMono();

    if (pairs == nullptr)
        return;

    int id = dualMonoBase;

    for (auto* child : pairs->getChildIterator())
    {
        const auto left = child->getIntAttribute ("left", 0), right = child->getIntAttribute ("right", 0);
        auto leftUnit = session.getEquip (left);
        auto rightUnit = session.getEquip (right);

        // A pair is offered only when both units are known. Skipped pairs use up no id, so the
        // offered ones run on without gaps from 32000.
        if (leftUnit == nullptr || rightUnit == nullptr)
            continue;

        const auto text = TitleComp::shortTitle (leftUnit->getLongName());
        // The id alone does not tell the units, so the model keeps both numbers under it. The
        // row's text comes from the left unit only.
        model.dualMonoPairs[id] = { left, right };
        menu.addCustomItem (id, std::make_unique<ChainMenuItem> (text, std::vector { leftUnit, rightUnit }, &session, true),
                            nullptr, text);
        ++id;
    }
}

void EquipTab::showRackMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Clear All");

    // Nine positions are eight slots and the output position, which is a full rack; then only
    // "Clear All" is offered.
    if (rackTree.getNumChildren() < 9)
    {
        menu.addSeparator();
        buildEquipmentMenu (menu, getFreeSlotCount());
    }

    showMenu (std::move (menu), juce::PopupMenu::Options().withMousePosition(), appendResult());
}

void EquipTab::showSlotMenu (int slot)
{
    const auto unit = session.getEquip ((int) rackTree.getChild (slot).getProperty ("left", SessionConst::noUnit));

    juce::PopupMenu menu;
    menu.addItem (2, "Remove");

    // Nothing can be inserted at a chain or a summing unit, so their menu has only "Remove". For
    // other units "Insert" is shown but disabled when no slot is free.
    if (unit != nullptr && unit->getCategory() != "chain" && ! unit->isSumming())
    {
        const auto free = getFreeSlotCount();
        juce::PopupMenu insert;
        buildEquipmentMenu (insert, free);
        menu.addSeparator();
        menu.addSubMenu ("Insert", insert, free > 0);
    }

    // The slot as it was when the menu opened.
    showMenu (std::move (menu), juce::PopupMenu::Options().withMousePosition(),
              [safe = juce::Component::SafePointer<EquipTab> (this), slot] (int result)
              {
                  if (result > 0 && safe != nullptr)
                      safe->insertEquipment (result, slot);
              });
}

//==============================================================================
void EquipTab::buildPresetMenu (juce::PopupMenu& menu)
{
    // The ids are given out anew for each menu, so entries of an earlier menu must not remain.
    presetIds.clear();

    juce::PopupMenu factory, user;
    int nextId = factoryBase;

    if (auto* level = presets.getFactoryRackPresets())
    {
        PresetRef root;
        addPresetItems (*level, factory, root, nextId, factoryBase + idsPerPresetTree - 1);
    }

    // The user tree starts at its own base, however many ids the factory tree used; findPreset
    // relies on that to tell the two apart.
    nextId = userBase;

    if (auto* level = presets.getUserRackPresets())
    {
        PresetRef root;
        root.userTree = true;
        addPresetItems (*level, user, root, nextId, userBase + idsPerPresetTree - 1);
    }

    // A tree with more presets than its id range offers says how many it leaves out.
    for (const auto& [tree, userTree] : { std::pair<juce::PopupMenu*, bool> { &factory, false }, { &user, true } })
    {
        const bool isUser = userTree;
        auto* level = isUser ? presets.getUserRackPresets() : presets.getFactoryRackPresets();
        // The "Add / Remove..." rows also have entries in presetIds but are not presets, so they
        // are left out of the count. With 1200 user presets at the top level, one id goes to that
        // row and 999 to presets, so the notice says 201.
        const auto offered = std::count_if (presetIds.begin(), presetIds.end(), [isUser] (const auto& entry)
                                            { return entry.second.userTree == isUser && ! entry.second.isLevel; });
        const auto leftOut = countPresets (level) - (int) offered;

        if (leftOut > 0)
        {
            tree->addSeparator();
            tree->addItem (leftOutNoticeId, juce::String (leftOut) + (leftOut == 1 ? " more preset" : " more presets")
                                                 + " not shown", false);
        }
    }

    if (factory.getNumItems() > 0)
        menu.addSubMenu ("Factory", factory, true);

    // Once loaded, the user tree has at least its "Add / Remove..." row, so its submenu appears
    // even before a preset is saved.
    if (user.getNumItems() > 0)
        menu.addSubMenu ("User", user, true);
}

// Walks the tree depth-first and gives each selectable row the next id, with its path in
// presetIds. nextId is a reference, so numbering goes on through nested categories. A factory
// category of two presets followed by a single preset gives 30000 with path 0, 0, then 30001 with
// 0, 1, and 30002 with 1.
void EquipTab::addPresetItems (juce::XmlElement& element, juce::PopupMenu& menu, PresetRef& level, int& nextId, int lastId)
{
    if (level.userTree && nextId <= lastId)
    {
        auto ref = level;
        ref.isLevel = true;
        presetIds[nextId] = ref;
        menu.addItem (nextId++, "Add / Remove...");
    }

    int index = -1;

    for (auto* child : element.getChildIterator())
    {
        // Each child is counted, whatever its tag, because resolve uses the number with
        // getChildElement, which counts them all as well.
        ++index;

        if (nextId > lastId)
            return;   // the id range is full: later entries are not offered

        // A copy for each child, so that its index and name do not reach its siblings.
        auto ref = level;
        ref.path.push_back (index);
        ref.names.add (child->getStringAttribute ("name"));

        if (child->hasTagName ("Preset"))
        {
            std::vector<std::shared_ptr<Equip>> units;

            // Gathers the units for the preset's menu row. An entry without an id or with an
            // unknown unit is passed over, and the preset is still offered.
            auto addUnit = [&] (const juce::XmlElement& e)
            {
                if (e.hasAttribute ("id"))
                    if (auto unit = session.getEquip (e.getIntAttribute ("id")))
                        units.push_back (unit);
            };

            for (auto* part : child->getChildIterator())
            {
                if (part->hasTagName ("Dual"))
                    for (auto* single : part->getChildIterator())
                        addUnit (*single);
                else if (part->hasTagName ("Single"))
                    addUnit (*part);
            }

            const auto name = child->getStringAttribute ("name");
            presetIds[nextId] = ref;
            menu.addCustomItem (nextId++, std::make_unique<ChainMenuItem> (name, units, &session, false), nullptr, name);
        }
        else if (child->hasTagName ("Category"))
        {
            juce::PopupMenu sub;
            // The category itself has no id, but in the user tree the call starts with an "Add /
            // Remove..." row that stands for it.
            addPresetItems (*child, sub, ref, nextId, lastId);
            menu.addSubMenu (child->getStringAttribute ("name"), sub, true);
        }
    }
}

// Follows a stored path from the root of its tree to the element. The result belongs to the preset
// store and must not be kept across a reload. A tree that is not loaded gives null.
juce::XmlElement* EquipTab::resolve (const PresetRef& ref)
{
    auto* element = ref.userTree ? presets.getUserRackPresets() : presets.getFactoryRackPresets();

    for (size_t i = 0; element != nullptr && i < ref.path.size(); ++i)
    {
        element = element->getChildElement (ref.path[i]);

        // The name is compared at each step, so if presets were added, removed or reloaded
        // meanwhile, an index that now points to another entry gives null instead of the wrong
        // preset.
        if (element == nullptr || element->getStringAttribute ("name") != ref.names[(int) i])
            return nullptr;
    }

    if (element == nullptr)
        return nullptr;

    const auto isLevelTag = element->hasTagName ("RackPresets") || element->hasTagName ("Category");
    // The kind must match as well: a level has to be the root or a category, and anything else has
    // to be a preset.
    return (ref.isLevel ? isLevelTag : element->hasTagName ("Preset")) ? element : nullptr;
}

RackModel::PresetTarget EquipTab::findPreset (int choice)
{
    const auto it = presetIds.find (choice);

    // User ids start at userBase, so an entry whose tree does not fit its number is refused and
    // yields an empty target.
    if (it == presetIds.end() || it->second.userTree != (choice >= userBase))
        return {};

    return { resolve (it->second), it->second.isLevel };
}

// Finds target by its address and leaves in ref the indexes and names that lead to it, the form
// resolve takes. If target is the root, the path stays empty.
bool EquipTab::pathTo (juce::XmlElement* root, juce::XmlElement* target, PresetRef& ref)
{
    if (root == target)
        return true;

    int index = 0;

    for (auto* child : root->getChildIterator())
    {
        ref.path.push_back (index++);
        ref.names.add (child->getStringAttribute ("name"));

        if (pathTo (child, target, ref))
            return true;

        // The step is undone before the next sibling is tried, so a search that fails leaves ref
        // as it was.
        ref.path.pop_back();
        ref.names.remove (ref.names.size() - 1);
    }

    return false;
}

void EquipTab::showAddPresetDialog (juce::XmlElement* level)
{
    auto* root = presets.getUserRackPresets();
    PresetRef ref;
    ref.userTree = true;
    ref.isLevel = true;

    // The level is turned into a path now, because the element pointer may no longer be valid when
    // the dialog closes.
    if (level == nullptr || root == nullptr || ! pathTo (root, level, ref))
        return;

    juce::StringArray names;

    for (auto* child : level->getChildIterator())
        names.add (child->getStringAttribute ("name"));

    auto dialog = std::make_unique<ManageMenuDialog> (names);
    // Runs after this method has returned, so it captures only copies and a safe pointer.
    // Cancelling clears the preset selection.
    dialog->onClose = [safe = juce::Component::SafePointer<EquipTab> (this), ref] (bool ok, int action, int type,
                                                                               const juce::String& name)
    {
        if (safe == nullptr)
            return;

        if (! ok)
        {
            safe->clearSelectedPreset();
            return;
        }

        // The presets may have been reloaded while the dialog was open.
        if (auto* current = safe->resolve (ref))
            safe->applyPresetDialogResult (current, action, type, name);
    };

    juce::DialogWindow::LaunchOptions options;
    // Ownership passes to the launch options and from there to the dialog window, so nothing here
    // deletes the dialog.
    options.content.setOwned (dialog.release());
    options.dialogTitle = "Add Cetegory/Preset";
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void EquipTab::applyPresetDialogResult (juce::XmlElement* level, int action, int type, const juce::String& name)
{
    if (level == nullptr)
        return;

    // Action 1 adds and action 2 removes; type 2 makes a category, and any other type makes a
    // preset from the current rack. An empty name adds nothing.
    if (action == 1 && name.isNotEmpty())
    {
        if (type == 2)
        {
            level->createNewChildElement ("Category")->setAttribute ("name", name);
        }
        else
        {
            bool taken = false;

            for (auto* child : level->getChildIterator())
                taken = taken || child->getStringAttribute ("name") == name;

            // Names are compared with all children of this level, categories included, but not
            // with those of other levels.
            if (taken)
            {
                showAlert ("Alert", "A preset with that name already exists!");
            }
            else
            {
                auto* preset = level->createNewChildElement ("Preset");
                preset->setAttribute ("name", name);
                // The name is set and the rack written before the preset is selected, since
                // showSelectedPreset reads the selected name right away.
                writeRackToPreset (*preset);
                presets.setSelected (preset);
                showSelectedPreset();
            }
        }
    }
    else if (action == 2)
    {
        for (auto* child : level->getChildIterator())
        {
            if (child->getStringAttribute ("name") == name)
            {
                level->removeChildElement (child, true);
                // The child is deleted by now, so the loop has to end before its iterator moves on
                // from it. Only the first match is removed.
                break;
            }
        }

        // The removed entry may have been, or have contained, the selected preset, so the
        // selection is dropped in any case.
        clearSelectedPreset();
    }

    writeUserPresets();
}

// On failure the user is told and false is returned, while the change stays in the loaded presets
// and is written with the next save that succeeds.
bool EquipTab::writeUserPresets()
{
    if (presets.saveUser())
        return true;

    showAlert ("Alert", "The presets could not be saved to " + presets.getUserFile().getFullPathName() + ".");
    return false;
}

void EquipTab::confirmOverwritePreset()
{
    const auto name = presets.getSelectedName();

    // Only a preset found in the user tree can be overwritten; with nothing selected, or a name
    // that exists only in the factory tree, no question is asked.
    if (name.isEmpty() || findUserPreset (presets.getUserRackPresets(), name) == nullptr)
        return;

    OverlayDialog::showConfirm (session.editorComponent.getComponent(), "Alert",
                                "Are you sure you want to overwrite preset \"" + name + "\"", "Yes", "Cancel",
                                [safe = juce::Component::SafePointer<EquipTab> (this), name] (bool confirmed)
                                {
                                    // The name is captured and not the element, which may be
                                    // replaced while the question is open.
                                    if (safe != nullptr)
                                        safe->overwritePreset (name, confirmed);
                                },
                                400, 160);
}

void EquipTab::overwritePreset (const juce::String& name, bool confirmed)
{
    if (! confirmed)
        return;

    // Searched again by name, since the presets may have changed since the question was asked. If
    // it is gone, nothing is written.
    auto* preset = findUserPreset (presets.getUserRackPresets(), name);

    if (preset == nullptr)
        return;

    // Only the children are removed; the element keeps its attributes, and so its name and its
    // place in the menu.
    preset->deleteAllChildElements();
    writeRackToPreset (*preset);
    writeUserPresets();
}

// Adds the current rack to preset: first each strip's panel state in slot order, then the audio
// settings from the rack tree. It removes nothing, so the element has to be empty beforehand. The
// holders must still exist, as the panel state comes from their strips alone.
void EquipTab::writeRackToPreset (juce::XmlElement& preset)
{
    for (auto& holder : slotHolders)
        if (holder->titleStrip != nullptr)
            holder->titleStrip->savePanelState (&preset);

    RackModel::appendAudio (rackTree, preset);
}
