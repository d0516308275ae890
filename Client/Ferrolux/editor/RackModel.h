#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

/** The rules of the EQUIPMENT tab's rack, without any component: the choice ids that every
    rack change is expressed in, the refusal of units already in the rack, inserting units,
    chains and dual-mono pairs, removing slots, clearing, switching between the stored racks
    A and B and taking over the rack the server configured.

    It works on the live rack tree (children of type "position", a non-empty rack ending with
    one trailing (200, 200) position) and on the session's "top" element ("rack_sel",
    "selected", "RackA", "RackB"). What it needs to know about units and chains comes through
    a small Lookup, so it can be driven by tables in tests and by the session in the tab.

    Message thread. */
class RackModel
{
public:
    /** Unit and chain facts. The session's adapter takes its equipment lock per call. */
    struct Lookup
    {
        virtual ~Lookup() = default;

        virtual bool hasUnit (int unitId) const = 0;

        /** The unit's category is exactly "chain" (one unit of a server chain). */
        virtual bool isChainUnit (int unitId) const = 0;

        /** The unit is the first of its server chain. */
        virtual bool startsChain (int unitId) const = 0;

        /** The left/right rows of the chain stored under key, or nothing when there is none. */
        virtual std::optional<std::vector<std::pair<int, int>>> getChainRows (int key) const = 0;

        /** A new, unattached position with the rack's properties. */
        virtual juce::ValueTree makePosition (int left, int right) const = 0;
    };

    /** What a chosen preset id stands for, resolved when the choice arrives. */
    struct PresetTarget
    {
        juce::XmlElement* element = nullptr;   // a "Preset", or the level of an "Add / Remove..." item
        bool isLevel = false;                  // "Add / Remove...": open the dialog for element
    };

    enum class PresetAction
    {
        keep,        // the selected user preset stays as it is
        clear,       // clear the selected user preset
        select,      // presetElement becomes the selected user preset
        openDialog   // open the add/remove dialog for presetElement; nothing else runs
    };

    /** The result of one apply(). */
    struct Outcome
    {
        bool refused = false;                    // already in the rack: nothing changed
        bool askOverwrite = false;               // choice 3: the tab asks before overwriting
        bool runFinalSteps = false;              // send the configuration, rebuild, release bypass, panel states
        juce::XmlElement* stored = nullptr;      // stored rack or preset whose panel states apply
        PresetAction presetAction = PresetAction::keep;
        juce::XmlElement* presetElement = nullptr;
    };

    /** configuredRack: the session's tree of the server's last configuration (choice 6). */
    RackModel (juce::ValueTree rack, juce::XmlElement& top, juce::ValueTree configuredRack, const Lookup& lookup);

    //==============================================================================
    /** Carries out one choice (ids as the tab's menus, buttons and messages produce them) with
        the position before which something is inserted, or the slot to remove for id 2.
        numSlotHolders: the holders the tab shows (id 2 removes only a shown slot). */
    Outcome apply (int choice, int position, int numSlotHolders);

    /** True when a unit of the choice (a unit, every unit of a chain, both units of a pair)
        already stands in the rack as a "left" or "right". */
    bool isAlreadyInRack (int choice) const;

    //==============================================================================
    // The handlers, public for the tab's own paths and for tests.

    /** Notifies every slot, removes all positions, selection -1. */
    void clearRack();
    /** Removes one slot; a chain slot takes its whole chain (up to the next chain's first unit). */
    void removeSlot (int slot);
    void insertUnit (int unitId, int position);
    /** False when the key names no chain. */
    bool insertChain (int key, int position);
    /** False when the id names no pair. */
    bool insertPair (int choice, int position);
    /** Rebuilds the rack from "RackA" or "RackB"; trailing is set when it has positions. */
    juce::XmlElement* selectRack (const juce::String& name, bool& trailing);
    /** Replaces the rack by a copy of the configured rack and empties that. */
    void takeOverConfiguration();
    /** Appends the positions of a stored rack or preset whose units still exist; selection 0,
        or -1 for an element without children. */
    void addPresetPositions (const juce::XmlElement& preset);

    /** Copies the stored rack "from" into "to" ("RackA"/"RackB"), replacing its children. */
    void copyStoredRack (const juce::String& from, const juce::String& to);

    //==============================================================================
    /** Copies "Audio" children onto the positions in order; missing attributes keep the
        position's value; extra children are ignored. */
    static void applyStoredAudio (juce::ValueTree rack, const juce::XmlElement* element);

    /** Appends one "Audio" child per position, trailing position included. */
    static void appendAudio (const juce::ValueTree& rack, juce::XmlElement& element);

    /** 8 for an empty or invalid rack, else 9 - positions, never below 0. */
    static int getFreeSlotCount (const juce::ValueTree& rack);

    /** Where new units go: in front of the trailing position (positions - 1), or 0. */
    static int getAppendPosition (const juce::ValueTree& rack);

    /** "RackA" when "rack_sel" (default 1) is 1, else "RackB". */
    juce::String getCurrentRackName() const;

    int getSelectedSlot() const noexcept { return selectedSlot; }
    /** Sets the selection and mirrors it in "selected". */
    void setSelectedSlot (int slot);
    /** Reads "selected" (with the default) into the selection, without writing it back. */
    void readSelectedSlot (int defaultValue);

    /** The dual-mono pairs of the last menu build: id -> (left, right). */
    std::map<int, std::pair<int, int>> dualMonoPairs;

    /** Resolves preset ids (30000 to 31999); without it those ids change nothing. */
    std::function<PresetTarget (int choice)> findPreset;

    /** Called before the rack changes with the slot whose strip must let go (-1: every slot). */
    std::function<void (int slot)> onRackChanged;

    juce::ValueTree& getRack() noexcept { return rack; }

private:
    bool unitInRack (int unitId) const;
    void insertPosition (juce::ValueTree position, int before);
    juce::XmlElement* applyPreset (const PresetTarget& target, bool isUser, bool& trailing, Outcome& outcome);

    juce::ValueTree rack;
    juce::XmlElement& top;
    juce::ValueTree configuredRack;
    const Lookup& lookup;
    int selectedSlot = -1;
};
