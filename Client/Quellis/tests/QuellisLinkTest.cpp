#include "tests/QuellisTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <map>
#include <optional>

using namespace QuellisTest;

namespace
{
using AudioRun = TestSourceListener::AudioRun;

/** Every received sample of one channel, in arrival order, with the timeline number that its
    run gave it.
*/
struct ChannelStream
{
    std::vector<float> samples;
    std::vector<juce::int64> numbers;
};

std::map<int, ChannelStream> byChannel (const std::vector<AudioRun>& runs, int fromConnection = 0)
{
    std::map<int, ChannelStream> streams;

    for (const auto& run : runs)
    {
        if (run.connection < fromConnection)
            continue;

        auto& s = streams[run.chan];

        for (size_t i = 0; i < run.samples.size(); ++i)
        {
            s.samples.push_back (run.samples[i]);
            s.numbers.push_back (run.firstSample + (juce::int64) i);
        }
    }

    return streams;
}

bool sameBits (const float* a, const float* b, size_t count)
{
    return std::memcmp (a, b, count * sizeof (float)) == 0;
}

size_t samplesReceived (const TestSourceListener& listener, int chan)
{
    size_t total = 0;

    for (const auto& run : listener.getAudio())
        if (run.chan == chan)
            total += run.samples.size();

    return total;
}

std::string serialise (const SourceAudio::msg_base& m)
{
    return m.SerializeAsString();
}

juce::MemoryBlock registrationReply (const std::string& name)
{
    SourceAudio::msg_base m;
    m.set_id (SourceAudio::msg_base::REG_RSP);
    m.mutable_register_rsp()->set_name (name);
    m.mutable_register_rsp()->set_source_id (1);
    const auto bytes = serialise (m);
    return frame (bytes.data(), bytes.size());
}
} // namespace

TEST (QuellisLink, registersOnConnectBeforeTheHostPreparesAndNotAgainWhenItDoes)
{
    LogCapture log;
    TestSourceListener listener;
    ASSERT_NE (listener.start(), 0);
    QuellisAudioProcessor processor (listener.getPort());

    ASSERT_TRUE (pumpUntil ([&]
                            { return processor.connected.load() && log.getLines().size() == 2; }));
    EXPECT_EQ (log.getLines(), juce::StringArray (" connected", " registered as: Source"));
    const auto first = listener.getRegistrations()[0];
    EXPECT_EQ (first.name, "Source");
    EXPECT_EQ (first.numChannels, 2);
    EXPECT_EQ (first.sampleRate, 0.0);

    // Unprepared, a block is passed through and nothing is queued.
    auto block = makeNoise (2, 64, 7);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    prepare (processor, 44100.0, 64);
    TestPlayHead playHead;
    playHead.timeInSamples = 0;
    processor.setPlayHead (&playHead);
    processor.processBlock (block, midi);

    ASSERT_TRUE (listener.waitFor ([&]
                                   { return samplesReceived (listener, 1) == 64; }));
    EXPECT_EQ (listener.getRegistrations().size(), 1u);
    EXPECT_EQ (listener.getAudio().front().firstSample, 0);
}

TEST (QuellisLink, takesTheNameFerroluxReturnsWithoutTouchingTheUserSetFlag)
{
    TestSourceListener listener;
    ASSERT_NE (listener.start(), 0);

    QuellisAudioProcessor first (listener.getPort());
    ASSERT_TRUE (pumpUntil ([&]
                            { return first.connected.load() && first.getSourceName() == "Source"; }));
    ASSERT_TRUE (listener.waitFor ([&]
                                   { return listener.getRegistrations().size() == 1; }));

    QuellisAudioProcessor second (listener.getPort());
    ASSERT_TRUE (pumpUntil ([&]
                            { return second.getSourceName() == "Source (2)"; }));
    EXPECT_FALSE (second.isUserSetName());

    juce::MemoryBlock state;
    second.getStateInformation (state);
    EXPECT_TRUE (state.toString().contains ("name=\"Source (2)\""));

    // A typed name that collides is renamed too, and stays a typed name.
    second.setUserName ("Source");
    ASSERT_TRUE (listener.waitFor ([&]
                                   { return listener.getRegistrations().size() == 3; }));
    EXPECT_EQ (listener.getRegistrations().back().name, "Source");
    ASSERT_TRUE (pumpUntil ([&]
                            { return second.getSourceName() == "Source (2)"; }));
    EXPECT_TRUE (second.isUserSetName());
    EXPECT_EQ (first.getSourceName(), "Source");
}

TEST (QuellisLink, streamsEveryInputSampleBitIdenticalAndStampedWithTheTimeline)
{
    ConnectedProcessor fixture (2, 48000.0, 256);
    constexpr juce::int64 start = 3 * 48000 + 17;
    constexpr int numBlocks = 40;

    std::vector<float> sent[2];

    for (int b = 0; b < numBlocks; ++b)
    {
        fixture.playHead.timeInSamples = start + b * fixture.blockSize;
        auto block = makeNoise (2, fixture.blockSize, 100 + b);
        const auto original = block;
        fixture.processAndSync (block); // paced like a host, so no block finds its ring full

        for (int c = 0; c < 2; ++c)
        {
            // What the host passed in is what it gets back.
            ASSERT_TRUE (sameBits (block.getReadPointer (c), original.getReadPointer (c), (size_t) fixture.blockSize));
            sent[c].insert (sent[c].end(), original.getReadPointer (c), original.getReadPointer (c) + fixture.blockSize);
        }
    }

    const auto total = (size_t) (numBlocks * fixture.blockSize);
    ASSERT_TRUE (fixture.listener.waitFor ([&]
                                           { return samplesReceived (fixture.listener, 0) == total && samplesReceived (fixture.listener, 1) == total; }));

    const auto streams = byChannel (fixture.listener.getAudio());

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));
        const auto& s = streams.at (c);
        ASSERT_EQ (s.samples.size(), total);
        EXPECT_TRUE (sameBits (s.samples.data(), sent[c].data(), total));

        for (size_t i = 0; i < total; ++i)
            ASSERT_EQ (s.numbers[i], start + (juce::int64) i) << "sample " << i;
    }
}

TEST (QuellisLink, monoRegistersOneChannelAndSendsOnlyTheLeftOne)
{
    struct Step
    {
        bool mono;
        bool registers;
        int registeredChannels;
        std::vector<int> channelsSent;
    };

    const Step steps[] = {
        { false, false, 2, { 0, 1 } },
        { true, true, 1, { 0 } },
        { true, false, 1, { 0 } },
        { false, true, 2, { 0, 1 } },
    };

    ConnectedProcessor fixture;
    auto& listener = fixture.listener;
    juce::int64 position = 0;

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i + 1));
        const auto& step = steps[i];
        const auto registrationsBefore = listener.getRegistrations().size();
        const auto runsBefore = listener.getAudio().size();

        fixture.processor->setMono (step.mono);
        EXPECT_EQ (fixture.processor->channelsToSend(), step.registeredChannels);

        fixture.playHead.timeInSamples = position;
        auto block = makeNoise (2, fixture.blockSize, (int) i);
        fixture.processAndSync (block);
        position += fixture.blockSize;

        if (step.channelsSent.size() == 2)
            ASSERT_TRUE (listener.waitFor ([&]
                                           { return listener.getAudio().size() == runsBefore + 2; }));

        const auto registrations = listener.getRegistrations();
        ASSERT_EQ (registrations.size(), registrationsBefore + (step.registers ? 1 : 0));
        EXPECT_EQ (registrations.back().numChannels, step.registeredChannels);

        const auto runs = listener.getAudio();
        std::vector<int> channels;

        for (auto r = runs.begin() + (long) runsBefore; r != runs.end(); ++r)
        {
            channels.push_back (r->chan);
            EXPECT_TRUE (sameBits (r->samples.data(), block.getReadPointer (r->chan), r->samples.size()));
        }

        EXPECT_EQ (channels, step.channelsSent);
    }
}

// The listener goes away while samples are still queued: they wait in the rings and go out on
// the next connection with the numbers they were queued under.
TEST (QuellisLink, redialsAfterTheListenerRestartsAndSendsQueuedSamplesWithTheirStamps)
{
    ConnectedProcessor fixture (2, 48000.0, 128);
    auto& listener = fixture.listener;
    auto& processor = *fixture.processor;
    const auto port = listener.getPort();

    fixture.playHead.timeInSamples = 1000;
    auto before = makeNoise (2, 128, 1);
    fixture.processAndSync (before);

    listener.stop();

    // The socket is gone, but connectionLost has not reached the message thread yet, so the
    // audio thread still queues.
    ASSERT_TRUE (pollUntil ([&]
                            { return !processor.isConnected(); }));
    ASSERT_TRUE (processor.connected.load());

    std::vector<juce::AudioBuffer<float>> queued;
    juce::MidiBuffer midi;

    for (int b = 0; b < 3; ++b)
    {
        fixture.playHead.timeInSamples = 50000 + b * 128;
        queued.push_back (makeNoise (2, 128, 10 + b));
        auto copy = queued.back();
        processor.processBlock (copy, midi);
    }

    EXPECT_EQ (processor.getQueuedSamples (0), 3 * 128);
    EXPECT_EQ (processor.getQueuedSamples (1), 3 * 128);

    ASSERT_TRUE (pumpUntil ([&]
                            { return !processor.connected.load(); }));

    // While down, nothing is queued.
    fixture.playHead.timeInSamples = 90000;
    auto ignored = makeNoise (2, 128, 99);
    processor.processBlock (ignored, midi);
    EXPECT_EQ (processor.getQueuedSamples (0), 3 * 128);

    ASSERT_EQ (listener.start (port), port);
    ASSERT_TRUE (pumpUntil ([&]
                            { return processor.connected.load() && listener.getRegistrations().size() == 2; }));
    EXPECT_EQ (listener.getNumAccepted(), 2);
    EXPECT_EQ (listener.getRegistrations().back().name, "Source");
    EXPECT_EQ (listener.getRegistrations().back().numChannels, 2);

    ASSERT_TRUE (listener.waitFor ([&]
                                   { return samplesReceived (listener, 0) == 4 * 128 && samplesReceived (listener, 1) == 4 * 128; }));
    const auto streams = byChannel (listener.getAudio(), 2);

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));
        const auto& s = streams.at (c);
        ASSERT_EQ (s.samples.size(), (size_t) 3 * 128);

        for (int b = 0; b < 3; ++b)
        {
            EXPECT_TRUE (sameBits (s.samples.data() + b * 128, queued[(size_t) b].getReadPointer (c), 128));
            EXPECT_EQ (s.numbers[(size_t) b * 128], 50000 + b * 128);
        }
    }
}

// Frames the client must not trust drop the link (and it dials again); harmless ones are ignored.
TEST (QuellisLink, dropsTheLinkOnFramesItMustNotTrustAndIgnoresOddOnes)
{
    const std::string truncatedReply ("\x08\x01\x1a\x08\x0a\x06"
                                      "Evil",
                                      10);
    SourceAudio::msg_base audio;
    audio.set_id (SourceAudio::msg_base::AUDIO);
    audio.mutable_audio()->set_chan (0);
    const auto audioBytes = serialise (audio);

    juce::MemoryBlock oversizedHeader;
    {
        juce::MemoryOutputStream out (oversizedHeader, false);
        out.writeInt ((int) SourceLinkConnection::frameMagic);
        out.writeInt ((int) (SourceLinkConnection::maxFrameBytes + 1));
    }

    struct Case
    {
        const char* title;
        juce::MemoryBlock bytes;
        bool dropsLink;
    };

    const Case cases[] = {
        { "a size above the cap", oversizedHeader, true },
        { "a wrong magic number", frame ("abc", 3, 0x12345678u), true },
        { "an empty frame", frame (nullptr, 0), false },
        { "a reply that does not parse", frame (truncatedReply.data(), truncatedReply.size()), false },
        { "a message that is not a reply", frame (audioBytes.data(), audioBytes.size()), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        ConnectedProcessor fixture;
        auto& processor = *fixture.processor;
        ASSERT_TRUE (fixture.listener.sendRawToNewest (c.bytes));

        if (c.dropsLink)
        {
            // The link drops and is dialled again at once (too fast to catch it down here).
            ASSERT_TRUE (pumpUntil ([&]
                                    { return processor.connected.load() && fixture.listener.getRegistrations().size() == 2; }));
            EXPECT_EQ (fixture.listener.getNumAccepted(), 2);
        }
        else
        {
            // A good reply after it shows that the odd frame was read past.
            ASSERT_TRUE (fixture.listener.sendRawToNewest (registrationReply ("After")));
            ASSERT_TRUE (pumpUntil ([&]
                                    { return processor.getSourceName() == "After"; }))
                << "accepted " << fixture.listener.getNumAccepted() << ", name " << processor.getSourceName()
                << ", log: " << fixture.log.getLines().joinIntoString ("|");
            EXPECT_TRUE (processor.connected.load());
            EXPECT_EQ (fixture.listener.getNumAccepted(), 1);
        }
    }
}

TEST (QuellisLink, framesFromTheSendingThreadAndRegistrationsNeverInterleave)
{
    ConnectedProcessor fixture (2, 48000.0, 4096);
    juce::MidiBuffer midi;
    constexpr int rounds = 150;

    for (int i = 0; i < rounds; ++i)
    {
        fixture.playHead.timeInSamples = (juce::int64) i * 4096;
        auto block = makeNoise (2, 4096, i);
        fixture.processor->processBlock (block, midi);
        fixture.processor->setUserName ("Name " + juce::String (i));
    }

    // The registrations are sent by the sending thread: renames asked for while one is still
    // waiting go out together, and the last name always arrives.
    auto& listener = fixture.listener;
    const auto lastName = "Name " + std::to_string (rounds - 1);
    ASSERT_TRUE (listener.waitFor ([&]
                                   { const auto r = listener.getRegistrations();
                                     return r.size() > 1 && r.back().name == lastName; }));
    pumpPending();
    EXPECT_EQ (listener.getNumMalformed(), 0);
    EXPECT_LE (listener.getRegistrations().size(), (size_t) rounds + 1);
    EXPECT_TRUE (fixture.processor->connected.load());
    EXPECT_EQ (listener.getNumAccepted(), 1);
}

TEST (QuellisLink, numbersTheStreamFromThePlayHeadOrCountsFromZeroWithoutOne)
{
    struct Case
    {
        const char* title;
        bool hasPlayHead;
        bool hasPosition;
        std::optional<juce::int64> time;
        juce::int64 firstNumber;
    };

    const Case cases[] = {
        { "a play head with a time in samples", true, true, 5000, 5000 },
        { "a play head with a position but no time", true, true, std::nullopt, 0 },
        { "a play head without a position", true, false, std::nullopt, 0 },
        { "no play head", false, false, std::nullopt, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        ConnectedProcessor fixture (2, 48000.0, 256);
        fixture.playHead.hasPosition = c.hasPosition;
        fixture.playHead.timeInSamples = c.time;
        fixture.processor->setPlayHead (c.hasPlayHead ? &fixture.playHead : nullptr);

        for (int b = 0; b < 3; ++b)
        {
            auto block = makeNoise (2, 256, b);
            fixture.processAndSync (block);

            if (c.time.has_value())
                fixture.playHead.timeInSamples = *c.time + (b + 1) * 256;
        }

        const auto runs = fixture.listener.getAudio();
        std::vector<juce::int64> channel0;

        for (const auto& run : runs)
            if (run.chan == 0)
                channel0.push_back (run.firstSample);

        EXPECT_EQ (channel0, (std::vector<juce::int64>{ c.firstNumber, c.firstNumber + 256, c.firstNumber + 512 }));
    }
}

// Samples that wait in ring 1 when mono is switched on stay there, and go out with their old
// numbers once mono is off again.
TEST (QuellisLink, samplesLeftInTheRightRingByMonoGoOutWithTheirOldNumbersLater)
{
    ConnectedProcessor fixture (2, 48000.0, 128);
    auto& listener = fixture.listener;
    auto& processor = *fixture.processor;
    const auto port = listener.getPort();
    juce::MidiBuffer midi;

    // Queue one block in both rings while the socket is down, so nothing drains them yet.
    listener.stop();
    ASSERT_TRUE (pollUntil ([&]
                            { return !processor.isConnected(); }));
    fixture.playHead.timeInSamples = 1000;
    auto first = makeNoise (2, 128, 1);
    processor.processBlock (first, midi);
    processor.setMono (true);

    ASSERT_TRUE (pumpUntil ([&]
                            { return !processor.connected.load(); }));
    ASSERT_EQ (listener.start (port), port);
    ASSERT_TRUE (pumpUntil ([&]
                            { return processor.connected.load() && listener.getRegistrations().size() == 2; }));
    EXPECT_EQ (listener.getRegistrations().back().numChannels, 1);
    ASSERT_TRUE (listener.waitFor ([&]
                                   { return samplesReceived (listener, 0) == 128; }));
    EXPECT_EQ (processor.getQueuedSamples (1), 128);

    processor.setMono (false);
    fixture.playHead.timeInSamples = 5000;
    auto second = makeNoise (2, 128, 2);
    processor.processBlock (second, midi);
    ASSERT_TRUE (listener.waitFor ([&]
                                   { return samplesReceived (listener, 0) == 256 && samplesReceived (listener, 1) == 256; }));

    const auto streams = byChannel (listener.getAudio(), 2);
    EXPECT_EQ (streams.at (0).numbers.front(), 1000);
    EXPECT_EQ (streams.at (0).numbers[128], 5000);
    EXPECT_EQ (streams.at (1).numbers.front(), 1000);
    EXPECT_TRUE (sameBits (streams.at (1).samples.data(), first.getReadPointer (1), 128));
    EXPECT_TRUE (sameBits (streams.at (1).samples.data() + 128, second.getReadPointer (1), 128));

    // The next block is numbered by the play head when the old samples had gone out before it
    // arrived, and continues their count when it found them still queued.
    EXPECT_TRUE (streams.at (1).numbers[128] == 5000 || streams.at (1).numbers[128] == 1128);
}

//==============================================================================
// Ferrolux keeps the socket open but stops reading: the sending thread ends up inside a write.
namespace
{
    /** Feeds blocks, stamped with the timeline, until the rings hold all they can while the
        sending thread no longer takes anything out. No block is ever pushed into a full ring, so
        none is dropped. Returns the blocks pushed, or nothing when the link never stalled. */
    std::vector<juce::AudioBuffer<float>> stallTheSendingThread (ConnectedProcessor& fixture, int numChannels)
    {
        juce::MidiBuffer midi;
        std::vector<juce::AudioBuffer<float>> pushed;
        const auto full = (QuellisAudioProcessor::blocksPerRing - 1) * fixture.blockSize;

        for (int i = 0; i < 5000; ++i)
        {
            const auto queued = fixture.processor->getQueuedSamples (0);

            if (queued >= full)
                return pushed;

            if (queued <= full - fixture.blockSize)
            {
                fixture.playHead.timeInSamples = (juce::int64) pushed.size() * fixture.blockSize;
                pushed.push_back (makeNoise (numChannels, fixture.blockSize, (int) pushed.size()));
                auto block = pushed.back();
                fixture.processor->processBlock (block, midi);
            }

            juce::Thread::sleep (1);
        }

        return {};
    }
}

TEST (QuellisLink, aPeerThatStopsReadingNeverHoldsTheCallersAndIsDroppedAndRedialled)
{
    ConnectedProcessor fixture (2, 48000.0, 8192, 64 * 1024);
    auto& processor = *fixture.processor;
    fixture.listener.setReadingPaused (true);
    ASSERT_FALSE (stallTheSendingThread (fixture, 2).empty());

    // The editor's mono switch and typed name, and the host's track rename.
    auto calls = std::async (std::launch::async, [&processor]
    {
        processor.setMono (true);
        processor.setUserName ("Typed Name");
        juce::AudioProcessor::TrackProperties track;
        track.name = "Bass";
        processor.updateTrackProperties (track);
    });

    // Well inside the send time-out, after which the stuck write would release a waiting caller
    // anyway; generous enough for a loaded machine to schedule the calling thread.
    EXPECT_EQ (calls.wait_for (std::chrono::milliseconds (SourceLinkConnection::sendTimeoutMs * 3 / 4)),
               std::future_status::ready)
        << "a naming call waited on the stalled link";

    // The stuck write gives up after the send time-out and drops the link.
    const auto dropped = pumpUntil ([&] { return ! processor.connected.load(); }, SourceLinkConnection::sendTimeoutMs * 3 + 4000);
    fixture.listener.setReadingPaused (false);
    calls.wait();
    EXPECT_TRUE (dropped);
    EXPECT_EQ (fixture.log.countStartingWith (" disconnected"), dropped ? 1 : 0);

    // Redialled, the new link registers the current name and channel count. The dropped link's
    // unread bytes may still reach the listener after that, so its registrations are skipped.
    const auto onSecondLink = [&]
    {
        std::optional<TestSourceListener::Registration> latest;

        for (const auto& r : fixture.listener.getRegistrations())
            if (r.connection == 2)
                latest = r;

        return latest;
    };

    ASSERT_TRUE (pumpUntil ([&] { return onSecondLink().has_value(); }, 5000));
    const auto registration = *onSecondLink();
    EXPECT_EQ (registration.name, "Typed Name");
    EXPECT_EQ (registration.numChannels, 1);
}

TEST (QuellisLink, aStallWithLargeHostBlocksGoesOutInFramesFerroluxAccepts)
{
    // 19 blocks of 65536 samples wait after the stall: 5 MB in one message would be more than
    // the 4 MiB frame Ferrolux's track-source server takes.
    constexpr int blockSize = 65536;
    ConnectedProcessor fixture (1, 48000.0, blockSize, 64 * 1024);
    fixture.listener.setReadingPaused (true);
    const auto pushed = stallTheSendingThread (fixture, 1);
    ASSERT_FALSE (pushed.empty());
    fixture.listener.setReadingPaused (false);

    const auto total = pushed.size() * (size_t) blockSize;
    auto received = [&]
    {
        size_t n = 0;

        for (const auto& run : fixture.listener.getAudio())
            n += run.samples.size();

        return n;
    };

    ASSERT_TRUE (fixture.listener.waitFor ([&] { return received() >= total; }, 20000));
    EXPECT_LE (fixture.listener.getLargestFrame(), (size_t) SourceLinkConnection::maxFrameBytes);
    EXPECT_EQ (fixture.listener.getNumMalformed(), 0);

    // Every sample arrived once, in order, numbered without a gap.
    std::vector<float> sent, got;

    for (const auto& block : pushed)
        sent.insert (sent.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);

    juce::int64 next = 0;

    for (const auto& run : fixture.listener.getAudio())
    {
        EXPECT_EQ (run.firstSample, next);
        next = run.firstSample + (juce::int64) run.samples.size();
        got.insert (got.end(), run.samples.begin(), run.samples.end());
    }

    EXPECT_TRUE (got == sent);
    EXPECT_TRUE (fixture.processor->connected.load());
}
