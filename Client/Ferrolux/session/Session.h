#pragma once

#include "catalogue/AudioParameter.h"
#include "sources/AudioSourceMgr.h"
#include "session/AudioStreamSend.h"
#include "filestore/CFSMgr.h"
#include "session/Chain.h"
#include "session/Equip.h"
#include "link/FramedConnection.h"
#include "stream/AudioGate.h"
#include "stream/InboundPath.h"
#include "stream/LocalDelay.h"
#include "stream/OutboundPath.h"
#include "infra/JobPool.h"
#include "infra/RackPresets.h"
#include "link/Sender.h"
#include "session/SessionOptions.h"
#include "base/SessionTypes.h"
#include "stream/SpscRing.h"
#include "infra/TimestampLogger.h"
#include "infra/UserSettings.h"
#include "infra/WebsiteClient.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace ClientAudio { class msg_base; }
class SessionTestAccess;
class SessionStreamTestAccess;
class MainProcessor;

/** The client engine of one Ferrolux instance: the link to the audio server, its threads
    ("Session" runs the one event queue, "Pool", "Sender"), the equipment records, the stream
    state and the message dispatch. Panels, tabs and the editor keep a plain pointer to it.

    Threads named in the comments: A audio, M message, S "Session", P "Pool", R link reader,
    W watchdog timer; "any" means any thread but A. */
class Session : public AudioParameter,
                public juce::ActionBroadcaster,
                private FramedConnection,
                private juce::ValueTree::Listener
{
public:
    /** Built by MainProcessor after its parameter tree exists and before the tree gets its state. M. */
    Session (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterTree,
             const SessionOptions& options);
    ~Session() override;

    //==============================================================================
    // Link and account

    /** 0 no socket, 1 socket up, 2 granted. Any thread. */
    int getConnectionState() const noexcept { return connectionState.load(); }

    /** True in states 1 and 2. Any thread. */
    using FramedConnection::isConnected;

    /** The user's own disconnect: closes the socket and joins the reader; loss handling then
        runs on S and leaves the status "Not Connected" (a loss nobody asked for says so
        instead). M (any but R/S). */
    void disconnect (int timeoutMs = -1,
                     juce::InterprocessConnection::Notify notify = juce::InterprocessConnection::Notify::yes);

    /** Logs in at the website and connects to the chosen server. P (a pool job). */
    void connectToServer();

    /** Asks the website to create an account for the address. P. */
    void createAccount (juce::String email);

    /** Replaces the server listings when the website returns a valid list. P. */
    void fetchServerList();

    /** The two "Pool" threads that run the website and connect jobs. M (adding jobs). */
    JobPool& getThreadPool() noexcept { return pool; }

    juce::String getStatusText() const;
    void setStatusText (const juce::String& text);
    juce::String getAccountMessage() const;
    void setAccountMessage (const juce::String& text);

    /** server_name of the last granting CONN_RSP. Any thread. */
    juce::String getServerName() const;

    std::vector<Subscription> getSubscriptions() const;
    std::vector<TimeBankEntry> getTimeBank() const;
    bool hasFileSetPermission() const;

    //==============================================================================
    // Figures (public atomics; only the named writer writes)

    std::atomic<float> credits { 0.0f };              // P (login), S (STATUS_RSP); 0 on loss
    std::atomic<float> costPerHour { 0.0f };          // P, S
    std::atomic<bool> downlinkUnderflow { false };    // A
    std::atomic<bool> uplinkUnderflow { false };      // S
    std::atomic<double> dawSampleRate { 44100.0 };    // host (prepare)
    std::atomic<int> dawBlockSize { 512 };            // host (prepare)
    std::atomic<int> numDawInputs { 2 };              // host (configureChannels)
    std::atomic<int> numDawOutputs { 2 };
    std::atomic<double> delayMs { 1200.0 };           // M (setDelaySize)
    std::atomic<double> uplinkLevelMs { 0.0 };        // S
    std::array<std::atomic<double>, SessionConst::maxChannels> inboundLevelMs {};   // S (tick)
    std::atomic<double> roundTripMs { 0.0 };          // S
    std::atomic<bool> ftrtFlag { false };             // A sets on a rising edge; M clears by exchange
    std::atomic<bool> ftrtCauseHostOffline { false };
    std::atomic<int64_t> serverResetTime { 0 };       // S
    std::atomic<bool> subscriber { false };           // P
    std::atomic<bool> standalonePlaying { false };    // M
    std::atomic<bool> syncPlaybackToDaw { false };    // M
    std::atomic<int> bounceCompletions { 0 };         // S
    std::atomic<int64_t> dawPlayheadSample { 0 };     // A
    std::atomic<float> elapsedPlayMs { 0.0f };        // A adds; S sets 0; M may exchange 0
    std::atomic<double> playOffsetMs { 0.0 };         // M
    std::array<std::atomic<bool>, SessionConst::maxChannels> channelHasFile {};   // M

    //==============================================================================
    // Equipment

    /** Guards the equipment map, the ordered list and the chain map. */
    mutable juce::CriticalSection equipLock;

    /** Null for ids < 0, 200 and absent ones. The caller holds equipLock for the session's own map. */
    static std::shared_ptr<Equip> getEquip (const EquipMap& map, int equipId);

    /** The same on the session's own map; takes equipLock itself. Any thread. */
    std::shared_ptr<Equip> getEquip (int equipId) const;

    EquipMap getEquipMap() const;
    /** Ascending long name, ties in server order. */
    std::vector<std::shared_ptr<Equip>> getEquipList() const;
    ChainMap getChainMap() const;

    /** A new, unattached "position" tree (properties and order as the rack expects). M, S. */
    juce::ValueTree makeRackPosition (int left, int right) const;

    /** The live "rack" child of the processor's state tree. M. */
    juce::ValueTree getRackTree();

    /** The rack built from the server's last CONFIGURE. M only. */
    juce::ValueTree& getConfiguredRack() { return configuredRack; }

    float matchSubscriptionDevices (std::vector<std::shared_ptr<Equip>> units) const;
    float matchRackSubscriptionDevices() const;
    std::vector<ScheduleEntry> matchScheduleSubscriptionDevices (std::vector<std::shared_ptr<Equip>> units,
                                                                 int64_t startS, int64_t endS) const;

    //==============================================================================
    // Sends

    /** Drops ids 5, 6, 10, 11, 16 while a server job runs, then queues the message for the
        "Sender" (which drops and logs while not connected). An AUDIO_FILE_CMD cancelling a
        transfer first takes that transfer's queued data out and is then written at once.
        Never throws. Any thread. */
    void send (std::shared_ptr<ClientAudio::msg_base> msg);

    /** SET_CONTROL while granted; stamps user activity. M. */
    void sendSetControl (int equipId, int index, double value);

    /** MIDI_CMD while granted; `channel` is ignored and 0 is sent. M. */
    void sendMidi (int equipId, int channel, const juce::uint8* data, int numBytes);
    void sendMidi (int equipId, const juce::uint8* data, int numBytes);

    /** SET_AUDIO_LINK of one live rack position while granted; stamps activity. M. */
    void sendSetAudioLink (int position);

    /** Logs " sending config"; sends CONFIGURE from the rack snapshot while granted. M, S. */
    void sendConfig();

    /** With at least 2 live positions: "bypass" := on on all but the last, each sent. M only. */
    void setAllBypass (bool on);

    /** START_BOUNCE / START_FILE_SET_BOUNCE: the file store is marked as bouncing first. M. */
    void sendStartBounce (int sampleRate, int bitDepth, int channelFormat, int extensionSecs, int fileType);
    void sendStartFileSetBounce (const juce::String& fileSetDir, int sampleRate, int bitDepth, int channelFormat,
                                 int extensionSecs, int fileType);

    void sendCalendarInfo (const juce::String& email, const juce::String& tzName,
                           const std::vector<ScheduleEntry>& entries);
    void sendReservationCancel (int reservationId, int bookingId, int64_t startS, int64_t endS,
                                const juce::String& email);

    void sendConnReq();
    void sendClientInfo();
    void sendCodec();
    void sendAudioCmd (int cmd, double value = 0.0);
    void sendQueueSize();
    void sendModifyQueueSize (int chan, double deltaMs);
    void sendPlaybackStatus (bool playing);
    /** Written at once, ahead of the queue. S. */
    void sendPing();

    /** Queued AUDIO_FILE_DATA messages (0 without a started Sender). Any thread. */
    int countQueuedFileData() const;

    //==============================================================================
    // Stream

    /** Type 1 first purges queued AUDIO. Any thread but A. */
    void reset (int type);

    void setDelaySize (int delayId);
    void setFormat (int formatId);
    void applyConnDelay (bool enable);

    int getSamplesToBuffer() const;
    int getLatencySamples() const;
    int getRackChannelCount() const;
    int getStreamState() const noexcept { return streamState.load(); }

    AudioLinkState getAudioLinkState (int position) const;
    bool isServerJobActive() const noexcept;
    juce::String getTimeWarning() const;
    juce::String getNoticeText() const;

    /** INDICATOR: text, value at once, or as an in-band marker. S. */
    void handleIndicator (int equipId, int index, double value, const juce::String& text);

    //==============================================================================
    // Channels and playback

    void setChannelFile (int ch, const juce::String& path);
    juce::String getChannelFile (int ch) const;
    void setChannelNames (const juce::StringArray& names);
    juce::StringArray getChannelNames() const;

    void handlePlaybackStart (int64_t position);
    void handlePlaybackStop();

    juce::CriticalSection& getSessionLock() const noexcept { return sessionLock; }

    //==============================================================================
    // Captures of live sources (SessionFiles.cpp)

    /** One capture per entry, replacing the running ones: "<name>-<stamp>.wav" in the store's
        root, or "CAP-<stamp>/<name>.wav" for two or more entries. M. */
    void startCapture (const std::vector<CaptureEntry>& entries);

    /** Copies of the running captures, in name order, and whether any runs. Any thread. */
    std::map<juce::String, std::shared_ptr<AudioStreamSend>> getStreamSends() const;
    bool hasStreamSends() const;

    /** A capture has sent everything: it leaves the running captures and its path joins the
        finished ones; broadcasts "capture finished:" + the source name. U. */
    void captureFinished (const juce::String& sourceName);

    /** Empties the running and finished captures and the baseline. M, S. */
    void clearCaptures();

    /** Server path of each finished capture -> seen in the file tree. Guarded by the session lock. */
    std::map<juce::String, bool> finishedCaptures;
    /** Queued AUDIO_FILE_DATA when the first capture of a run finished; 0 when none. Session lock. */
    int captureDataBaseline = 0;

    //==============================================================================
    // Owned objects, UI state, host facts, audio entry points

    UserSettings& getUserSettings() noexcept { return settings; }
    CFSMgr& getCFSMgr() noexcept { return *cfsMgr; }
    /** The local track-source server; never null while the session lives. */
    AudioSourceMgr* getAudioSourceMgr() noexcept { return sourceMgr.get(); }
    RackPresets& getRackPresets() noexcept { return presets; }
    /** The website's base address this session was configured with (empty when none); the
        pages the panels' help and shop buttons open lie below it. Any thread. */
    juce::URL getWebsiteBase() const { return website->getConfig().base; }
    TimestampLogger& getLogger() noexcept { return log; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameterTree; }

    /** "top" with "RackA", "RackB" and "schedule"; never written to a file. M. */
    std::unique_ptr<juce::XmlElement> uiState;

    /** Set by the main editor while it exists. M. */
    juce::Component::SafePointer<juce::Component> editorComponent;

    bool isStandalone() const noexcept;
    bool isLogicHost() const noexcept { return logicHost; }
    juce::String getWrapperTypeName() const;
    juce::String getHostDescription() const;

    /** "logToFile" == "yes": log to "logFileName"; else close any open log file. M. */
    void applyLogSettings();

    void prepare (double sampleRate, int blockSize, int numIns, int numOuts);
    void configureChannels (int numIns, int numOuts);
    /** Audio thread; takes the audio lock. */
    void processBlock (juce::AudioBuffer<float>& buffer, const PlayState& play) noexcept;

private:
    friend class SessionTestAccess;
    friend class SessionStreamTestAccess;
    friend class MainProcessor;
    class SessionThread;

    /** A message-thread timer whose callback only posts its work to the event queue. */
    class PostTimer : public juce::Timer
    {
    public:
        explicit PostTimer (std::function<void()> f) : callback (std::move (f)) {}
        ~PostTimer() override { stopTimer(); }
        void timerCallback() override { callback(); }

    private:
        std::function<void()> callback;
    };

    struct Liveness {};

    //==============================================================================
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterTree;
    const SessionOptions options;

    UserSettings settings;
    RackPresets presets;
    boost::asio::io_context io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> workGuard;
    JobPool pool;
    TimestampLogger log;
    std::shared_ptr<Sender> sender;
    std::unique_ptr<WebsiteClient> website;
    std::unique_ptr<SessionThread> sessionThread;
    std::unique_ptr<PostTimer> tickTimer, pingTimer, grantTimer;
    std::shared_ptr<Liveness> liveness;           // reset first thing at destruction
    const std::weak_ptr<Liveness> livenessToken;   // never written after construction: any thread copies it

    std::atomic<int> connectionState { 0 };
    // num_output of the link's CONN_REQ: the receive channels the server returns (all until one
    // is sent). Written where CONN_REQ is built.
    std::atomic<int> announcedOutputs { SessionConst::maxChannels };
    std::atomic<int> streamState { 0 };
    std::atomic<bool> codecConfirmed { false };
    std::atomic<bool> jobActive { false };
    // Held while jobActive is worked out and stored, and while a bounce is requested, so that a
    // tick reading the file store just before a request cannot store its stale answer after it.
    // Taken before sessionLock and the file store's own lock, never inside them.
    std::mutex jobStateLock;
    std::atomic<bool> jobOverride { false };
    std::atomic<bool> streamStartHeld { false };   // a new epoch's stream messages waited for a job
    std::atomic<bool> destroying { false };
    bool connectQueuedAtStart = false;               // M
    std::atomic<bool> connecting { false };        // a connect job is running
    std::atomic<bool> disconnectAsked { false };   // the next loss is the user's own disconnect
    // Losses reported by a link's reader and not yet handled on the session thread. A connect
    // job waits until there are none: the handling of the old link stops the timers and the
    // Sender, which a new link started meanwhile would lose.
    std::mutex lossLock;
    std::condition_variable lossHandled;
    int lossesPending = 0;                         // lossLock
    bool connectWaitingForLoss = false;            // lossLock; tests look at it
    std::atomic<bool> standaloneWrapper { false };
    bool logicHost = false;
    juce::String wrapperTypeName, hostDescription;

    // session lock
    mutable juce::CriticalSection sessionLock;
    juce::String statusText { SessionText::notConnected }, accountMessage, serverName;
    std::vector<Subscription> subscriptions;
    std::vector<TimeBankEntry> timeBank;
    bool fileSetPermission = false;
    std::vector<juce::ValueTree> rackSnapshot;     // detached copies of the live positions
    std::array<juce::String, SessionConst::maxChannels> channelFiles;
    juce::StringArray channelNames;
    UserInfo loginInfo;                            // the last login reply, for CONN_REQ
    bool recentlyRegistered = false;

    // equipment lock
    EquipMap equipMap;
    std::vector<std::shared_ptr<Equip>> equipList;
    ChainMap chainMap;

    juce::SpinLock noticeLock;
    juce::String noticeText;

    juce::ValueTree configuredRack { "rack" };
    juce::ValueTree liveRack;                      // M: the processor's "rack" child, listened to

    // audio lock: other threads close it to rebuild the stream paths; the audio thread never
    // waits for it and plays silence while it is closed
    AudioGate audioLock;

    juce::SpinLock linkLock;
    std::array<AudioLinkState, SessionConst::maxAudioLinkIndex> audioLinks {};
    std::atomic<int> reportedLinkPositions { 0 };

    // S only
    juce::uint32 lastPingSentMs = 0;
    bool pingOutstanding = false;
    bool haveRoundTrip = false;
    std::atomic<int> idleSecs { 0 }, removalSecs { 0 };
    std::atomic<juce::uint32> idleReceivedMs { 0 };
    bool idleRemovalDone = false;
    std::atomic<int64_t> lastActivityMs { 0 };
    std::atomic<int> extraConnDelayMs { 0 };
    std::atomic<bool> playing { false };
    std::atomic<bool> queueFullLogged { false };
    std::atomic<bool> preparedOnce { false };
    std::atomic<juce::uint32> lastResetMs { 0 };

    //==============================================================================
    // Streaming (SessionStream.cpp). Declared after the Sender and the log, so "CTS" and the
    // watchdog stop before anything they use goes away.
    class AudioWatchdog;

    /** What only the audio thread touches, inside its block (or while the audio lock keeps it out). */
    struct AudioSide
    {
        int64_t position = 0;           // p: DAW samples processed while granted in this epoch
        bool reflowPending = false;     // a shortfall was reported; silence until S re-flows
        bool downlinkFlowing = false;   // a whole block came in this epoch: a shortfall now is a miss
        bool wasPlaying = false;
        int64_t standaloneSamples = 0;  // samples since the standalone play button started
        bool ftrt = false;
        double windowStartMs = -1.0;    // faster-than-real-time rate check
        int64_t windowSamples = 0;
        std::array<StreamMarker, 16> heldLinks {};   // link markers waiting for the link lock
        int numHeldLinks = 0;
    };

    OutboundPath outbound { [this] (int chan, const uint8_t* data, size_t size) { sendAudioPacket (chan, data, size); } };
    InboundPath inbound;
    LocalDelay localDelay;
    AudioEventQueue audioEvents { 1024 };
    AudioSide audioSide;
    std::vector<std::pair<int, int>> streamRoutes;   // (slot's server channel, DAW input); audio lock
    std::atomic<bool> paused { false };
    std::atomic<bool> ftrtActive { false };
    std::atomic<bool> bounceSinceReset { false };
    std::atomic<double> lastBlockMs { 0.0 };
    std::atomic<double> preparedAtMs { 0.0 };
    std::atomic<double> clockOverrideMs { -1.0 };    // tests drive the stream clock through this
    std::atomic<int> resetCount { 0 };
    std::atomic<uint32_t> streamEpoch { 0 };        // counts the epochs; written under the audio lock
    std::atomic<double> resetClockMs { 0.0 };
    std::atomic<int64_t> streamReadPosition { 0 };  // A: p - D of the last block
    EquipMap markerUnits;                            // units named by queued markers; audio lock
    int resetCountAtFtrtStart = 0;                   // S
    bool uplinkFlowing = false;                      // S: the server held audio of this epoch once
    std::unique_ptr<juce::HighResolutionTimer> watchdog;   // an AudioWatchdog

    //==============================================================================
    // Event queue and the message thread
    void post (std::function<void()> work);
    void postToMessageThread (std::function<void()> work);

    /** MainProcessor hands over its state tree once it has typed it. M. */
    void attachStateTree();

    // Link callbacks (R)
    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;
    void framingError (const juce::String& description) override;

    // Connecting (P) and losing the link (S)
    void connectFailed (const juce::String& text);
    void handleConnectionLost();
    void discardAudioEvents();
    void forgetConnectionFigures();
    void handleGrantTimeout();
    void sendWriteFailed();
    void closeLink();

    // Dispatch (S)
    void handleMessage (std::shared_ptr<ClientAudio::msg_base> msg);
    void dispatch (const ClientAudio::msg_base& msg);
    void handleConnRsp (const ClientAudio::msg_base& msg);
    void handleStatusRsp (const ClientAudio::msg_base& msg);
    void handleConfigure (const ClientAudio::msg_base& msg);
    void handleSetCodec (const ClientAudio::msg_base& msg);
    void handleAudio (const ClientAudio::msg_base& msg);
    void handleQueueSize (const ClientAudio::msg_base& msg);
    void handlePingRsp();
    void handleAudioLinkInd (const ClientAudio::msg_base& msg);
    void handleSplash (const ClientAudio::msg_base& msg);
    void handleServerReset (const ClientAudio::msg_base& msg);
    void handleIdleStatus (const ClientAudio::msg_base& msg);
    void handleCompleteBounce();
    void tick();
    void drainAudioEvents();
    void applyAudioLink (int index, const AudioLinkState& state);
    void removeIdleEquipment();

    // Live rack snapshot (M)
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    // Helpers
    void updateRackSnapshot();
    void stampActivity();
    void rebuildStream();
    void stopTimers();
    void newEpoch();

    // Streaming (SessionStream.cpp)
    void sendAudioPacket (int chan, const uint8_t* data, size_t size);
    void configureStreamPaths();
    void configureLocalDelay();
    void changeCodec();
    void reflow (uint32_t epoch);
    void handleAudioEvent (const AudioEvent& event);
    void checkAudioWatchdog (double nowMs);
    void startAudioWatchdog();
    void processStreamBlock (juce::AudioBuffer<float>& buffer, int numIns, int numOuts, bool nowPlaying) noexcept;
    void updateFtrt (int numSamples, bool hostOffline, double nowMs) noexcept;
    void applyMarker (const StreamMarker& marker) noexcept;
    bool queueMarker (StreamMarker marker);
    void sampleInboundLevels();
    int getInboundFillsMs (std::array<double, SessionConst::maxChannels>& fills);
    double streamClockMs() const noexcept;
    bool isBouncingNow() const noexcept;
    void sendMessage (std::shared_ptr<ClientAudio::msg_base> msg, bool immediate);
    bool isPlayingNow() const noexcept;

    // Server file store, track sources, captures and jobs (SessionFiles.cpp)
    class FileLink;
    std::shared_ptr<FileLink> fileLink;            // shared: its type is complete only in SessionFiles.cpp
    std::unique_ptr<CFSMgr> cfsMgr;
    std::unique_ptr<AudioSourceMgr> sourceMgr;
    std::map<juce::String, std::shared_ptr<AudioStreamSend>> streamSends;   // session lock
    std::vector<std::shared_ptr<AudioStreamSend>> endedSends;               // session lock
    /** The captures the audio thread feeds. Changed on a copy that is then published, so the
        audio thread reads a list nobody writes; the old one is reused once no block reads it.
    */
    struct CaptureList
    {
        std::array<AudioStreamSend*, SessionConst::maxChannels + 1> items {};
        int count = 0;
    };

    std::array<CaptureList, 2> captureLists {};    // the audio lock's writer lock
    std::atomic<int> liveCaptureList { 0 };
    void editCaptures (const std::function<void (CaptureList&)>& edit);
    bool captureWasPlaying = false;                // A
    int64_t captureEndPosition = 0;                // A: DAW position after the last playing block
    int64_t sourceEndPosition = 0;                 // A: the same on the track sources' timeline
    bool jobWasActive = false, fileJobsSeen = false, capturesRunningSeen = false, capturesSeen = false;   // S
    int resetCountAtJobStart = 0;                  // S
    void createFileStore();
    /** What jobActive is made of, read and stored under jobStateLock. */
    struct JobFacts { bool fileJobs = false, running = false, anyFinished = false; };
    JobFacts computeJobActive();
    void updateJobState();
    bool holdStreamStartForJob();
    void startBounceJob (std::shared_ptr<ClientAudio::msg_base> request);
    void tickFiles();
    void releaseEndedSends();
    void feedCaptures (const juce::AudioBuffer<float>& buffer, int numInputs, bool nowPlaying, const PlayState& play) noexcept;

    // Routed inputs (audio lock): DAW inputs and aligned track sources, DAW inputs delayed by
    // the track sources' shift while any track source is routed.
    struct InputDelay
    {
        std::vector<float> data;
        int64_t mask = 0, pos = 0;
    };
    std::vector<InputDelay> inputDelays;          // per slot
    std::array<float, 1024> sourceScratch {};
    /** A: this block on the track sources' timeline. A source stamps its samples with its own
        track's position, while the host runs this plug-in's track ahead by the latency it
        reported: the sources' position of a block lies that far back. */
    PlayState sourcePlay;
    void routedChannels (std::vector<std::pair<int, int>>& routes, std::vector<int>& serverChannels);
    void configureSourceDelay (double rate, int block);
    bool pushRoutedInput (size_t slot, int serverChannel, int dawInput, const juce::AudioBuffer<float>& buffer, int ins) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Session)
};
