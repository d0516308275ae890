#pragma once

#include "infra/Paths.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>

/** The rack and unit presets: two documents named "presets.xml", the factory one in the
    common support folder (only read) and the user's one in the user support folder.

    Layout under either root: one "Server" element per server (attribute "name") holding
    "RackPresets" (nested "Category" and "Preset" elements) and, in the factory file,
    "DualMono"; the units' own presets under "Equipment". Any root tag is accepted on read;
    a missing or unreadable user file starts as an empty root "Presets" in memory. An
    unreadable user file is first moved aside (SettingsFile::keepAside), so the next save
    writes a fresh file and never replaces what the user had.

    Every member runs on the message thread: menus and dialogs hold plain pointers into
    these trees, and load() replaces them. */
class RackPresets
{
public:
    RackPresets (const juce::File& commonFolder = Paths::commonSupportDir(),
                 const juce::File& userFolder = Paths::userSupportDir());
    ~RackPresets();

    /** Re-reads both files and makes serverName the current server. Pointers handed out
        earlier become invalid. */
    void load (const juce::String& serverName);

    juce::String getServerName() const;

    //==============================================================================
    /** The current server's element of the factory file, or nullptr. */
    juce::XmlElement* getFactoryServer();

    /** Its "RackPresets" child, or nullptr when the server or the child is missing. */
    juce::XmlElement* getFactoryRackPresets();

    /** Its "DualMono" child, created in memory (with the server element) when missing. */
    juce::XmlElement* getFactoryDualMono();

    /** The factory "Equipment" element, created in memory when missing (never null). */
    juce::XmlElement* getFactoryEquipment();

    juce::XmlElement* getFactoryRoot();
    juce::File getFactoryFile() const;

    //==============================================================================
    juce::XmlElement* getUserRoot();

    /** The current server's element of the user file, created when missing. */
    juce::XmlElement* getUserServer();

    /** Its "RackPresets" child, created when missing. */
    juce::XmlElement* getUserRackPresets();

    /** The user "Equipment" element, created when missing. */
    juce::XmlElement* getUserEquipment();

    juce::File getUserFile() const;

    /** Writes the whole user document (XML declaration, wrap 60, CR LF) through a temporary
        file. On failure logs " rack presets, error, could not write to file" and returns
        false. While an unreadable user file could not be moved aside it is never written over:
        the save tries the move again and fails when it cannot. */
    bool saveUser();

    /** Where a load() moved an unreadable user file; File() when none did. Returned once: the
        call clears it, so the user is told once. */
    juce::File takeKeptAsideFile();

    //==============================================================================
    /** Makes the element's "name" the selected user preset, or clears it for nullptr. */
    void setSelected (juce::XmlElement* presetOrNull);
    juce::String getSelectedName() const;

    //==============================================================================
    /** The first element below start, depth-first in document order (an element's own
        "name" before its children), whose "name" equals name; nullptr when none. */
    static juce::XmlElement* findPreset (juce::XmlElement* start, const juce::String& name);

    /** parent's first child (any tag) whose "name" is model, else a new child "Equip"
        with that "name". nullptr only for a null parent. */
    static juce::XmlElement* getOrCreateEquipElement (juce::XmlElement* parent, const juce::String& model);

    /** The first child named name of getOrCreateEquipElement (parent, model), or nullptr. */
    static juce::XmlElement* findEquipPreset (juce::XmlElement* parent, const juce::String& model,
                                              const juce::String& name);

    /** Appends the "name" of each child of getOrCreateEquipElement (equipment, model), in
        document order ("" for a child without one). */
    static void getEquipPresetNames (juce::StringArray& out, juce::XmlElement* equipment,
                                     const juce::String& model);

private:
    void keepUnreadableUserFile();

    juce::File factoryFile, userFile;
    std::unique_ptr<juce::XmlElement> factoryRoot, userRoot;
    juce::String serverName, selectedName;
    juce::File keptAsideFile;
    bool unreadableInPlace = false;   // an unreadable user file that could not be moved aside

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackPresets)
};
