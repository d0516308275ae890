// Login, connect, grant, refusal, failures and loss of the link, end to end against the
// stand-in website and the stand-in audio server on loopback.

#include "testing/SessionTestAccess.h"
#include "testing/SessionTestSupport.h"
#include "testing/StreamSessionAccess.h"

#include "StandinServer.h"
#include "StandinWebsite.h"

#include <boost/asio/ip/tcp.hpp>

using namespace sessiontest;
using Msg = ClientAudio::msg_base;

namespace
{
    const juce::String email = "player@example.com";
    const juce::String plainPassword = "Tr0mbone-Secret!";

    juce::String passwordB64() { return juce::Base64::toBase64 (plainPassword); }

    class ConnectTest : public ::testing::Test
    {
    public:
        juce::TemporaryFile folder;
        juce::String credential = "test:" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        StandinWebsite site { credential };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<SessionTestAccess> access;
        std::unique_ptr<LogCapture> logs;
        ActionRecorder actions;

        void SetUp() override { make(); }

        void make (int senderWatchdogMs = 90000)
        {
            folder.getFile().createDirectory();
            auto options = optionsIn (folder.getFile());
            options.websiteBase = site.getBaseUrl();
            options.websiteCredential = credential;
            options.senderWatchdogMs = senderWatchdogMs;
            processor = std::make_unique<MainProcessor> (options);
            processor->prepareToPlay (48000.0, 512);
            access = std::make_unique<SessionTestAccess> (session());
            logs = std::make_unique<LogCapture> (session().getLogger());
            session().addActionListener (&actions);

            auto& settings = session().getUserSettings();
            settings.setValue ("email", email);
            settings.setValue ("password", passwordB64());
            settings.setValue ("setServerAddr", "yes");
            settings.setValue ("serverAddr", "127.0.0.1");
            settings.setValue ("serverPort", server.getPort());
        }

        void TearDown() override
        {
            session().removeActionListener (&actions);
            logs.reset();
            access.reset();
            processor.reset();
            folder.getFile().deleteRecursively();
        }

        Session& session() { return processor->getSession(); }

        void connect()
        {
            auto* s = &session();
            session().getThreadPool().addJob ([s] { s->connectToServer(); });
        }

        bool waitState (int state, int ms = 8000)
        {
            return pumpUntil ([&] { return session().getConnectionState() == state; }, ms);
        }

        bool waitAction (const juce::String& text, int ms = 8000)
        {
            return pumpUntil ([&] { return actions.texts.contains (text); }, ms);
        }

        juce::AudioBuffer<float>& buffer512()
        {
            audio.setSize (2, 512, false, false, true);
            audio.clear();
            return audio;
        }

        juce::AudioBuffer<float> audio;
    };
}

//==============================================================================
TEST_F (ConnectTest, LoginConnectGrantThenServerCloseThenReconnect)
{
    connect();
    ASSERT_TRUE (waitState (2)) << session().getStatusText();
    ASSERT_TRUE (waitAction ("server connected"));

    // The website saw the login form with the stored Base64 text, and nothing else.
    const auto logins = site.getRequests ("wp-json/xqj/v1/user");
    ASSERT_EQ (logins.size(), 1u);
    EXPECT_TRUE (logins[0].credentialMatched);
    EXPECT_EQ (logins[0].fields["email"], email);
    EXPECT_EQ (logins[0].fields["password"], passwordB64());

    // CONN_REQ first, with the account summary and without a password.
    ASSERT_TRUE (server.waitFor (Msg::SET_CODEC, 3000));
    const auto received = server.messages();
    ASSERT_FALSE (received.empty());
    const auto& req = received.front().msg;
    ASSERT_TRUE (req.has_conn_req());
    EXPECT_EQ (req.conn_req().email(), email.toStdString());
    EXPECT_EQ (req.conn_req().num_input(), 2);
    EXPECT_EQ (req.conn_req().num_output(), 2);
    EXPECT_TRUE (req.conn_req().user_info().auth());
    EXPECT_EQ (req.conn_req().user_info().credits(), 25.5);
    EXPECT_EQ (req.conn_req().host_version(), "Test Host");
    EXPECT_TRUE (server.getProtocolFaults().empty());

    std::vector<int> order;
    for (const auto& r : received)
        order.push_back ((int) r.msg.id());
    const std::vector<int> expected { Msg::CONN_REQ, Msg::PING_REQ, Msg::CONFIGURE, Msg::PLAYBACK_STATUS, Msg::CLIENT_INFO, Msg::SET_CODEC };
    ASSERT_GE (order.size(), expected.size());
    EXPECT_EQ (std::vector<int> (order.begin(), order.begin() + (long) expected.size()), expected);

    EXPECT_EQ (session().getStatusText(), "Connected");
    EXPECT_EQ (session().getEquipMap().size(), 10u);
    EXPECT_TRUE (pumpUntil ([&] { return session().getEquip (8) != nullptr && session().getEquip (8)->status.load() == 7; }, 3000));
    EXPECT_FLOAT_EQ (session().credits.load(), 25.5f);
    EXPECT_EQ (session().getSubscriptions().size(), 1u);
    EXPECT_TRUE (access->isTickRunning());
    EXPECT_TRUE (access->isPingRunning());

    const auto iEquip = actions.texts.indexOf ("server equip list updated");
    const auto iConnected = actions.texts.indexOf ("server connected");
    EXPECT_TRUE (iEquip >= 0 && iEquip < iConnected);

    // The server closes: the overview's loss handling. At the stream reset the state is already
    // 0 and the status changed, while credits and equipment go only after it.
    struct AtReset { int state = -1; juce::String status; size_t units = 0; float credits = -1.0f; };
    auto atReset = std::make_shared<AtReset>();
    const auto linesBefore = logs->get();
    logs.reset();
    auto* s = &session();
    session().getLogger().setTap ([atReset, s] (const juce::String& line)
    {
        if (line.contains (" reset, type: 0") && atReset->state < 0)
        {
            atReset->state = s->getConnectionState();
            atReset->status = s->getStatusText();
            atReset->units = s->getEquipMap().size();
            atReset->credits = s->credits.load();
        }
    });

    actions.texts.clear();
    server.closeClient();
    ASSERT_TRUE (waitState (0));
    ASSERT_TRUE (waitAction ("server disconnected"));
    EXPECT_EQ (session().getStatusText(), "Connection to audio server lost") << "the user did not ask for it";
    // The records go after the broadcast, on the session thread.
    EXPECT_TRUE (pumpUntil ([&] { return session().getEquipMap().empty() && session().getChainMap().empty()
                                         && session().credits.load() == 0.0f; }, 3000));
    EXPECT_FALSE (session().isConnected());
    EXPECT_FALSE (access->isTickRunning());
    EXPECT_FALSE (access->isPingRunning());
    EXPECT_FALSE (access->getSender().isStarted());
    EXPECT_TRUE (actions.texts.contains ("session reset"));
    EXPECT_LT (actions.texts.indexOf ("session reset"), actions.texts.indexOf ("server disconnected"));
    session().getLogger().setTap (nullptr);
    EXPECT_EQ (atReset->state, 0);
    EXPECT_EQ (atReset->status, "Connection to audio server lost");
    EXPECT_EQ (atReset->units, 10u);
    EXPECT_FLOAT_EQ (atReset->credits, 25.5f);
    logs.reset();
    logs = std::make_unique<LogCapture> (session().getLogger());

    // Sends after the loss are dropped by the sender, and logged.
    session().send (message (Msg::SET_CONTROL));
    EXPECT_TRUE (logs->contains (" Sender: dropping message (not connected), id=SET_CONTROL"));

    // And again.
    server.clear();
    connect();
    ASSERT_TRUE (waitState (2));
    EXPECT_EQ (server.getConnectionCount(), 2);
    ASSERT_TRUE (server.waitFor (Msg::CONN_REQ, 3000));

    // The CONNECTION tab's disconnect, on the message thread.
    actions.texts.clear();
    session().disconnect();
    EXPECT_FALSE (session().isConnected());
    ASSERT_TRUE (waitState (0));
    ASSERT_TRUE (waitAction ("server disconnected"));
    EXPECT_TRUE (server.waitForNoClient (3000));

    // The password never left the login call: not in user.xml, the log or any message.
    const auto lines = logs->get();
    session().removeActionListener (&actions);
    logs.reset();
    access.reset();
    processor.reset();
    const auto userXml = folder.getFile().getChildFile ("user/user.xml").loadFileAsString();
    EXPECT_TRUE (userXml.contains ("player@example.com"));
    EXPECT_FALSE (userXml.contains (plainPassword));
    EXPECT_FALSE (userXml.contains (passwordB64()));

    for (const auto& line : linesBefore)
        EXPECT_FALSE (line.contains (plainPassword) || line.contains (passwordB64())) << line;

    for (const auto& line : lines)
        EXPECT_FALSE (line.contains (plainPassword) || line.contains (passwordB64())) << line;

    for (const auto& r : server.messages())
        EXPECT_EQ (r.raw.find (passwordB64().toStdString()), std::string::npos);

    processor = std::make_unique<MainProcessor> (optionsIn (folder.getFile()));   // for TearDown
    session().addActionListener (&actions);
}

TEST_F (ConnectTest, RefusalsAreShownAndTheLinkClosed)
{
    struct Case { std::string info; juce::String status; };
    const Case cases[] =
    {
        { "invalid channel count", "Invalid number of audio channels" },
        { "blocked", "Account blocked" },
        { "closed for the night", "Connection refused by server: closed for the night" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.info);
        server.setAnswer (StandinServer::Answer::refuse, c.info);
        const auto before = server.getConnectionCount();
        connect();
        ASSERT_TRUE (pumpUntil ([&] { return server.getConnectionCount() > before && session().getStatusText() == c.status; }, 8000))
            << session().getStatusText();
        ASSERT_TRUE (waitState (0));
        EXPECT_TRUE (server.waitForNoClient (3000));
        EXPECT_TRUE (session().getEquipMap().empty());
        // The next case connects only once this link is gone: a connect while the session still
        // counts the refused link as connected returns without a try.
        ASSERT_TRUE (pumpUntil ([&] { return ! session().isConnected() && ! access->getSender().isStarted(); }, 8000));
    }
}

TEST_F (ConnectTest, WebsiteAndServerFailuresSetTheirStatusText)
{
    struct Case
    {
        const char* name;
        std::function<void (ConnectTest&)> arrange;
        juce::String status;
    };

    const Case cases[] =
    {
        { "authorisation refused", [] (ConnectTest& t) { t.site.setBody (StandinWebsite::Endpoint::login, R"({"auth": "no"})"); },
          "Authorization failure, check email or password" },
        { "website error", [] (ConnectTest& t) { t.site.setMode (StandinWebsite::Endpoint::login, StandinWebsite::ReplyMode::serverError); },
          "Cannot connect to website, try again later" },
        { "reply not JSON", [] (ConnectTest& t) { t.site.setMode (StandinWebsite::Endpoint::login, StandinWebsite::ReplyMode::notJson); },
          "Cannot connect to website, try again later" },
        { "e-mail without @", [] (ConnectTest& t) { t.session().getUserSettings().setValue ("email", "nobody"); },
          "Cannot connect to website, invalid email" },
        { "server port closed", [] (ConnectTest& t) { t.session().getUserSettings().setValue ("serverPort", 1); },
          "Audio server is currently unavailable" },
        { "server address empty", [] (ConnectTest& t) { t.session().getUserSettings().setValue ("serverAddr", ""); },
          "Audio server is currently unavailable" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        site.resetReplies();
        session().getUserSettings().setValue ("email", email);
        session().getUserSettings().setValue ("serverAddr", "127.0.0.1");
        session().getUserSettings().setValue ("serverPort", server.getPort());
        c.arrange (*this);
        actions.texts.clear();
        logs->clear();

        connect();
        ASSERT_TRUE (waitAction ("connect failed"));
        EXPECT_EQ (session().getStatusText(), c.status);
        EXPECT_TRUE (logs->contains (" session, connect, " + c.status));
        EXPECT_EQ (session().getConnectionState(), 0);
    }

    EXPECT_EQ (server.getConnectionCount(), 0);
}

TEST_F (ConnectTest, AServerThatNeverAnswersTimesOut)
{
    server.setAnswer (StandinServer::Answer::never);
    connect();
    ASSERT_TRUE (waitState (1));
    ASSERT_TRUE (server.waitFor (Msg::CONN_REQ, 3000));

    access->grantTimeout();   // what the 10000 ms grant timer posts
    ASSERT_TRUE (waitAction ("connect failed"));
    EXPECT_EQ (session().getStatusText(), "Audio server is currently unavailable");
    ASSERT_TRUE (waitState (0));
    EXPECT_TRUE (server.waitForNoClient (3000));
}

TEST_F (ConnectTest, MalformedFramesFromTheServerCloseTheLinkAndBadPayloadsAreDropped)
{
    connect();
    ASSERT_TRUE (waitState (2));

    // An unparsable payload (invalid UTF-8 in a string) is dropped; the link stays.
    std::string bad;
    bad += (char) 0x08; bad += (char) 26;                 // id 26
    bad += (char) 0xe2; bad += (char) 0x03;               // member field 28, length 3
    bad += (char) 0x1a; bad += (char) 0x01; bad += (char) 0xff;   // msg: one byte 0xFF
    ASSERT_TRUE (server.sendRaw (StandinServer::frame (bad)));
    ASSERT_TRUE (pumpUntil ([&] { return logs->contains (" session, bad message, size: 7"); }, 3000));
    EXPECT_EQ (session().getConnectionState(), 2);

    // Server texts with control characters are cut and cleaned before they reach a log line.
    server.sendSplash (true, false, "line one\r\nline two");
    ASSERT_TRUE (pumpUntil ([&] { return session().getNoticeText().isNotEmpty(); }, 3000));

    ASSERT_TRUE (server.sendRaw (StandinServer::frame ("xyz", 0x0BADF00D)));
    ASSERT_TRUE (waitState (0));
    ASSERT_TRUE (waitAction ("server disconnected"));
    EXPECT_TRUE (logs->contains (" session, link error, wrong magic number, closing"));
    EXPECT_TRUE (pumpUntil ([&] { return session().getEquipMap().empty(); }, 3000));
}

TEST_F (ConnectTest, AWriteThatHangsTripsTheWatchdogAndLosesTheLink)
{
    TearDown();
    make (300);

    connect();
    ASSERT_TRUE (waitState (2));
    server.setStopReading (true);

    // Big MIDI dumps fill the socket buffers until one write cannot finish.
    std::vector<juce::uint8> dump (1 << 20, 0x42);
    for (int i = 0; i < 64 && session().getConnectionState() == 2; ++i)
        session().sendMidi (8, dump.data(), (int) dump.size());

    ASSERT_TRUE (waitState (0, 15000));
    ASSERT_TRUE (waitAction ("server disconnected"));
    EXPECT_TRUE (logs->contains (" Sender: write watchdog"));
    server.setStopReading (false);
}

TEST_F (ConnectTest, ReservationsAndSubscriptionPricesFollowTheServer)
{
    connect();
    ASSERT_TRUE (waitState (2));
    ASSERT_TRUE (pumpUntil ([&] { auto u = session().getEquip (7); return u != nullptr && u->getLevel() == "Pro"; }, 3000));

    const auto unit5 = session().getEquip (5);
    const auto unit7 = session().getEquip (7);

    // The login's "Pro Monthly" holds two Pro devices: two Pro units are covered, a third is not.
    EXPECT_EQ (session().matchSubscriptionDevices ({ unit7 }), 0.0f);
    EXPECT_EQ (session().matchSubscriptionDevices ({ unit7, unit7, unit7 }), 15.0f);

    // Schedule prices: covered, free below the unit's limit, or base + whole 15-minute slots.
    const auto entries = session().matchScheduleSubscriptionDevices ({ unit5, unit7 }, 1000, 1000 + 3700);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].bookingId, 105);
    EXPECT_FLOAT_EQ (entries[0].price, 1.0f + 0.5f * 4);
    EXPECT_EQ (entries[1].price, 0.0f);

    ActionRecorder unitActions;
    unit5->addActionListener (&unitActions);

    const auto now = juce::Time::currentTimeMillis() / 1000;
    session().sendCalendarInfo (email, "UTC", { { unit5->bookingId, now + 3600, now + 7200, 3.0f, 0 } });
    ASSERT_TRUE (pumpUntil ([&] { return unit5->getReservations().size() == 1; }, 5000));
    EXPECT_TRUE (pumpUntil ([&] { return unitActions.texts.contains ("reservations updated"); }, 2000));
    const auto booked = unit5->getReservations().front();
    EXPECT_EQ (booked.email, email);
    EXPECT_EQ (booked.startMs, (now + 3600) * 1000);

    const auto calendar = server.messages (Msg::CALENDAR_INFO);
    ASSERT_EQ (calendar.size(), 1u);
    EXPECT_EQ (calendar[0].msg.calendar_info().reservations (0).tz(), "UTC");

    // Someone else's address cannot cancel it; the owner's can.
    session().sendReservationCancel (booked.id, unit5->bookingId, now + 3600, now + 7200, "intruder@example.org");
    ASSERT_TRUE (server.waitFor (Msg::RESERVATION_CANCEL, 3000));
    pump (200);
    EXPECT_EQ (unit5->getReservations().size(), 1u);

    session().sendReservationCancel (booked.id, unit5->bookingId, now + 3600, now + 7200, email);
    EXPECT_TRUE (pumpUntil ([&] { return unit5->getReservations().empty(); }, 5000));
    unit5->removeActionListener (&unitActions);
}

TEST_F (ConnectTest, DestroyingTheSessionEndsAConnectInProgress)
{
    // A listener whose backlog is full: further connects hang in the handshake.
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::acceptor full (io, asio::ip::tcp::endpoint (asio::ip::make_address ("127.0.0.1"), 0));
    full.listen (0);
    asio::ip::tcp::socket filler (io);
    filler.connect (full.local_endpoint());
    session().getUserSettings().setValue ("serverPort", full.local_endpoint().port());

    connect();
    ASSERT_TRUE (pumpUntil ([&] { return session().getStatusText() == "Connecting to audio server..."; }, 5000));

    session().removeActionListener (&actions);
    logs.reset();
    access.reset();
    const auto start = juce::Time::getMillisecondCounter();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);   // not the 6000 ms connect time-out

    processor = std::make_unique<MainProcessor> (optionsIn (folder.getFile()));   // for TearDown
    session().addActionListener (&actions);
}

TEST_F (ConnectTest, DestroyingAGrantedSessionWaitsForWorkStillRunningOnItsThread)
{
    // A tick still running on the "Session" thread reaches into the track-source server, so
    // nothing it uses may go before that thread has ended (a sanitiser build sees the overlap).
    connect();
    ASSERT_TRUE (waitState (2));

    access->postLateTick (100);
    session().removeActionListener (&actions);
    logs.reset();
    access.reset();
    processor.reset();

    processor = std::make_unique<MainProcessor> (optionsIn (folder.getFile()));   // for TearDown
    session().addActionListener (&actions);
}

//==============================================================================
// What belongs to one connection ends with it.

namespace
{
    /** Polls without running the message loop, so no tick is posted meanwhile. */
    bool waitWithoutTicks (const std::function<bool()>& condition, int ms = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (2);

        return condition();
    }
}

TEST_F (ConnectTest, AudioEventsOfALostConnectionAreNotHandledInTheNext)
{
    connect();
    ASSERT_TRUE (waitState (2));

    // The transport starts in the last block before the server closes; no tick reports it.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    session().processBlock (buffer, { true, true, 48000, false });
    server.closeClient();
    ASSERT_TRUE (waitWithoutTicks ([&] { return session().getConnectionState() == 0 && ! access->getSender().isStarted(); }));

    // Stopped while disconnected, then connected again and ticking.
    session().processBlock (buffer, { true, false, 48512, false });
    server.clear();
    connect();
    ASSERT_TRUE (waitState (2));
    access->tick();
    access->tick();
    ASSERT_TRUE (server.waitFor (Msg::QUEUE_SIZE, 3000));
    pump (100);

    EXPECT_TRUE (server.messages (Msg::START_PLAYBACK).empty());

    for (const auto& r : server.messages (Msg::PLAYBACK_STATUS))
        EXPECT_FALSE (r.msg.playback_status().playing());

    EXPECT_EQ (session().getConnectionState(), 2);
}

TEST_F (ConnectTest, ALinkLostBeforeTheGrantIsAFailedConnect)
{
    struct Case { const char* name; std::function<void (StandinServer&)> fault; };
    const Case cases[] =
    {
        { "the server closes", [] (StandinServer& s) { s.closeClient(); } },
        { "a framing fault", [] (StandinServer& s) { s.sendRaw (StandinServer::frame ("xyz", 0x0BADF00D)); } },
    };

    server.setAnswer (StandinServer::Answer::never);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        actions.texts.clear();
        logs->clear();
        server.clear();

        connect();
        ASSERT_TRUE (server.waitFor (Msg::CONN_REQ, 5000));
        ASSERT_TRUE (waitState (1));
        EXPECT_EQ (session().getStatusText(), "Connecting to audio server...");

        c.fault (server);
        ASSERT_TRUE (waitAction ("connect failed"));
        EXPECT_EQ (session().getStatusText(), "Audio server is currently unavailable");
        EXPECT_TRUE (logs->contains (" session, connect, Audio server is currently unavailable"));
        ASSERT_TRUE (waitState (0));
        ASSERT_TRUE (pumpUntil ([&] { return ! session().isConnected() && ! access->getSender().isStarted(); }, 3000));
    }
}

TEST_F (ConnectTest, WhatAConnectionMeasuredEndsWithIt)
{
    session().getUserSettings().setValue ("enableIdleTimeout", "yes");
    session().setDelaySize (2);   // 340 ms: a short way to the first shortfall
    server.setPingDelay (std::chrono::milliseconds (600));
    connect();
    ASSERT_TRUE (waitState (2));
    ASSERT_TRUE (pumpUntil ([&] { return session().roundTripMs.load() >= 550.0; }, 5000));

    ASSERT_TRUE (server.sendIdleStatus (3000, 60));
    ASSERT_TRUE (pumpUntil ([&] { return session().getTimeWarning().contains ("idle"); }, 3000));
    ASSERT_TRUE (server.sendAudioLinkInd (2, 0.5f, 0.25f, true, false, true));
    ASSERT_TRUE (pumpUntil ([&] { return session().getAudioLinkState (2).analogAvailable; }, 3000));

    // The server returns no audio and has none queued: the stream runs short again and again,
    // but no audio was ever expected, so neither side reports an underflow.
    double clock = 1.0;
    bool streamed = false, underflow = false;
    for (int64_t p = 0; p < 48000 * 2; p += 512)
    {
        SessionStreamTestAccess::setClock (session(), clock += 512 * 1000.0 / 48000.0);
        session().processBlock (buffer512(), { true, true, p, false });
        pump (1);
        streamed = streamed || session().getStreamState() == 2;
        underflow = underflow || session().downlinkUnderflow.load();
    }

    ASSERT_TRUE (streamed);
    EXPECT_FALSE (underflow);

    // What a miss would have left behind goes with the connection.
    session().downlinkUnderflow = true;
    session().uplinkUnderflow = true;

    server.closeClient();
    ASSERT_TRUE (waitState (0));
    ASSERT_TRUE (waitAction ("server disconnected"));
    EXPECT_FALSE (session().downlinkUnderflow.load());
    EXPECT_FALSE (session().uplinkUnderflow.load());
    EXPECT_EQ (session().getTimeWarning(), "");
    EXPECT_EQ (session().roundTripMs.load(), 0.0);
    EXPECT_FALSE (session().getAudioLinkState (2).analogAvailable);

    // The next connection's first round trip stands alone.
    server.setPingDelay (std::chrono::milliseconds (100));
    connect();
    ASSERT_TRUE (waitState (2));
    ASSERT_TRUE (pumpUntil ([&] { return session().roundTripMs.load() > 0.0; }, 5000));
    EXPECT_LT (session().roundTripMs.load(), 400.0);
    EXPECT_EQ (session().getTimeWarning(), "");
    EXPECT_FALSE (session().getAudioLinkState (2).analogAvailable);
}

TEST_F (ConnectTest, OverlappingConnectJobsMakeOneConnection)
{
    // Two clicks while the login is slow: both jobs are queued before either connects.
    site.setDelay (StandinWebsite::Endpoint::login, std::chrono::milliseconds (300));
    connect();
    connect();
    ASSERT_TRUE (waitState (2));
    ASSERT_TRUE (pumpUntil ([&] { return session().getThreadPool().getNumJobs() == 0; }, 8000));
    pump (300);

    EXPECT_EQ (server.getConnectionCount(), 1);
    EXPECT_EQ (site.getRequests ("wp-json/xqj/v1/user").size(), 1u);
    EXPECT_EQ (session().getConnectionState(), 2);
    EXPECT_EQ (server.messages (Msg::CONN_REQ).size(), 1u);
}

TEST_F (ConnectTest, AReconnectDuringTheLossHandlingGetsAWorkingLink)
{
    connect();
    ASSERT_TRUE (waitState (2));

    // The loss handling is held just after it has set the state to 0 (it next takes the audio
    // lock), which is when a connect job may see "not connected". Nothing else is queued for the
    // session thread then: no tick waits for the audio lock ahead of the loss.
    access->runOnSessionThread ([] {});

    {
        const ScopedAudioGate holdAudio (access->getAudioLock());
        server.closeClient();
        ASSERT_TRUE (waitWithoutTicks ([&] { return session().getConnectionState() == 0; }));

        server.clear();
        connect();
        // Either the new link is up (its CONN_REQ sent) while the old one's loss is still being
        // handled, or the connect job waits for that handling to end.
        ASSERT_TRUE (pumpUntil ([&] { return ! server.messages (Msg::CONN_REQ).empty() || access->isConnectWaitingForLoss(); }, 8000));
    }

    ASSERT_TRUE (waitState (2));
    EXPECT_EQ (session().getStatusText(), "Connected");
    EXPECT_TRUE (access->getSender().isStarted());
    EXPECT_TRUE (access->isTickRunning());

    // The grant's messages reach the server.
    EXPECT_TRUE (server.waitFor (Msg::SET_CODEC, 3000));
    EXPECT_EQ (server.getConnectionCount(), 2);
    EXPECT_FALSE (logs->contains ("dropping message (not connected)"));
}

TEST_F (ConnectTest, DestroyingTheSessionWhileItsThreadClosesTheLinkAndPostsWork)
{
    // The session thread keeps closing the link and posting work to the message thread while
    // the destructor closes the same socket and ends the session's life token (a sanitiser
    // build sees any overlap that no lock orders).
    connect();
    ASSERT_TRUE (waitState (2));

    auto* s = &session();
    std::atomic<bool> started { false };
    access->postToSessionThread ([s, &started]
    {
        SessionTestAccess here (*s);
        started = true;

        for (const auto end = juce::Time::getMillisecondCounter() + 300; juce::Time::getMillisecondCounter() < end;)
        {
            here.closeLinkHere();
            here.postToMessageThreadHere ([] {});
        }
    });

    ASSERT_TRUE (waitWithoutTicks ([&] { return started.load(); }));
    session().removeActionListener (&actions);
    logs.reset();
    access.reset();
    processor.reset();
    pump (50);   // what was posted to the message thread finds the session gone and does nothing

    processor = std::make_unique<MainProcessor> (optionsIn (folder.getFile()));   // for TearDown
    session().addActionListener (&actions);
}
