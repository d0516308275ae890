/*
 * Builds the messages a session sends and acts on the ones the server returns. Outgoing messages
 * are filled by the send methods and handed to send, which drops stream messages during a server
 * job and passes the rest to sendMessage; that picks the sink, a direct write or the sender's
 * queue. Incoming ones reach handleMessage on the Session thread, and dispatch chooses a handler
 * by id. connectionState ties the two together: 1 while the link waits for its answer, 2 once
 * handleConnRsp has accepted the grant, 0 after a loss. Rack and login data are read under
 * sessionLock, and the equipment maps are replaced under equipLock.
 */
#include "session/Session.h"

#include "MessageIds.h"
#include "infra/SafeNames.h"

#include "ClientAudioIntf.pb.h"

#include <cmath>

using Msg = ClientAudio::msg_base;

namespace
{
    std::shared_ptr<Msg> newMessage (Msg::id_e id)
    {
        auto msg = std::make_shared<Msg>();
        msg->set_id (id);
        return msg;
    }

    // Bounds text from the server before it is decoded. A UTF-8 character takes at most four
    // bytes, so maxChars * 4 bytes are enough input, and substring then cuts to the real limit:
    // for 256 characters at most 1024 bytes are decoded. Bounding the size first also keeps the
    // cast to int in range.
    juce::String serverText (const std::string& s, int maxChars = SessionConst::maxServerTextLength)
    {
        return juce::String::fromUTF8 (s.data(), (int) juce::jmin (s.size(), (size_t) (maxChars * 4)))
                   .substring (0, maxChars);
    }

    // The message types that send holds back while a server job is active. A new message that
    // configures or measures the stream belongs in this list, or it will reach the server in the
    // middle of a job.
    bool isStreamMessage (int id)
    {
        return id == Msg::SET_CODEC || id == Msg::AUDIO_CMD || id == Msg::QUEUE_SIZE
            || id == Msg::MODIFY_QUEUE_SIZE || id == Msg::CLIENT_INFO;
    }

    // Turns a refusal reason into text for the user. The whole string has to match, so "blocked"
    // does not catch "blocked, too many accounts" and the order of the table does not matter. An
    // unknown reason gives nullptr, and handleConnRsp then shows the server's own words.
    const char* refusalText (const std::string& reason)
    {
        static const std::pair<const char*, const char*> known[] =
        {
            { "invalid plugin version",      "Plugin update required - see website download page" },
            { "invalid channel count",       "Invalid number of audio channels" },
            { "banned",                      "Account blocked, temporary or banned email address" },
            { "blocked, too many accounts",  "Account blocked, maximum number of accounts exceeded" },
            { "blocked, too many computers", "Account blocked, computer limit exceeded" },
            { "blocked",                     "Account blocked" },
        };

        for (const auto& [info, text] : known)
            if (reason == info)
                return text;

        return nullptr;
    }
}

//==============================================================================
// Send path

void Session::sendMessage (std::shared_ptr<Msg> msg, bool immediate)
{
    // A sink takes the place of the sender for queued and immediate messages alike, so nothing
    // below runs when one is set.
    if (options.sink != nullptr)
    {
        options.sink->take (std::move (msg), immediate);
        return;
    }

    // Immediate messages go round the queue and may therefore arrive before messages that were
    // sent earlier.
    if (immediate)
    {
        sender->writeNow (*msg);
        return;
    }

    // A message that fits ends the run of failures, so the next full queue is logged and acted on
    // again.
    if (sender->enqueue (std::move (msg)))
    {
        queueFullLogged = false;
        return;
    }

    // The exchange lets just the first failure of a run through: three rejected messages in a row
    // give one log line and one posted close. The close is posted so that it runs on the Session
    // thread and not inside whichever caller happened to fill the queue. The rejected message is
    // not tried again.
    if (! queueFullLogged.exchange (true))
    {
        juce::Logger::writeToLog (" send, queue full");
        post ([this]
        {
            juce::Logger::writeToLog (" ERROR, send, queue full");
            closeLink();
        });
    }
}

// The common way out for everything but pings. A null message is ignored, and a std::exception is
// logged here and does not reach the caller, so callers get no sign that a message was dropped.
void Session::send (std::shared_ptr<Msg> msg)
{
    try
    {
        if (msg == nullptr)
            return;

        // Held messages are discarded, not kept for later, so the stream has to be set up again
        // once the job is over. handleCompleteBounce does that with its reset.
        if (isServerJobActive() && isStreamMessage ((int) msg->id()))
            return;

        // An upload's cancel overtakes the queue once that upload's queued data is gone.
        if (msg->id() == Msg::AUDIO_FILE_CMD
            && msg->audio_file_cmd().cmd() == ClientAudio::msg_audio_file_cmd::CANCEL_TRANSFER)
        {
            // The purge has to come before the direct write. The cancel overtakes the queue, so
            // data left there would reach the server after the transfer it belongs to had been
            // cancelled.
            if (sender->isStarted())
                sender->purgeFileData (msg->audio_file_cmd().transfer_id());

            sendMessage (std::move (msg), true);
            return;
        }

        sendMessage (std::move (msg), false);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (" ERROR, send, " + sanitiseForLog (e.what()));
    }
}

void Session::sendSetControl (int equipId, int index, double value)
{
    // Controls need a granted connection (state 2); at state 1 the link is up but the server has
    // not yet accepted it, and the change is dropped.
    if (connectionState.load() != 2)
        return;

    stampActivity();
    auto msg = newMessage (Msg::SET_CONTROL);
    auto* m = msg->mutable_set_control();
    m->set_equip_id (equipId);
    m->set_index (index);
    m->set_value ((float) value);
    send (msg);
}

// The message goes out with channel 0 whatever the caller passes, and the bytes are copied into it
// unchanged, so data need only stay valid during the call. Null or empty data sends nothing.
void Session::sendMidi (int equipId, int /*channel*/, const juce::uint8* data, int numBytes)
{
    if (connectionState.load() != 2 || data == nullptr || numBytes <= 0)
        return;

    juce::Logger::writeToLog (" send midi, equipId: " + juce::String (equipId) + ", channel: 0");
    auto msg = newMessage (Msg::MIDI_CMD);
    auto* m = msg->mutable_midi_cmd();
    m->set_equip_id (equipId);
    m->set_channel (0);
    m->set_value_3 (0);
    m->set_data (data, (size_t) numBytes);
    send (msg);
}

void Session::sendMidi (int equipId, const juce::uint8* data, int numBytes)
{
    sendMidi (equipId, 0, data, numBytes);
}

// Sends the settings of one rack position, read from rackSnapshot and not from the live tree. A
// caller that has just changed the tree must call updateRackSnapshot first, as setAllBypass does.
void Session::sendSetAudioLink (int position)
{
    if (connectionState.load() != 2)
        return;

    juce::ValueTree p;

    {
        const juce::ScopedLock sl (sessionLock);

        if (! juce::isPositiveAndBelow (position, (int) rackSnapshot.size()))
            return;

        // A ValueTree is a counted handle, so p keeps its node alive after the lock is released,
        // even if the snapshot is replaced meanwhile.
        p = rackSnapshot[(size_t) position];
    }

    stampActivity();
    auto msg = newMessage (Msg::SET_AUDIO_LINK);
    auto* m = msg->mutable_set_audio_link();
    m->set_index (position);
    // A position that is switched out is sent as mix 0, whatever mix is stored, so switching it
    // back in restores the stored value.
    m->set_mix ((bool) p.getProperty ("in", false) ? (float) (double) p.getProperty ("mix", 0.0) : 0.0f);
    // The tree holds gains in decibels and the message carries linear factors: 0 dB gives 1.0, -20
    // dB gives 0.1 and 6 dB about 1.995. A missing property counts as 0 dB.
    m->set_gain_left ((float) std::pow (10.0, (double) p.getProperty ("gain_left", 0.0) / 20.0));
    m->set_gain_right ((float) std::pow (10.0, (double) p.getProperty ("gain_right", 0.0) / 20.0));
    m->set_mid_side ((int) p.getProperty ("mid_side", 1) == 2);
    m->set_analog ((bool) p.getProperty ("analog", false));
    m->set_bypass ((bool) p.getProperty ("bypass", false));
    send (msg);
}

void Session::sendConfig()
{
    juce::Logger::writeToLog (" sending config");

    if (connectionState.load() != 2)
        return;

    auto msg = newMessage (Msg::CONFIGURE);
    auto* m = msg->mutable_configure();

    {
        const juce::ScopedLock sl (sessionLock);

        // The last position is the empty one at the end of the rack and is not sent: with three
        // positions, rows 0 and 1 go out. Writing the test as i + 1 < size also keeps an empty
        // snapshot right, since size() - 1 would wrap round to a huge unsigned number.
        for (size_t i = 0; i + 1 < rackSnapshot.size(); ++i)
        {
            auto* row = m->add_rows();
            row->set_left (rackSnapshot[i].getProperty ("left", SessionConst::noUnit));
            row->set_right (rackSnapshot[i].getProperty ("right", SessionConst::noUnit));
            row->set_analog (rackSnapshot[i].getProperty ("analog", false));
        }
    }

    send (msg);
}

// Sets bypass on the rack positions before the closing empty one and sends them one by one. A rack
// with fewer than two positions holds no more than that empty one, so there is nothing to do.
void Session::setAllBypass (bool on)
{
    auto rack = getRackTree();

    if (rack.getNumChildren() < 2)
        return;

    for (int i = 0; i < rack.getNumChildren() - 1; ++i)
    {
        rack.getChild (i).setProperty ("bypass", on, nullptr);
        // Must come before the send, because sendSetAudioLink reads the snapshot and would
        // otherwise send the old bypass value.
        updateRackSnapshot();
        sendSetAudioLink (i);
    }
}

void Session::sendCalendarInfo (const juce::String& email, const juce::String& tzName,
                                const std::vector<ScheduleEntry>& entries)
{
    auto msg = newMessage (Msg::CALENDAR_INFO);
    auto* m = msg->mutable_calendar_info();

    for (const auto& e : entries)
    {
        auto* r = m->add_reservations();
        r->set_equip_number (e.bookingId);
        r->set_start_time (e.start);
        r->set_end_time (e.end);
        r->set_tz (tzName.toStdString());
        r->set_email (email.toStdString());
        // A booking that uses free seconds is reported at no cost: with a price of 40 and 3600
        // free seconds the cost sent is 0, with 0 free seconds it is 40.
        r->set_cost (e.freeSeconds != 0 ? 0.0 : (double) e.price);
        r->set_free_secs (e.freeSeconds);
    }

    send (msg);
}

void Session::sendReservationCancel (int reservationId, int bookingId, int64_t startS, int64_t endS,
                                     const juce::String& email)
{
    auto msg = newMessage (Msg::RESERVATION_CANCEL);
    auto* m = msg->mutable_reservation_cancel();
    m->set_reservation_id (reservationId);
    m->set_equip_number (bookingId);
    m->set_start_time (startS);
    m->set_end_time (endS);
    m->set_email (email.toStdString());
    send (msg);
}

// The first message on a new link, sent by connectionMade while the state is 1. It repeats the
// account data stored at login together with the channel counts; the reply arrives in
// handleConnRsp, or the grant timer ends the attempt.
void Session::sendConnReq()
{
    const auto email = settings.getValue ("email");
    // Read once, so that the count remembered in announcedOutputs and the count sent are the same
    // even if the host changes its outputs meanwhile.
    const auto outputs = numDawOutputs.load();
    announcedOutputs = outputs;   // the receive channels the server returns for this link
    juce::Logger::writeToLog (" sending conn req, email " + sanitiseForLog (email, 256)
                              + ", num input: " + juce::String (numDawInputs.load())
                              + ", num output: " + juce::String (outputs));

    auto msg = newMessage (Msg::CONN_REQ);
    auto* m = msg->mutable_conn_req();
    m->set_email (email.toStdString());
    m->set_num_input (numDawInputs.load());
    m->set_num_output (outputs);
    m->set_host (getWrapperTypeName().toStdString());
    m->set_host_version (getHostDescription().toStdString());
    m->set_version (SessionConst::pluginVersion);
    m->set_plugin_name (SessionConst::pluginName);
    m->set_client_code (SessionConst::clientCode);

    // The source is attached to each request until a grant marks it as sent, so a refused or
    // timed-out attempt does not lose it.
    if (settings.getValue ("referralSourceSent") != "yes")
    {
        const auto source = settings.getValue ("referralSource");

        if (source.isNotEmpty())
            m->set_referral_source (source.toStdString());
    }

    auto* u = m->mutable_user_info();
    // Held until the function returns, send included, because info refers to loginInfo itself and
    // a login job replaces that under the same lock.
    const juce::ScopedLock sl (sessionLock);
    const auto& info = loginInfo;
    u->set_auth (info.auth);
    u->set_subscriber (info.subscriber);
    u->set_recently_registered (info.recentlyRegistered);
    u->set_recent_order (info.recentOrder);
    u->set_has_credits (info.hasCredits);
    u->set_banned (info.banned);
    u->set_mac_addr (info.macAddr);
    u->set_device_id (info.deviceId.toStdString());
    u->set_ip_addr (info.ipAddr.toStdString());
    u->set_register_date (info.registerDate.toStdString());
    u->set_last_order_date (info.lastOrderDate.toStdString());
    u->set_credits (finiteOr (info.credits, 0.0));

    for (const auto& s : info.subscriptions)
    {
        auto* sub = u->add_subscriptions();
        sub->set_name (s.name.toStdString());
        sub->set_prod_id (s.prodId);
        sub->set_var_id (s.varId);

        for (const auto& o : s.options)
            sub->add_options (o.toStdString());
    }

    for (const auto& t : info.timeBank)
    {
        auto* tb = u->add_time_bank();
        tb->set_prod_id (t.prodId);
        tb->set_time (t.seconds);
    }

    send (msg);
}

// Counts as a stream message, so send drops it while a server job is active.
void Session::sendClientInfo()
{
    auto msg = newMessage (Msg::CLIENT_INFO);
    msg->mutable_client_info()->set_sample_rate (dawSampleRate.load());
    msg->mutable_client_info()->set_block_size (dawBlockSize.load());
    send (msg);
}

// Sends the format chosen in the settings, not the one in use by the stream. The server's reply
// sets codecConfirmed in handleSetCodec.
void Session::sendCodec()
{
    const auto format = UserSettings::formatForId (settings.getIntValue ("format"));
    juce::Logger::writeToLog (" sending set codec, type: " + juce::String (format.codec)
                              + ", depth: " + juce::String (format.depth)
                              + ", rate: " + juce::String (format.bitRate));

    auto msg = newMessage (Msg::SET_CODEC);
    auto* m = msg->mutable_set_codec();
    m->set_type (format.codec);
    m->set_depth (format.depth);
    m->set_bit_rate (format.bitRate);
    m->set_sample_rate ((double) format.transmitRate);
    send (msg);
}

void Session::sendAudioCmd (int cmd, double value)
{
    juce::Logger::writeToLog (" sending audio cmd, cmd: " + juce::String (cmd) + ", delayMs: " + juce::String (delayMs.load()));
    auto msg = newMessage (Msg::AUDIO_CMD);
    auto* m = msg->mutable_audio_cmd();
    m->set_cmd ((ClientAudio::msg_audio_cmd::cmd_e) cmd);
    m->set_delay_ms (delayMs.load());
    m->set_value (value);
    send (msg);
}

// Reports how full the local receive queues are, one value per inbound channel in channel order,
// so the position in the list is the channel number.
void Session::sendQueueSize()
{
    auto msg = newMessage (Msg::QUEUE_SIZE);
    auto* m = msg->mutable_queue_size();

    std::array<double, SessionConst::maxChannels> fills {};
    const auto count = getInboundFillsMs (fills);

    for (int ch = 0; ch < count; ++ch)
        m->add_queue_ms (fills[(size_t) ch]);

    send (msg);
}

void Session::sendModifyQueueSize (int chan, double deltaMs)
{
    juce::Logger::writeToLog (" sending modify queue size, chan: " + juce::String (chan) + ", deltaMs: " + juce::String (deltaMs));
    auto msg = newMessage (Msg::MODIFY_QUEUE_SIZE);
    msg->mutable_modify_queue_size()->set_chan (chan);
    msg->mutable_modify_queue_size()->set_delta_ms (deltaMs);
    send (msg);
}

void Session::sendPlaybackStatus (bool isPlaying)
{
    auto msg = newMessage (Msg::PLAYBACK_STATUS);
    msg->mutable_playback_status()->set_playing (isPlaying);
    send (msg);
}

// Goes straight to sendMessage and past the queue, so that waiting messages do not count towards
// the round trip. The time is stored before the write, since the reply may be handled on another
// thread.
void Session::sendPing()
{
    lastPingSentMs = juce::Time::getMillisecondCounter();
    pingOutstanding = true;
    sendMessage (newMessage (Msg::PING_REQ), true);
}

int Session::countQueuedFileData() const
{
    return sender->isStarted() ? sender->countQueuedFileData() : 0;
}

void Session::handlePlaybackStart (int64_t position)
{
    elapsedPlayMs = 0.0f;

    // State 1 is enough here, unlike for controls, so a start made while the grant is still
    // pending is sent too.
    if (connectionState.load() < 1)
        return;

    auto msg = newMessage (Msg::START_PLAYBACK);
    // Keeps the division below valid when no sample rate has been set yet.
    const auto rate = juce::jmax (1.0, dawSampleRate.load());
    // Standalone takes its own play offset. In a host the start is the position plus the samples
    // to buffer, in milliseconds: position 96000 with 4800 samples at 48000 Hz gives 100800 * 1000
    // / 48000 = 2100 ms.
    msg->mutable_start_playback()->set_start_ms (isStandalone() ? playOffsetMs.load()
                                                                : (double) (position + getSamplesToBuffer()) * 1000.0 / rate);
    msg->mutable_start_playback()->set_sync_playback_to_daw (syncPlaybackToDaw.load());
    send (msg);
    sendPlaybackStatus (true);
}

void Session::handlePlaybackStop()
{
    elapsedPlayMs = 0.0f;

    if (connectionState.load() < 1)
        return;

    send (newMessage (Msg::STOP_PLAYBACK));
    sendPlaybackStatus (false);
}

//==============================================================================
// Dispatch (Session thread)

void Session::handleMessage (std::shared_ptr<Msg> msg)
{
    // Runs one parsed message. A std::exception from a handler closes the link, because the
    // handler may have stopped halfway and left the session out of step with the server.
    if (msg == nullptr)
        return;

    try
    {
        dispatch (*msg);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (" ERROR, " + sanitiseForLog (e.what()));
        closeLink();
    }
}

void Session::dispatch (const Msg& msg)
{
    const int id = (int) msg.id();

    switch (id)
    {
        case Msg::CONN_RSP:
            // A reply is accepted only while a link is up. One that was still queued when the link
            // was lost finds state 0 and falls through to the rejection log, so it cannot grant a
            // dead connection.
            if (connectionState.load() >= 1)
                return handleConnRsp (msg);
            break;

        case Msg::STATUS_RSP:       return handleStatusRsp (msg);
        case Msg::CONFIGURE:        return handleConfigure (msg);
        case Msg::SET_CODEC:        return handleSetCodec (msg);
        case Msg::INDICATOR:
        {
            const auto& m = msg.indicator();
            return handleIndicator (m.equip_id(), m.index(), m.value(), serverText (m.display()));
        }
        case Msg::AUDIO:            return handleAudio (msg);
        case Msg::QUEUE_SIZE:       return handleQueueSize (msg);
        // Accepted without any action; the early return keeps it out of the rejection log below.
        case Msg::ERROR_MESSAGE:    return;
        case Msg::PING_RSP:         return handlePingRsp();
        case Msg::AUDIO_LINK_IND:   return handleAudioLinkInd (msg);
        case Msg::CONTROLS_ACK:
            juce::Logger::writeToLog (" received deprecated controls ack message");
            return;
        case Msg::SPLASH_SCREEN:    return handleSplash (msg);
        case Msg::SEND_STATE:       return;
        case Msg::SERVER_RESET:     return handleServerReset (msg);
        case Msg::AUDIO_FILE_CMD:
        case Msg::AUDIO_FILE_DATA:
        case Msg::AUDIO_FILE_STATUS:
        case Msg::AUDIO_FILE_PROPERTY:
        case Msg::AUDIO_FILE_PEAKS:
            cfsMgr->handleMessage (msg);
            updateJobState();   // a bounce or an upload may have started or ended
            return;
        case Msg::COMPLETE_BOUNCE:  return handleCompleteBounce();
        case Msg::IDLE_STATUS:      return handleIdleStatus (msg);
        default:
            break;
    }

    juce::Logger::writeToLog (" session, rejected message: " + juce::String (messageIdName (id)));
}

// Handles the server's answer to sendConnReq. A refusal sets the status and closes the link; a
// grant stores the equipment, raises the state to 2 and then starts the traffic that depends on
// that state. The numbered steps rely on their order.
void Session::handleConnRsp (const Msg& msg)
{
    const auto& rsp = msg.conn_rsp();
    // Stopped for refusals too: the state stays 1 until the link has gone, and a timeout in that
    // gap would replace the reason for the refusal with "server unavailable".
    grantTimer->stopTimer();

    juce::Logger::writeToLog (" conn rsp, granted: " + juce::String (rsp.granted() ? 1 : 0)
                              + ", num equip: " + juce::String (rsp.equip_list_size()));

    if (! rsp.granted())
    {
        if (auto* text = refusalText (rsp.info()))
        {
            setStatusText (text);
        }
        else
        {
            // An unknown reason still ends the attempt, so the status must not stay "Connecting...".
            const auto reason = sanitiseForLog (serverText (rsp.info()), SessionConst::maxRefusalReasonLength).trim();
            setStatusText (juce::String (SessionText::refusedByServer) + (reason.isNotEmpty() ? ": " + reason : juce::String()));
        }

        // The status was set first on purpose. handleConnectionLost rewrites only the connected
        // and connecting texts, so the reason for the refusal stays visible after the link has
        // closed.
        closeLink();
        return;
    }

    if (connectionState.load() == 2)
        return;   // one grant per connection

    // (1) the server's name
    const auto name = serverText (rsp.server_name(), 256);

    {
        const juce::ScopedLock sl (sessionLock);
        serverName = name;
    }

    // (2) the equipment and chain records
    EquipMap units;
    std::vector<std::shared_ptr<Equip>> ordered;

    for (int i = 0; i < juce::jmin (rsp.equip_list_size(), SessionConst::maxUnits); ++i)
    {
        const auto& info = rsp.equip_list (i);
        const auto id = info.equip_id();

        // Negative ids and noUnit cannot name a unit, and for a repeated id the first record wins.
        // Skipped records still count towards the maxUnits limit of the loop.
        if (id < 0 || id == SessionConst::noUnit || units.count (id) != 0)
            continue;

        const bool known = isKnownEquip (serverText (info.short_name()), serverText (info.model()));
        auto unit = std::make_shared<Equip> (info, ! known);
        units.emplace (id, unit);
        ordered.push_back (unit);
    }

    // The sort is stable, so units with the same long name keep the server's order and do not
    // change places between connections.
    std::stable_sort (ordered.begin(), ordered.end(), [] (const auto& a, const auto& b)
    {
        return a->getLongName().compare (b->getLongName()) < 0;
    });

    ChainMap chains;

    for (const auto& info : rsp.chain_list())
    {
        if ((int) chains.size() >= SessionConst::maxUnits || chains.count (info.chain_id()) != 0)
            continue;

        // Chains are resolved against the local units map, so this has to happen before units is
        // moved away below. A chain that cannot be created is left out.
        if (auto chain = Chain::create (info, units))
        {
            if (auto first = getEquip (units, chain->rows.front().first))
                first->startsChain = true;

            if (auto last = getEquip (units, chain->rows.back().first))
                last->endsChain = true;

            chains.emplace (chain->chainId, chain);
        }
    }

    {
        // Everything was built in local variables, so the lock covers just three moves and no
        // reader holding it sees new units beside old chains.
        const juce::ScopedLock sl (equipLock);
        equipMap = std::move (units);
        equipList = std::move (ordered);
        chainMap = std::move (chains);
    }

    sendActionMessage (SessionText::equipListUpdated);

    // (3) the referral source goes out once
    const auto referral = settings.getValue ("referralSource");

    if (referral.isNotEmpty() && settings.getValue ("referralSourceSent") != "yes")
    {
        juce::Logger::writeToLog (" conn rsp, referral source delivered: " + sanitiseForLog (referral, 256));
        settings.setValue ("referralSourceSent", "yes");
    }

    // (4) granted
    setStatusText (SessionText::connected);
    // Has to come before the sends below: sendConfig returns at once unless the state is 2, and
    // tick does the same.
    connectionState = 2;
    tickTimer->startTimer (SessionConst::tickPeriodMs);
    pingTimer->startTimer (SessionConst::pingPeriodMs);
    sendPing();

    // (5) the rack and the transport
    sendConfig();
    sendPlaybackStatus (isPlayingNow());

    // (6) the stream; partner studios follow the DAW rate
    int formatId = 0;

    if (name == "Zerovovevi Veduvevir" || name == "Riraz Idodar")
    {
        const auto rate = dawSampleRate.load();

        if (rate <= 96000.0)
        {
            // The comparison is exact, so 48000 selects format 2 while a rate such as 47999 leaves
            // formatId at 0 and the user's own format in force.
            if (rate == 44100.0)      formatId = 1;
            else if (rate == 48000.0) formatId = 2;
            else if (rate == 88200.0) formatId = 3;
            else if (rate == 96000.0) formatId = 4;
        }
    }

    // setFormat is called only when the needed id differs from the saved one; otherwise the stream
    // starts with a plain reset.
    if (formatId != 0 && formatId != settings.getIntValue ("format"))
        setFormat (formatId);
    else
        reset (0);

    // (7) that server's presets, on the message thread
    postToMessageThread ([this, name] { presets.load (name); });

    // (8)
    sendActionMessage (SessionText::serverConnected);
}

void Session::handleStatusRsp (const Msg& msg)
{
    const auto& rsp = msg.status_rsp();

    // A value that is not finite is ignored and the last good figure stays on show, whereas a
    // login replaces such a value with 0.
    if (std::isfinite (rsp.credits()))
        credits = rsp.credits();

    if (std::isfinite (rsp.cost()))
        costPerHour = rsp.cost();

    // Held over the whole loop, so the map cannot be swapped while its units are updated. Entries
    // for unknown ids are skipped.
    const juce::ScopedLock sl (equipLock);

    for (const auto& entry : rsp.status_list())
        if (auto unit = getEquip (equipMap, entry.equip_id()))
            unit->update (entry);
}

// Builds a new rack from the server's rows. It is assembled here in a separate tree and copied
// into configuredRack on the message thread, where that tree is changed.
void Session::handleConfigure (const Msg& msg)
{
    juce::Logger::writeToLog (" received config");

    juce::ValueTree rack ("rack");
    const auto& rows = msg.configure().rows();

    for (int i = 0; i < juce::jmin (rows.size(), SessionConst::maxUnits); ++i)
    {
        const auto l = rows[i].left(), r = rows[i].right();
        const bool knowLeft = getEquip (l) != nullptr;
        const bool knowRight = getEquip (r) != nullptr;

        // A unit known only on the right moves to the left side, and a row with no known unit
        // disappears. With 5, 7 and 9 known and 8 unknown, the rows (5, 7), (8, 9), (8, 8) become
        // (5, 7), (9, none).
        if (knowLeft && knowRight)  rack.appendChild (makeRackPosition (l, r), nullptr);
        else if (knowLeft)          rack.appendChild (makeRackPosition (l, SessionConst::noUnit), nullptr);
        else if (knowRight)         rack.appendChild (makeRackPosition (r, SessionConst::noUnit), nullptr);
    }

    // Adds the empty closing position that sendConfig and setAllBypass leave out. A rack without
    // units stays fully empty.
    if (rack.getNumChildren() > 0)
        rack.appendChild (makeRackPosition (SessionConst::noUnit, SessionConst::noUnit), nullptr);

    postToMessageThread ([this, rack]
    {
        configuredRack.removeAllChildren (nullptr);

        // Copies are appended because a ValueTree node can have only one parent, and rack is still
        // being walked.
        for (const auto& position : rack)
            configuredRack.appendChild (position.createCopy(), nullptr);

        sendActionMessage (SessionText::receivedConfig);
    });
}

void Session::handleSetCodec (const Msg& msg)
{
    const auto& m = msg.set_codec();
    juce::Logger::writeToLog (" received set codec, type: " + juce::String (m.type())
                              + ", depth: " + juce::String (m.depth()) + ", rate: " + juce::String (m.bit_rate()));
    codecConfirmed = true;
}

void Session::handleIndicator (int equipId, int index, double value, const juce::String& text)
{
    auto unit = getEquip (equipId);

    if (unit == nullptr)
        return;

    // A value equal to 1.99 marks a text reading: the text is stored at once and is not queued to
    // line up with the audio. Other values are numeric and go on to the range check.
    if (value == 1.99)
    {
        unit->setMeterText (index, text);
        return;
    }

    if (! juce::isPositiveAndBelow (index, unit->meterValues.size()))
        return;

    // While the returned audio plays, the reading shows when that audio reaches the output;
    // otherwise (not streaming, stopped, bouncing, a job running) it applies at once.
    StreamMarker marker;
    marker.kind = StreamMarker::Kind::meter;
    marker.equipId = equipId;
    marker.index = index;
    marker.value = finiteOr (value, 0.0);

    if (! queueMarker (marker))
        unit->meterValues.set (index, marker.value);
}

void Session::handleQueueSize (const Msg& msg)
{
    // Reports that arrive outside a running stream or during a server job say nothing about this
    // stream, so the last level and flag stay as they are.
    if (streamState.load() != 2 || isServerJobActive())
        return;

    const auto& m = msg.queue_size();

    // The server's queue running dry before it ever held this stream's audio (nothing sent
    // yet) is no underflow the user should hear about.
    if (m.queue_ms_size() > 0 && std::isfinite (m.queue_ms (0)) && m.queue_ms (0) > 0.0)
        uplinkFlowing = true;

    // A first report of 0 ms with underflow set gives false. After a report of 12 ms uplinkFlowing
    // is true, and a later 0 ms with underflow gives true. Only the first queue in the list is
    // looked at.
    uplinkUnderflow = m.underflow() && uplinkFlowing;

    if (m.queue_ms_size() > 0 && std::isfinite (m.queue_ms (0)))
        uplinkLevelMs = m.queue_ms (0);
}

void Session::handlePingRsp()
{
    // A reply with no ping outstanding, such as a second one, would be measured from the wrong
    // start and is ignored.
    if (! pingOutstanding)
        return;

    pingOutstanding = false;
    const auto rtt = (double) (juce::Time::getMillisecondCounter() - lastPingSentMs);
    // Smooths the figure so that one slow reply does not make it jump: 100 ms followed by a reply
    // of 150 ms gives 0.8 * 100 + 0.2 * 150 = 110 ms. The first reply of a connection is taken as
    // it is.
    roundTripMs = haveRoundTrip ? 0.8 * roundTripMs.load() + 0.2 * rtt : rtt;
    haveRoundTrip = true;
}

// Stores one link reading for display. The index is not checked here, so the caller must keep it
// within audioLinks, as handleAudioLinkInd does.
void Session::applyAudioLink (int index, const AudioLinkState& state)
{
    {
        const juce::SpinLock::ScopedLockType sl (linkLock);
        audioLinks[(size_t) index] = state;
    }

    // Only grows within a connection: index 4 makes it 5, and a later index 2 leaves it there.
    // forgetConnectionFigures sets it back to 0.
    if (index + 1 > reportedLinkPositions.load())
        reportedLinkPositions = index + 1;
}

void Session::handleAudioLinkInd (const Msg& msg)
{
    const auto& m = msg.audio_link_ind();

    // A bounce streams through the rack too, so its link readings are shown; other jobs hold them.
    if (! juce::isPositiveAndBelow (m.index(), SessionConst::maxAudioLinkIndex)
        || (isServerJobActive() && ! isBouncingNow()))
        return;

    AudioLinkState state;
    state.levelLeft = finiteOr (m.level_left(), 0.0f);
    state.levelRight = finiteOr (m.level_right(), 0.0f);
    state.overLeft = m.over_left();
    state.overRight = m.over_right();
    state.analogAvailable = m.flag_6();

    // The marker carries the same readings as state, so they can be applied later when the
    // matching audio is heard. If queueMarker declines, they apply now.
    StreamMarker marker;
    marker.kind = StreamMarker::Kind::audioLink;
    marker.index = m.index();
    marker.levelLeft = state.levelLeft;
    marker.levelRight = state.levelRight;
    marker.overLeft = state.overLeft;
    marker.overRight = state.overRight;
    marker.flag6 = state.analogAvailable;

    if (! queueMarker (marker))
        applyAudioLink (m.index(), state);
}

void Session::handleSplash (const Msg& msg)
{
    const auto& m = msg.splash_screen();

    {
        const juce::SpinLock::ScopedLockType sl (noticeLock);
        // A message without the splash part, or with show off, clears the notice, so the server
        // can also take a text away.
        noticeText = (msg.has_splash_screen() && m.show()) ? serverText (m.msg()) : juce::String();
    }

    // Read independently of show, so a message that hides the notice can still restart the stream.
    if (m.reset_stream())
        reset (0);
}

void Session::handleServerReset (const Msg& msg)
{
    // Kept until the next connectionMade sets it to 0, so the time stays available after the link
    // has gone down.
    serverResetTime = msg.server_reset().offline_until();
}

void Session::handleIdleStatus (const Msg& msg)
{
    const auto& m = msg.idle_status();
    idleSecs = m.idle_secs();
    removalSecs = m.removal_secs();
    // At least 1, because 0 is the value forgetConnectionFigures sets when no idle report has been
    // received on this connection.
    idleReceivedMs = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());

    // Falling below the time-out arms the removal again. With a time-out of 600, reports of 590,
    // 610 and 620 remove the equipment once, at 610; after a report of 5 it can happen again.
    if (idleSecs < settings.getUserTimeout())
    {
        idleRemovalDone = false;
        return;
    }

    if (settings.getValue ("enableIdleTimeout") == "yes" && ! idleRemovalDone)
    {
        // Set before the removal is posted, so further idle reports do not post it again while the
        // first one waits for the message thread.
        idleRemovalDone = true;
        removeIdleEquipment();
    }
}

void Session::removeIdleEquipment()
{
    juce::Logger::writeToLog (" idle time-out, removing equipment");
    postToMessageThread ([this]
    {
        configuredRack.removeAllChildren (nullptr);
        // The same message as after a configuration from the server, so listeners treat the
        // emptied rack like any other new one.
        sendActionMessage (SessionText::receivedConfig);
    });
}

void Session::handleCompleteBounce()
{
    juce::Logger::writeToLog (" bounce complete, resetting");
    ++bounceCompletions;
    // The flags go first, then the job state is worked out again, and only then comes the reset:
    // in another order send would still see an active job and drop the stream messages of that
    // reset.
    cfsMgr->clearBounceFlags();
    computeJobActive();   // the bounce no longer holds the stream messages of this reset
    reset (1);
    bounceSinceReset = true;   // the bounce that just ended counts for the next resume
    updateJobState();
    sendActionMessage (SessionText::postBounceRestore);
}

// The periodic work of a granted connection, started by handleConnRsp and stopped when the link is
// lost. The state is checked here because a tick may already be under way when the link goes.
void Session::tick()
{
    if (connectionState.load() != 2)
        return;

    drainAudioEvents();

    if (connectionState.load() != 2)
        return;   // a drained event may have ended the link

    // During a server job send drops this report, while the local levels are still sampled.
    sendQueueSize();
    sampleInboundLevels();

    // Playback counts as activity even if the user touches no control.
    if (isPlayingNow())
        stampActivity();

    tickFiles();
}

