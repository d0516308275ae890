/*
 * Keeps the factory and the user preset documents as two XML trees in memory and finds or creates
 * elements in them for the current server. load() fills both and leaves neither root null, which
 * is why the other methods use the roots unchecked. The user getters add what they do not find, so
 * a mere lookup can put empty elements into the tree that the next saveUser() writes out. Returned
 * pointers belong to the trees and must not be deleted or kept across a load().
 */
#include "infra/RackPresets.h"

#include "infra/SafeNames.h"
#include "infra/SettingsFile.h"

namespace
{
    // Null stands for a missing file as well as for one whose text is refused; load() tells the
    // two apart by asking whether the file exists. An empty file yields null too, as
    // parseXmlSafely refuses empty text.
    std::unique_ptr<juce::XmlElement> readDocument (const juce::File& f)
    {
        if (! f.existsAsFile())
            return nullptr;

        return parseXmlSafely (f.loadFileAsString());
    }

    juce::XmlElement* findServerElement (juce::XmlElement* root, const juce::String& name)
    {
        if (root == nullptr)
            return nullptr;

        // The name must match exactly, case included; among duplicates the first wins.
        for (auto* e : root->getChildWithTagNameIterator ("Server"))
            if (e->getStringAttribute ("name") == name)
                return e;

        return nullptr;
    }

    juce::XmlElement* getOrCreateChild (juce::XmlElement& parent, const juce::String& tag)
    {
        if (auto* e = parent.getChildByName (tag))
            return e;

        return parent.createNewChildElement (tag);
    }
}

RackPresets::RackPresets (const juce::File& commonFolder, const juce::File& userFolder)
    : factoryFile (commonFolder.getChildFile ("presets.xml")),
      userFile (userFolder.getChildFile ("presets.xml"))
{
    // Gives both trees a root at once, so the getters work before a server is chosen.
    load ({});
}

RackPresets::~RackPresets() = default;

void RackPresets::load (const juce::String& newServerName)
{
    serverName = newServerName;

    factoryRoot = readDocument (factoryFile);

    if (factoryRoot == nullptr)
        factoryRoot = std::make_unique<juce::XmlElement> ("Presets");

    userRoot = readDocument (userFile);
    unreadableInPlace = false;

    // This has to come before the empty root is put in place: after that, an unreadable file would
    // look like a missing one and saveUser() would replace it.
    if (userRoot == nullptr && userFile.existsAsFile())
        keepUnreadableUserFile();

    if (userRoot == nullptr)
        userRoot = std::make_unique<juce::XmlElement> ("Presets");
}

void RackPresets::keepUnreadableUserFile()
{
    // An empty File from keepAside counts as failure. The flag then blocks writing until a later
    // attempt, from load() or saveUser(), clears it.
    const auto kept = SettingsFile::keepAside (userFile);
    unreadableInPlace = kept == juce::File();

    if (unreadableInPlace)
    {
        juce::Logger::writeToLog (" rack presets, error, unreadable file could not be moved aside, not written");
        return;
    }

    keptAsideFile = kept;
    juce::Logger::writeToLog (" rack presets, warning, unreadable file kept as " + kept.getFileName());
}

juce::File RackPresets::takeKeptAsideFile()
{
    return std::exchange (keptAsideFile, juce::File());
}

juce::String RackPresets::getServerName() const
{
    return serverName;
}

//==============================================================================
juce::XmlElement* RackPresets::getFactoryRoot()
{
    return factoryRoot.get();
}

juce::File RackPresets::getFactoryFile() const
{
    return factoryFile;
}

juce::XmlElement* RackPresets::getFactoryServer()
{
    return findServerElement (factoryRoot.get(), serverName);
}

juce::XmlElement* RackPresets::getFactoryRackPresets()
{
    if (auto* server = getFactoryServer())
        return server->getChildByName ("RackPresets");

    return nullptr;
}

// Once this has run, getFactoryServer() finds an element for the current server even if the file
// has none, while getFactoryRackPresets() can still return nullptr.
juce::XmlElement* RackPresets::getFactoryDualMono()
{
    auto* server = getFactoryServer();

    // Only ever in memory: the factory file is never written.
    if (server == nullptr)
    {
        server = factoryRoot->createNewChildElement ("Server");
        server->setAttribute ("name", serverName);
    }

    return getOrCreateChild (*server, "DualMono");
}

juce::XmlElement* RackPresets::getFactoryEquipment()
{
    return getOrCreateChild (*factoryRoot, "Equipment");
}

//==============================================================================
juce::XmlElement* RackPresets::getUserRoot()
{
    return userRoot.get();
}

juce::XmlElement* RackPresets::getUserServer()
{
    if (auto* server = findServerElement (userRoot.get(), serverName))
        return server;

    auto* server = userRoot->createNewChildElement ("Server");
    server->setAttribute ("name", serverName);
    return server;
}

juce::XmlElement* RackPresets::getUserRackPresets()
{
    return getOrCreateChild (*getUserServer(), "RackPresets");
}

juce::XmlElement* RackPresets::getUserEquipment()
{
    return getOrCreateChild (*userRoot, "Equipment");
}

juce::File RackPresets::getUserFile() const
{
    return userFile;
}

bool RackPresets::saveUser()
{
    // A move that works now clears the flag, so the same call goes on to write. If it fails again,
    // the short-circuit below keeps writeXml from touching the file.
    if (unreadableInPlace)
        keepUnreadableUserFile();

    const bool ok = ! unreadableInPlace && SettingsFile::writeXml (*userRoot, userFile);

    if (! ok)
        juce::Logger::writeToLog (" rack presets, error, could not write to file");

    return ok;
}

//==============================================================================
void RackPresets::setSelected (juce::XmlElement* presetOrNull)
{
    // Only the name is kept, so the selection survives load(), which destroys the element it came
    // from.
    selectedName = presetOrNull != nullptr ? presetOrNull->getStringAttribute ("name") : juce::String();
}

juce::String RackPresets::getSelectedName() const
{
    return selectedName;
}

//==============================================================================
juce::XmlElement* RackPresets::findPreset (juce::XmlElement* start, const juce::String& name)
{
    if (start == nullptr)
        return nullptr;

    // Tags are not compared, so a category can match as well as a preset, and start itself is not
    // tested. If category "A" holds a preset "B" and a second "B" follows "A", the nested one is
    // returned, because each child's subtree is searched before its next sibling.
    for (auto* child : start->getChildIterator())
    {
        if (child->getStringAttribute ("name") == name)
            return child;

        if (auto* found = findPreset (child, name))
            return found;
    }

    return nullptr;
}

juce::XmlElement* RackPresets::getOrCreateEquipElement (juce::XmlElement* parent, const juce::String& model)
{
    if (parent == nullptr)
        return nullptr;

    for (auto* child : parent->getChildIterator())
        if (child->getStringAttribute ("name") == model)
            return child;

    auto* e = parent->createNewChildElement ("Equip");
    e->setAttribute ("name", model);
    return e;
}

juce::XmlElement* RackPresets::findEquipPreset (juce::XmlElement* parent, const juce::String& model,
                                                const juce::String& name)
{
    // Asking for an unknown model leaves an empty "Equip" element behind in the tree.
    if (auto* equip = getOrCreateEquipElement (parent, model))
        for (auto* child : equip->getChildIterator())
            if (child->getStringAttribute ("name") == name)
                return child;

    return nullptr;
}

void RackPresets::getEquipPresetNames (juce::StringArray& out, juce::XmlElement* equipment, const juce::String& model)
{
    // Names are added after whatever out already holds; a null equipment leaves it unchanged.
    if (auto* equip = getOrCreateEquipElement (equipment, model))
        for (auto* child : equip->getChildIterator())
            out.add (child->getStringAttribute ("name"));
}
