#pragma once

#include "infra/Paths.h"
#include "infra/SecretStore.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

struct StreamFormat; // SessionTypes.h

/** One audio server the user can pick ("Listing" element of user.xml). */
struct ServerListing
{
    juce::String name, addr;
    int port = 0;
    juce::String altAddr;
    int altPort = 0;
};

/** One favourite unit of one server ("Equip" element below "watchEquipIds"). */
struct WatchedEquip
{
    int equipId = 0;
    juce::String name;
};

/** The user's settings: an attribute bag stored as user.xml in the user support folder.

    Values are texts ("yes"/"no", numbers as text). Listings, favourites and the settings
    share one lock (getLock), the settings lock of the session's lock order: it is never held
    while "settings updated" is broadcast.

    The setting "password" is the Base64 text of the account password in memory; in the file
    it is only ever stored protected (SecretStore). A plain value found in an older file is
    read and at once stored protected. The password is never logged.

    Threads: any but the audio thread unless a member says otherwise. */
class UserSettings : public juce::ActionBroadcaster
{
public:
    /** Loads folder/"user.xml" or creates it; writes the defaults of any missing key and,
        into a new file, the built-in server listings. The file is saved when anything was
        added or when a plain password was found. A file that cannot be read is moved aside
        first (SettingsFile::keepAside) and the defaults go to a fresh one. */
    explicit UserSettings (const juce::File& folder = Paths::userSupportDir());
    ~UserSettings() override;

    //==============================================================================
    /** The setting's text, "" when missing. */
    juce::String getValue (const juce::String& key) const;

    /** The setting as int; 0 when missing or not a number. */
    int getIntValue (const juce::String& key) const;

    /** Stores the value as its text, saves user.xml, then broadcasts "settings updated". */
    void setValue (const juce::String& key, const juce::var& value);

    /** Writes user.xml (XML declaration, lines wrapped at 60, CR LF) through a temporary
        file (SettingsFile). On failure logs
        " user settings, error, could not write to file", keeps the values and returns false. */
    bool save();

    juce::File getFile() const;

    //==============================================================================
    /** The idle time-out in seconds: "userTimeout" 1..6 times 300, any other value 900. */
    int getUserTimeout() const;

    /** True when the selected listing is one of the two partner studio servers. Answered from
        a copy kept until the listings or a setting change, so meters may ask on every tick. */
    bool isStudioServer() const;

    //==============================================================================
    /** The listings in document order. */
    std::vector<ServerListing> getListings() const;

    /** Replaces the listings; "server" is kept when still in range, else set to 0.
        Saves and broadcasts "settings updated". */
    void setListings (const std::vector<ServerListing>& listings);

    /** "server", or 0 when it is absent or out of range. */
    int getSelectedListingIndex() const;

    /** The selected listing; an empty one when there are no listings. */
    ServerListing getSelectedListing() const;

    /** The settings lock (recursive). */
    juce::CriticalSection& getLock() const;

    //==============================================================================
    /** Favourites of one server, in document order. Message thread. */
    std::vector<WatchedEquip> getWatchedEquipment (const juce::String& server) const;

    /** Appends a favourite unless that equipId is already listed; creates the "Server" and
        "watchEquipIds" elements when missing; saves. Message thread. */
    void addWatchedEquipment (const juce::String& server, int equipId, const juce::String& name);

    /** Removes the first favourite with that equipId (nothing when missing); saves.
        Message thread. */
    void removeWatchedEquipment (const juce::String& server, int equipId);

    //==============================================================================
    /** "delaySize" id to the buffer in ms: 2→340, 3→600, 4→1000, 5→1200, 6→1800, 7→2500,
        any other id 1200. */
    static int delayMsForId (int id);

    /** "format" id to the stream format (defined with SessionTypes.h). */
    static StreamFormat formatForId (int id);

private:
    void applyDefaults (bool isNewFile);
    void loadPassword();
    bool saveLocked();
    void keepUnreadableFile();

    juce::File file;
    SecretStore secrets;
    mutable juce::CriticalSection lock;
    std::unique_ptr<juce::XmlElement> xml;
    juce::String passwordB64;
    bool unreadableInPlace = false;

    // isStudioServer's answer: -1 until asked after a change, else 0 or 1. Cleared and filled
    // under the lock; read without it.
    mutable std::atomic<int> studioServerAnswer { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserSettings)
};
