// The local track-source server against real sockets on 127.0.0.1.

#include "sources/AudioSourceMgr.h"
#include "filestore/tests/FilesTestSupport.h"
#include "SourceAudioIntf.pb.h"
#include "StandinServer.h"

#include <limits>
#include <mutex>

namespace
{
    /** A track source as Quellis would be: connects, registers, streams stamped samples. */
    class TestSource : public FramedConnection
    {
    public:
        TestSource() : FramedConnection (SessionConst::sourceFrameCap) {}
        ~TestSource() override { disconnect (-1, juce::InterprocessConnection::Notify::no); }

        bool connect (int port) { return connectToSocket ("127.0.0.1", port, 2000); }

        void registerAs (const std::string& name, int channels, double rate)
        {
            SourceAudio::msg_base msg;
            msg.set_id (SourceAudio::msg_base::REG_REQ);
            auto* r = msg.mutable_register_req();
            r->set_name (name);
            r->set_num_channels (channels);
            r->set_sample_rate (rate);
            sendMessage (msg);
        }

        void sendAudio (int chan, int64_t stamp, const std::vector<float>& samples)
        {
            SourceAudio::msg_base msg;
            msg.set_id (SourceAudio::msg_base::AUDIO);
            auto* a = msg.mutable_audio();
            a->set_chan (chan);
            a->set_daw_sample_number (stamp);

            for (auto s : samples)
                a->add_samples (s);

            sendMessage (msg);
        }

        void sendMessage (const SourceAudio::msg_base& msg)
        {
            const auto bytes = msg.SerializeAsString();
            sendFrame (bytes.data(), bytes.size());
        }

        bool waitForReply (int timeoutMs = 3000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end)
            {
                if (! replies().empty())
                    return true;

                juce::Thread::sleep (2);
            }

            return false;
        }

        bool waitForClose (int timeoutMs = 3000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end && ! closedByPeer)
                juce::Thread::sleep (2);

            return closedByPeer;
        }

        std::vector<SourceAudio::msg_register_rsp> replies()
        {
            std::lock_guard<std::mutex> g (mutex);
            return received;
        }

        std::atomic<bool> closedByPeer { false };

    private:
        std::mutex mutex;
        std::vector<SourceAudio::msg_register_rsp> received;

        void connectionLost() override { closedByPeer = true; }

        void messageReceived (const juce::MemoryBlock& data) override
        {
            SourceAudio::msg_base msg;

            if (msg.ParseFromArray (data.getData(), (int) data.getSize()) && msg.id() == SourceAudio::msg_base::REG_RSP)
            {
                std::lock_guard<std::mutex> g (mutex);
                received.push_back (msg.register_rsp());
            }
        }
    };

    struct SourceFixture
    {
        std::atomic<double> rate { 48000.0 };
        std::atomic<int> block { 64 };
        AudioSourceMgr mgr { 0, rate, block };

        SourceFixture()
        {
            mgr.startListening();
            EXPECT_TRUE (mgr.isListening());
        }

        int port() const { return mgr.getListeningPort(); }

        std::unique_ptr<TestSource> registered (const std::string& name, int channels, double sampleRate)
        {
            auto s = std::make_unique<TestSource>();
            EXPECT_TRUE (s->connect (port()));
            s->registerAs (name, channels, sampleRate);
            EXPECT_TRUE (s->waitForReply());
            return s;
        }

        bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end)
            {
                if (condition())
                    return true;

                juce::Thread::sleep (2);
            }

            return condition();
        }
    };

    float valueAt (int64_t stamp) { return (float) ((stamp % 1000) + 1) / 1024.0f; }
}

TEST (AudioSourceMgr, SourcesRegisterUnderUniqueNamesAndGetTheirConnectionIds)
{
    SourceFixture f;
    auto a = f.registered ("Kick", 1, 48000.0);
    auto b = f.registered ("Kick", 2, 0.0);
    auto c = f.registered ("  Sn/a:re\\\x01 ", 2, 96000.0);
    auto d = f.registered ("", 1, 44100.0);

    EXPECT_EQ (a->replies()[0].name(), "Kick");
    EXPECT_EQ (a->replies()[0].source_id(), 1);
    EXPECT_EQ (b->replies()[0].name(), "Kick (2)");
    EXPECT_EQ (b->replies()[0].source_id(), 2);
    EXPECT_EQ (c->replies()[0].name(), "Snare");
    EXPECT_EQ (d->replies()[0].name(), "Source");

    auto sources = f.mgr.getConnectedSources();
    ASSERT_EQ (sources.size(), 4u);
    EXPECT_EQ (sources[1].name, "Kick (2)");
    EXPECT_EQ (sources[1].numChannels, 2);
    EXPECT_EQ (sources[1].sampleRate, 48000.0);   // 0: the DAW rate
    EXPECT_EQ (sources[2].sampleRate, 96000.0);

    // A second registration renames the source and the routes that used its old name.
    f.mgr.setRoute (5, { AudioSourceMgr::Route::qlSource, -1, "Kick (2)", 1 });
    b->registerAs ("Bass", 2, 48000.0);
    ASSERT_TRUE (f.waitUntil ([&] { return b->replies().size() == 2; }));
    EXPECT_EQ (b->replies()[1].name(), "Bass");
    EXPECT_EQ (f.mgr.getRoute (5).qlName, "Bass");

    // A lost source frees its name; ids are never reused.
    a.reset();
    ASSERT_TRUE (f.waitUntil ([&] { return f.mgr.getConnectedSources().size() == 3; }));
    auto e = f.registered ("Kick", 1, 48000.0);
    EXPECT_EQ (e->replies()[0].name(), "Kick");
    EXPECT_EQ (e->replies()[0].source_id(), 5);
    EXPECT_EQ (AudioSourceMgr::cleanSourceName (juce::String::repeatedString ("x", 80)).length(), 64);
}

TEST (AudioSourceMgr, BogusRegistrationsAndHugeFramesAreDroppedWithoutHarm)
{
    SourceFixture f;

    struct Case { const char* what; int channels; double rate; };
    const Case cases[] = {
        { "no channels", 0, 48000.0 }, { "17 channels", 17, 48000.0 }, { "negative channels", -2, 48000.0 },
        { "rate too low", 1, 100.0 }, { "rate too high", 1, 1.0e9 }, { "rate not a number", 1, std::nan ("") },
        { "negative rate", 1, -48000.0 },
    };

    for (auto& c : cases)
    {
        TestSource s;
        ASSERT_TRUE (s.connect (f.port()));
        s.registerAs ("Bad", c.channels, c.rate);
        EXPECT_TRUE (s.waitForClose()) << c.what;
        EXPECT_TRUE (s.replies().empty()) << c.what;
    }

    {
        TestSource huge;   // declares a frame far above the cap
        ASSERT_TRUE (huge.connect (f.port()));
        const auto header = StandinServer::header (0xF2B49E2Cu, 100u * 1024u * 1024u);
        huge.sendRaw (header.data(), header.size());
        EXPECT_TRUE (huge.waitForClose());
    }

    TestSource garbage;   // a frame that does not parse is dropped; the link stays
    ASSERT_TRUE (garbage.connect (f.port()));
    const char junk[] = { '\x12', '\x7f', 'x' };
    garbage.sendFrame (junk, sizeof (junk));
    garbage.sendAudio (0, 0, { 0.5f });   // before registration: ignored
    garbage.registerAs ("Fine", 1, 48000.0);
    EXPECT_TRUE (garbage.waitForReply());

    // At most 16 registered sources; the 17th registration closes its link.
    std::vector<std::unique_ptr<TestSource>> many;

    for (int i = 0; i < 15; ++i)
        many.push_back (f.registered ("S", 1, 48000.0));

    TestSource extra;
    ASSERT_TRUE (extra.connect (f.port()));
    extra.registerAs ("S", 1, 48000.0);
    EXPECT_TRUE (extra.waitForClose());
    EXPECT_EQ (f.mgr.getConnectedSources().size(), 16u);
    EXPECT_EQ (many.back()->replies()[0].name(), "S (15)");
}

TEST (AudioSourceMgr, StampedSamplesLeaveAlignedToTheDawTimelineToTheSample)
{
    SourceFixture f;
    auto src = f.registered ("Vox", 2, 48000.0);
    f.mgr.setRoute (3, { AudioSourceMgr::Route::qlSource, -1, "Vox", 1 });
    EXPECT_TRUE (f.mgr.hasTrackSourceRoute());

    const int n = f.block.load();
    std::vector<float> out ((size_t) n);
    const auto route = f.mgr.getRoute (3);
    const int64_t start = 48000 * 10;

    // Each block the source's samples arrive only after Ferrolux has read: they run one block late.
    const auto runBlock = [&] (int64_t p, bool playing)
    {
        PlayState play { true, playing, p, false };
        f.mgr.pullAligned (3, route, out.data(), n, play);

        std::vector<float> left ((size_t) n, -1.0f), right ((size_t) n);

        for (int i = 0; i < n; ++i)
            right[(size_t) i] = valueAt (p + i);

        src->sendAudio (0, p, left);
        src->sendAudio (1, p, right);
        auto pipeline = f.mgr.getConnectedSources()[0].pipeline;
        ASSERT_TRUE (f.waitUntil ([&] { return pipeline->getEnd() >= p + n; }));
    };

    for (int b = 0; b < 20; ++b)
        runBlock (start + b * n, false);

    f.mgr.remeasureShift();   // stopped: the shift is taken now
    EXPECT_EQ (f.mgr.getShift(), n);

    for (int b = 20; b < 60; ++b)
    {
        const auto p = start + b * n;
        runBlock (p, true);

        for (int i = 0; i < n; ++i)
            ASSERT_EQ (out[(size_t) i], valueAt (p - n + i)) << "block " << b << " sample " << i;
    }

    // While playing the shift does not move, whatever is measured.
    f.block = 128;
    f.mgr.remeasureShift();
    EXPECT_EQ (f.mgr.getShift(), n);

    // A channel without a source, or beyond the source's channels, is silent.
    f.mgr.setRoute (4, { AudioSourceMgr::Route::qlSource, -1, "Vox", 2 });
    PlayState play { true, true, start, false };
    f.mgr.pullAligned (4, f.mgr.getRoute (4), out.data(), n, play);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));
    f.mgr.pullAligned (99, route, out.data(), n, play);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));
}

TEST (AudioSourceMgr, AStandingTransportHandsOutWhatTheShiftHeldBackOnceThenSilence)
{
    SourceFixture f;
    auto src = f.registered ("Vox", 1, 48000.0);
    const int n = f.block.load();
    const auto pipeline = f.mgr.getConnectedSources()[0].pipeline;
    const AudioSourceMgr::Route route { AudioSourceMgr::Route::qlSource, -1, "Vox", 0 };
    f.mgr.setRoute (0, route);
    const int64_t start = 48000 * 10;

    const auto pushRange = [&] (int64_t from, int64_t to)
    {
        std::vector<float> samples;

        for (auto s = from; s < to; ++s)
            samples.push_back (valueAt (s));

        pipeline->push (0, from, samples.data(), (int) samples.size());
    };

    // Two blocks late while stopped: the shift is two blocks.
    pushRange (start - 4 * n, start - n);
    std::vector<float> out ((size_t) n);
    f.mgr.pullAligned (0, route, out.data(), n, { true, false, start, false });
    f.mgr.remeasureShift();
    ASSERT_EQ (f.mgr.getShift(), 2 * n);
    pushRange (start - n, start + 8 * n);

    // Four playing blocks, then the host stops at the next position and keeps giving it.
    std::vector<float> heard;
    const auto pull = [&] (int64_t p, bool playing)
    {
        f.mgr.pullAligned (0, route, out.data(), n, { true, playing, p, false });
        heard.insert (heard.end(), out.begin(), out.end());
    };

    for (int b = 0; b < 4; ++b)
        pull (start + b * n, true);

    for (int b = 0; b < 3; ++b)
        pull (start + 4 * n, false);

    // Every sample played before the stop comes out once and in order; then silence.
    for (size_t k = 0; k < heard.size(); ++k)
    {
        const auto stamp = start - 2 * n + (int64_t) k;
        ASSERT_EQ (heard[k], stamp < start + 4 * n ? valueAt (stamp) : 0.0f) << "sample " << k;
    }

    // Playing again from the stop position reads by position as before.
    pull (start + 4 * n, true);
    EXPECT_EQ (out.front(), valueAt (start + 2 * n));
}

TEST (AudioSourceMgr, ASecondInstanceCannotTakeThePortAndKeepsItsFirstFailureTime)
{
    SourceFixture first;
    std::atomic<double> rate { 48000.0 };
    std::atomic<int> block { 64 };
    AudioSourceMgr second (first.port(), rate, block);

    juce::StringArray log;
    struct Tap : juce::Logger
    {
        juce::StringArray& lines;
        explicit Tap (juce::StringArray& l) : lines (l) {}
        void logMessage (const juce::String& m) override { lines.add (m); }
    } tap (log);
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&tap);

    second.startListening();
    EXPECT_FALSE (second.isListening());
    EXPECT_EQ (second.getRequestedPort(), first.port());
    EXPECT_TRUE (second.isWaitingToRetry());
    const auto failedAt = second.getFailedAttemptMs();
    EXPECT_NE (failedAt, 0u);

    // The 200 ms retries keep the first failure of the streak and log it once.
    juce::Thread::sleep (5);
    second.retryListening();
    pumpMessages();
    juce::Thread::sleep (450);
    pumpMessages();
    EXPECT_EQ (second.getFailedAttemptMs(), failedAt);
    EXPECT_EQ (log.size(), 1);
    EXPECT_EQ (log[0], " AudioSourceMgr failed to listen on port " + juce::String (first.port()) + ", will retry");

    first.mgr.stopListening();
    second.retryListening();
    EXPECT_TRUE (second.isListening());
    EXPECT_EQ (second.getFailedAttemptMs(), 0u);
    EXPECT_FALSE (second.isWaitingToRetry());
    juce::Logger::setCurrentLogger (previous);
}

TEST (AudioSourceMgr, ListensOnLoopbackOnly)
{
    SourceFixture f;

    for (auto& address : juce::IPAddress::getAllAddresses())
    {
        if (address.isIPv6 || address.toString().startsWith ("127."))
            continue;

        juce::StreamingSocket socket;
        EXPECT_FALSE (socket.connect (address.toString(), f.port(), 500)) << address.toString();
    }
}

TEST (AudioSourceMgr, RoutesResetAndSurviveTheStateRoundTripOnlyWhenValid)
{
    std::atomic<double> rate { 48000.0 };
    std::atomic<int> block { 64 };
    AudioSourceMgr mgr (0, rate, block);

    mgr.resetRoutes (2);
    EXPECT_EQ (mgr.getRoute (0), (AudioSourceMgr::Route { 1, 0, {}, -1 }));
    EXPECT_EQ (mgr.getRoute (1), (AudioSourceMgr::Route { 1, 1, {}, -1 }));
    EXPECT_EQ (mgr.getRoute (2).type, 0);
    EXPECT_EQ (mgr.getRoute (-1), AudioSourceMgr::Route());
    EXPECT_EQ (mgr.getRoute (16), AudioSourceMgr::Route());
    mgr.setRoute (16, { 1, 0, {}, -1 });
    mgr.setRoute (7, { 2, -1, "Vox", 1 });

    auto state = mgr.saveRouting();
    EXPECT_EQ (state.getType().toString(), "qlRouting");
    ASSERT_EQ (state.getNumChildren(), 16);
    EXPECT_EQ (state.getChild (7)["qlName"].toString(), "Vox");

    struct Case { const char* what; std::function<void (juce::ValueTree&)> damage; int ch; int expectType; };
    const Case cases[] = {
        { "unknown type", [] (juce::ValueTree& s) { s.getChild (7).setProperty ("type", 3, nullptr); }, 7, 0 },
        { "name with a slash", [] (juce::ValueTree& s) { s.getChild (7).setProperty ("qlName", "a/b", nullptr); }, 7, 0 },
        { "empty name", [] (juce::ValueTree& s) { s.getChild (7).setProperty ("qlName", "", nullptr); }, 7, 0 },
        { "channel out of range", [] (juce::ValueTree& s) { s.getChild (7).setProperty ("qlChanIdx", 16, nullptr); }, 7, 0 },
        { "DAW input out of range", [] (juce::ValueTree& s) { s.getChild (1).setProperty ("dawIdx", 99, nullptr); }, 1, 0 },
        { "intact", [] (juce::ValueTree&) {}, 7, 2 },
    };

    for (auto& c : cases)
    {
        auto copy = state.createCopy();
        c.damage (copy);
        AudioSourceMgr fresh (0, rate, block);
        fresh.restoreRouting (copy);
        EXPECT_EQ (fresh.getRoute (c.ch).type, c.expectType) << c.what;
        EXPECT_EQ (fresh.getRoute (0).type, 1) << c.what;
    }

    AudioSourceMgr untouched (0, rate, block);
    untouched.resetRoutes (1);
    untouched.restoreRouting (juce::ValueTree ("other"));
    EXPECT_EQ (untouched.getRoute (0).type, 1);
}

TEST (AudioSourceMgr, LatenessMeasuredBeforeTheRoutesWereClearedDoesNotShiftTheNextRoute)
{
    SourceFixture f;
    auto src = f.registered ("Vox", 1, 48000.0);
    const int n = f.block.load();
    std::vector<float> out ((size_t) n), samples ((size_t) n, 0.5f);
    const int64_t start = 48000 * 10;
    const auto pipeline = f.mgr.getConnectedSources()[0].pipeline;
    const AudioSourceMgr::Route route { AudioSourceMgr::Route::qlSource, -1, "Vox", 0 };

    // Three blocks missing at the end of the block read, stopped: the shift follows.
    f.mgr.setRoute (0, route);
    pipeline->push (0, start - 4 * n, samples.data(), n);
    PlayState late { true, false, start, false };
    f.mgr.pullAligned (0, route, out.data(), n, late);
    f.mgr.remeasureShift();
    EXPECT_EQ (f.mgr.getShift(), 4 * n);

    f.mgr.resetRoutes (0);
    f.mgr.remeasureShift();
    EXPECT_EQ (f.mgr.getShift(), 0);

    // Routed again with the source on time: no trace of the old lateness.
    f.mgr.setRoute (0, route);
    for (int64_t s = start - 3 * n; s <= start; s += n)
        pipeline->push (0, s, samples.data(), n);
    f.mgr.pullAligned (0, route, out.data(), n, late);
    f.mgr.remeasureShift();
    EXPECT_EQ (f.mgr.getShift(), 0);
}

// The rings hold what a link can have in flight: at the largest shift the manager adopts (a
// lateness just under a second, rounded up to a block) the block read still comes whole while the
// source runs a few blocks ahead of the reader, for the block sizes hosts use.
TEST (AudioSourceMgr, TheLargestShiftStillReadsEverySampleWhileTheSourceRunsAhead)
{
    for (const int n : { 32, 512, 4096 })
    {
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            std::atomic<double> dawRate { rate };
            std::atomic<int> block { n };
            AudioSourceMgr mgr (0, dawRate, block);
            auto* link = mgr.acceptUnconnected();

            SourceAudio::msg_base reg;
            reg.set_id (SourceAudio::msg_base::REG_REQ);
            reg.mutable_register_req()->set_name ("Vox");
            reg.mutable_register_req()->set_num_channels (1);
            reg.mutable_register_req()->set_sample_rate (rate);
            const auto bytes = reg.SerializeAsString();
            mgr.deliverFrame (*link, juce::MemoryBlock (bytes.data(), bytes.size()));

            const AudioSourceMgr::Route route { AudioSourceMgr::Route::qlSource, -1, "Vox", 0 };
            mgr.setRoute (0, route);
            const auto pipeline = mgr.getConnectedSources().at (0).pipeline;

            std::vector<float> samples;
            const auto send = [&] (int64_t from, int64_t to)
            {
                samples.resize ((size_t) (to - from));

                for (auto s = from; s < to; ++s)
                    samples[(size_t) (s - from)] = valueAt (s);

                pipeline->push (0, from, samples.data(), (int) samples.size());
            };

            // Stopped, the source a whole second late bar one sample: the shift takes it in.
            const int64_t received = 10 * (int64_t) rate;
            send (0, received);
            const auto lateness = (int64_t) rate - 1;
            std::vector<float> out ((size_t) n);
            mgr.pullAligned (0, route, out.data(), n, { true, false, received + lateness - n, false });
            mgr.remeasureShift();
            const auto shift = (lateness + n - 1) / n * n;
            ASSERT_EQ (mgr.getShift(), shift) << n << " at " << rate;

            // Playing, with the samples three blocks beyond the block read already in.
            const auto p = received + 4 * n;
            send (received, p + 3 * n);
            mgr.pullAligned (0, route, out.data(), n, { true, true, p, false });

            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out[(size_t) i], valueAt (p - shift + i)) << n << " at " << rate << ", sample " << i;
        }
    }
}

TEST (AudioSourceMgr, ChangingOneChannelsRouteLeavesTheOtherChannelsFed)
{
    SourceFixture f;
    auto src = f.registered ("Vox", 2, 48000.0);
    const int n = f.block.load();
    const int64_t start = 48000 * 10;
    const auto pipeline = f.mgr.getConnectedSources()[0].pipeline;
    std::vector<float> left ((size_t) n, 0.25f), right ((size_t) n, 0.75f), out ((size_t) n);
    pipeline->push (0, start, left.data(), n);
    pipeline->push (1, start, right.data(), n);

    using Route = AudioSourceMgr::Route;
    const auto read = [&] (int ch)
    {
        PlayState play { true, true, start, false };
        f.mgr.pullAligned (ch, f.mgr.getRoute (ch), out.data(), n, play);
        return out[0];
    };

    f.mgr.setRoute (0, { Route::qlSource, -1, "Vox", 0 });
    f.mgr.setRoute (1, { Route::qlSource, -1, "Vox", 1 });
    f.mgr.setRoute (2, { Route::dawInput, 0, {}, -1 });
    EXPECT_EQ (read (0), 0.25f);
    EXPECT_EQ (read (1), 0.75f);

    f.mgr.setRoute (1, {});
    EXPECT_EQ (read (0), 0.25f);
    EXPECT_EQ (read (1), 0.0f);
    EXPECT_TRUE (f.mgr.hasTrackSourceRoute());

    f.mgr.setRoute (0, { Route::qlSource, -1, "Vox", 1 });
    EXPECT_EQ (read (0), 0.75f);

    // The last track-source route gone (a DAW input stays): nothing takes a track source.
    f.mgr.setRoute (0, {});
    EXPECT_EQ (read (0), 0.0f);
    EXPECT_FALSE (f.mgr.hasTrackSourceRoute());
}

TEST (SourcePipeline, AChannelTakesMemoryAndAConverterOnlyOnceItIsSent)
{
    // The rates are checked when the pipeline is made, not on the first samples.
    EXPECT_THROW (SourcePipeline (2, 8000.5, 600000.0), std::runtime_error);

    for (const double sourceRate : { 0.0, 44100.0 })
    {
        SourcePipeline pipeline (3, sourceRate, 48000.0);
        std::vector<float> dc (4410, 0.5f), out (1000, -1.0f);

        // Nothing sent yet: every channel is silent, by stamp and in order.
        pipeline.read (1, 0, out.data(), (int) out.size());
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; })) << sourceRate;
        std::fill (out.begin(), out.end(), -1.0f);
        pipeline.readNext (2, out.data(), (int) out.size());
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; })) << sourceRate;

        // Only the last channel is sent: it reads back (converted where the rates differ), the
        // others stay silent.
        for (int i = 0; i < 10; ++i)
            pipeline.push (2, i * 4410, dc.data(), (int) dc.size());

        // Converted, a second of input fills a second at the DAW rate: past 44100 samples.
        const int64_t from = sourceRate > 0.0 ? 46000 : 40000;
        pipeline.read (2, from, out.data(), (int) out.size());

        for (auto v : out)
            ASSERT_NEAR (v, 0.5f, 1.0e-3f) << sourceRate;

        pipeline.read (0, 20000, out.data(), (int) out.size());
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; })) << sourceRate;
        EXPECT_EQ (pipeline.getEnd(), 0) << sourceRate;   // the channels that lag most have nothing
    }
}

TEST (SourcePipeline, OtherRatesAreConvertedOnArrivalWithScaledStamps)
{
    SourcePipeline pipeline (1, 44100.0, 48000.0);
    std::vector<float> dc (4410, 0.5f);
    const int64_t stamp = 44100 * 2;

    for (int i = 0; i < 10; ++i)
        pipeline.push (0, stamp + i * 4410, dc.data(), (int) dc.size());

    // One second of input gives about one second at the DAW rate, placed at the scaled stamp.
    EXPECT_NEAR ((double) pipeline.getEnd(), 48000.0 * 3, 200.0);
    std::vector<float> out (1000);
    pipeline.read (0, 48000 * 2 + 20000, out.data(), 1000);

    for (auto v : out)
        ASSERT_NEAR (v, 0.5f, 1.0e-3f);

    // A jump on the timeline starts a new run; what was before it no longer reads.
    pipeline.push (0, 0, dc.data(), (int) dc.size());
    pipeline.read (0, 48000 * 2 + 20000, out.data(), 10);
    EXPECT_EQ (out[0], 0.0f);
}

TEST (SourcePipeline, AReadGivesTheRingsSamplesWhereItHasThemAndSilenceAroundThem)
{
    // 70,000 samples from stamp 1000 into a ring of 32,768 (a second at 16 kHz and four blocks,
    // to the next power of two): the oldest 37,232 are overwritten, so positions 38232 to 70999
    // read, with silence on both sides of them.
    SourcePipeline pipeline (1, 0.0, 16000.0);
    std::vector<float> ramp (7000);

    for (int64_t stamp = 1000; stamp < 71000; stamp += (int64_t) ramp.size())
    {
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = (float) (stamp - 1000 + (int64_t) i + 1);

        pipeline.push (0, stamp, ramp.data(), (int) ramp.size());
    }

    const auto expected = [] (int64_t position)
    {
        return position >= 38232 && position < 71000 ? (float) (position - 1000 + 1) : 0.0f;
    };

    constexpr auto lowest = std::numeric_limits<int64_t>::min(), highest = std::numeric_limits<int64_t>::max();

    for (const int64_t from : { lowest, int64_t (-500), int64_t (38200), int64_t (38232), int64_t (50000),
                                int64_t (70990), int64_t (71000), highest - 127 })
    {
        std::vector<float> out (128, -1.0f);
        pipeline.read (0, from, out.data(), (int) out.size());

        for (int i = 0; i < (int) out.size(); ++i)
            ASSERT_EQ (out[(size_t) i], expected (from + i)) << "from " << from << ", sample " << i;
    }

    // A read of no samples (or a negative count) writes nothing.
    std::vector<float> untouched (128, -1.0f);

    for (const int n : { 0, -5 })
        pipeline.read (0, 30000, untouched.data(), n);

    EXPECT_TRUE (std::all_of (untouched.begin(), untouched.end(), [] (float v) { return v == -1.0f; }));
}

TEST (SourcePipeline, StampsPastTheLimitAreDroppedWithoutDisturbingTheRun)
{
    // A stamp near the top of the range used to overflow the ring's end (and, converted, the
    // scaled stamp); such a run must leave what was received before it readable.
    for (const double sourceRate : { 0.0, 8000.0 })
    {
        SourcePipeline pipeline (1, sourceRate, 48000.0);
        std::vector<float> ramp (800);

        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = 0.25f;

        pipeline.push (0, 0, ramp.data(), (int) ramp.size());
        const auto end = pipeline.getEnd();
        ASSERT_GT (end, 0) << sourceRate;

        for (const int64_t stamp : { std::numeric_limits<int64_t>::max() - 10, SourcePipeline::maxStamp + 1 })
        {
            pipeline.push (0, stamp, ramp.data(), (int) ramp.size());
            EXPECT_EQ (pipeline.getEnd(), end) << sourceRate << " " << stamp;
        }

        float v = 0.0f;
        pipeline.read (0, end / 2, &v, 1);
        EXPECT_NEAR (v, 0.25f, 1.0e-3f) << sourceRate;
    }
}
