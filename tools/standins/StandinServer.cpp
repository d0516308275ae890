/*
 * Runs a one-client TCP server on the loopback address that plays the audio server's side of the
 * protocol. One thread accepts, cuts the byte stream into frames, records each parsed message and
 * then answers it, through a registered handler or the built-in reply. Setters, senders and
 * inspectors may be called from other threads. They share Impl with the server thread under two
 * mutexes, one for the socket and one for scenario and records, and the two are never held
 * together. Scenario values are copied out under their lock before anything is sent, since a send
 * can block.
 */
#include "StandinServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <thread>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Msg = ClientAudio::msg_base;

namespace
{
    constexpr uint32_t frameMagic = 0xF2B49E2Cu;
    constexpr size_t frameCap = 16u * 1024u * 1024u;

    // Each byte is widened to uint32_t before its shift, as a plain unsigned char would become an
    // int and a top byte of 128 or more would not fit after << 24. The bytes 2C 01 00 00 give 300.
    uint32_t readLE32 (const unsigned char* p)
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    // poll also reports a hang-up or socket error as a result above 0, so a client that has gone
    // leads the caller on to a read that fails. A failed poll counts as "nothing to read", like a
    // timeout.
    bool waitReadable (int fd, int timeoutMs)
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, timeoutMs) > 0;
    }

    int64_t nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (
                   std::chrono::system_clock::now().time_since_epoch()).count();
    }
}

//==============================================================================
struct StandinServer::Impl
{
    // Must stay declared before the acceptor and the client: both refer to it, and members are
    // destroyed in reverse order.
    asio::io_context io;
    tcp::acceptor acceptor { io };
    // Assigned and reset by the server thread alone, which is why that thread may test and read it
    // without a lock. Every other thread needs writeMutex.
    std::unique_ptr<tcp::socket> client;
    std::thread thread;
    std::atomic<bool> stop { false };
    std::atomic<bool> stopReading { false };
    std::atomic<bool> closeRequested { false };
    int port = 0;

    mutable std::mutex writeMutex;      // guards client writes and the client pointer
    mutable std::mutex stateMutex;      // scenario and records
    // Used with stateMutex for both new records and changes of connected. Waiters of both kinds
    // share it, so each must test its own condition again on waking.
    mutable std::condition_variable changed;

    Answer answer = Answer::grant;
    std::string refusalInfo;
    std::string serverName = "Halvorin";
    std::vector<ClientAudio::equip_info> units = StandinServer::defaultEquipment();
    std::vector<ClientAudio::chain_info> chains = StandinServer::defaultChains();
    // The reservation times in here are fixed relative to the moment the server is made, not to
    // the moment a client connects.
    std::vector<ClientAudio::equip_status> statuses = StandinServer::defaultStatuses (nowMs());
    float credits = 25.5f, cost = 0.0f;
    std::chrono::milliseconds pingDelay { 0 };
    std::map<int, Handler> handlers;
    std::function<void (StandinServer&)> afterGrant;
    int nextReservationId = 1000;

    std::vector<Received> records;
    std::vector<std::string> faults;
    bool connected = false;
    int connectionCount = 0;
    // -1 until a first CONN_REQ arrives. Neither clear() nor a new connection sets it back.
    int requestedOutputs = -1;
};

StandinServer::StandinServer (int port) : impl (std::make_unique<Impl>())
{
    // Each step runs only if the ones before it succeeded, so ec keeps the first error for the
    // message below. The thread is not started yet at that point, so throwing leaves nothing to
    // join.
    boost::system::error_code ec;
    const tcp::endpoint endpoint (asio::ip::make_address ("127.0.0.1"), (unsigned short) port);
    impl->acceptor.open (endpoint.protocol(), ec);
    if (! ec) impl->acceptor.set_option (tcp::acceptor::reuse_address (true), ec);
    if (! ec) impl->acceptor.bind (endpoint, ec);
    if (! ec) impl->acceptor.listen (4, ec);

    if (ec)
        throw std::runtime_error ("stand-in server: cannot listen on port " + std::to_string (port) + ": " + ec.message());

    // Read back from the socket, since port 0 makes the system choose a free port. Callers learn
    // the real one from getPort().
    impl->port = impl->acceptor.local_endpoint().port();
    // A waiting connection can vanish between poll and accept. A blocking accept would then hang
    // the thread and stop() with it; this way it returns an error and the loop goes on.
    impl->acceptor.non_blocking (true);

    impl->thread = std::thread ([this]
    {
        std::vector<unsigned char> buffer;
        std::vector<unsigned char> chunk (65536);

        while (! impl->stop)
        {
            // While a client is connected the loop does not get to accept, so a second one waits
            // in the listen queue until the first is dropped.
            if (impl->client == nullptr)
            {
                // The short wait bounds how long a call to stop() goes unnoticed.
                if (! waitReadable (impl->acceptor.native_handle(), 50))
                    continue;

                boost::system::error_code aec;
                auto s = std::make_unique<tcp::socket> (impl->io);
                impl->acceptor.accept (*s, aec);

                if (aec)
                    continue;

                // Sends small frames at once instead of holding them back to be merged. An error
                // here is not acted on.
                s->set_option (tcp::no_delay (true), aec);
                // Bytes of an unfinished frame from the last client would otherwise be taken for
                // the start of this one's first header.
                buffer.clear();
                // A close asked for while no client was connected was meant for the previous one.
                impl->closeRequested = false;

                {
                    std::lock_guard<std::mutex> wl (impl->writeMutex);
                    impl->client = std::move (s);
                }

                // Set only after the client pointer is in place, so that once waitForClient()
                // returns true, a send finds a socket to write to.
                std::lock_guard<std::mutex> sl (impl->stateMutex);
                impl->connected = true;
                ++impl->connectionCount;
                impl->changed.notify_all();
                continue;
            }

            // Ends the current connection; needs a non-null client. The pointer is cleared before
            // connected turns false, so whoever waitForNoClient() wakes does not find the old
            // socket still in use. The two locks are taken one after the other, not nested.
            auto drop = [&]
            {
                {
                    std::lock_guard<std::mutex> wl (impl->writeMutex);
                    boost::system::error_code ignored;
                    impl->client->shutdown (tcp::socket::shutdown_both, ignored);
                    impl->client->close (ignored);
                    impl->client.reset();
                }

                std::lock_guard<std::mutex> sl (impl->stateMutex);
                impl->connected = false;
                impl->changed.notify_all();
            };

            // exchange takes the request and clears it in one step, so one closeClient() drops one
            // client. It is tested before stopReading, so a server that has stopped reading can
            // still be told to close.
            if (impl->closeRequested.exchange (false))
            {
                drop();
                continue;
            }

            // With stopReading set, incoming bytes stay in the system's socket buffers, and a
            // client that keeps sending will in time find its own writes held up. A client's
            // hang-up is not noticed in that state either, because nothing is read.
            if (impl->stopReading || ! waitReadable (impl->client->native_handle(), 50))
            {
                // No poll has waited in this case, so without the sleep the loop would spin.
                if (impl->stopReading)
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                continue;
            }

            boost::system::error_code rec;
            const auto n = impl->client->read_some (asio::buffer (chunk), rec);

            if (rec || n == 0)
            {
                drop();
                continue;
            }

            buffer.insert (buffer.end(), chunk.begin(), chunk.begin() + (long) n);

            // Whole frames only; a bad magic or size drops the client.
            bool fault = false;

            // One read may bring several frames or part of one. The loop takes out each complete
            // frame and leaves the rest in the buffer for the next read.
            while (buffer.size() >= 8)
            {
                const auto magic = readLE32 (buffer.data());
                const auto size = readLE32 (buffer.data() + 4);

                // The size is checked before waiting for the payload, so a false length cannot
                // make the buffer grow towards it. A size of exactly frameCap passes. After a
                // wrong magic there is no way to tell where the next frame starts, hence the drop.
                if (magic != frameMagic || size > frameCap)
                {
                    std::lock_guard<std::mutex> sl (impl->stateMutex);
                    impl->faults.push_back (magic != frameMagic ? "wrong magic from client" : "oversized frame from client");
                    fault = true;
                    break;
                }

                // The size does not count the 8 header bytes: a frame of size 5 is complete once
                // 13 bytes are here.
                if (buffer.size() < 8 + (size_t) size)
                    break;

                std::string payload (buffer.begin() + 8, buffer.begin() + 8 + size);
                buffer.erase (buffer.begin(), buffer.begin() + 8 + size);

                Received r;

                // The frame's length was sound, so the stream is still in step: the message is
                // noted as a fault and skipped, and the client stays connected.
                if (! r.msg.ParseFromString (payload))
                {
                    std::lock_guard<std::mutex> sl (impl->stateMutex);
                    impl->faults.push_back ("unparsable message from client");
                    continue;
                }

                r.raw = std::move (payload);
                r.arrival = std::chrono::steady_clock::now();
                // A copy of its own, because r is moved into the records, which another thread may
                // empty while the message is still being handled.
                const auto msg = r.msg;

                {
                    std::lock_guard<std::mutex> sl (impl->stateMutex);

                    // Stored before the notify and under the same lock, so a test that waits for
                    // CONN_REQ can read getRequestedOutputs() straight after. It is stored even
                    // when a handler replaces the default answer.
                    if (msg.id() == Msg::CONN_REQ)
                        impl->requestedOutputs = msg.conn_req().num_output();

                    impl->records.push_back (std::move (r));
                    impl->changed.notify_all();
                }

                // Runs after recording and without a lock. A waitFor() may therefore return before
                // the answer to that message has been sent.
                handle (msg);
            }

            // Dropped only here, once the parse loop has released stateMutex, which drop() itself
            // locks.
            if (fault)
                drop();
        }

        std::lock_guard<std::mutex> wl (impl->writeMutex);

        if (impl->client != nullptr)
        {
            boost::system::error_code ignored;
            impl->client->close (ignored);
            impl->client.reset();
        }
    });
}

StandinServer::~StandinServer()
{
    stop();
}

void StandinServer::stop()
{
    // The loop sees the flag at its next turn, after any handler or ping delay in progress. When a
    // handler calls this on the server thread the join is left out, as a thread cannot join
    // itself.
    impl->stop = true;

    if (impl->thread.joinable() && impl->thread.get_id() != std::this_thread::get_id())
        impl->thread.join();
}

int StandinServer::getPort() const { return impl->port; }

//==============================================================================
void StandinServer::setAnswer (Answer answer, const std::string& refusalInfo)
{
    // Takes effect at the next CONN_REQ; a client already granted is not told.
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->answer = answer;
    impl->refusalInfo = refusalInfo;
}

void StandinServer::setServerName (const std::string& name)
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->serverName = name;
}

void StandinServer::setEquipment (std::vector<ClientAudio::equip_info> units, std::vector<ClientAudio::chain_info> chains)
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->units = std::move (units);
    impl->chains = std::move (chains);
}

void StandinServer::setStatuses (std::vector<ClientAudio::equip_status> statuses)
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->statuses = std::move (statuses);
}

void StandinServer::setCredits (float credits, float cost)
{
    // Changes the stored values only. The client sees them with the next sendStatus(), and the
    // same goes for setStatuses().
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->credits = credits;
    impl->cost = cost;
}

void StandinServer::setPingDelay (std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->pingDelay = delay;
}

void StandinServer::setStopReading (bool stop) { impl->stopReading = stop; }

void StandinServer::setHandler (int id, Handler handler)
{
    // Replaces the default answer for this id altogether. An empty handler brings the default
    // back, since handle() tests for null.
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->handlers[id] = std::move (handler);
}

void StandinServer::setAfterGrant (std::function<void (StandinServer&)> work)
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->afterGrant = std::move (work);
}

std::function<void (StandinServer&)> StandinServer::getAfterGrant() const
{
    // Returns a copy, so that the work runs without stateMutex and may itself call setters and
    // senders.
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    return impl->afterGrant;
}

//==============================================================================
std::vector<ClientAudio::equip_info> StandinServer::defaultEquipment()
{
    struct Row { int id; const char* shortName; const char* model; const char* longName; const char* maker;
                 const char* category; int channels, indicators, number; bool enabled; };

    // Each number is the id plus 100. The CALENDAR_INFO answer relies on that offset to find the
    // unit a booking is for, so rows added here must keep it.
    static const Row rows[] =
    {
        {  5, "UA_1176_1",     "UA_1176",     "Bus Compressor (#1)",     "Studio Works",    "compressor",            1, 4, 105, true  },
        {  6, "UA_1176_2",     "UA_1176",     "Bus Compressor (#2)",     "Studio Works",    "compressor",            1, 4, 106, true  },
        {  7, "SSL_BUSPLUS_1", "SSL_BUSPLUS", "Console Bus Processor",   "Desk Dynamics",   "compressor/equalizer",  2, 8, 107, true  },
        {  8, "BRIC_M7_1",     "BRIC_M7",     "Hall Reverb",             "Echo Chamber Co", "reverb",                2, 2, 108, true  },
        {  9, "TC_M5000_1",    "TC_M5000",    "Plate Reverb",            "Echo Chamber Co", "reverb",                2, 2, 109, true  },
        { 10, "RND_SUM_1",     "RND_SUM",     "Summing Mixer",           "Studio Works",    "utility",               2, 2, 110, true  },
        { 11, "INFRA_CON_1",   "INFRA_CON",   "Channel Console",         "Desk Dynamics",   "chain",                 2, 4, 111, true  },
        { 12, "MY_ADDA_1",     "MY_ADDA",     "Converter Pair",          "Studio Works",    "chain",                 2, 0, 112, true  },
        { 13, "FOO_NEW_1",     "FOO_NEW",     "Prototype Unit",          "Studio Works",    "utility",               2, 0, 113, true  },
        { 14, "AA_GAL_1",      "AA_GAL",      "Patch Switcher",          "Desk Dynamics",   "switch1",               2, 0, 114, false },
    };

    std::vector<ClientAudio::equip_info> units;

    for (const auto& r : rows)
    {
        ClientAudio::equip_info e;
        e.set_equip_id (r.id);
        e.set_short_name (r.shortName);
        e.set_model (r.model);
        e.set_long_name (r.longName);
        e.set_manufacturer (r.maker);
        e.set_category (r.category);
        e.set_channels (r.channels);
        e.set_value_9 (0);
        e.set_num_indicators (r.indicators);
        e.set_equip_number (r.number);
        e.set_enabled (r.enabled);
        e.set_res_base_cost (1.0);
        e.set_res_slot_cost (0.5);
        units.push_back (e);
    }

    return units;
}

std::vector<ClientAudio::chain_info> StandinServer::defaultChains()
{
    ClientAudio::chain_info c;
    c.set_chain_id (3);
    c.set_name ("Console Chain");
    c.set_category ("chain");

    // These ids must exist in defaultEquipment(), where they are units of category "chain".
    for (int id : { 11, 12 })
    {
        auto* row = c.add_rows();
        row->set_left (id);
        row->set_right (id);
    }

    return { c };
}

std::vector<ClientAudio::equip_status> StandinServer::defaultStatuses (int64_t now)
{
    std::vector<ClientAudio::equip_status> list;

    // Covers the ids of defaultEquipment(), one status per unit. Units without a case below stay
    // plainly AVAILABLE.
    for (int id = 5; id <= 14; ++id)
    {
        ClientAudio::equip_status s;
        s.set_equip_id (id);
        s.set_availability (ClientAudio::equip_status::AVAILABLE);

        switch (id)
        {
            case 5: s.set_availability (ClientAudio::equip_status::NO_COST); break;
            case 6:
            {
                // One hour booked by another user, starting half an hour after now, which must be
                // in milliseconds since the epoch.
                s.set_availability (ClientAudio::equip_status::RESERVED);
                auto* r = s.add_reservations();
                r->set_reservation_id (77);
                r->set_start_ms (now + 30 * 60 * 1000);
                r->set_end_ms (now + 90 * 60 * 1000);
                r->set_email (otherUserEmail);
                break;
            }
            case 7:
                s.set_minutes_per_credit (4.0);
                s.set_level ("Pro");
                s.set_free_below_secs (900);
                s.set_value_2 (22500);
                break;
            case 8: s.set_availability (ClientAudio::equip_status::OUT_FOR_REPAIR); break;
            case 9: s.set_usage (ClientAudio::equip_status::USED_BY_OTHER); break;
            case 10: s.set_free_below_secs (500000); break;
            default: break;
        }

        list.push_back (s);
    }

    return list;
}

//==============================================================================
bool StandinServer::sendRaw (const std::string& bytes)
{
    // Held for the whole write, so frames sent from different threads cannot mix. The write blocks
    // until all bytes are handed over or it fails, so a client that does not read can hold up
    // every sender, and the server thread too when it drops a client.
    std::lock_guard<std::mutex> wl (impl->writeMutex);

    if (impl->client == nullptr)
        return false;

    boost::system::error_code ec;
    asio::write (*impl->client, asio::buffer (bytes), ec);
    return ! ec;
}

std::string StandinServer::header (uint32_t magic, uint32_t size)
{
    // Inverse of readLE32: the cast to char keeps the low byte of each shifted value, so a size of
    // 300 is written as 2C 01 00 00. The size is a separate argument, so a header can announce a
    // length other than that of the bytes that follow.
    std::string h (8, '\0');

    for (int i = 0; i < 4; ++i)
    {
        h[(size_t) i] = (char) (magic >> (8 * i));
        h[(size_t) i + 4] = (char) (size >> (8 * i));
    }

    return h;
}

std::string StandinServer::frame (const std::string& payload, uint32_t magic)
{
    return header (magic, (uint32_t) payload.size()) + payload;
}

bool StandinServer::send (const Msg& msg)
{
    return sendRaw (frame (msg.SerializeAsString()));
}

bool StandinServer::sendStatus()
{
    // The message is built under stateMutex and sent after its release, so a slow client does not
    // block the setters and inspectors.
    Msg msg;
    msg.set_id (Msg::STATUS_RSP);
    auto* rsp = msg.mutable_status_rsp();

    {
        std::lock_guard<std::mutex> sl (impl->stateMutex);
        rsp->set_credits (impl->credits);
        rsp->set_cost (impl->cost);

        for (const auto& s : impl->statuses)
            *rsp->add_status_list() = s;
    }

    return send (msg);
}

bool StandinServer::sendConfigure (const std::vector<std::pair<int, int>>& rows)
{
    Msg msg;
    msg.set_id (Msg::CONFIGURE);

    // The configure member is created by the first row, so an empty list sends the bare id.
    for (const auto& [l, r] : rows)
    {
        auto* row = msg.mutable_configure()->add_rows();
        row->set_left (l);
        row->set_right (r);
    }

    return send (msg);
}

bool StandinServer::sendIndicator (int equipId, int index, double value, const std::string& display)
{
    Msg msg;
    msg.set_id (Msg::INDICATOR);
    auto* m = msg.mutable_indicator();
    m->set_equip_id (equipId);
    m->set_index (index);
    m->set_value (value);
    m->set_display (display);
    return send (msg);
}

bool StandinServer::sendAudioLinkInd (int index, float left, float right, bool overLeft, bool overRight, bool flag6)
{
    Msg msg;
    msg.set_id (Msg::AUDIO_LINK_IND);
    auto* m = msg.mutable_audio_link_ind();
    m->set_index (index);
    m->set_level_left (left);
    m->set_level_right (right);
    m->set_over_left (overLeft);
    m->set_over_right (overRight);
    m->set_flag_6 (flag6);
    return send (msg);
}

bool StandinServer::sendQueueSize (const std::vector<double>& queueMs, bool underflow)
{
    Msg msg;
    msg.set_id (Msg::QUEUE_SIZE);

    for (auto v : queueMs)
        msg.mutable_queue_size()->add_queue_ms (v);

    // Also creates the member when queueMs is empty, so the client gets a queue_size with no
    // entries rather than none.
    msg.mutable_queue_size()->set_underflow (underflow);
    return send (msg);
}

bool StandinServer::sendSplash (bool show, bool resetStream, const std::string& text, bool withMember)
{
    Msg msg;
    msg.set_id (Msg::SPLASH_SCREEN);

    // Without the member the client gets the id alone, which is not the same as a splash with show
    // set to false.
    if (withMember)
    {
        auto* m = msg.mutable_splash_screen();
        m->set_show (show);
        m->set_reset_stream (resetStream);
        m->set_msg (text);
    }

    return send (msg);
}

bool StandinServer::sendServerReset (int64_t offlineUntil)
{
    Msg msg;
    msg.set_id (Msg::SERVER_RESET);
    msg.mutable_server_reset()->set_offline_until (offlineUntil);
    return send (msg);
}

bool StandinServer::sendIdleStatus (int idleSecs, int removalSecs)
{
    Msg msg;
    msg.set_id (Msg::IDLE_STATUS);
    msg.mutable_idle_status()->set_idle_secs (idleSecs);
    msg.mutable_idle_status()->set_removal_secs (removalSecs);
    return send (msg);
}

bool StandinServer::sendBareId (int id)
{
    Msg msg;
    msg.set_id ((Msg::id_e) id);
    return send (msg);
}

void StandinServer::closeClient()
{
    // Only leaves a request, as the socket is closed by the server thread. Use waitForNoClient()
    // to know that it has happened.
    impl->closeRequested = true;
}

//==============================================================================
void StandinServer::handle (const Msg& msg)
{
    Handler handler;

    {
        // The handler is copied out and called without the lock, so it may use the server's own
        // methods, setHandler() included. It runs on the server thread, and nothing more is read
        // until it returns.
        std::lock_guard<std::mutex> sl (impl->stateMutex);
        const auto it = impl->handlers.find ((int) msg.id());

        if (it != impl->handlers.end())
            handler = it->second;
    }

    if (handler != nullptr)
        handler (*this, msg);
    else
        handleDefault (msg);
}

void StandinServer::handleDefault (const Msg& msg)
{
    switch (msg.id())
    {
        case Msg::CONN_REQ:
        {
            const auto& req = msg.conn_req();
            Answer answer;
            std::string info, name;
            std::vector<ClientAudio::equip_info> units;
            std::vector<ClientAudio::chain_info> chains;

            {
                std::lock_guard<std::mutex> sl (impl->stateMutex);

                // Deviations are recorded for getProtocolFaults() and do not change the answer.
                // Without the member, req is protobuf's default instance, so the checks below
                // still run, on default values.
                if (! msg.has_conn_req())          impl->faults.push_back ("CONN_REQ without its member");
                if (req.version() != 525063)       impl->faults.push_back ("CONN_REQ version " + std::to_string (req.version()));
                if (req.client_code() != 913)      impl->faults.push_back ("CONN_REQ client code " + std::to_string (req.client_code()));
                if (! req.password().empty())      impl->faults.push_back ("CONN_REQ carries a password");
                if (! req.has_user_info())         impl->faults.push_back ("CONN_REQ without user info");

                answer = impl->answer;
                info = impl->refusalInfo;
                name = impl->serverName;
                units = impl->units;
                chains = impl->chains;
            }

            // The client stays connected and gets no reply at all, as when a server hangs during
            // login.
            if (answer == Answer::never)
                return;

            Msg rsp;
            rsp.set_id (Msg::CONN_RSP);
            auto* r = rsp.mutable_conn_rsp();
            r->set_granted (answer == Answer::grant);

            if (answer == Answer::refuse)
            {
                r->set_info (info);
                send (rsp);
                return;
            }

            r->set_server_name (name);

            for (const auto& u : units)
                *r->add_equip_list() = u;

            for (const auto& c : chains)
                *r->add_chain_list() = c;

            // The order matters: the grant with its lists first, then the status, then the
            // scripted work, and SEND_STATE last. Whatever afterGrant sends from this thread thus
            // reaches the client before SEND_STATE.
            send (rsp);
            sendStatus();

            if (auto afterGrant = getAfterGrant())
                afterGrant (*this);

            sendBareId (Msg::SEND_STATE);
            return;
        }

        case Msg::PING_REQ:
        {
            std::chrono::milliseconds delay;

            {
                std::lock_guard<std::mutex> sl (impl->stateMutex);
                delay = impl->pingDelay;
            }

            // Sleeps on the server thread, so messages that arrive behind the ping are delayed as
            // well.
            if (delay.count() > 0)
                std::this_thread::sleep_for (delay);

            sendBareId (Msg::PING_RSP);
            return;
        }

        case Msg::SET_CODEC:
        {
            Msg rsp;
            rsp.set_id (Msg::SET_CODEC);
            // Echoes the request's values, so any codec the client asks for is confirmed
            // unchanged.
            rsp.mutable_set_codec()->set_type (msg.set_codec().type());
            rsp.mutable_set_codec()->set_depth (msg.set_codec().depth());
            rsp.mutable_set_codec()->set_bit_rate (msg.set_codec().bit_rate());
            send (rsp);
            return;
        }

        case Msg::CALENDAR_INFO:
        {
            {
                std::lock_guard<std::mutex> sl (impl->stateMutex);
                // Bookings in one message are granted together or not at all. With 25.5 credits,
                // two at 10 cost 20 and leave 5.5; a further one at 10 then changes nothing. A
                // total equal to the credits is still granted.
                double total = 0.0;

                for (const auto& r : msg.calendar_info().reservations())
                    total += r.cost();

                if (total <= impl->credits)
                {
                    impl->credits -= (float) total;

                    for (const auto& r : msg.calendar_info().reservations())
                        for (auto& s : impl->statuses)
                            if (s.equip_id() + 100 == r.equip_number())
                            {
                                auto* res = s.add_reservations();
                                res->set_reservation_id (impl->nextReservationId++);
                                // The request's times are multiplied by 1000 to get the
                                // milliseconds the status list uses.
                                res->set_start_ms (r.start_time() * 1000);
                                res->set_end_ms (r.end_time() * 1000);
                                res->set_email (r.email());
                            }
                }
            }

            // Sent whether or not the booking was granted. The client can tell a refusal only from
            // unchanged credits and reservations.
            sendStatus();
            return;
        }

        case Msg::RESERVATION_CANCEL:
        {
            {
                std::lock_guard<std::mutex> sl (impl->stateMutex);
                const auto& c = msg.reservation_cancel();

                for (auto& s : impl->statuses)
                {
                    auto* list = s.mutable_reservations();

                    // Both id and email must match, so a user cannot cancel another's booking by
                    // its number alone. The loop ends after a deletion, because the later entries
                    // have moved down by one. Credits are not changed.
                    for (int i = 0; i < list->size(); ++i)
                        if (list->Get (i).reservation_id() == c.reservation_id() && list->Get (i).email() == c.email())
                        {
                            list->DeleteSubrange (i, 1);
                            break;
                        }
                }
            }

            sendStatus();
            return;
        }

        default:
            return;   // recorded only
    }
}

//==============================================================================
std::vector<StandinServer::Received> StandinServer::messages() const
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    return impl->records;
}

std::vector<StandinServer::Received> StandinServer::messages (int id) const
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    std::vector<Received> out;

    for (const auto& r : impl->records)
        if ((int) r.msg.id() == id)
            out.push_back (r);

    return out;
}

bool StandinServer::waitFor (int id, const std::function<bool (const Msg&)>& predicate, int timeoutMs) const
{
    // Looks through the records already there before it waits, so a message that came before the
    // call counts; call clear() first to wait for a new one. The predicate runs with stateMutex
    // held and must not call methods of this server that lock it. Returns false on timeout.
    std::unique_lock<std::mutex> sl (impl->stateMutex);
    return impl->changed.wait_for (sl, std::chrono::milliseconds (timeoutMs), [&]
    {
        for (const auto& r : impl->records)
            if ((int) r.msg.id() == id && (predicate == nullptr || predicate (r.msg)))
                return true;

        return false;
    });
}

bool StandinServer::waitFor (int id, int timeoutMs) const
{
    return waitFor (id, nullptr, timeoutMs);
}

void StandinServer::clear()
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    impl->records.clear();
    impl->faults.clear();
}

std::vector<StandinServer::Received> StandinServer::takeMessages()
{
    // Takes and empties the records under one lock. With messages() followed by clear(), a message
    // arriving between the two would be lost. The faults are kept, whereas clear() removes them
    // too.
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    std::vector<Received> taken;
    taken.swap (impl->records);
    return taken;
}

bool StandinServer::isClientConnected() const
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    return impl->connected;
}

bool StandinServer::waitForClient (int timeoutMs) const
{
    std::unique_lock<std::mutex> sl (impl->stateMutex);
    return impl->changed.wait_for (sl, std::chrono::milliseconds (timeoutMs), [&] { return impl->connected; });
}

bool StandinServer::waitForNoClient (int timeoutMs) const
{
    // Returns true at once if no client has connected yet, so wait for the client first when
    // testing for a disconnect.
    std::unique_lock<std::mutex> sl (impl->stateMutex);
    return impl->changed.wait_for (sl, std::chrono::milliseconds (timeoutMs), [&] { return ! impl->connected; });
}

int StandinServer::getConnectionCount() const
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    return impl->connectionCount;
}

int StandinServer::getRequestedOutputs() const
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    return impl->requestedOutputs;
}

std::vector<std::string> StandinServer::getProtocolFaults() const
{
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    return impl->faults;
}
