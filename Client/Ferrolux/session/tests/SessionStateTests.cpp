// The plug-in state: "Ferrolux" with parameters, "settings" and the live "rack" kept on restore.

#include "testing/SessionTestSupport.h"
#include "testing/SessionFixture.h"
#include "testing/SessionTestAccess.h"

#include <future>

using namespace sessiontest;

namespace
{
    // Gives each test two processors on one temporary folder, so a state saved by a can be
    // restored into b.
    class StateTest : public ::testing::Test
    {
    protected:
        juce::TemporaryFile folder;
        // SetUp creates a first and b second; the logger tests depend on that order.
        std::unique_ptr<MainProcessor> a, b;

        void SetUp() override
        {
            folder.getFile().createDirectory();
            a = std::make_unique<MainProcessor> (optionsIn (folder.getFile()));
            b = std::make_unique<MainProcessor> (optionsIn (folder.getFile()));
        }

        void TearDown() override
        {
            // Both processors go before the folder they were set up with is deleted. Resetting one
            // that a test has already destroyed does nothing.
            a.reset();
            b.reset();
            folder.getFile().deleteRecursively();
        }

        // The cast is needed for getParameterID(), which the base class returned by
        // getParameters() does not have.
        static juce::RangedAudioParameter* param (MainProcessor& p, int index)
        {
            return dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
        }

        // Suits well-formed XML only: text that does not parse yields an empty block, and a test
        // using it would then check the empty case instead. Malformed text goes through rawBlock.
        static juce::MemoryBlock blockFromXml (const juce::String& xml)
        {
            juce::MemoryBlock block;
            auto parsed = juce::parseXML (xml);
            if (parsed != nullptr)
                juce::AudioProcessor::copyXmlToBinary (*parsed, block);
            return block;
        }

        static juce::MemoryBlock rawBlock (const juce::String& text)
        {
            // JUCE's block layout, written by hand so that text JUCE's parser would refuse still reaches us.
            juce::MemoryOutputStream out;
            out.writeInt (0x21324356);
            // The length counts the closing zero byte as well. "Ferrolux version 525063" has 23
            // bytes, so 24 is written and the whole block is 8 + 24 = 32 bytes.
            out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
            out << text;
            out.writeByte (0);
            return out.getMemoryBlock();
        }
    };
}

TEST_F (StateTest, SaveWritesVersionAndRestoreKeepsTheLiveRack)
{
    ASSERT_EQ (a->getParameters().size(), 1795);
    // The first and last parameters are moved to whichever end is farther from their default, so a
    // restore that did nothing cannot pass by finding default values.
    for (int index : { 0, 1794 })
        param (*a, index)->setValueNotifyingHost (param (*a, index)->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    a->getParameterTree().state.getChildWithName ("settings").setProperty ("note", "kept", nullptr);
    // This position goes into the saved state and must not turn up in b, whose own rack wins.
    a->getParameterTree().state.getChildWithName ("rack").appendChild (a->getSession().makeRackPosition (5, 200), nullptr);

    juce::MemoryBlock block;
    a->getStateInformation (block);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Ferrolux"));
    const auto* settings = xml->getChildByName ("settings");
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getIntAttribute ("version"), 525063);
    EXPECT_TRUE (settings->hasAttribute ("connected"));
    // Milliseconds since 1970 do not fit in 32 bits, hence the 64-bit read. One minute of
    // tolerance covers the time between saving and checking.
    EXPECT_NEAR ((double) settings->getStringAttribute ("timestamp").getLargeIntValue(),
                 (double) juce::Time::currentTimeMillis(), 60000.0);

    // The instance keeps its own rack object (and what it holds) in place of the stored one.
    auto liveRack = b->getParameterTree().state.getChildWithName ("rack");
    // Two positions that differ from the stored one, so the checks after the restore can tell
    // whose rack is present.
    liveRack.appendChild (b->getSession().makeRackPosition (7, 8), nullptr);
    liveRack.appendChild (b->getSession().makeRackPosition (200, 200), nullptr);

    b->setStateInformation (block.getData(), (int) block.getSize());

    for (int index : { 0, 1794 })
    {
        // Exact comparison works because the values are 0 or 1, which survive being written as
        // text.
        EXPECT_EQ (param (*b, index)->getValue(), param (*a, index)->getValue());
        EXPECT_NE (param (*b, index)->getValue(), param (*b, index)->getDefaultValue());
    }
    EXPECT_EQ (b->getParameterTree().state.getChildWithName ("settings").getProperty ("note").toString(), "kept");

    const auto rackAfter = b->getParameterTree().state.getChildWithName ("rack");
    // ValueTree's == compares the underlying node, not the contents, so a copy with equal children
    // would fail here.
    EXPECT_TRUE (rackAfter == liveRack);   // the same object, so its listeners stay attached
    ASSERT_EQ (rackAfter.getNumChildren(), 2);
    EXPECT_EQ ((int) rackAfter.getChild (0).getProperty ("left"), 7);
    // Each parameter has a child of its own in the state. Adding the stored rack beside the live
    // one would give 3 here.
    EXPECT_EQ (b->getParameterTree().state.getNumChildren() - b->getParameters().size(), 2);   // settings, rack

    // The session still follows the live rack after the restore.
    EXPECT_EQ (b->getSession().getRackChannelCount(), 2);
}

TEST_F (StateTest, ForeignOldOrMalformedStatesAreIgnored)
{
    // The states below carry 0.1 for this parameter, so one that is wrongly accepted shows as a
    // change from 1.0.
    param (*b, 3)->setValueNotifyingHost (1.0f);
    juce::MemoryBlock current;
    b->getStateInformation (current);
    const auto paramId = param (*b, 3)->getParameterID();

    // Builds a minimal state that is acceptable when root and version are right, so each case
    // built on it is refused for its one deviation.
    auto stateWith = [&] (const juce::String& root, const juce::String& settingsAttributes)
    {
        return "<" + root + "><PARAM id=\"" + paramId + "\" value=\"0.1\"/><settings " + settingsAttributes + "/><rack/></" + root + ">";
    };

    struct Case { const char* name; juce::MemoryBlock block; };
    // 393223 is one below the first accepted version. The foreign root and the document type carry
    // a current version, so the version check cannot be what refuses them. The overlong length
    // claims 1 << 30 bytes where only a few follow.
    const Case cases[] =
    {
        { "older version",        blockFromXml (stateWith ("Ferrolux", "version=\"393223\"")) },
        { "no version",           blockFromXml (stateWith ("Ferrolux", "")) },
        { "foreign root",         blockFromXml (stateWith ("Quellis", "version=\"525063\"")) },
        { "document type",        rawBlock ("<!DOCTYPE x [<!ENTITY e \"boom\">]>" + stateWith ("Ferrolux", "version=\"525063\"")) },
        { "not XML",              rawBlock ("Ferrolux version 525063") },
        { "length beyond block",  [] { juce::MemoryOutputStream o; o.writeInt (0x21324356); o.writeInt (1 << 30); o << "<Ferrolux/>"; return o.getMemoryBlock(); }() },
        { "wrong magic",          [] { juce::MemoryOutputStream o; o.writeInt (0x12345678); o.writeInt (4); o << "<a/>"; return o.getMemoryBlock(); }() },
        { "invalid UTF-8",        [&] { const auto text = stateWith ("Ferrolux", "version=\"525063\" label=\"\x01\"").toStdString();
                                        // One marker byte is taken out and four bytes are put in,
                                        // so the payload is text.size() + 3 bytes long.
                                        juce::MemoryOutputStream o; o.writeInt (0x21324356); o.writeInt ((int) text.size() + 3);
                                        // The 0x01 in the label only marks the place; it is
                                        // replaced and never reaches the block.
                                        const auto cut = text.find ('\x01');
                                        // E2 announces a three-byte character, but 28 is no
                                        // continuation byte, and F8 cannot start a character at
                                        // all.
                                        o.write (text.data(), cut); o.write ("\xE2\x28\xA1\xF8", 4); o.write (text.data() + cut + 1, text.size() - cut - 1);
                                        return o.getMemoryBlock(); }() },
        { "a character cut short at the end", [&] { const auto text = stateWith ("Ferrolux", "version=\"525063\"").toStdString() + "\xE2\x82";
                                        // E2 82 are the first two bytes of a three-byte character.
                                        // The length includes the closing zero, so a decoder that
                                        // trusts the lead byte would take the terminator for the
                                        // third byte.
                                        juce::MemoryOutputStream o; o.writeInt (0x21324356); o.writeInt ((int) text.size() + 1);
                                        o.write (text.data(), text.size()); o.writeByte (0);
                                        return o.getMemoryBlock(); }() },
        { "too short",            juce::MemoryBlock ("\x56\x43", 2) },
        { "empty",                juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // b is not reset between cases: as long as each state is refused, the value is still 1.0
        // for the next one.
        b->setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (param (*b, 3)->getValue(), 1.0f);
    }

    // The first accepted version (0x060008) is taken.
    const auto accepted = blockFromXml (stateWith ("Ferrolux", "version=\"393224\""));
    b->setStateInformation (accepted.getData(), (int) accepted.getSize());
    // Only a change is checked: getValue() returns the normalised value, which need not equal the
    // stored 0.1.
    EXPECT_NE (param (*b, 3)->getValue(), 1.0f);
}

TEST_F (StateTest, ProcessorShapeAndLocalDelayLine)
{
    EXPECT_EQ (a->getName(), "Ferrolux");
    EXPECT_EQ (a->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (a->getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (a->getParameterTree().state.hasType ("Ferrolux"));
    EXPECT_EQ ((int) a->getParameterTree().state.getChildWithName ("settings").getProperty ("version"), 525063);

    // The first list holds the input buses, the second the outputs. The surround layout has an
    // ordinary stereo output, so its 5.1 input is what gets it refused.
    juce::AudioProcessor::BusesLayout mono { { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } };
    juce::AudioProcessor::BusesLayout surround { { juce::AudioChannelSet::create5point1() }, { juce::AudioChannelSet::stereo() } };
    EXPECT_TRUE (a->checkBusesLayoutSupported (mono));
    EXPECT_FALSE (a->checkBusesLayoutSupported (surround));

    // Not connected: input reaches the output of the same channel after the reported latency.
    a->getSession().getUserSettings().setValue ("delaySize", 2);   // 340 ms
    a->getSession().delayMs = 340.0;
    // At 1000 Hz one sample lasts one millisecond, so the 340 ms set above become 340 samples of
    // latency.
    a->prepareToPlay (1000.0, 100);
    const auto latency = a->getLatencySamples();
    ASSERT_EQ (latency, 340);

    juce::AudioBuffer<float> buffer (2, 100);
    juce::MidiBuffer midi;
    std::vector<float> outLeft;

    for (int block = 0; block < 5; ++block)
    {
        for (int i = 0; i < 100; ++i)
        {
            // The ramp starts at 1, so each sample is unique and none can be mistaken for the
            // silence before the delay has passed. The constant -1 on the right would show up if
            // the channels were mixed or swapped.
            buffer.setSample (0, i, (float) (block * 100 + i + 1));
            buffer.setSample (1, i, -1.0f);
        }

        // Works in place: the buffer holds the input before the call and the delayed output after
        // it, so it is refilled for each block.
        a->processBlock (buffer, midi);

        for (int i = 0; i < 100; ++i)
            outLeft.push_back (buffer.getSample (0, i));
    }

    // Five blocks give 500 samples. Positions 0 to 339 are silent, position 340 holds the first
    // input value 1, and position 499 holds 160.
    for (int p = 0; p < 500; ++p)
        EXPECT_EQ (outLeft[(size_t) p], p < latency ? 0.0f : (float) (p - latency + 1)) << p;
}

TEST_F (StateTest, TheNewestSessionLogsForTheModuleAndOnlyTheOwnerClearsIt)
{
    // b was created last: its log is JUCE's current logger.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), &b->getSession().getLogger());

    a.reset();   // not current: leaves the logger alone
    EXPECT_EQ (juce::Logger::getCurrentLogger(), &b->getSession().getLogger());

    // The owner leaves no logger behind, so later log calls cannot reach a destroyed session.
    b.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
}

TEST_F (StateTest, LogToFileFollowsTheSettings)
{
    auto& session = a->getSession();
    const auto logFile = folder.getFile().getChildFile ("session log.txt");
    // The settings take effect only through applyLogSettings(), so both are stored before it is
    // called.
    session.getUserSettings().setValue ("logFileName", logFile.getFullPathName());
    session.getUserSettings().setValue ("logToFile", "yes");
    session.applyLogSettings();

    // b was created after a and its log is the current one, so a's has to be selected before
    // writeToLog can reach it.
    juce::Logger::setCurrentLogger (&session.getLogger());
    juce::Logger::writeToLog (" first line");
    // Lines may still be waiting to be written; without the flush the file could be read too
    // early.
    session.getLogger().flush();
    EXPECT_TRUE (logFile.loadFileAsString().contains (" first line\r\n"));

    session.getUserSettings().setValue ("logToFile", "no");
    session.applyLogSettings();
    juce::Logger::writeToLog (" second line");
    // Flushing here too makes the check meaningful: the line is missing because file logging is
    // off, not because it is still waiting.
    session.getLogger().flush();
    EXPECT_FALSE (logFile.loadFileAsString().contains ("second line"));
}

//==============================================================================
TEST (SessionShutdown, destroyingTheProcessorWaitsForTheWorkRunningOnTheSessionThread)
{
    // The work outlasts the shut-down's first wait; it must still end on its own, not be cut off
    // with its locks held.
    auto fixture = std::make_unique<SessionFixture>();
    // Shared with the posted work, so the flag stays valid for whichever of the test and the
    // session thread ends last.
    auto finished = std::make_shared<std::atomic<bool>> (false);
    auto started = std::make_shared<std::promise<void>>();
    auto startedFuture = started->get_future();

    SessionTestAccess (fixture->session()).postToSessionThread ([finished, started]
    {
        // Tells the test that the work is running and not merely queued.
        started->set_value();
        // Half a second longer than sessionThreadStopMs, so the work is still busy when that wait
        // runs out.
        juce::Thread::sleep (SessionConst::sessionThreadStopMs + 500);
        finished->store (true);
    });

    // Destruction must begin while the work is running; otherwise the work might be discarded
    // before it started and the test would prove nothing.
    startedFuture.wait();
    // Has to block until the work has ended, as the flag is read straight afterwards with no
    // further wait.
    fixture.reset();
    EXPECT_TRUE (finished->load());
}
