#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class Equip;
class Chain;

/** Unit records by server unit id, and chain records by server chain id. */
using EquipMap = std::map<int, std::shared_ptr<Equip>>;
using ChainMap = std::map<int, std::shared_ptr<Chain>>;

/** Fixed figures of the server link and the session. */
namespace SessionConst
{
    inline constexpr int pluginVersion = 0x080307;        // 525063, also the parameter version hint
    inline constexpr int oldestAcceptedStateVersion = 0x060007;
    inline constexpr int clientCode = 913;
    inline constexpr auto pluginName = "Ferrolux";
    inline constexpr int noUnit = 200;                    // "no unit" in rack rows and unit ids
    inline constexpr int maxQueuedMessages = 300000;
    inline constexpr int connectTimeoutMs = 6000;
    inline constexpr int grantTimeoutMs = 10000;
    inline constexpr int pingPeriodMs = 10000;
    inline constexpr int tickPeriodMs = 33;
    inline constexpr int senderWatchdogMs = 90000;
    inline constexpr size_t serverFrameCap = 16u * 1024u * 1024u;
    inline constexpr size_t sourceFrameCap = 4u * 1024u * 1024u;
    inline constexpr int maxChannels = 16;
    inline constexpr int maxUnits = 4096;
    inline constexpr int maxIndicators = 4096;
    inline constexpr int maxChainRows = 9;
    inline constexpr int unlimitedTimeBankSeconds = 500000;   // a time bank record's "unlimited"
    inline constexpr int maxAudioLinkIndex = 10;
    inline constexpr int maxServerTextLength = 4096;
    inline constexpr int maxRefusalReasonLength = 200;
    inline constexpr int poolThreads = 2;
    inline constexpr int sessionThreadStopMs = 1000;
}

/** The action-message texts that Session broadcasts (Equip, UserSettings and CFSMgr own theirs). */
namespace SessionText
{
    inline constexpr auto serverConnected = "server connected";
    inline constexpr auto serverDisconnected = "server disconnected";
    inline constexpr auto equipListUpdated = "server equip list updated";
    inline constexpr auto receivedConfig = "received config";
    inline constexpr auto sessionReset = "session reset";
    inline constexpr auto connectFailed = "connect failed";
    inline constexpr auto accountCreated = "account created";
    inline constexpr auto captureFinished = "capture finished:";   // the source name follows, no blank
    inline constexpr auto postBounceRestore = "post bounce restore";
    inline constexpr auto captureStart = "capture start";
    inline constexpr auto captureStop = "capture stop";
    inline constexpr auto processingStart = "processing start";
    inline constexpr auto processingStop = "processing stop";
    inline constexpr auto reservationsUpdated = "reservations updated";   // sent by Equip

    // Status texts of the CONNECTION tab.
    inline constexpr auto notConnected = "Not Connected";
    inline constexpr auto authorizing = "Authorizing...";
    inline constexpr auto connecting = "Connecting to audio server...";
    inline constexpr auto connected = "Connected";
    inline constexpr auto invalidEmail = "Cannot connect to website, invalid email";
    inline constexpr auto authFailure = "Authorization failure, check email or password";
    inline constexpr auto serverUnavailable = "Audio server is currently unavailable";
    inline constexpr auto refusedByServer = "Connection refused by server";
    inline constexpr auto linkLost = "Connection to audio server lost";

    // Account messages.
    inline constexpr auto creatingAccount = "Creating account...";
    inline constexpr auto accountCreatedMessage = "Account successfully created.  Password email sent.";
    inline constexpr auto accountExists = "Error - account already exists.";
    inline constexpr auto accountFailed = "Error - account creation failed.  Try again later.";
}

/** What the audio thread learns of the host transport for one block. */
struct PlayState
{
    bool hasPosition = false;
    bool isPlaying = false;
    int64_t timeInSamples = 0;
    bool hostOffline = false;
};

/** The last applied audio-link reading of one rack position. */
struct AudioLinkState
{
    float levelLeft = 0.0f, levelRight = 0.0f;
    bool overLeft = false, overRight = false, analogAvailable = false;
};

/** Codec, transmit rate, depth and bit rate of one "format" setting. */
struct StreamFormat
{
    int codec = 0;
    int transmitRate = 48000;
    int depth = 24;
    int bitRate = 512001;
};

/** One subscription of the user's account, from the website's login reply. */
struct Subscription
{
    juce::String name, level;
    int devices = 0, prodId = 0, varId = 0;
    juce::StringArray options;
};

/** One entry of the user's time bank. */
struct TimeBankEntry
{
    int prodId = 0, seconds = 0;
};

/** One unit of a booking request. */
struct ScheduleEntry
{
    int32_t bookingId = 0;
    int64_t start = 0, end = 0;
    float price = 0.0f;
    int32_t freeSeconds = 0;
};

/** One live source to capture. */
struct CaptureEntry
{
    juce::String sourceName;
    int numChannels = 0;
    int sampleRate = 0;
};

/** One min/max pair of a file's peak data. */
struct PeakPair
{
    float min = 0.0f, max = 0.0f;
};
