// The frame reader and the framed link: JUCE's wire format, read with a size cap, against
// the stand-in server's own framing and against JUCE's InterprocessConnection.

#include "testing/SessionTestSupport.h"

#include "link/FramedConnection.h"
#include "StandinServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <thread>

using namespace sessiontest;

namespace
{
    // Takes ints because a value such as 0x9e does not fit a signed char and would be rejected as
    // narrowing inside braces.
    std::string bytes (std::initializer_list<int> values)
    {
        std::string s;
        for (auto v : values)
            s.push_back ((char) v);
        return s;
    }

    struct DecodeResult
    {
        FrameDecoder::Result result;
        std::vector<std::string> frames;
        bool midFrame;
    };

    // Feeds the input in pieces of chunk bytes and stops at the first fault, so result holds that
    // fault. With chunk 3 an 11-byte frame arrives as 3, 3, 3 and 2, which makes the decoder carry
    // a half-read header and payload from call to call.
    DecodeResult decode (const std::string& input, size_t chunk, size_t cap = 64)
    {
        FrameDecoder decoder (cap);
        DecodeResult out { FrameDecoder::Result::ok, {}, false };

        for (size_t i = 0; i < input.size() && out.result == FrameDecoder::Result::ok; i += chunk)
        {
            const auto part = input.substr (i, chunk);
            out.result = decoder.feed (part.data(), part.size(), [&] (juce::MemoryBlock&& f)
            {
                out.frames.emplace_back (static_cast<const char*> (f.getData()), f.getSize());
            });
        }

        out.midFrame = decoder.isMidFrame();
        return out;
    }
}

TEST (FrameDecoder, TableOfWellFormedAndMalformedInput)
{
    const auto abc = StandinServer::frame ("abc");
    ASSERT_EQ (abc, bytes ({ 0x2c, 0x9e, 0xb4, 0xf2, 3, 0, 0, 0, 'a', 'b', 'c' }));

    struct Case
    {
        const char* name;
        std::string input;
        FrameDecoder::Result result;
        std::vector<std::string> frames;
        bool midFrame;
    };

    // The header is 8 bytes, so a cut at 5 falls inside it and a cut at 9 leaves one payload byte.
    // The oversized rows send no body: 65 against the cap of 64 must be refused from the declared
    // size alone, without waiting for a payload.
    const Case cases[] =
    {
        { "one frame",                 abc, FrameDecoder::Result::ok, { "abc" }, false },
        { "two frames back to back",   abc + StandinServer::frame ("de"), FrameDecoder::Result::ok, { "abc", "de" }, false },
        { "empty frame skipped",       StandinServer::frame ("") + abc, FrameDecoder::Result::ok, { "abc" }, false },
        { "cut inside the header",     abc.substr (0, 5), FrameDecoder::Result::ok, {}, true },
        { "cut inside the payload",    abc.substr (0, 9), FrameDecoder::Result::ok, {}, true },
        { "wrong magic",               StandinServer::frame ("abc", 0xF2B49E2D), FrameDecoder::Result::badMagic, {}, false },
        { "wrong magic after a frame", abc + StandinServer::frame ("x", 0x12345678), FrameDecoder::Result::badMagic, { "abc" }, false },
        { "size at the cap",           StandinServer::frame (std::string (64, 'z')), FrameDecoder::Result::ok, { std::string (64, 'z') }, false },
        { "declared size above the cap, no body", StandinServer::header (0xF2B49E2C, 65), FrameDecoder::Result::tooLarge, {}, false },
        { "declared 4 GiB",            StandinServer::header (0xF2B49E2C, 0xffffffff), FrameDecoder::Result::tooLarge, {}, false },
    };

    // Each input goes in byte by byte, in threes and in one piece; how the stream is cut must not
    // change the outcome.
    for (const auto& c : cases)
        for (size_t chunk : { (size_t) 1, (size_t) 3, c.input.size() + 1 })
        {
            SCOPED_TRACE (std::string (c.name) + ", chunk " + std::to_string (chunk));
            const auto r = decode (c.input, chunk);
            EXPECT_EQ (r.result, c.result);
            EXPECT_EQ (r.frames, c.frames);

            // For a faulty stream only the result and the frames delivered before the fault are
            // compared; midFrame is ignored in those rows.
            if (c.result == FrameDecoder::Result::ok)
            {
                EXPECT_EQ (r.midFrame, c.midFrame);
            }
        }
}

TEST (FrameDecoder, RefusesEverythingAfterAFaultUntilReset)
{
    FrameDecoder decoder (16);
    const auto bad = StandinServer::header (0xF2B49E2C, 17);
    // 17 is one above the cap of 16. FAIL in the callback catches a frame delivered despite the
    // fault.
    EXPECT_EQ (decoder.feed (bad.data(), bad.size(), [] (juce::MemoryBlock&&) { FAIL(); }), FrameDecoder::Result::tooLarge);
    EXPECT_EQ (decoder.getRefusedSize(), 17u);

    const auto good = StandinServer::frame ("ok");
    // The fault is sticky: even a well-formed frame gets the earlier result back until reset is
    // called.
    EXPECT_EQ (decoder.feed (good.data(), good.size(), [] (juce::MemoryBlock&&) { FAIL(); }), FrameDecoder::Result::tooLarge);

    decoder.reset();
    int frames = 0;
    EXPECT_EQ (decoder.feed (good.data(), good.size(), [&] (juce::MemoryBlock&&) { ++frames; }), FrameDecoder::Result::ok);
    EXPECT_EQ (frames, 1);
}

//==============================================================================
namespace
{
    // Records what the link reports. Callbacks can arrive on another thread while the test looks
    // on, so lock guards the two lists and the counters are atomic.
    class TestLink : public FramedConnection
    {
    public:
        explicit TestLink (size_t cap = SessionConst::serverFrameCap) : FramedConnection (cap) {}
        // The link has to be shut down here, while the members and overrides that the callbacks
        // use still exist; in the base destructor they would be gone.
        ~TestLink() override { disconnect (-1, juce::InterprocessConnection::Notify::no); }

        std::mutex lock;
        std::vector<std::string> received;
        juce::StringArray errors;
        std::atomic<int> made { 0 }, lost { 0 };
        // Manual reset: once signalled it stays signalled, so a wait that starts after the loss
        // still returns at once.
        juce::WaitableEvent lostEvent { true };

        void connectionMade() override { ++made; }
        // The count goes up before the signal, so a thread woken by lostEvent already sees it.
        void connectionLost() override { ++lost; lostEvent.signal(); }

        void messageReceived (const juce::MemoryBlock& m) override
        {
            std::lock_guard<std::mutex> sl (lock);
            received.emplace_back (static_cast<const char*> (m.getData()), m.getSize());
        }

        void framingError (const juce::String& d) override
        {
            std::lock_guard<std::mutex> sl (lock);
            errors.add (d);
        }

        // lock is not recursive, so do not call this while holding it.
        size_t count()
        {
            std::lock_guard<std::mutex> sl (lock);
            return received.size();
        }
    };

    // Polls every 2 ms and returns false on timeout. It sleeps without running the message loop,
    // so it suits conditions that other threads fulfil.
    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (2);
        }

        return true;
    }
}

TEST (FramedLink, MalformedFramesFromThePeerCloseTheLinkAndAreNeverDelivered)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool thenClose;
        juce::String error;
    };

    // The first two faults show in the header, and the link must close by itself. A short frame
    // merely looks unfinished while the stream is open: 40 of 100 payload bytes arrive, and only
    // the server's close makes it truncated.
    const Case cases[] =
    {
        { "wrong magic",               StandinServer::frame ("abc", 0xDEADBEEF), false, "wrong magic number" },
        { "declared size above cap",   StandinServer::header (0xF2B49E2C, 1024 + 1) + "xyz", false, "frame too large, size: 1025" },
        { "truncated frame, then close", StandinServer::header (0xF2B49E2C, 100) + std::string (40, 'q'), true, "truncated frame" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandinServer server;
        server.setAnswer (StandinServer::Answer::never);
        TestLink link (1024);
        ASSERT_TRUE (link.connectToSocket ("127.0.0.1", server.getPort(), 6000));
        ASSERT_TRUE (server.waitForClient (2000));

        ASSERT_TRUE (server.send (ClientAudio::msg_base()));   // an empty envelope: a zero-size frame, skipped
        // A good frame ahead of the bad bytes shows that what came before the fault is still
        // delivered.
        ASSERT_TRUE (server.sendRaw (StandinServer::frame ("first")));
        ASSERT_TRUE (server.sendRaw (c.bytes));

        if (c.thenClose)
            server.closeClient();

        // The wait must come first: the checks below read received and errors without the lock and
        // count on the error being reported before connectionLost.
        ASSERT_TRUE (link.lostEvent.wait (3000));
        EXPECT_EQ (link.lost.load(), 1);
        EXPECT_FALSE (link.isConnected());
        EXPECT_EQ (link.received, std::vector<std::string> { "first" });
        EXPECT_EQ (link.errors, juce::StringArray (c.error));
    }
}

TEST (FramedLink, DisconnectNotifiesOnceOrNotAtAllAsAsked)
{
    StandinServer server;
    server.setAnswer (StandinServer::Answer::never);

    for (auto notify : { juce::InterprocessConnection::Notify::yes, juce::InterprocessConnection::Notify::no })
    {
        TestLink link;
        ASSERT_TRUE (link.connectToSocket ("127.0.0.1", server.getPort(), 6000));
        EXPECT_TRUE (link.isConnected());
        ASSERT_TRUE (waitFor ([&] { return link.made.load() == 1; }, 2000));
        link.disconnect (-1, notify);
        EXPECT_FALSE (link.isConnected());
        // Checked without waiting, so with Notify::yes the callback must have run by the time
        // disconnect returns.
        EXPECT_EQ (link.lost.load(), notify == juce::InterprocessConnection::Notify::yes ? 1 : 0);
        EXPECT_FALSE (link.sendFrame ("x", 1));
        server.waitForNoClient (2000);
    }

    TestLink nowhere;
    EXPECT_FALSE (nowhere.connectToSocket ("127.0.0.1", 1, 6000));        // refused
    EXPECT_FALSE (nowhere.connectToSocket ("127.0.0.1", 0, 6000));        // invalid port
    EXPECT_FALSE (nowhere.connectToSocket ("no such host.invalid", 47300, 2000));
    EXPECT_EQ (nowhere.made.load(), 0);
}

TEST (FramedLink, ConnectsFromTwoThreadsAtOnceLeaveOneWorkingLink)
{
    // A listener that accepts but never answers: each connect completes quickly, so the two
    // threads overlap in the connect and in starting the reader.
    namespace asio = boost::asio;
    asio::io_context io;
    // Port 0 lets the system choose a free port. The backlog of 1024 lets the system complete the
    // connects of 50 rounds with two threads each, though accept is not called.
    asio::ip::tcp::acceptor listener (io, asio::ip::tcp::endpoint (asio::ip::make_address ("127.0.0.1"), 0));
    listener.listen (1024);
    const auto port = listener.local_endpoint().port();

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE (round);
        TestLink link;
        std::atomic<int> ready { 0 };
        // Each thread counts itself in and spins until both have arrived, so the two connects
        // start as close together as possible.
        const auto attempt = [&] { ++ready; while (ready.load() < 2) {} link.connectToSocket ("127.0.0.1", port, 2000); };
        std::thread a (attempt), b (attempt);
        a.join();
        b.join();

        EXPECT_TRUE (link.isConnected());
        // Either or both attempts may report a connection, hence at least 1 and not exactly 1.
        ASSERT_TRUE (waitFor ([&] { return link.made.load() >= 1; }, 2000));
        link.disconnect (-1, juce::InterprocessConnection::Notify::no);
        EXPECT_FALSE (link.isConnected());
    }
}

//==============================================================================
namespace
{
    class JuceEnd : public juce::InterprocessConnection
    {
    public:
        // false makes JUCE call back on the connection's own thread. Callbacks sent to the message
        // thread would not arrive during waitFor, which does not run the loop.
        JuceEnd() : juce::InterprocessConnection (false) {}
        ~JuceEnd() override { disconnect(); }

        std::mutex lock;
        std::vector<std::string> received;

        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived (const juce::MemoryBlock& m) override
        {
            std::lock_guard<std::mutex> sl (lock);
            received.emplace_back (static_cast<const char*> (m.getData()), m.getSize());
        }
    };

    class JuceServer : public juce::InterprocessConnectionServer
    {
    public:
        std::unique_ptr<JuceEnd> end;
        std::atomic<bool> accepted { false };

        // end keeps ownership and JUCE gets a plain pointer. accepted is set last, so once the
        // test sees true it can use end.
        juce::InterprocessConnection* createConnectionObject() override
        {
            end = std::make_unique<JuceEnd>();
            accepted = true;
            return end.get();
        }
    };
}

TEST (FramedLink, InteroperatesWithJuceInterprocessConnectionBothWays)
{
    JuceServer juceServer;
    ASSERT_TRUE (juceServer.beginWaitingForSocket (0, "127.0.0.1"));

    TestLink link;
    ASSERT_TRUE (link.connectToSocket ("127.0.0.1", juceServer.getBoundPort(), 6000));
    ASSERT_TRUE (waitFor ([&] { return juceServer.accepted.load(); }, 3000));

    // Too large for a single small read, so the receiver has to piece one frame together from
    // parts.
    const std::string big (300000, 'b');
    ASSERT_TRUE (link.sendFrame ("hello", 5));
    ASSERT_TRUE (link.sendFrame (big.data(), big.size()));
    ASSERT_TRUE (waitFor ([&] { std::lock_guard<std::mutex> sl (juceServer.end->lock); return juceServer.end->received.size() == 2; }, 3000));
    EXPECT_EQ (juceServer.end->received[0], "hello");
    EXPECT_EQ (juceServer.end->received[1], big);

    juce::MemoryBlock reply ("back", 4);
    ASSERT_TRUE (juceServer.end->sendMessage (reply));
    ASSERT_TRUE (waitFor ([&] { return link.count() == 1; }, 3000));
    EXPECT_EQ (link.received[0], "back");

    juceServer.end->disconnect();
    EXPECT_TRUE (link.lostEvent.wait (3000));
    // Stops accepting while end still exists; as a member it is destroyed before the base class.
    juceServer.stop();
}

TEST (FramedListener, AcceptsOnLoopbackAndHandsEachSocketToItsOwnConnection)
{
    std::mutex lock;
    std::vector<std::unique_ptr<TestLink>> accepted;

    // accepted owns the connections and the listener gets plain pointers. The vector is declared
    // before listener and so outlives it, and unique_ptr keeps each address fixed as the vector
    // grows.
    FramedListener listener ([&]
    {
        std::lock_guard<std::mutex> sl (lock);
        accepted.push_back (std::make_unique<TestLink>());
        return accepted.back().get();
    });

    ASSERT_TRUE (listener.beginListening (0));
    ASSERT_GT (listener.getBoundPort(), 0);

    TestLink a, b;
    ASSERT_TRUE (a.connectToSocket ("127.0.0.1", listener.getBoundPort(), 6000));
    ASSERT_TRUE (b.connectToSocket ("127.0.0.1", listener.getBoundPort(), 6000));
    ASSERT_TRUE (waitFor ([&] { std::lock_guard<std::mutex> sl (lock); return accepted.size() == 2 && accepted[1]->made == 1; }, 3000));

    ASSERT_TRUE (a.sendFrame ("from a", 6));
    // The order of acceptance is not assumed: a sum of 1 shows that the frame reached one
    // connection and not both.
    ASSERT_TRUE (waitFor ([&] { std::lock_guard<std::mutex> sl (lock); return accepted[0]->count() + accepted[1]->count() == 1; }, 3000));

    // Another listener cannot take the same port.
    FramedListener second ([] { return nullptr; });
    EXPECT_FALSE (second.beginListening (listener.getBoundPort()));

    listener.stop();
    EXPECT_FALSE (listener.isListening());
}
