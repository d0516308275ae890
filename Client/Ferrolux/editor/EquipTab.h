#pragma once

#include "editor/RackModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class Session;
class SourceComp;
class RackPresets;
class WatchComp;
class EquipPanelComp;
class MeterPanelComp;

/** The EQUIPMENT tab: the rack chooser (racks A and B), "Bypass All", "Clear", the chain
    presets with the selected preset's name and "Save", the row of slot holders with their
    meter columns, the title strip of the selected slot and the favourites list.

    The live rack is the "rack" child of the processor's state tree; the stored racks A and B
    and the selection live in the session's "top" element. Every change of the rack's content
    goes through insertEquipment(), whose rules are RackModel's; after a change the
    configuration is sent, the row is rebuilt, a held master bypass is released and the panels
    send their state.

    The main editor calls refreshMeters (2) every 30 ms, refreshes the favourites list
    (getWatchComp()) every 250 ms and storeRackState() before the SCHEDULE tab opens.

    Message thread. */
class EquipTab : public juce::Component,
                 public juce::ActionListener,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener
{
public:
    /** sourceTab is kept, not used. */
    EquipTab (Session& session, SourceComp* sourceTab);
    ~EquipTab() override;

    //==============================================================================
    /** Every change of the rack's content: choice ids 1 clear, 2 remove the slot at position,
        3 overwrite the selected user preset, 4/5 switch to rack A/B, 6 take over the server's
        configuration, 1000 + unit, 20000 + chain key, 30000+ factory and 31000+ user presets,
        32000+ dual-mono pairs. position: where to insert (or the slot for id 2). */
    void insertEquipment (int choice, int position);

    /** Writes the live rack (panel states, then one "Audio" per position) into the stored
        element of the current rack. A dropped connection stores the rack before emptying it;
        until a rack is loaded or built again, the emptied rack is not stored over that copy. */
    void storeRackState();

    /** Kind 2: analog state of the holders, levels of every meter column and the selected
        strip's meters. Other kinds do nothing. Allocates nothing. */
    void refreshMeters (int kind);

    /** Copies a stored rack's "Audio" children onto the positions, in order. */
    static void applyStoredAudio (juce::ValueTree rack, juce::XmlElement* element);

    /** With an element: hands its "Single"/"Dual" states to the strips by unit number.
        Without: every slot not yet "initialized" has its panels send their state once. */
    void applyPanelStates (juce::ValueTree rack, juce::XmlElement* element);

    /** Rebuilds the slot holders and meter columns from the rack (only while the server link
        is connected), reads the selection, shows the selected strip, lays out and repaints. */
    void buildSlotHolders();

    //==============================================================================
    // Menus

    /** 8 for an empty rack, else 9 - positions, never below 0. */
    int getFreeSlotCount() const;

    /** Appends the equipment chooser (category submenus, chains that fit, dual-mono pairs). */
    void buildEquipmentMenu (juce::PopupMenu& menu, int freeSlots);

    /** Fills the "Dual Mono" submenu from the factory presets; ids from 32000. */
    void buildDualMonoMenu (juce::PopupMenu& menu);

    /** The "Chain Presets..." menu: "Factory" (ids from 30000) and "User" (from 31000). */
    void buildPresetMenu (juce::PopupMenu& menu);

    /** The popup of the free rack area and of one slot. */
    void showRackMenu();
    void showSlotMenu (int slot);

    /** Shows a menu asynchronously; tests replace it to read the menu and answer it. */
    std::function<void (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> onResult)>
        menuPresenter;

    //==============================================================================
    // Chain presets

    /** "Save": asks before overwriting the selected user preset. */
    void confirmOverwritePreset();

    /** The overwrite answer: on true the preset named name is rewritten from the rack and
        the user file is written. */
    void overwritePreset (const juce::String& name, bool confirmed);

    /** Fills a preset element from the rack: the strips' panel states, then "Audio". */
    void writeRackToPreset (juce::XmlElement& preset);

    /** Opens the add/remove dialog for a "RackPresets" or "Category" level. */
    void showAddPresetDialog (juce::XmlElement* level);

    /** What the add/remove dialog asks for, carried out on "OK" (then the user file is
        written). action 1 add, 2 remove; type 1 preset, 2 category. */
    void applyPresetDialogResult (juce::XmlElement* level, int action, int type, const juce::String& name);

    /** Shows a dialog's message over the editor; tests read it. */
    std::function<void (const juce::String& title, const juce::String& text)> alertPresenter;

    //==============================================================================
    // Parts for the editor and for tests

    WatchComp& getWatchComp() noexcept { return *watchComp; }
    RackModel& getModel() noexcept { return model; }
    juce::ValueTree getRackTree() const { return rackTree; }
    int getSelectedSlot() const noexcept { return model.getSelectedSlot(); }
    int getNumSlotHolders() const noexcept { return (int) slotHolders.size(); }
    EquipPanelComp* getSlotHolder (int slot) const;
    MeterPanelComp* getMeterColumn (int index) const;
    int getNumMeterColumns() const noexcept { return (int) meterColumns.size(); }
    juce::Rectangle<int> getFreeRackArea() const noexcept { return freeRackArea; }

    juce::ComboBox& getRackChooser() noexcept { return rackChooser; }
    juce::TextButton& getBypassAllButton() noexcept { return bypassAllButton; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getPresetsButton() noexcept { return presetsButton; }
    juce::Label& getPresetNameLabel() noexcept { return presetNameLabel; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

private:
    class SessionLookup;

    /** A preset menu id: the path of child indices below the server's "RackPresets" element
        with the "name" expected at each step; resolved when the choice arrives. */
    struct PresetRef
    {
        bool userTree = false;
        bool isLevel = false;   // an "Add / Remove..." item: the path names its level
        std::vector<int> path;
        juce::StringArray names;
    };

    void showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> onResult);
    void showAlert (const juce::String& title, const juce::String& text, int height = 160);
    void runFinalSteps (juce::XmlElement* stored);
    void clearSelectedPreset();
    void showSelectedPreset();
    void applySelectionLook();
    void deleteSlotHolders();
    void addPresetItems (juce::XmlElement& element, juce::PopupMenu& menu, PresetRef& level, int& nextId, int lastId);
    RackModel::PresetTarget findPreset (int choice);
    juce::XmlElement* resolve (const PresetRef& ref);
    bool pathTo (juce::XmlElement* root, juce::XmlElement* target, PresetRef& ref);
    bool writeUserPresets();
    std::function<void (int)> appendResult();

    Session& session;
    RackPresets& presets;
    SourceComp* sourceTab;
    juce::ValueTree rackTree;

    std::unique_ptr<SessionLookup> lookup;
    RackModel model;

    std::map<int, PresetRef> presetIds;   // the preset menu's ids, 30000 and up

    std::map<juce::String, juce::Image> serverBackgrounds;

    /** The model ids of the units in the live rack. */
    juce::StringArray rackModels() const;

    std::vector<std::unique_ptr<EquipPanelComp>> slotHolders;
    std::vector<std::unique_ptr<MeterPanelComp>> meterColumns;
    juce::Rectangle<int> freeRackArea;

    juce::ComboBox rackChooser;
    juce::TextButton bypassAllButton { "Bypass All" }, clearButton { "Clear" }, presetsButton { "Chain Presets..." },
        addButton { "+" };
    juce::Label presetLabel, presetNameLabel;
    juce::TextButton saveButton { "Save" };
    std::shared_ptr<WatchComp> watchComp;   // never null once built; shared so this header needs only its name
    bool skipRebuild = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquipTab)
};
