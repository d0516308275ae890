// Outside documents nested far deeper than anything the system writes: a server-list reply from
// the website, a plug-in state from the host's project and a file list from the audio server,
// each through a real Ferrolux instance. They are refused with a log line and change nothing;
// the process survives them.

#include "plugin/MainProcessor.h"
#include "testing/SessionTestSupport.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using namespace sessiontest;

    juce::String rep (const char* text, int times) { return juce::String::repeatedString (text, times); }

    // Each test builds its processor as a local in the test body, so it is destroyed before this
    // fixture is. The destructor then removes the folder with no instance left that could still
    // write into it.
    struct DeepInput : ::testing::Test
    {
        juce::TemporaryFile folder;
        StandinWebsite website { "tester:secret" };
        StandinServer server;

        DeepInput() { folder.getFile().createDirectory(); }
        ~DeepInput() override { folder.getFile().deleteRecursively(); }

        // With true, the options are filled in by hand so that the fetch belongs to the start-up
        // itself. Whatever the website is to answer must therefore be set before this call.
        std::unique_ptr<MainProcessor> makeProcessor (bool fetchServerListAtStart = false)
        {
            if (! fetchServerListAtStart)
                return makeStandinProcessor (folder.getFile(), website, server);

            SessionOptions o;
            o.userDataDir = folder.getFile().getChildFile ("user");
            o.commonDataDir = folder.getFile().getChildFile ("common");
            o.userDataDir.createDirectory();
            o.commonDataDir.createDirectory();
            o.websiteBase = website.getBaseUrl();
            o.websiteCredential = "tester:secret";
            o.hostDescription = "Test Host";
            o.sourcePort = 0;
            o.fetchServerListAtStart = true;
            return std::make_unique<MainProcessor> (o);
        }

        /** A state block as JUCE's copyXmlToBinary writes it. */
        static juce::MemoryBlock stateBlock (const juce::String& xml)
        {
            juce::MemoryOutputStream out;
            out.writeInt (0x21324356);
            // The length counts the closing zero byte as well: a text of 10 bytes gives 11 here
            // and a block of 19 bytes in all.
            out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
            out << xml;
            out.writeByte (0);
            return out.getMemoryBlock();
        }
    };
}

TEST_F (DeepInput, aServerListNestedTooDeepIsRefusedAtStartUpAndTheListingsStay)
{
    website.setBody (StandinWebsite::Endpoint::servers, rep ("[", 300000));
    // The delay holds the reply back until the log capture is attached and the listings are noted.
    // An immediate refusal could be logged before anyone listens, and the wait below would then
    // time out.
    website.setDelay (StandinWebsite::Endpoint::servers, std::chrono::milliseconds (300));

    auto processor = makeProcessor (true);
    auto& session = processor->getSession();
    LogCapture log (session.getLogger());
    const auto before = session.getUserSettings().getListings();

    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("json refused, nested deeper than 64 levels"); }, 10000));
    EXPECT_EQ (website.getRequests (StandinWebsite::pathFor (StandinWebsite::Endpoint::servers)).size(), 1u);
    EXPECT_EQ (session.getUserSettings().getListings().size(), before.size());

    // A sound reply afterwards is taken.
    website.resetReplies();
    session.fetchServerList();
    // Nothing is pumped in between, so the fetch must have stored its listing by the time it
    // returns.
    EXPECT_EQ (session.getUserSettings().getListings().size(), 1u);
}

TEST_F (DeepInput, aPluginStateNestedTooDeepIsIgnoredAndTheParametersStay)
{
    auto processor = makeProcessor();
    LogCapture log (processor->getSession().getLogger());
    juce::AudioProcessorParameter* parameter = nullptr;

    // Takes the last parameter with JUCE's default step count. One with few steps could snap 0.25
    // to a neighbouring step and spoil the comparisons below.
    for (auto* p : processor->getParameters())
        if (p->getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps())
            parameter = p;

    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (0.25f);

    const auto deep = stateBlock ("<Ferrolux><settings version=\"9999999\"/>" + rep ("<PARAM id=\"x\">", 150000) + "</Ferrolux>");
    processor->setStateInformation (deep.getData(), (int) deep.getSize());

    // The unclosed elements make the text malformed too, and an unchanged parameter would follow
    // from either refusal. Only the log line shows that the depth was the reason.
    EXPECT_TRUE (log.contains ("xml refused, nested deeper than 64 levels"));
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.25f);

    // The instance still restores a state it wrote itself.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    // Moved away from the saved 0.25 first, otherwise a restore that did nothing would pass as
    // well.
    parameter->setValueNotifyingHost (0.75f);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.25f);
}

TEST_F (DeepInput, aFileListNestedTooDeepIsRefusedAndTheTreeStays)
{
    auto processor = makeProcessor();
    auto& session = processor->getSession();
    LogCapture log (session.getLogger());
    auto* s = &session;
    // Connecting runs on a pool thread while this one pumps the message loop.
    session.getThreadPool().addJob ([s] { s->connectToServer(); });
    ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 2; }, 15000));

    // True only means that the message was sent. The client handles it later, so each call is
    // followed by a wait for its effect.
    auto status = [&] (const juce::String& document)
    {
        ClientAudio::msg_base m;
        m.set_id (ClientAudio::msg_base::AUDIO_FILE_STATUS);
        m.mutable_audio_file_status()->set_status (document.toStdString());
        return server.send (m);
    };

    auto& files = session.getCFSMgr();
    // A sound list goes first, because in an empty tree a refused list could not be told from one
    // that wiped the files.
    ASSERT_TRUE (status ("<dir><file name=\"keep.wav\" size=\"10\"/></dir>"));
    ASSERT_TRUE (pumpUntil ([&] { return files.getNode ("keep.wav").isValid(); }, 5000));

    ASSERT_TRUE (status ("<dir>" + rep ("<dir name=\"d\">", 100000) + "</dir>"));
    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("cfs mgr, file list refused: nested deeper than 64 levels"); }, 5000));
    EXPECT_EQ (session.getConnectionState(), 2);
    EXPECT_TRUE (files.getNode ("keep.wav").isValid());
    // Still one child: none of the nested directories was added before the refusal.
    EXPECT_EQ (files.getTree().getNumChildren(), 1);
}
