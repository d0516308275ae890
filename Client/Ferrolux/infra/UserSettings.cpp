/*
 * Keeps the user's settings in one XML tree, fills in what is missing when it is loaded, and
 * writes the whole tree back after a change. Getters read the tree under a recursive lock; setters
 * change it and call saveLocked with that lock still held, and setValue and setListings broadcast
 * once their own hold has ended. The password takes a separate path: unsealed in passwordB64,
 * sealed in the tree. The chosen server is stored as an index into the listings, and the studio
 * answer worked out from it is cached until setValue or setListings resets it.
 */
#include "infra/UserSettings.h"

#include "infra/BuiltInListings.h"
#include "infra/SafeNames.h"
#include "infra/SettingsFile.h"

#include "base/SessionTypes.h"

namespace
{
    // These names are part of the stored file format. If one changes, existing files look as if
    // that part were missing; for "Listings" that brings the built-in servers back.
    const juce::Identifier listingsTag ("Listings"), listingTag ("Listing"), serverTag ("Server"),
                           watchTag ("watchEquipIds"), equipTag ("Equip");

    constexpr const char* passwordKey = "password";

    /** Keys that every user.xml carries, with the value a new or incomplete file gets.
        "logFileName", "recorderWavDir", "sourceWavDir" and "showReferralSurvey" depend on the
        machine or on the file and are completed in applyDefaults. */
    struct Default
    {
        const char* key;
        const char* value;
    };

    // A value here reaches a file only when its key is absent, so changing one does not alter
    // settings already stored. Several are ids, not quantities: "delaySize" 5 means 1200 ms and
    // "userTimeout" 3 means 900 seconds.
    constexpr Default defaults[] =
    {
        { "email", "" },                  { "password", "" },
        { "server", "0" },                { "route", "1" },
        { "delaySize", "5" },             { "format", "2" },
        { "setServerAddr", "no" },        { "serverAddr", "" },
        { "serverPort", "" },             { "logToFile", "no" },
        { "uiSize", "2" },                { "showTooltips", "yes" },
        { "detectFTRT", "yes" },          { "referralSource", "" },
        { "referralSourceSent", "no" },   { "enableIdleTimeout", "yes" },
        { "userTimeout", "3" },           { "watchAudioAlert", "no" },
        { "bounceCompleteAudioAlert", "no" },
        { "offlineSampleRate", "48000" }, { "wavBitsPerSample", "24" },
        { "bounceChannelFormat", "1" },   { "autoDownloadBounces", "yes" },
        { "fileTailSize", "1" },          { "syncPlaybackToDaw", "no" },
        { "connDelayMs", "0" },
    };

    // The name is compared as an attribute value, so it may contain characters that an element
    // name could not. The result points into root, which keeps ownership: use it only while the
    // lock is held.
    juce::XmlElement* findServer (juce::XmlElement& root, const juce::String& server)
    {
        for (auto* e : root.getChildWithTagNameIterator (serverTag.toString()))
            if (e->getStringAttribute ("name") == server)
                return e;

        return nullptr;
    }

    void writeListings (juce::XmlElement& root, const std::vector<ServerListing>& listings)
    {
        auto* parent = root.getChildByName (listingsTag);

        if (parent == nullptr)
            parent = root.createNewChildElement (listingsTag.toString());

        // The old entries go first, so the new list replaces them instead of being appended. The
        // order written here matters, because "server" selects a listing by its position.
        parent->deleteAllChildElementsWithTagName (listingTag.toString());

        for (const auto& l : listings)
        {
            auto* e = parent->createNewChildElement (listingTag.toString());
            e->setAttribute ("name", l.name);
            e->setAttribute ("addr", l.addr);
            e->setAttribute ("port", l.port);
            e->setAttribute ("altAddr", l.altAddr);
            e->setAttribute ("altPort", l.altPort);
        }
    }

    void logLine (const juce::String& text)
    {
        juce::Logger::writeToLog (text);
    }
}

//==============================================================================
UserSettings::UserSettings (const juce::File& folder)
    : file (folder.getChildFile ("user.xml")),
      secrets (folder)
{
    const juce::ScopedLock sl (lock);
    bool isNewFile = true;

    if (file.existsAsFile())
    {
        xml = parseXmlSafely (file.loadFileAsString());

        if (xml != nullptr)
        {
            isNewFile = false;
        }
        else
        {
            // Keep what was there for the user to look at before a fresh file replaces it.
            logLine (" user settings, warning, unreadable file, starting with defaults");
            keepUnreadableFile();
        }
    }

    // Reached with no tree both for a missing file and for an unreadable one. isNewFile is still
    // true in both cases, so both get the built-in listings and are saved below.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> ("UserSettings");

    // Comparing the text before and after shows whether a default was added or a plain password
    // was sealed. A complete file is therefore not rewritten at every start.
    const auto before = xml->toString();
    applyDefaults (isNewFile);
    loadPassword();

    if (isNewFile || xml->toString() != before)
        saveLocked();
}

UserSettings::~UserSettings()
{
    const juce::ScopedLock sl (lock);

    // The in-memory copy of the password is cleared, though String copies handed out
    // earlier cannot be.
    passwordB64.clear();
}

void UserSettings::applyDefaults (bool isNewFile)
{
    auto& root = *xml;

    // Decided before "showWizard" gets its default: an older file that already went through
    // the tour does not ask for the referral source again.
    if (! root.hasAttribute ("showReferralSurvey"))
        root.setAttribute ("showReferralSurvey", (isNewFile || ! root.hasAttribute ("showWizard")) ? "yes" : "no");

    if (! root.hasAttribute ("showWizard"))
        root.setAttribute ("showWizard", "yes");

    // Tests for presence, not content: a setting the user has emptied stays empty. "logFileName"
    // below differs, as an empty name is filled in too.
    for (const auto& d : defaults)
        if (! root.hasAttribute (d.key))
            root.setAttribute (d.key, d.value);

    if (root.getStringAttribute ("logFileName").isEmpty())
        root.setAttribute ("logFileName", Paths::desktopDir().getChildFile ("Halvorin.txt").getFullPathName());

    for (auto* key : { "recorderWavDir", "sourceWavDir" })
        if (! root.hasAttribute (key))
            root.setAttribute (key, Paths::homeDir().getFullPathName());

    // A "Listings" element without entries counts as present, so a list the user has emptied does
    // not fill up again at the next start.
    if (isNewFile || root.getChildByName (listingsTag) == nullptr)
    {
        std::vector<ServerListing> builtIn;

        for (const auto& row : BuiltInListings::rows)
            builtIn.push_back ({ row.name, row.addr, row.port, row.addr, row.port });

        writeListings (root, builtIn);
    }
}

void UserSettings::loadPassword()
{
    const auto stored = xml->getStringAttribute (passwordKey);
    passwordB64.clear();

    if (stored.isEmpty())
        return;

    if (SecretStore::hasProtectedPrefix (stored))
    {
        // When unsealing fails, the password in memory stays empty but the sealed text stays in
        // the tree, so later saves of other settings do not erase it.
        if (auto plain = secrets.unprotect (stored))
            passwordB64 = *plain;
        else
            logLine (" user settings, warning, stored password unreadable");

        return;
    }

    // A plain value from an older version: keep it in memory, never again on disk.
    passwordB64 = stored;

    if (auto sealed = secrets.protect (stored))
    {
        xml->setAttribute (passwordKey, *sealed);
    }
    else
    {
        // The plain text must not remain in the tree, as the constructor's save would write it out
        // again. The password then lasts only as long as this object.
        xml->setAttribute (passwordKey, juce::String());
        logLine (" user settings, warning, password could not be protected");
    }
}

//==============================================================================
juce::String UserSettings::getValue (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);

    // The tree holds only the sealed form or an empty text, so the usable password has to come
    // from memory.
    if (key == passwordKey)
        return passwordB64;

    return xml->getStringAttribute (key);
}

int UserSettings::getIntValue (const juce::String& key) const
{
    return getValue (key).trim().getIntValue();
}

void UserSettings::setValue (const juce::String& key, const juce::var& value)
{
    // The key becomes an attribute name, and an invalid one would leave a file that cannot be
    // parsed at the next start. Such a call changes, saves and broadcasts nothing.
    if (key.isEmpty() || ! juce::XmlElement::isValidXmlName (key))
    {
        jassertfalse;
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        // A bool var turns into "1" or "0", so callers must pass "yes" or "no" as text for
        // settings of that kind.
        const auto text = value.toString();

        if (key == passwordKey)
        {
            passwordB64 = text;

            if (auto sealed = secrets.protect (text))
            {
                xml->setAttribute (passwordKey, *sealed);
            }
            else
            {
                // Blanking the attribute also removes the previously sealed password, which would
                // otherwise come back at the next start in place of the new one.
                xml->setAttribute (passwordKey, juce::String());
                logLine (" user settings, warning, password could not be protected");
            }
        }
        else
        {
            xml->setAttribute (key, text);
        }

        // Reset for every key, since "server" is itself changed through this method.
        studioServerAnswer = -1;
        saveLocked();
    }

    sendActionMessage ("settings updated");
}

bool UserSettings::save()
{
    const juce::ScopedLock sl (lock);
    return saveLocked();
}

void UserSettings::keepUnreadableFile()
{
    // An empty File means the unreadable file is still in place. The flag blocks writing until a
    // later attempt succeeds.
    unreadableInPlace = SettingsFile::keepAside (file) == juce::File();

    if (unreadableInPlace)
        logLine (" user settings, error, unreadable file could not be moved aside, not written");
}

bool UserSettings::saveLocked()
{
    // An unreadable file that could not be moved aside is never written over.
    if (unreadableInPlace)
        keepUnreadableFile();

    const bool ok = ! unreadableInPlace && SettingsFile::writeXml (*xml, file);

    if (! ok)
        logLine (" user settings, error, could not write to file");

    return ok;
}

juce::File UserSettings::getFile() const
{
    return file;
}

// Lets a caller hold several reads together as one consistent view. Do not call setValue or
// setListings while holding it, because their broadcast would then go out under the lock.
juce::CriticalSection& UserSettings::getLock() const
{
    return lock;
}

//==============================================================================
int UserSettings::getUserTimeout() const
{
    const auto id = getIntValue ("userTimeout");
    // For example, id 2 gives 600 seconds, while 0, 7 or an empty text gives 900, the same as id
    // 3.
    return (id >= 1 && id <= 6) ? id * 300 : 900;
}

bool UserSettings::isStudioServer() const
{
    if (const auto known = studioServerAnswer.load(); known >= 0)
        return known != 0;

    const juce::ScopedLock sl (lock);
    const auto name = getSelectedListing().name;
    const bool studio = name == "Zerovovevi Veduvevir" || name == "Riraz Idodar";
    // Stored while the lock is held, so an answer worked out from old settings cannot overwrite
    // the -1 set by a change in between.
    studioServerAnswer = studio ? 1 : 0;
    return studio;
}

std::vector<ServerListing> UserSettings::getListings() const
{
    const juce::ScopedLock sl (lock);
    std::vector<ServerListing> out;

    if (auto* parent = xml->getChildByName (listingsTag))
    {
        for (auto* e : parent->getChildWithTagNameIterator (listingTag.toString()))
        {
            ServerListing l;
            l.name = e->getStringAttribute ("name");
            l.addr = e->getStringAttribute ("addr");
            l.port = e->getIntAttribute ("port");
            // An entry without an alternative address or port takes its main one, so callers need
            // not handle a missing alternative.
            l.altAddr = e->getStringAttribute ("altAddr", l.addr);
            l.altPort = e->getIntAttribute ("altPort", l.port);
            out.push_back (l);
        }
    }

    return out;
}

void UserSettings::setListings (const std::vector<ServerListing>& listings)
{
    {
        const juce::ScopedLock sl (lock);
        writeListings (*xml, listings);

        const auto selected = xml->getIntAttribute ("server");

        // With three listings, indexes 0 to 2 are kept and 3 becomes 0. The index is kept, not the
        // server: after a reorder it may select a different one.
        if (selected < 0 || selected >= (int) listings.size())
            xml->setAttribute ("server", 0);

        studioServerAnswer = -1;

        saveLocked();
    }

    sendActionMessage ("settings updated");
}

int UserSettings::getSelectedListingIndex() const
{
    const juce::ScopedLock sl (lock);
    const auto count = (int) getListings().size();

    if (! xml->hasAttribute ("server"))
        return 0;

    const auto index = xml->getStringAttribute ("server").trim().getIntValue();
    return (index >= 0 && index < count) ? index : 0;
}

ServerListing UserSettings::getSelectedListing() const
{
    // Held across both calls, so the index is checked against the same listings it is then used
    // on. The nested locking relies on the lock being recursive.
    const juce::ScopedLock sl (lock);
    const auto listings = getListings();

    if (listings.empty())
        return {};

    return listings[(size_t) getSelectedListingIndex()];
}

//==============================================================================
std::vector<WatchedEquip> UserSettings::getWatchedEquipment (const juce::String& server) const
{
    const juce::ScopedLock sl (lock);
    std::vector<WatchedEquip> out;

    if (auto* s = findServer (*xml, server))
        if (auto* list = s->getChildByName (watchTag))
            for (auto* e : list->getChildIterator())
                out.push_back ({ e->getIntAttribute ("equipId"), e->getStringAttribute ("name") });

    return out;
}

void UserSettings::addWatchedEquipment (const juce::String& server, int equipId, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    auto* s = findServer (*xml, server);

    if (s == nullptr)
    {
        s = xml->createNewChildElement (serverTag.toString());
        s->setAttribute ("name", server);
    }

    auto* list = s->getChildByName (watchTag);

    if (list == nullptr)
        list = s->createNewChildElement (watchTag.toString());

    // A duplicate returns without saving. Nothing is lost by that, as a list created just above
    // has no children and cannot lead here.
    for (auto* e : list->getChildIterator())
        if (e->getIntAttribute ("equipId") == equipId)
            return;

    auto* e = list->createNewChildElement (equipTag.toString());
    e->setAttribute ("equipId", equipId);
    e->setAttribute ("name", name);
    saveLocked();
}

void UserSettings::removeWatchedEquipment (const juce::String& server, int equipId)
{
    const juce::ScopedLock sl (lock);

    if (auto* s = findServer (*xml, server))
    {
        if (auto* list = s->getChildByName (watchTag))
        {
            for (auto* e : list->getChildIterator())
            {
                if (e->getIntAttribute ("equipId") == equipId)
                {
                    // True also deletes the element. The loop must end here, because the iterator
                    // would otherwise step on from freed memory.
                    list->removeChildElement (e, true);
                    break;
                }
            }
        }
    }

    saveLocked();
}

//==============================================================================
int UserSettings::delayMsForId (int id)
{
    switch (id)
    {
        case 2: return 340;
        case 3: return 600;
        case 4: return 1000;
        case 5: return 1200;
        case 6: return 1800;
        case 7: return 2500;
        // Unknown ids get the same delay as id 5, the default "delaySize".
        default: return 1200;
    }
}

StreamFormat UserSettings::formatForId (int id)
{
    constexpr int flac = 0, opus = 1;
    constexpr int rates[] = { 44100, 48000, 88200, 96000 };

    // Ids 1 to 4 and 5 to 8 run through the same four rates, the first group with 24 and the
    // second with 16. Id 6, for example, gives rates[1], 48000, with 16.
    if (id >= 1 && id <= 4)
        return StreamFormat { flac, rates[id - 1], 24, 512001 };

    if (id >= 5 && id <= 8)
        return StreamFormat { flac, rates[id - 5], 16, 512001 };

    // Each step halves the last value: 9 gives 512000, 10 gives 256000 and 11 gives 128000.
    if (id >= 9 && id <= 11)
        return StreamFormat { opus, 48000, 16, 512000 >> (id - 9) };

    // Any other id gets the same result as id 2, the default "format".
    return StreamFormat { flac, 48000, 24, 512001 };
}

