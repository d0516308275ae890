#pragma once

#include "ClientAudioIntf.pb.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** A stand-in for the audio server on 127.0.0.1: one client at a time, the JUCE interprocess
    frame (magic 0xF2B49E2C and size, little-endian), its own reader independent of the
    client's. In-process for tests, or behind the standin-server program.

    Scenario: grant (the default fixture, or one set by the test), refuse with an info text, or
    never answer CONN_REQ. After a grant it sends STATUS_RSP at once and one SEND_STATE. It
    answers PING_REQ with PING_RSP and each SET_CODEC with a SET_CODEC of the same type, depth
    and bit rate, books and cancels reservations, and records every message it receives.
    Tests push anything else on demand (INDICATOR, CONFIGURE, notices, malformed frames, ...).

    Extension: setHandler replaces the behaviour for one message id (for example an audio echo).

    Thread: the server runs its own thread; every public member is safe from any thread. */
class StandinServer
{
public:
    enum class Answer { grant, refuse, never };

    struct Received
    {
        ClientAudio::msg_base msg;
        std::string raw;                                  // the frame's payload
        std::chrono::steady_clock::time_point arrival;
    };

    using Handler = std::function<void (StandinServer&, const ClientAudio::msg_base&)>;

    /** Binds 127.0.0.1:port (0: ephemeral). Throws std::runtime_error when it cannot bind. */
    explicit StandinServer (int port = 0);
    ~StandinServer();

    int getPort() const;

    //==============================================================================
    // Scenario

    void setAnswer (Answer answer, const std::string& refusalInfo = {});
    void setServerName (const std::string& name);
    void setEquipment (std::vector<ClientAudio::equip_info> units, std::vector<ClientAudio::chain_info> chains);
    void setStatuses (std::vector<ClientAudio::equip_status> statuses);
    void setCredits (float credits, float cost);
    /** Delays each PING_RSP. */
    void setPingDelay (std::chrono::milliseconds delay);
    /** Stops reading from the client (its sends back up) until called with false. */
    void setStopReading (bool stop);
    void setHandler (int id, Handler handler);
    /** Runs after each grant, before SEND_STATE (the file store sends its tree and peaks). */
    void setAfterGrant (std::function<void (StandinServer&)> work);

    /** The fixture units, chains and statuses (equip ids 5 to 14, chain 3). */
    static std::vector<ClientAudio::equip_info> defaultEquipment();
    static std::vector<ClientAudio::chain_info> defaultChains();
    static std::vector<ClientAudio::equip_status> defaultStatuses (int64_t nowMs);
    static constexpr const char* otherUserEmail = "someone.else@example.org";

    //==============================================================================
    // Sending (false when no client is connected or the write failed)

    bool send (const ClientAudio::msg_base& msg);
    bool sendStatus();
    bool sendConfigure (const std::vector<std::pair<int, int>>& rows);
    bool sendIndicator (int equipId, int index, double value, const std::string& display = {});
    bool sendAudioLinkInd (int index, float left, float right, bool overLeft, bool overRight, bool flag6);
    bool sendQueueSize (const std::vector<double>& queueMs, bool underflow);
    bool sendSplash (bool show, bool resetStream, const std::string& text, bool withMember = true);
    bool sendServerReset (int64_t offlineUntil);
    bool sendIdleStatus (int idleSecs, int removalSecs);
    bool sendBareId (int id);

    /** Raw bytes on the link: malformed frames. */
    bool sendRaw (const std::string& bytes);
    static std::string frame (const std::string& payload, uint32_t magic = 0xF2B49E2Cu);
    static std::string header (uint32_t magic, uint32_t size);

    /** Closes the connected client's link (asked while none is connected, it does nothing). */
    void closeClient();
    /** Closes the link and ends the server's thread: no handler runs after it returns. An owner
        whose handlers use something that dies before the server calls it first. */
    void stop();

    //==============================================================================
    // Records

    std::vector<Received> messages() const;
    std::vector<Received> messages (int id) const;
    /** Waits for a received message with this id (and predicate); false after timeoutMs. */
    bool waitFor (int id, const std::function<bool (const ClientAudio::msg_base&)>& predicate, int timeoutMs) const;
    bool waitFor (int id, int timeoutMs) const;
    void clear();
    /** The records so far, removed from the server: a long run keeps no growing history. */
    std::vector<Received> takeMessages();

    bool isClientConnected() const;
    bool waitForClient (int timeoutMs) const;
    bool waitForNoClient (int timeoutMs) const;
    int getConnectionCount() const;

    /** num_output of the client's last CONN_REQ (-1 before the first), kept when the records
        are taken or cleared. */
    int getRequestedOutputs() const;

    /** Deviations of the client from the protocol (CONN_REQ checks, framing faults). */
    std::vector<std::string> getProtocolFaults() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    void handle (const ClientAudio::msg_base& msg);
    std::function<void (StandinServer&)> getAfterGrant() const;
    void handleDefault (const ClientAudio::msg_base& msg);
};
