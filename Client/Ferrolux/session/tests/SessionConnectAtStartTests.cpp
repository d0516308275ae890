// Connecting by itself: with the switch on, a new instance logs in and connects without anyone
// pressing a button (headless hosts, the demo), against the stand-in website and server.

#include "testing/SessionTestSupport.h"

#include "StandinServer.h"
#include "StandinWebsite.h"

#include <cstdlib>

using namespace sessiontest;

namespace
{
    /** The account as an older version left user.xml: the password's Base64 text in the clear. */
    void writeUserXml (const juce::File& userDir, int serverPort)
    {
        juce::XmlElement root ("UserSettings");
        root.setAttribute ("email", "player@example.com");
        root.setAttribute ("password", juce::Base64::toBase64 ("Tr0mbone-Secret!"));
        root.setAttribute ("setServerAddr", "yes");
        root.setAttribute ("serverAddr", "127.0.0.1");
        root.setAttribute ("serverPort", serverPort);
        // A failed ASSERT in a helper returns from the helper alone: the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE (root.writeTo (userDir.getChildFile ("user.xml")));
    }
}

TEST (ConnectAtStart, theSwitchWithAWebsiteLogsInOnceAndConnectsWithoutAnyoneAsking)
{
    struct Case { bool connectAtStart, websiteConfigured, connects; };
    // Only the first row has both conditions met. The other two each take one away, which shows
    // that neither is enough alone.
    const Case cases[] = { { true, true, true }, { false, true, false }, { true, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("switch ") + (c.connectAtStart ? "on" : "off") + ", website " + (c.websiteConfigured ? "set" : "not set"));
        juce::TemporaryFile folder;
        folder.getFile().createDirectory();
        // The site and the session options get the same random credential, fresh for each case.
        const auto credential = "test:" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        StandinWebsite site (credential);
        StandinServer server;

        auto options = optionsIn (folder.getFile());
        // The account must be on disk before the processor is constructed, because the test sets
        // no account on the session afterwards.
        writeUserXml (options.userDataDir, server.getPort());
        options.websiteBase = c.websiteConfigured ? site.getBaseUrl() : juce::String();
        options.websiteCredential = credential;
        options.connectAtStart = c.connectAtStart;

        // Construction is the only trigger: nothing below calls connectToServer() or queues a job
        // for it.
        auto processor = std::make_unique<MainProcessor> (options);
        auto& session = processor->getSession();

        if (c.connects)
        {
            EXPECT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 2; }, 8000)) << session.getStatusText();
            // The count is exact, so a repeated login fails the test even if the session ends up
            // connected.
            EXPECT_EQ (site.getRequests (StandinWebsite::pathFor (StandinWebsite::Endpoint::login)).size(), 1u);
            EXPECT_EQ (server.getConnectionCount(), 1);
        }
        else
        {
            // Nothing else queues work at start here, so an empty pool means no connect is coming.
            EXPECT_EQ (session.getThreadPool().getNumJobs(), 0);
            EXPECT_TRUE (site.getRequests().empty());
            EXPECT_EQ (session.getConnectionState(), 0);
        }

        // The processor goes before its folder is deleted, and while the site and server it may be
        // linked to still exist. The folder is removed explicitly because TemporaryFile's own
        // clean-up does not delete a directory with contents.
        processor.reset();
        folder.getFile().deleteRecursively();
    }
}

TEST (ConnectAtStart, onlyTheValueOneInTheEnvironmentTurnsTheSwitchOn)
{
    struct Case { const char* value; bool on; };
    // A null value stands for a variable that is not set at all, which setenv cannot express,
    // hence the two branches below.
    const Case cases[] = { { nullptr, false }, { "1", true }, { "0", false }, { "yes", false }, { "", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value != nullptr ? c.value : "(unset)");

        if (c.value != nullptr)
            setenv ("FERROLUX_CONNECT_AT_START", c.value, 1);
        else
            unsetenv ("FERROLUX_CONNECT_AT_START");

        // The options are read anew in each round, after the variable has changed.
        EXPECT_EQ (SessionOptions::fromEnvironment().connectAtStart, c.on);
    }

    // The environment belongs to the whole process, so a value left here would reach later tests
    // that read it.
    unsetenv ("FERROLUX_CONNECT_AT_START");
}
