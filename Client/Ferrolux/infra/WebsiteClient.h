#pragma once

#include "infra/UserSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <set>
#include <vector>

/** Where and how to reach the website. base empty (or refused) means "not configured":
    every call then fails at once. The credential ("user:secret") is HTTP Basic
    configuration: it comes from the environment or from website.json, never from source,
    and is never logged. */
struct WebsiteConfig
{
    juce::URL base;
    juce::String credential;
    int timeoutMs = 10000;

    /** A config from texts. A base is kept only when it is "https://...", or "http://..."
        with a loopback host (127.0.0.0/8, ::1, "localhost"); otherwise base stays empty. */
    static WebsiteConfig fromStrings (const juce::String& base, const juce::String& credential);

    /** FERROLUX_WEBSITE_BASE and FERROLUX_WEBSITE_CREDENTIAL; for whichever is missing, the
        file "website.json" ({"base": "...", "credential": "..."}) in userSupportDir, which
        is ignored when group or others may read it. */
    static WebsiteConfig fromEnvironment (const juce::File& userSupportDir = Paths::userSupportDir());

    /** True when base is set (calls can be made). */
    bool isConfigured() const;
};

/** The login reply, read defensively (see WebsiteClient). Field for field what CONN_REQ
    carries as its user information, plus the account data the session keeps. */
struct UserInfo
{
    struct SubscriptionEntry
    {
        juce::String name;
        juce::String level;            // value of the option "Subscription Level"
        int devices = 0;               // value of the option "Number Of Devices"
        int prodId = 0, varId = 0;
        juce::StringArray options;     // the option texts as received ("Name: Value")
    };

    struct TimeBankItem
    {
        int prodId = 0;
        int seconds = 0;
    };

    bool auth = false, subscriber = false, recentlyRegistered = false, recentOrder = false,
         hasCredits = false, banned = false;
    juce::int64 macAddr = 0;
    juce::String deviceId;
    juce::String ipAddr, registerDate, lastOrderDate;
    double credits = 0.0;
    std::vector<SubscriptionEntry> subscriptions;
    std::vector<TimeBankItem> timeBank;
};

struct LoginResult
{
    bool ok = false;
    juce::String errorText;   // the status text on failure
    UserInfo info;
    float costPerHour = 0.0f; // "cost", default 0
    bool fileSetPermission = false; // "subscriber" is "yes"
};

enum class CreateResult
{
    created,
    exists,
    failed
};

/** The website calls: login, create account, server list.

    Each call is an HTTP POST with the parameters form-encoded in the body, the headers
    "Authorization: Basic base64(credential)" and "Accept: application/json", the configured
    time-out (10000 ms), status 200 required, a body of at most 1 MiB that must parse as a
    JSON object. Calls block; they run on the "Pool" threads. cancelAll() aborts calls in
    flight and makes every later call fail at once (used while the session shuts down).

    Reading rules for replies: a flag is true only for the exact string "yes"; a text field
    takes a string as is or a number as its text; a number field takes a JSON number or a
    numeric string (non-finite gives 0, integers saturate); missing keys take their default;
    unknown keys are ignored; arrays are read up to 256 entries and strings up to 1024
    characters.

    Threads: any but the audio thread. */
class WebsiteClient
{
public:
    static constexpr const char* loginPath = "wp-json/xqj/v1/user";
    static constexpr const char* createPath = "wp-json/xqj/v1/add";
    static constexpr const char* serversPath = "wp-json/xqj/v1/servers";

    static constexpr const char* invalidEmailText = "Cannot connect to website, invalid email";
    static constexpr const char* unreachableText = "Cannot connect to website, try again later";
    static constexpr const char* authFailureText = "Authorization failure, check email or password";

    static constexpr int maxReplyBytes = 1024 * 1024;

    explicit WebsiteClient (WebsiteConfig config = {});
    ~WebsiteClient();

    void setConfig (const WebsiteConfig& config);
    WebsiteConfig getConfig() const;

    /** Login with the stored Base64 text of the password. An e-mail that is empty or has no
        "@" fails with invalidEmailText without a request; any transport or reply failure (no
        website configured, no answer, an HTTP error, a reply that is no JSON object) fails
        with unreachableText; "auth" other than "yes" fails with authFailureText. info.macAddr and
        info.deviceId are the values sent. */
    LoginResult login (const juce::String& email, const juce::String& passwordB64,
                       juce::int64 macAddr, const juce::String& deviceId);

    /** {"result": "created" | "exists" | "failed"}; anything else is failed. */
    CreateResult createAccount (const juce::String& email);

    /** The valid entries of {"servers": [...]}: "name" 1..64 characters, "addr" 1..253
        characters without blanks or control characters, "port" 1..65535; "alt_addr" and
        "alt_port" default to "addr" and "port". nullopt on any failure or when no entry is
        valid. */
    std::optional<std::vector<ServerListing>> fetchServerList (const juce::String& email);

    /** Aborts the calls in flight; every later call fails at once. */
    void cancelAll();
    bool isCancelled() const;

    /** The first network adapter's address (first byte lowest), 0 without adapter. */
    static juce::int64 localMacAddress();

    /** JUCE's unique device id. */
    static juce::String localDeviceId();

    /** Reply readers, public so the reading rules can be tested without a socket. */
    static LoginResult readLoginReply (const juce::var& reply);
    static CreateResult readCreateReply (const juce::var& reply);
    static std::optional<std::vector<ServerListing>> readServerList (const juce::var& reply);

private:
    std::optional<juce::var> post (const char* path, const juce::StringPairArray& fields);

    mutable juce::CriticalSection configLock;
    WebsiteConfig config;

    juce::CriticalSection streamsLock;
    std::set<juce::WebInputStream*> streams;
    std::atomic<bool> cancelled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteClient)
};
