/*
 * Runs UserSettings against a temporary folder and checks it from two sides: what the living
 * object answers, and what it left on disk in user.xml. Building a second UserSettings on the same
 * folder plays the part of a restart, so a value it returns must have been saved, not just held in
 * memory. Several tests first plant a user.xml of their own, because the file is read and
 * completed while the object is constructed. The fixture also points the desktop and home folders
 * into the temporary one and captures the log, so default paths and warnings can be compared
 * exactly.
 */
#include "infra/tests/InfraTestSupport.h"
#include "infra/UserSettings.h"

#include <sys/stat.h>

using namespace infra_test;

namespace
{
    // The members are initialised in the order they are declared, whatever the constructor's list
    // says. tmp has to stay ahead of desktop and home, whose initialisers already ask it for
    // paths.
    struct SettingsTest : ::testing::Test
    {
        SettingsTest()
            : desktop ("FERROLUX_DESKTOP_DIR", tmp.child ("Desktop").getFullPathName()),
              home ("FERROLUX_HOME_DIR", tmp.child ("home").getFullPathName())
        {
        }

        juce::File folder() const { return tmp.child ("support"); }
        juce::File userXml() const { return folder().getChildFile ("user.xml"); }

        // Parses the file afresh on each call, so a test sees what has really been saved by then.
        // The result is null when the file is absent or is not well-formed XML.
        std::unique_ptr<juce::XmlElement> fileXml() const { return juce::parseXML (userXml()); }

        // Call this before building the UserSettings that should read the text. It creates the
        // folder itself, since no settings object may have done so yet.
        void writeUserXml (const juce::String& text) const
        {
            folder().createDirectory();
            userXml().replaceWithText (text);
        }

        TempFolder tmp;
        ScopedEnv desktop, home;
        LogCapture log;
    };

    // Keeps the texts in order of arrival, so a test can check both how many broadcasts came and
    // what they said.
    struct Counter : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };
}

TEST_F (SettingsTest, aNewFileGetsEveryDefaultAndTheBuiltInListings)
{
    UserSettings settings (folder());

    // Numbers and yes/no flags are compared as texts, because that is the form getValue returns.
    // The path defaults come from the two environment variables held by the fixture, which is why
    // they lie below tmp.
    const std::pair<const char*, juce::String> expected[] = {
        { "email", "" }, { "password", "" }, { "server", "0" }, { "route", "1" },
        { "delaySize", "5" }, { "format", "2" }, { "setServerAddr", "no" }, { "serverAddr", "" },
        { "serverPort", "" }, { "logToFile", "no" },
        { "logFileName", tmp.child ("Desktop/Halvorin.txt").getFullPathName() },
        { "uiSize", "2" }, { "showTooltips", "yes" }, { "detectFTRT", "yes" }, { "showWizard", "yes" },
        { "showReferralSurvey", "yes" }, { "referralSource", "" }, { "referralSourceSent", "no" },
        { "enableIdleTimeout", "yes" }, { "userTimeout", "3" }, { "watchAudioAlert", "no" },
        { "bounceCompleteAudioAlert", "no" }, { "offlineSampleRate", "48000" },
        { "wavBitsPerSample", "24" }, { "bounceChannelFormat", "1" }, { "autoDownloadBounces", "yes" },
        { "fileTailSize", "1" }, { "recorderWavDir", tmp.child ("home").getFullPathName() },
        { "sourceWavDir", tmp.child ("home").getFullPathName() }, { "syncPlaybackToDaw", "no" },
        { "connDelayMs", "0" },
    };

    const auto stored = fileXml();
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getTagName(), "UserSettings");

    // Both checks are needed: a key that is missing altogether also reads as an empty text, so
    // getValue alone could not show that an empty default such as "email" was written to the file.
    for (const auto& [key, value] : expected)
    {
        SCOPED_TRACE (key);
        EXPECT_TRUE (stored->hasAttribute (key));
        EXPECT_EQ (settings.getValue (key), value);
    }

    // These keys have no default. They stay out of the file until something sets them.
    for (auto* key : { "fileTreeOpenness", "bounceFileType", "bounceExtension", "autoClearRackOnBounce" })
        EXPECT_FALSE (stored->hasAttribute (key)) << key;

    const auto listings = settings.getListings();
    ASSERT_EQ (listings.size(), 3u);
    EXPECT_EQ (listings[0].name, "Halvorin");
    EXPECT_EQ (listings[1].name, "Zerovovevi Veduvevir");
    EXPECT_EQ (listings[2].name, "Riraz Idodar");
    EXPECT_EQ (listings[1].port, 47302);
    EXPECT_EQ (listings[2].altPort, 47303);
    EXPECT_EQ (settings.getSelectedListing().name, "Halvorin");

    // The file format: declaration and CR LF line ends.
    const auto text = userXml().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With every CR LF pair taken out, a line feed can only remain if some line ended in a bare
    // LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST_F (SettingsTest, anOlderFileKeepsItsValuesAndGainsTheMissingOnes)
{
    // Each oddity in this text feeds one check below: another root tag, an empty logFileName, a
    // userTimeout beyond the known ids, a listing without an alternative address, and no
    // showReferralSurvey although showWizard is already "no".
    writeUserXml ("<?xml version=\"1.0\"?>\n<Settings email=\"a@b.c\" delaySize=\"7\" showWizard=\"no\""
                  " logFileName=\"\" userTimeout=\"9\"><Listings><Listing name=\"Mine\" addr=\"10.0.0.1\" port=\"5000\"/>"
                  "</Listings></Settings>");

    UserSettings settings (folder());

    EXPECT_EQ (settings.getValue ("email"), "a@b.c");
    EXPECT_EQ (settings.getIntValue ("delaySize"), 7);
    EXPECT_EQ (settings.getValue ("showWizard"), "no");
    EXPECT_EQ (settings.getValue ("showReferralSurvey"), "no") << "the tour was already seen";
    // An attribute that is present but empty is completed like a missing one here, so the default
    // path takes its place.
    EXPECT_EQ (settings.getValue ("logFileName"), tmp.child ("Desktop/Halvorin.txt").getFullPathName());
    EXPECT_EQ (settings.getValue ("format"), "2");
    // The answer is in seconds: 900 is what the default id 3 gives.
    EXPECT_EQ (settings.getUserTimeout(), 900) << "9 is outside 1..6";

    ASSERT_EQ (settings.getListings().size(), 1u) << "a file's own listings are kept";
    EXPECT_EQ (settings.getListings()[0].altAddr, "10.0.0.1");
    EXPECT_EQ (settings.getListings()[0].altPort, 5000);

    const auto stored = fileXml();
    EXPECT_EQ (stored->getTagName(), "Settings") << "any root tag is accepted and kept";
    EXPECT_EQ (stored->getStringAttribute ("format"), "2") << "the completed file is written back";

    // An older file that never saw the tour does get the survey.
    writeUserXml ("<UserSettings email=\"x@y.z\"/>");
    // showWizard is absent from this file, so the survey keeps its default of "yes"; the "no"
    // further up came from showWizard="no".
    EXPECT_EQ (UserSettings (folder()).getValue ("showReferralSurvey"), "yes");
}

TEST_F (SettingsTest, anUnreadableFileIsSetAsideBeforeFreshDefaultsReplaceIt)
{
    // The text stops inside a quoted attribute, so it cannot be parsed and none of its values can
    // be taken over, not even the complete e-mail.
    writeUserXml ("<UserSettings email=\"a@b.c\" password=\"cGFzcw");

    UserSettings settings (folder());

    EXPECT_EQ (settings.getValue ("email"), "");
    EXPECT_EQ (settings.getListings().size(), 3u);
    // The file parses again, so the defaults have already been written in place of the damaged
    // text.
    EXPECT_NE (fileXml(), nullptr);
    EXPECT_EQ (folder().getChildFile ("user.xml.unreadable").loadFileAsString(),
               "<UserSettings email=\"a@b.c\" password=\"cGFzcw");
    EXPECT_TRUE (log.contains (" user settings, warning, unreadable file, starting with defaults\r\n"));

    // A second unreadable file is kept under the next free name; the first stays.
    writeUserXml ("<UserSettings email=\"q@r.s");
    UserSettings again (folder());
    // The number goes before the last extension, giving "user.xml (2).unreadable" and not
    // "user.xml.unreadable (2)".
    EXPECT_EQ (folder().getChildFile ("user.xml (2).unreadable").loadFileAsString(), "<UserSettings email=\"q@r.s");
    EXPECT_EQ (folder().getChildFile ("user.xml.unreadable").loadFileAsString(),
               "<UserSettings email=\"a@b.c\" password=\"cGFzcw");
}

TEST_F (SettingsTest, valuesAreTextsThatSurviveARestart)
{
    {
        // The inner scope ends this object before the next one reads the folder, as a restart
        // would.
        UserSettings settings (folder());
        settings.setValue ("delaySize", 3);
        settings.setValue ("connDelayMs", 12.5);
        // Angle brackets and quotes have to be escaped inside an XML attribute; this value shows
        // that they come back unchanged.
        settings.setValue ("fileTreeOpenness", "<OPEN path=\"a\"/>");
        settings.setValue ("showTooltips", "no");
    }

    UserSettings settings (folder());
    EXPECT_EQ (settings.getValue ("delaySize"), "3");
    EXPECT_EQ (settings.getIntValue ("delaySize"), 3);
    EXPECT_EQ (settings.getValue ("connDelayMs"), "12.5");
    EXPECT_EQ (settings.getValue ("fileTreeOpenness"), "<OPEN path=\"a\"/>");
    EXPECT_EQ (settings.getValue ("showTooltips"), "no");
    EXPECT_EQ (settings.getValue ("noSuchKey"), "");
    EXPECT_EQ (settings.getIntValue ("noSuchKey"), 0);
    // A text without digits reads as 0, the same as a missing key, so getIntValue cannot tell the
    // two apart.
    EXPECT_EQ (settings.getIntValue ("showTooltips"), 0);
}

TEST_F (SettingsTest, settingAValueSavesFirstAndThenBroadcasts)
{
    UserSettings settings (folder());
    Counter counter;
    settings.addActionListener (&counter);

    settings.setValue ("uiSize", 3);
    // No messages have been pumped yet, so the listener has not been called. The new value in the
    // file was therefore written within setValue.
    EXPECT_EQ (fileXml()->getStringAttribute ("uiSize"), "3") << "written before anyone hears of it";

    // Action messages are delivered through the message queue, not within setValue, so the test
    // has to run the queue until one arrives.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.messages.size() == 1; }));
    EXPECT_EQ (counter.messages[0], "settings updated");
    // counter is declared after settings and so is destroyed first; it has to be taken off the
    // list before that.
    settings.removeActionListener (&counter);
}

TEST_F (SettingsTest, thePasswordIsOnlyEverStoredProtected)
{
    // Callers hand over the password in Base64, so the file is searched for this form as well as
    // for the readable one.
    const juce::String b64 = juce::Base64::toBase64 ("correct horse battery");

    {
        UserSettings settings (folder());
        settings.setValue ("password", b64);
        EXPECT_EQ (settings.getValue ("password"), b64);
        // Gives the log a line written after the password was set, so the check below does not
        // merely look through an idle log.
        juce::Logger::writeToLog (" a line after the password was set");
    }

    const auto text = userXml().loadFileAsString();
    EXPECT_FALSE (text.contains (b64));
    EXPECT_FALSE (text.contains ("correct horse"));
    EXPECT_TRUE (fileXml()->getStringAttribute ("password").startsWith ("sbox1:"));
    EXPECT_FALSE (log.contains (b64));

    // Zeroed first, so a failed stat leaves mode 0 and the comparison fails instead of reading
    // leftover memory. The mask 0777 drops the file type bits and leaves 0600: read and write for
    // the owner alone.
    struct stat st {};
    ::stat (folder().getChildFile ("user.key").getFullPathName().toRawUTF8(), &st);
    EXPECT_EQ (st.st_mode & 0777, 0600u);

    EXPECT_EQ (UserSettings (folder()).getValue ("password"), b64);

    UserSettings settings (folder());
    // An empty password is stored as an empty attribute, without the "sbox1:" prefix, so clearing
    // it leaves nothing to open.
    settings.setValue ("password", "");
    EXPECT_EQ (fileXml()->getStringAttribute ("password"), "");
    EXPECT_EQ (settings.getValue ("password"), "");
}

TEST_F (SettingsTest, aPlainPasswordFromAnOlderFileIsReadAndAtOnceStoredProtected)
{
    const juce::String b64 = juce::Base64::toBase64 ("old secret");
    // Base64 uses no character that XML would need escaped, so the text can be pasted into the
    // attribute as it is.
    writeUserXml ("<UserSettings email=\"a@b.c\" password=\"" + b64 + "\"/>");

    UserSettings settings (folder());

    EXPECT_EQ (settings.getValue ("password"), b64);
    // Nothing has been set since construction, so reading the older file was enough to have it
    // rewritten with the password protected.
    EXPECT_FALSE (userXml().loadFileAsString().contains (b64));
    EXPECT_TRUE (fileXml()->getStringAttribute ("password").startsWith ("sbox1:"));
    EXPECT_EQ (UserSettings (folder()).getValue ("password"), b64);
}

TEST_F (SettingsTest, aStoredPasswordThatDoesNotOpenReadsAsEmptyWithAWarning)
{
    {
        UserSettings settings (folder());
        settings.setValue ("password", juce::Base64::toBase64 ("pw"));
    }

    // The key is lost (a copied profile, a new machine).
    folder().getChildFile ("user.key").deleteFile();

    UserSettings settings (folder());
    // A password that was never set reads the same way; only the line in the log tells the two
    // cases apart.
    EXPECT_EQ (settings.getValue ("password"), "");
    EXPECT_TRUE (log.contains (" user settings, warning, stored password unreadable\r\n"));
}

TEST_F (SettingsTest, aFailedWriteIsLoggedAndTheValuesStay)
{
    // Has to be built while the folder is still usable, so that only the later writes fail.
    UserSettings settings (folder());

    // The folder turns into a file: nothing can be written below it.
    folder().deleteRecursively();
    folder().replaceWithText ("in the way");

    // The new value is kept in memory although it cannot be stored. save reports the failure to
    // its caller, while setValue leaves it to the log.
    settings.setValue ("uiSize", 1);
    EXPECT_EQ (settings.getValue ("uiSize"), "1");
    EXPECT_FALSE (settings.save());
    EXPECT_TRUE (log.contains (" user settings, error, could not write to file\r\n"));
}

TEST_F (SettingsTest, listingsAndTheSelectedOneFollowTheRules)
{
    UserSettings settings (folder());

    // With the three built-in listings, index 0 is not a studio server, while 1 and 2 are.
    settings.setValue ("server", 2);
    EXPECT_EQ (settings.getSelectedListingIndex(), 2);
    EXPECT_TRUE (settings.isStudioServer());

    settings.setValue ("server", 1);
    EXPECT_TRUE (settings.isStudioServer());

    settings.setValue ("server", 0);
    EXPECT_FALSE (settings.isStudioServer());

    settings.setValue ("server", 2);
    EXPECT_TRUE (settings.isStudioServer());
    // The fields are name, address, port, alternative address and alternative port. Two listings
    // leave 0 and 1 as valid indices, so the selected 2 falls back to 0, and the new value is
    // stored too.
    settings.setListings ({ { "A", "10.0.0.1", 1, "10.0.0.2", 2 }, { "B", "10.0.0.3", 3, "10.0.0.3", 3 } });
    EXPECT_EQ (settings.getValue ("server"), "0") << "2 is out of range now";
    EXPECT_FALSE (settings.isStudioServer()) << "the answer follows new listings";

    settings.setValue ("server", 1);
    settings.setListings ({ { "A", "h", 1, "h", 1 }, { "C", "k", 5, "alt", 6 } });
    EXPECT_EQ (settings.getSelectedListingIndex(), 1) << "kept while in range";
    EXPECT_EQ (settings.getSelectedListing().altAddr, "alt");

    // Text that is not a number and a negative number both select the first listing, so the index
    // can be used without a further check.
    settings.setValue ("server", "junk");
    EXPECT_EQ (settings.getSelectedListingIndex(), 0);
    settings.setValue ("server", -3);
    EXPECT_EQ (settings.getSelectedListingIndex(), 0);

    const auto reread = UserSettings (folder()).getListings();
    ASSERT_EQ (reread.size(), 2u);
    EXPECT_EQ (reread[1].name, "C");
    EXPECT_EQ (reread[1].altPort, 6);
}

TEST_F (SettingsTest, favouritesAreKeptPerServerWithoutDuplicates)
{
    {
        UserSettings settings (folder());
        // An entry is known by its server and id together. The third call repeats id 5 and is
        // ignored, so the first name stays, while the same id under "Other" is a separate entry.
        settings.addWatchedEquipment ("Halvorin", 5, "UA_1176_1");
        settings.addWatchedEquipment ("Halvorin", 7, "SSL_BUSPLUS_1");
        settings.addWatchedEquipment ("Halvorin", 5, "again");
        settings.addWatchedEquipment ("Other", 5, "UA_1176_1");
        // Removing an unknown id, or anything from an unknown server, changes nothing and does not
        // create the server.
        settings.removeWatchedEquipment ("Other", 99);
        settings.removeWatchedEquipment ("Nowhere", 5);
    }

    UserSettings settings (folder());
    auto list = settings.getWatchedEquipment ("Halvorin");
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].equipId, 5);
    EXPECT_EQ (list[0].name, "UA_1176_1");
    EXPECT_EQ (list[1].equipId, 7);

    settings.removeWatchedEquipment ("Halvorin", 5);
    // Read through a new object while the first still lives, which shows that the removal was
    // saved at once and not when the object ends.
    list = UserSettings (folder()).getWatchedEquipment ("Halvorin");
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].equipId, 7);
    EXPECT_EQ (settings.getWatchedEquipment ("Other").size(), 1u);
    EXPECT_TRUE (settings.getWatchedEquipment ("Nowhere").empty());

    const auto stored = fileXml();
    auto* server = stored->getChildByAttribute ("name", "Halvorin");
    ASSERT_NE (server, nullptr);
    EXPECT_EQ (server->getTagName(), "Server");
    ASSERT_NE (server->getChildByName ("watchEquipIds"), nullptr);
    EXPECT_EQ (server->getChildByName ("watchEquipIds")->getChildElement (0)->getTagName(), "Equip");
}

TEST (UserSettingsTables, idsMapToDelaysAndTimeouts)
{
    // Ids 2 to 7 each have a delay of their own. Anything outside gives 1200 ms, the delay of the
    // default id 5.
    const std::pair<int, int> delays[] = { { 2, 340 }, { 3, 600 }, { 4, 1000 }, { 5, 1200 }, { 6, 1800 },
                                           { 7, 2500 }, { 1, 1200 }, { 8, 1200 }, { -1, 1200 } };

    for (const auto& [id, ms] : delays)
        EXPECT_EQ (UserSettings::delayMsForId (id), ms) << id;

    TempFolder tmp;
    UserSettings settings (tmp());
    // Within 1 to 6 the tested ids give 300 seconds a step: 1 gives 300, 3 gives 900, 6 gives
    // 1800. Values outside that range or not numeric fall back to the 900 of id 3.
    const std::pair<const char*, int> timeouts[] = { { "1", 300 }, { "3", 900 }, { "6", 1800 }, { "0", 900 },
                                                     { "7", 900 }, { "x", 900 } };

    for (const auto& [value, seconds] : timeouts)
    {
        settings.setValue ("userTimeout", value);
        EXPECT_EQ (settings.getUserTimeout(), seconds) << value;
    }
}
