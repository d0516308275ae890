// The dispatcher, the grant, the send path and the senders of a real Session, with its
// messages collected by a sink instead of a socket.

#include "testing/SessionTestAccess.h"
#include "testing/SessionTestSupport.h"

#include "MessageIds.h"
#include "StandinServer.h"

using namespace sessiontest;
using Msg = ClientAudio::msg_base;

namespace
{
    // Runs each test against a full MainProcessor built on its own temporary folder. Outgoing
    // traffic ends in the sink, incoming messages are fed in through access, and effects that are
    // not visible on the session itself are read from the captured log and the recorded action
    // broadcasts. GoogleTest constructs a new fixture per test, so connection state, settings and
    // rack contents do not pass from one test to another.
    class DispatchTest : public ::testing::Test
    {
    protected:
        juce::TemporaryFile folder;
        // The same object goes to the processor through its options, so what the session sends is
        // what the tests read back here. It must exist before the processor is constructed.
        std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<SessionTestAccess> access;
        std::unique_ptr<LogCapture> logs;
        ActionRecorder actions;

        // The order matters. The folder and the sink have to be ready when the options are used to
        // construct the processor, and access, logs and the listener all need the session that the
        // processor owns.
        void SetUp() override
        {
            folder.getFile().createDirectory();
            auto options = optionsIn (folder.getFile());
            options.sink = sink;
            processor = std::make_unique<MainProcessor> (options);
            // This rate and block size are the host format that a later grant reports to the
            // server. Tests that need another rate call prepareToPlay again before they grant.
            processor->prepareToPlay (48000.0, 512);
            access = std::make_unique<SessionTestAccess> (session());
            logs = std::make_unique<LogCapture> (session().getLogger());
            session().addActionListener (&actions);
        }

        // Undoes SetUp in reverse. The listener is removed while the session still exists, then
        // the two helpers built on the session are dropped before the processor that owns it is
        // destroyed. The folder goes last, once the processor no longer uses it.
        void TearDown() override
        {
            session().removeActionListener (&actions);
            logs.reset();
            access.reset();
            processor.reset();
            // The folder may hold files by now, and a directory with contents is not removed by a
            // plain delete, so the contents are deleted along with it.
            folder.getFile().deleteRecursively();
        }

        // Valid only between SetUp and TearDown, since it dereferences the processor.
        Session& session() { return processor->getSession(); }

        // Takes the session from any state to connected. State 1, a connection attempt, has to be
        // forced first because a CONN_RSP that arrives in state 0 is rejected. The tests read the
        // resulting state straight after the call, without pumping.
        void grant (const std::string& serverName = "Halvorin")
        {
            access->forceConnectionState (1);
            access->deliver (fixtureGrant (serverName));
        }

        // Ids in the order of sending, so the result can be compared as a sequence as well as
        // searched.
        std::vector<int> sentIds() const { return sink->ids(); }
    };

    // For tests that care whether a message went out but not at which position.
    bool hasId (const std::vector<int>& ids, int id)
    {
        return std::find (ids.begin(), ids.end(), id) != ids.end();
    }
}

//==============================================================================
TEST_F (DispatchTest, GrantBuildsRecordsThenSendsInOrderAndBroadcasts)
{
    grant();

    EXPECT_EQ (session().getConnectionState(), 2);
    EXPECT_EQ (session().getStatusText(), "Connected");
    EXPECT_EQ (session().getServerName(), "Halvorin");

    // The ordered grant steps: ping at once, the rack, the transport, then the stream reset.
    const auto ids = sentIds();
    // The whole sequence is compared, so an extra, missing or repeated message fails as well as a
    // wrong order. The final stream reset shows up here as the pair CLIENT_INFO and SET_CODEC.
    const std::vector<int> expected { Msg::PING_REQ, Msg::CONFIGURE, Msg::PLAYBACK_STATUS, Msg::CLIENT_INFO, Msg::SET_CODEC };
    EXPECT_EQ (ids, expected);
    // The first entry is the ping, which is handed over as immediate instead of waiting in the
    // queue.
    EXPECT_TRUE (sink->all().front().immediate);

    // Index 3 is CLIENT_INFO by the sequence checked above. Its figures must equal those given to
    // prepareToPlay in SetUp.
    const auto clientInfo = sink->all()[3].msg->client_info();
    EXPECT_EQ (clientInfo.sample_rate(), 48000.0);
    EXPECT_EQ (clientInfo.block_size(), 512);

    // Records: ten units, the chain with its first and last unit marked, unknown models flagged.
    EXPECT_EQ (session().getEquipMap().size(), 10u);
    const auto chains = session().getChainMap();
    ASSERT_EQ (chains.size(), 1u);
    // Chains are keyed by their own id, here 3, not by a unit id. This one runs from unit 11 to
    // unit 12, and the two marks sit on the unit records themselves.
    EXPECT_EQ (chains.at (3)->getFirstUnitId(), 11);
    EXPECT_TRUE (session().getEquip (11)->startsChain.load());
    EXPECT_TRUE (session().getEquip (12)->endsChain.load());
    EXPECT_TRUE (session().getEquip (13)->needsPluginUpdate);    // FOO_NEW: not in the catalogue
    EXPECT_FALSE (session().getEquip (12)->needsPluginUpdate);   // MY_ADDA: a model without controls
    EXPECT_FALSE (session().getEquip (5)->needsPluginUpdate);
    EXPECT_EQ (session().getEquip (7)->meterValues.size(), 8);

    // The list is ordered by long name.
    const auto list = session().getEquipList();
    ASSERT_EQ (list.size(), 10u);
    // Neighbours are compared pairwise with less-or-equal, so units that share a long name are
    // allowed in either order.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LE (list[i - 1]->getLongName().compare (list[i]->getLongName()), 0);

    // Broadcasts arrive through the message loop, so the test has to pump until the last one of
    // interest is there. The earlier ones have been recorded by then and their positions can be
    // compared.
    ASSERT_TRUE (pumpUntil ([&] { return actions.texts.contains ("server connected"); }, 2000));
    const auto equipIndex = actions.texts.indexOf ("server equip list updated");
    const auto connectedIndex = actions.texts.indexOf ("server connected");
    // A missing text gives index -1, which would pass the less-than check below, so presence has
    // to be checked separately.
    EXPECT_GE (equipIndex, 0);
    EXPECT_LT (equipIndex, connectedIndex);
    EXPECT_TRUE (actions.texts.contains ("session reset"));
    EXPECT_TRUE (logs->contains (" conn rsp, granted: 1, num equip: 10"));
}

// The server name passed to the grant selects this behaviour. With the ordinary name the grant
// ends in a stream reset and keeps the host format, while here the stored format is moved to one
// that matches the host's rate.
TEST_F (DispatchTest, PartnerServerFollowsTheDawRateWithACodecChangeInsteadOfAReset)
{
    session().getUserSettings().setValue ("format", 6);   // FLAC 16 bit at 48000
    // The host rate has to change before the grant, because the grant is where the rate and the
    // stored format are compared. Format 6 stands for 48000 and the host now runs at 96000, so the
    // setting ends up as 4 and the codec message asks for 96000 at 24 bit.
    processor->prepareToPlay (96000.0, 512);
    grant ("Riraz Idodar");

    EXPECT_EQ (session().getUserSettings().getIntValue ("format"), 4);
    const auto ids = sentIds();
    // A stream reset sends CLIENT_INFO, as the ordinary grant shows, so its absence proves that no
    // reset took place.
    EXPECT_FALSE (hasId (ids, Msg::CLIENT_INFO));
    ASSERT_TRUE (hasId (ids, Msg::SET_CODEC));
    // SET_CODEC is also the last message of this grant, so it can be read from the back of the
    // list.
    EXPECT_EQ (sink->all().back().msg->set_codec().sample_rate(), 96000.0);
    EXPECT_EQ (sink->all().back().msg->set_codec().depth(), 24);
}

// Follows the referral source through two requests with a grant between them. The first request
// carries it, the grant stores the delivered mark in the user settings, and the second request
// leaves the field empty even though the setting itself is still filled in.
TEST_F (DispatchTest, ReferralSourceGoesOutOnceAndIsThenMarkedDelivered)
{
    session().getUserSettings().setValue ("referralSource", "podcast");
    access->forceConnectionState (1);
    session().sendConnReq();
    ASSERT_EQ (sink->all().size(), 1u);
    EXPECT_EQ (sink->all()[0].msg->conn_req().referral_source(), "podcast");
    EXPECT_EQ (sink->all()[0].msg->conn_req().version(), 525063);
    EXPECT_EQ (sink->all()[0].msg->conn_req().client_code(), 913);
    EXPECT_TRUE (sink->all()[0].msg->conn_req().password().empty());
    EXPECT_EQ (sink->all()[0].msg->conn_req().plugin_name(), "Ferrolux");

    // The mark is written while the response is handled, which the log line with its "conn rsp"
    // prefix shows. A request that has only been sent is not yet proof of delivery.
    access->deliver (fixtureGrant());
    EXPECT_EQ (session().getUserSettings().getValue ("referralSourceSent"), "yes");
    EXPECT_TRUE (logs->contains (" conn rsp, referral source delivered: podcast"));

    // Clearing the sink makes the second request entry 0 again.
    sink->clear();
    session().sendConnReq();
    EXPECT_TRUE (sink->all()[0].msg->conn_req().referral_source().empty());
}

TEST_F (DispatchTest, GrantSkipsBadUnitIdsAndKeepsTheFirstOfDuplicates)
{
    auto msg = fixtureGrant();
    auto* list = msg->mutable_conn_rsp()->mutable_equip_list();
    // Get returns a reference into the list, and auto turns it into a separate copy. Renaming the
    // copy therefore leaves the first row as it was, and the two rows differ only in their long
    // name.
    auto dup = list->Get (0);
    dup.set_long_name ("Duplicate");
    *list->Add() = dup;
    // 200 is the value that rack positions use for an empty side, so it can never name a unit. The
    // same copy is reused below with a negative id. The three added rows must leave the record
    // count at ten.
    auto bad = list->Get (0);
    bad.set_equip_id (200);
    *list->Add() = bad;
    bad.set_equip_id (-4);
    *list->Add() = bad;

    auto* chain = msg->mutable_conn_rsp()->add_chain_list();   // twelve rows: nine are kept
    chain->set_chain_id (9);
    for (int i = 0; i < 12; ++i) { auto* r = chain->add_rows(); r->set_left (5); r->set_right (6); }
    msg->mutable_conn_rsp()->add_chain_list()->set_chain_id (10);   // no rows: no chain

    access->forceConnectionState (1);
    access->deliver (msg);

    EXPECT_EQ (session().getEquipMap().size(), 10u);
    // The name shows which of the two rows won: the earlier one, not "Duplicate".
    EXPECT_EQ (session().getEquip (5)->getLongName(), "Bus Compressor (#1)");
    EXPECT_EQ (session().getEquip (200), nullptr);
    EXPECT_EQ (session().getEquip (-4), nullptr);
    const auto chains = session().getChainMap();
    EXPECT_EQ (chains.at (9)->rows.size(), 9u);
    EXPECT_EQ (chains.count (10), 0u);
}

//==============================================================================
TEST_F (DispatchTest, RefusalsShowTheirTextAndUnknownReasonsNameTheRefusal)
{
    struct Case { std::string info; juce::String status; };
    const Case cases[] =
    {
        { "invalid plugin version",      "Plugin update required - see website download page" },
        { "invalid channel count",       "Invalid number of audio channels" },
        { "banned",                      "Account blocked, temporary or banned email address" },
        { "blocked, too many accounts",  "Account blocked, maximum number of accounts exceeded" },
        { "blocked, too many computers", "Account blocked, computer limit exceeded" },
        { "blocked",                     "Account blocked" },
        { "Banned",                      "Connection refused by server: Banned" },
        { "",                            "Connection refused by server" },
        { "maintenance\r\nwindow",       "Connection refused by server: maintenance??window" },
    };

    for (const auto& c : cases)
    {
        // Overwrites the text left by the previous case, so a refusal that set no status could not
        // pass on an old one.
        session().setStatusText ("Connecting to audio server...");
        // Needed for every case, since a refusal does not leave the session connected and the next
        // response has to meet a connection attempt again.
        access->forceConnectionState (1);
        auto msg = message (Msg::CONN_RSP);
        msg->mutable_conn_rsp()->set_granted (false);
        msg->mutable_conn_rsp()->set_info (c.info);
        access->deliver (msg);

        EXPECT_EQ (session().getStatusText(), c.status) << c.info;
        // Only the connected state is excluded. Which other state follows a refusal is left open
        // here.
        EXPECT_NE (session().getConnectionState(), 2) << c.info;
        EXPECT_TRUE (session().getEquipMap().empty());
    }
}

//==============================================================================
TEST_F (DispatchTest, DispatchTableOfServerMessages)
{
    grant();
    // Lets broadcasts still queued from the grant arrive before the first case starts.
    pump (50);

    // One row of the table. The loop below runs before, then delivers the result of make, then
    // runs check. The rows share one session, so values carry over from row to row, and a row that
    // depends on a certain starting value sets it in before.
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<Msg>()> make;
        std::function<void (Session&, SessionTestAccess&)> before;
        std::function<void (Session&, LogCapture&, ActionRecorder&)> check;
    };

    auto none = [] (Session&, SessionTestAccess&) {};

    // Order counts for some rows. The two QUEUE_SIZE rows in stream state 2 are an example: a
    // level of 0.0 with the underflow flag comes first and must not count as an underflow, as no
    // audio was held yet, while 85.0 with the same flag then does. The meter rows likewise rely on
    // slots that no earlier row has written.
    const std::vector<Case> cases =
    {
        { "STATUS_RSP stores credits, cost and unit statuses",
          [] { auto m = message (Msg::STATUS_RSP);
               m->mutable_status_rsp()->set_credits (12.5f);
               m->mutable_status_rsp()->set_cost (3.0f);
               for (const auto& s : StandinServer::defaultStatuses (juce::Time::currentTimeMillis()))
                   *m->mutable_status_rsp()->add_status_list() = s;
               // A status for an id without a unit rides along. It must not disturb the values
               // checked for the real units.
               auto* junk = m->mutable_status_rsp()->add_status_list(); junk->set_equip_id (200); junk->set_availability (ClientAudio::equip_status::OUT_FOR_REPAIR);
               return m; },
          none,
          [] (Session& s, LogCapture&, ActionRecorder&)
          {
              EXPECT_FLOAT_EQ (s.credits.load(), 12.5f);
              EXPECT_FLOAT_EQ (s.costPerHour.load(), 3.0f);
              EXPECT_EQ (s.getEquip (5)->status.load(), 5);
              EXPECT_EQ (s.getEquip (7)->getLevel(), "Pro");
              EXPECT_FLOAT_EQ (s.getEquip (7)->minutesPerCredit.load(), 4.0f);
              EXPECT_EQ (s.getEquip (7)->previewTime.load(), 22500);
              EXPECT_EQ (s.getEquip (10)->timeBankSecs.load(), 500000);
              EXPECT_EQ (s.getEquip (9)->usage.load(), 1);
              EXPECT_EQ (s.getEquip (13)->status.load(), 6);   // needs an update: status stays
              EXPECT_EQ (s.getEquip (6)->getReservations().size(), 1u);
          } },

        { "STATUS_RSP with NaN credits keeps the old figures",
          [] { auto m = message (Msg::STATUS_RSP);
               // One figure is NaN and the other infinite, so both kinds of non-finite number are
               // covered.
               m->mutable_status_rsp()->set_credits (std::numeric_limits<float>::quiet_NaN());
               m->mutable_status_rsp()->set_cost (std::numeric_limits<float>::infinity());
               // Recognisable figures are set first, so that keeping the old value can be told
               // apart from resetting it to zero.
               return m; },
          [] (Session& s, SessionTestAccess&) { s.credits = 7.0f; s.costPerHour = 1.0f; },
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_EQ (s.credits.load(), 7.0f); EXPECT_EQ (s.costPerHour.load(), 1.0f); } },

        { "CONFIGURE rebuilds the configured rack from known units",
          [] { auto m = message (Msg::CONFIGURE);
               // Covers both units known, only the left known, only the right known, and neither
               // known. An unknown id becomes 200, the empty side. When only the right one is
               // known it moves to the left, so 999 and 7 turn into 7 and 200. A row with no known
               // unit is kept as an empty position, which preserves the number of rows.
               for (auto [l, r] : std::vector<std::pair<int, int>> { { 5, 6 }, { 5, 999 }, { 999, 7 }, { 999, 998 } })
               { auto* row = m->mutable_configure()->add_rows(); row->set_left (l); row->set_right (r); }
               return m; },
          none,
          [] (Session& s, LogCapture& log, ActionRecorder& a)
          {
              auto& rack = s.getConfiguredRack();
              // Stops here on a wrong count, because the loop below reads four children.
              ASSERT_EQ (rack.getNumChildren(), 4);
              const int expected[4][2] = { { 5, 6 }, { 5, 200 }, { 7, 200 }, { 200, 200 } };
              for (int i = 0; i < 4; ++i)
              {
                  EXPECT_EQ ((int) rack.getChild (i).getProperty ("left"), expected[i][0]);
                  EXPECT_EQ ((int) rack.getChild (i).getProperty ("right"), expected[i][1]);
              }
              EXPECT_EQ ((int) rack.getChild (0).getProperty ("link"), 2);
              EXPECT_TRUE (log.contains (" received config"));
              EXPECT_TRUE (pumpUntil ([&] { return a.texts.contains ("received config"); }, 1000));
          } },

        { "SET_CODEC confirms the stream format",
          [] { auto m = message (Msg::SET_CODEC); m->mutable_set_codec()->set_type (0); m->mutable_set_codec()->set_depth (24); m->mutable_set_codec()->set_bit_rate (512001); return m; },
          [] (Session&, SessionTestAccess& a) { a.setCodecConfirmed (false); },
          [this] (Session&, LogCapture& log, ActionRecorder&)
          {
              // The flag was set to false in before, so a true value can only come from the
              // message. The check gets no access argument, which is why this lambda captures the
              // fixture.
              EXPECT_TRUE (access->isCodecConfirmed());
              EXPECT_TRUE (log.contains (" received set codec, type: 0, depth: 24, rate: 512001"));
          } },

        { "INDICATOR stores a meter value",
          [] { auto m = message (Msg::INDICATOR); m->mutable_indicator()->set_equip_id (5); m->mutable_indicator()->set_index (2); m->mutable_indicator()->set_value (0.75); return m; },
          none,
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_EQ (s.getEquip (5)->meterValues[2], 0.75); } },

        { "INDICATOR with 1.99 sets a display text and leaves the meters",
          [] { auto m = message (Msg::INDICATOR); m->mutable_indicator()->set_equip_id (5); m->mutable_indicator()->set_index (1); m->mutable_indicator()->set_value (1.99); m->mutable_indicator()->set_display ("-12 dB"); return m; },
          none,
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_EQ (s.getEquip (5)->getMeterText (1), "-12 dB"); EXPECT_EQ (s.getEquip (5)->meterValues[1], 0.0); } },

        { "INDICATOR out of range, NaN and unknown units change nothing harmful",
          [] { auto m = message (Msg::INDICATOR); m->mutable_indicator()->set_equip_id (5); m->mutable_indicator()->set_index (4); m->mutable_indicator()->set_value (0.5); return m; },
          none,
          [this] (Session& s, LogCapture&, ActionRecorder&)
          {
              // The row's own message, index 4 with 0.5, has already been delivered. These add an
              // index below zero, a huge index, an unknown unit and a NaN value, each of which
              // must be dropped without upsetting the connection.
              for (auto [unit, index, value] : std::vector<std::tuple<int, int, double>> { { 5, -1, 0.5 }, { 5, 1 << 30, 0.5 }, { 999, 0, 0.5 }, { 5, 3, std::nan ("") } })
              {
                  auto m = message (Msg::INDICATOR); m->mutable_indicator()->set_equip_id (unit); m->mutable_indicator()->set_index (index); m->mutable_indicator()->set_value (value);
                  access->deliver (m);
              }
              // A stored NaN would fail this comparison, since NaN equals nothing, not even
              // itself.
              EXPECT_EQ (s.getEquip (5)->meterValues[3], 0.0);
              EXPECT_EQ (s.getEquip (5)->meterValues[4], 0.0);
              EXPECT_EQ (s.getConnectionState(), 2);
          } },

        { "QUEUE_SIZE: a dry queue before the server ever held this stream's audio is no underflow",
          [] { auto m = message (Msg::QUEUE_SIZE); m->mutable_queue_size()->add_queue_ms (0.0); m->mutable_queue_size()->set_underflow (true); return m; },
          [] (Session& s, SessionTestAccess& a) { a.setStreamState (2); s.uplinkUnderflow = false; },
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_FALSE (s.uplinkUnderflow.load()); EXPECT_EQ (s.uplinkLevelMs.load(), 0.0); } },

        { "QUEUE_SIZE is taken while streaming",
          [] { auto m = message (Msg::QUEUE_SIZE); m->mutable_queue_size()->add_queue_ms (85.0); m->mutable_queue_size()->set_underflow (true); return m; },
          [] (Session&, SessionTestAccess& a) { a.setStreamState (2); },
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_TRUE (s.uplinkUnderflow.load()); EXPECT_EQ (s.uplinkLevelMs.load(), 85.0); } },

        { "QUEUE_SIZE is ignored outside streaming state 2",
          [] { auto m = message (Msg::QUEUE_SIZE); m->mutable_queue_size()->add_queue_ms (40.0); m->mutable_queue_size()->set_underflow (true); return m; },
          [] (Session& s, SessionTestAccess& a) { a.setStreamState (0); s.uplinkUnderflow = false; s.uplinkLevelMs = 1.0; },
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_FALSE (s.uplinkUnderflow.load()); EXPECT_EQ (s.uplinkLevelMs.load(), 1.0); } },

        { "AUDIO_LINK_IND applies below index 10 only",
          [] { auto m = message (Msg::AUDIO_LINK_IND); m->mutable_audio_link_ind()->set_index (3); m->mutable_audio_link_ind()->set_level_left (0.5f); m->mutable_audio_link_ind()->set_flag_6 (true); return m; },
          [] (Session&, SessionTestAccess& a) { a.setStreamState (0); },
          [this] (Session& s, LogCapture&, ActionRecorder&)
          {
              // The message carried a left level of 0.5 as well, but before set stream state 0, so
              // only the availability from flag_6 is taken over.
              const auto state = s.getAudioLinkState (3);
              EXPECT_TRUE (state.analogAvailable);
              EXPECT_EQ (state.levelLeft, 0.0f);   // not playing: only the flag
              EXPECT_FALSE (s.getAudioLinkState (4).analogAvailable);
              // Index 10 is the first one refused, which pins the limit exactly.
              auto far = message (Msg::AUDIO_LINK_IND); far->mutable_audio_link_ind()->set_index (10); far->mutable_audio_link_ind()->set_flag_6 (true);
              access->deliver (far);
              // Reading is allowed outside the range too, both above and below it, and gives a
              // state with nothing available.
              EXPECT_FALSE (s.getAudioLinkState (10).analogAvailable);
              EXPECT_FALSE (s.getAudioLinkState (-1).analogAvailable);
          } },

        { "PING_RSP measures the round trip of the last ping",
          [] { return message (Msg::PING_RSP); },
          [] (Session& s, SessionTestAccess& a) { a.runOnSessionThread ([&s] { s.sendPing(); }); s.roundTripMs = -1.0; },
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_GE (s.roundTripMs.load(), 0.0); } },

        { "CONTROLS_ACK is only logged",
          [] { return message (Msg::CONTROLS_ACK); }, none,
          [] (Session&, LogCapture& log, ActionRecorder&) { EXPECT_TRUE (log.contains (" received deprecated controls ack message")); } },

        { "SPLASH_SCREEN shows its text",
          [] { auto m = message (Msg::SPLASH_SCREEN); m->mutable_splash_screen()->set_show (true); m->mutable_splash_screen()->set_msg ("Maintenance at 3"); return m; }, none,
          [] (Session& s, LogCapture& log, ActionRecorder&) { EXPECT_EQ (s.getNoticeText(), "Maintenance at 3"); EXPECT_FALSE (log.contains (" reset, type: 0")); } },

        { "SPLASH_SCREEN hidden with reset_stream empties the notice and resets",
          [] { auto m = message (Msg::SPLASH_SCREEN); m->mutable_splash_screen()->set_show (false); m->mutable_splash_screen()->set_reset_stream (true); m->mutable_splash_screen()->set_msg ("x"); return m; }, none,
          [] (Session& s, LogCapture& log, ActionRecorder&) { EXPECT_EQ (s.getNoticeText(), ""); EXPECT_TRUE (log.contains (" reset, type: 0")); } },

        { "SPLASH_SCREEN without member empties the notice and does not reset",
          [] { return message (Msg::SPLASH_SCREEN); },
          [this] (Session&, SessionTestAccess&) { auto m = message (Msg::SPLASH_SCREEN); m->mutable_splash_screen()->set_show (true); m->mutable_splash_screen()->set_msg ("old"); access->deliver (m); },
          [] (Session& s, LogCapture& log, ActionRecorder&) { EXPECT_EQ (s.getNoticeText(), ""); EXPECT_FALSE (log.contains (" reset, type: 0")); } },

        { "SERVER_RESET stores the time",
          [] { auto m = message (Msg::SERVER_RESET); m->mutable_server_reset()->set_offline_until (1234567); return m; }, none,
          [] (Session& s, LogCapture&, ActionRecorder&) { EXPECT_EQ (s.serverResetTime.load(), 1234567); } },

        { "COMPLETE_BOUNCE resets the stream and asks for the restore",
          [] { return message (Msg::COMPLETE_BOUNCE); }, none,
          [] (Session& s, LogCapture& log, ActionRecorder& a)
          {
              // The counter lets a reader notice a completion without listening for the broadcast.
              // Exactly one is expected, as no other row delivers this message.
              EXPECT_EQ (s.bounceCompletions.load(), 1);
              EXPECT_TRUE (log.contains (" bounce complete, resetting"));
              // Type 1 sets this reset apart from the type 0 that a splash screen or a channel
              // change causes.
              EXPECT_TRUE (log.contains (" reset, type: 1"));
              EXPECT_TRUE (pumpUntil ([&] { return a.texts.contains ("post bounce restore"); }, 1000));
          } },

        { "IDLE_STATUS at the time-out removes the equipment once",
          [] { auto m = message (Msg::IDLE_STATUS); m->mutable_idle_status()->set_idle_secs (900); m->mutable_idle_status()->set_removal_secs (120); return m; },
          [] (Session& s, SessionTestAccess&) { s.getConfiguredRack().appendChild (s.makeRackPosition (5, 200), nullptr); },
          [this] (Session& s, LogCapture& log, ActionRecorder&)
          {
              // The rack held the rows from the CONFIGURE case plus the one added in before, and
              // all of them must be gone.
              EXPECT_EQ (s.getConfiguredRack().getNumChildren(), 0);
              EXPECT_TRUE (log.contains (" idle time-out, removing equipment"));
              // Puts a unit back so that a second removal would be visible. The next message
              // reports 950 idle seconds, still past the time-out, and must leave the unit alone
              // because the removal has already fired for this idle period.
              s.getConfiguredRack().appendChild (s.makeRackPosition (5, 200), nullptr);
              auto again = message (Msg::IDLE_STATUS); again->mutable_idle_status()->set_idle_secs (950);
              access->deliver (again);
              EXPECT_EQ (s.getConfiguredRack().getNumChildren(), 1);   // once until idle falls below
          } },

        { "ERROR_MESSAGE and SEND_STATE are accepted silently",
          [] { return message (Msg::ERROR_MESSAGE); },
          [this] (Session&, SessionTestAccess&) { access->deliver (message (Msg::SEND_STATE)); },
          [] (Session& s, LogCapture& log, ActionRecorder&) { EXPECT_FALSE (log.contains ("rejected")); EXPECT_EQ (s.getConnectionState(), 2); } },
    };

    for (const auto& c : cases)
    {
        // Adds the row's name to a failure, which would otherwise point only at a line shared by
        // all rows.
        SCOPED_TRACE (c.name);
        // Several checks look for the absence of a line, such as a reset, so earlier output has to
        // go. Clearing comes ahead of before on purpose: the last row delivers SEND_STATE there,
        // and its search for "rejected" then covers both messages. The recorded actions are not
        // cleared.
        logs->clear();
        c.before (session(), *access);
        access->deliver (c.make());
        c.check (session(), *logs, actions);
    }
}

TEST_F (DispatchTest, EveryOtherIdIsRejectedWithItsName)
{
    grant();
    // Ids the dispatcher has no handler for, including values outside the table such as -1, 71 and
    // 1000. When a listed id gains a handler it must be taken out here, because this test expects
    // its rejection in the log.
    std::vector<int> rejected { 0, 2, 6, 7, 11, 13, 14, 16, 17, 19, 20, 21, 22, 23, 25, -1, 71, 1000 };

    for (int id = 27; id <= 45; ++id) rejected.push_back (id);
    for (int id : { 47, 48, 49 }) rejected.push_back (id);
    for (int id = 56; id <= 65; ++id) rejected.push_back (id);
    for (int id : { 67, 68, 69 }) rejected.push_back (id);

    for (int id : rejected)
    {
        auto m = std::make_shared<Msg>();
        // The cast allows numbers that have no enumerator to be put into a message.
        m->set_id ((Msg::id_e) id);
        access->deliver (m);
        EXPECT_TRUE (logs->contains (" session, rejected message: " + juce::String (messageIdName (id)))) << id;
    }

    // Rejecting a message must not cost the connection.
    EXPECT_EQ (session().getConnectionState(), 2);

    // CONN_RSP outside a connection attempt is rejected too.
    access->forceConnectionState (0);
    access->deliver (fixtureGrant());
    EXPECT_EQ (session().getConnectionState(), 0);
    EXPECT_TRUE (logs->contains (" session, rejected message: CONN_RSP"));
}

//==============================================================================
TEST_F (DispatchTest, SendPathDropsStreamMessagesWhileAJobRuns)
{
    // Only the state is forced, without a grant, so the sink starts empty and no grant traffic
    // mixes with the messages under test.
    access->forceConnectionState (2);

    // The flag marks the messages that belong to the live stream and are held back while a job
    // runs. The other rows must pass in both situations.
    struct Case { Msg::id_e id; bool droppedDuringJob; };
    const Case cases[] =
    {
        { Msg::SET_CODEC, true }, { Msg::AUDIO_CMD, true }, { Msg::QUEUE_SIZE, true },
        { Msg::MODIFY_QUEUE_SIZE, true }, { Msg::CLIENT_INFO, true },
        { Msg::SET_CONTROL, false }, { Msg::AUDIO, false }, { Msg::AUDIO_FILE_DATA, false },
        { Msg::START_BOUNCE, false }, { Msg::CONFIGURE, false }, { Msg::MIDI_CMD, false },
    };

    // The pass without a job comes first and expects every message to go out, which shows that the
    // later drops are due to the job alone.
    for (const bool job : { false, true })
    {
        access->setJobActive (job);

        for (const auto& c : cases)
        {
            sink->clear();
            session().send (message (c.id));
            // Exactly one message or none. SET_CODEC gives 1 without a job and 0 with one, while
            // AUDIO gives 1 both times.
            EXPECT_EQ (sink->all().size(), (job && c.droppedDuringJob) ? 0u : 1u)
                << messageIdName (c.id) << (job ? " during a job" : "");
        }
    }
}

TEST_F (DispatchTest, SendersBuildTheirMessagesOnlyWhileGranted)
{
    // A complete system exclusive message, from its start byte 0xf0 to its end byte 0xf7.
    const juce::uint8 sysex[] = { 0xf0, 0x01, 0x02, 0xf7 };

    // Neither being disconnected nor a pending connection attempt is enough to send. Each sender
    // has to check for state 2 itself and stay silent otherwise.
    for (int state : { 0, 1 })
    {
        access->forceConnectionState (state);
        session().sendSetControl (5, 3, 0.25);
        session().sendMidi (8, 4, sysex, 4);
        session().sendSetAudioLink (0);
        session().sendConfig();
        EXPECT_TRUE (sink->all().empty()) << state;
    }

    EXPECT_TRUE (logs->contains (" sending config"));   // logged even when nothing goes out

    access->forceConnectionState (2);
    session().sendSetControl (5, 3, 0.25);
    session().sendMidi (8, 4, sysex, 4);

    const auto sent = sink->all();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].msg->set_control().equip_id(), 5);
    EXPECT_EQ (sent[0].msg->set_control().index(), 3);
    // 0.25 has an exact float representation, so the narrowing from double allows an exact
    // comparison.
    EXPECT_EQ (sent[0].msg->set_control().value(), 0.25f);
    // System exclusive messages carry no channel in their status byte, and 0 is sent here although
    // 4 was passed as the second argument.
    EXPECT_EQ (sent[1].msg->midi_cmd().channel(), 0);
    // The length is given explicitly so that the raw bytes are compared as data, not as terminated
    // text.
    EXPECT_EQ (sent[1].msg->midi_cmd().data(), std::string ("\xf0\x01\x02\xf7", 4));
    EXPECT_TRUE (logs->contains (" send midi, equipId: 8, channel: 0"));
}

TEST_F (DispatchTest, RackMessagesComeFromTheLiveRack)
{
    grant();
    // A ValueTree is a handle to shared data, so the children appended through this variable are
    // seen by the session's senders.
    auto rack = session().getRackTree();
    auto first = session().makeRackPosition (5, 6);
    // This position is switched out of the circuit but keeps a mix of 0.5, so the message must
    // show which of the two decides.
    first.setProperty ("in", false, nullptr);
    first.setProperty ("mix", 0.5, nullptr);
    first.setProperty ("analog", true, nullptr);
    auto second = session().makeRackPosition (7, 200);
    second.setProperty ("gain_left", 6.0, nullptr);
    second.setProperty ("mid_side", 2, nullptr);
    rack.appendChild (first, nullptr);
    rack.appendChild (second, nullptr);
    rack.appendChild (session().makeRackPosition (200, 200), nullptr);
    // Removes the grant's messages, so the indices below start at the first rack message.
    sink->clear();

    session().sendConfig();
    session().sendSetAudioLink (0);
    session().sendSetAudioLink (1);
    session().sendSetAudioLink (7);   // outside the rack: nothing

    const auto sent = sink->all();
    // One configuration and two link messages. The call for position 7 adds nothing.
    ASSERT_EQ (sent.size(), 3u);
    const auto& config = sent[0].msg->configure();
    ASSERT_EQ (config.rows_size(), 2);   // the trailing empty position is not sent
    EXPECT_EQ (config.rows (0).left(), 5);
    EXPECT_EQ (config.rows (0).right(), 6);
    EXPECT_TRUE (config.rows (0).analog());
    EXPECT_EQ (config.rows (1).left(), 7);

    const auto& link0 = sent[1].msg->set_audio_link();
    // The stored mix of 0.5 is overruled by "in" being false. Bypassing a position this way leaves
    // its stored mix untouched.
    EXPECT_EQ (link0.mix(), 0.0f);          // not in circuit
    EXPECT_EQ (link0.gain_left(), 1.0f);    // 0 dB
    EXPECT_TRUE (link0.analog());
    const auto& link1 = sent[2].msg->set_audio_link();
    EXPECT_EQ (link1.index(), 1);
    // No mix was set on the second position, so this is its default: in circuit and fully wet.
    EXPECT_EQ (link1.mix(), 1.0f);
    // Gains are stored in decibels and sent as linear factors: 6 dB is 10 to the power of 6/20,
    // about 1.99526. The tolerance allows for float rounding.
    EXPECT_NEAR (link1.gain_left(), 1.99526, 1e-4);
    // The property holds a number, here 2, while the message only carries on or off.
    EXPECT_TRUE (link1.mid_side());

    sink->clear();
    session().setAllBypass (true);
    // Three positions give two messages. The trailing empty one is neither sent nor marked as
    // bypassed.
    ASSERT_EQ (sink->all().size(), 2u);     // every position but the last
    EXPECT_TRUE ((bool) rack.getChild (0).getProperty ("bypass"));
    EXPECT_TRUE ((bool) rack.getChild (1).getProperty ("bypass"));
    EXPECT_FALSE ((bool) rack.getChild (2).getProperty ("bypass"));
    EXPECT_TRUE (sink->all()[1].msg->set_audio_link().bypass());
}

TEST_F (DispatchTest, ChannelCountChangeWhileConnectedReportsBothErrorsThenResets)
{
    grant();
    sink->clear();
    // The session was running with two inputs and two outputs, so only the input count differs.
    // The report still lists the old and new values of both directions.
    session().configureChannels (1, 2);

    const auto sent = sink->all();
    // A lower bound, since the reset that follows may send messages of its own. Reading entries 0
    // and 1 also proves that both reports leave before any of those.
    ASSERT_GE (sent.size(), 2u);
    EXPECT_EQ (sent[0].msg->error_message().error_message(), "ERROR, channel mismatch - new in: 1 old in: 2 new out: 2 old out: 2");
    EXPECT_EQ (sent[1].msg->error_message().error_message(), "ERROR, DAW: Test Host");
    EXPECT_TRUE (logs->contains (" reset, type: 0"));
}

TEST_F (DispatchTest, AnUploadCancelBypassesTheQueue)
{
    access->forceConnectionState (2);
    auto cancel = message (Msg::AUDIO_FILE_CMD);
    cancel->mutable_audio_file_cmd()->set_transfer_id (4);
    cancel->mutable_audio_file_cmd()->set_cmd (ClientAudio::msg_audio_file_cmd::CANCEL_TRANSFER);
    auto start = message (Msg::AUDIO_FILE_CMD);
    start->mutable_audio_file_cmd()->set_cmd (ClientAudio::msg_audio_file_cmd::START_TRANSFER);

    // Both messages have the same id, so the route has to depend on the command inside. The start
    // command is sent first as the counterpart that takes the normal queue.
    session().send (start);
    session().send (cancel);
    const auto sent = sink->all();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_FALSE (sent[0].immediate);
    EXPECT_TRUE (sent[1].immediate);
}

TEST_F (DispatchTest, TimeWarningsForLowCreditsAndIdleRemoval)
{
    grant();
    EXPECT_EQ (session().getTimeWarning(), "");

    // Remaining time is credits divided by cost per hour: 2 / 60 of an hour is 120 seconds, shown
    // as 02:00.
    session().costPerHour = 60.0f;
    session().credits = 2.0f;   // two minutes left
    EXPECT_EQ (session().getTimeWarning(), "Low credits, device removal: 02:00");
    // A negative balance is shown as no time left, not as a negative time.
    session().credits = -1.0f;
    EXPECT_EQ (session().getTimeWarning(), "Low credits, device removal: 00:00");

    // With no running cost the credit warning disappears, even though the balance is still -1, and
    // leaves room for the idle warning below.
    session().costPerHour = 0.0f;
    auto idle = message (Msg::IDLE_STATUS);
    idle->mutable_idle_status()->set_idle_secs (60);
    // The warning shows the removal time, not the idle time: 90 seconds become 01:30.
    idle->mutable_idle_status()->set_removal_secs (90);
    access->deliver (idle);
    EXPECT_EQ (session().getTimeWarning(), ": idle, device removal: 01:30");

    // The removal time from the last message is still stored, so the warning vanishes because of
    // the setting alone, which is read on each call.
    session().getUserSettings().setValue ("enableIdleTimeout", "no");
    EXPECT_EQ (session().getTimeWarning(), "");
}
