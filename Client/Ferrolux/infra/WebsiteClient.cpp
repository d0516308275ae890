/*
 * Takes the website's address and credential from the environment or a file, sends account
 * requests there and turns the JSON replies into plain structs. login, createAccount and
 * fetchServerList each fill a list of form fields and hand it to post, which does the whole HTTP
 * exchange and yields a JSON object or nullopt; a static reader then picks the values out through
 * the small helpers at the top. Two locks guard the shared state: configLock the config,
 * streamsLock the set of open streams. The cancelled flag is raised by cancelAll and never
 * lowered, so a cancelled client stays unusable.
 */
#include "infra/WebsiteClient.h"

#include "infra/SafeNames.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

namespace
{
    constexpr int maxArrayEntries = 256;
    constexpr int maxTextChars = 1024;

    //==============================================================================
    // Host part of "scheme://host[:port]/..." without user info; empty when malformed.
    juce::String hostOf (const juce::String& url)
    {
        const auto afterScheme = url.fromFirstOccurrenceOf ("://", false, false);
        const auto authority = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                                          .upToFirstOccurrenceOf ("?", false, false)
                                          .upToFirstOccurrenceOf ("#", false, false);

        // With user info, the text before the first colon could be a user name instead of the
        // host, so an "@" rejects the address.
        if (authority.isEmpty() || authority.containsChar ('@'))
            return {};

        // An IPv6 host has colons of its own, so it is taken from between the brackets before a
        // port is cut off: "[::1]:8080" gives "::1".
        if (authority.startsWithChar ('['))
            return authority.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);

        return authority.upToFirstOccurrenceOf (":", false, false);
    }

    // Decides by the text alone, without a name lookup. The whole host has to match: a longer name
    // that merely begins with "127.0.0.1." splits into more than four parts and fails.
    bool isLoopbackHost (const juce::String& host)
    {
        if (host.equalsIgnoreCase ("localhost") || host == "::1")
            return true;

        juce::StringArray parts;
        parts.addTokens (host, ".", {});

        if (parts.size() != 4 || parts[0] != "127")
            return false;

        for (const auto& p : parts)
            if (p.isEmpty() || p.length() > 3 || ! p.containsOnly ("0123456789") || p.getIntValue() > 255)
                return false;

        return true;
    }

    //==============================================================================
    // Reading a reply: flags, texts and numbers as the website may send them.
    juce::var field (const juce::var& object, const char* key)
    {
        // Anything but an object gives a void var, which the readers below treat like a missing
        // key, so lookups can be nested without a check at each level.
        if (auto* o = object.getDynamicObject())
            return o->getProperty (key);

        return {};
    }

    bool isNumber (const juce::var& v)
    {
        return v.isInt() || v.isInt64() || v.isDouble();
    }

    juce::String cut (const juce::String& s)
    {
        return s.length() > maxTextChars ? s.substring (0, maxTextChars) : s;
    }

    juce::String readText (const juce::var& v)
    {
        if (v.isString())
            return cut (v.toString());

        if (isNumber (v))
            return v.toString();

        return {};
    }

    // A number sent as a string has to fill the whole string after trimming: "12.5" reads as 12.5,
    // while "12 h" leaves strtod's end pointer on the blank and gives 0.
    double readNumber (const juce::var& v)
    {
        double d = 0.0;

        if (isNumber (v))
        {
            d = (double) v;
        }
        else if (v.isString())
        {
            const auto text = v.toString().trim();

            if (text.isEmpty() || text.length() > 64)
                return 0.0;

            const auto* start = text.toRawUTF8();
            char* end = nullptr;
            d = std::strtod (start, &end);

            if (end == start || *end != 0)
                return 0.0;
        }

        // strtod also accepts "inf" and "nan" and returns infinity for "1e999"; such values end as
        // the fallback 0 here.
        return finiteOr (d, 0.0);
    }

    int readInt (const juce::var& v)
    {
        return toIntSat (readNumber (v));
    }

    // Narrowing a double beyond float's range is undefined behaviour, so the value is clamped
    // first: 1e39 becomes the largest float, about 3.4e38.
    float toFloatSat (double d)
    {
        constexpr auto maxFloat = (double) std::numeric_limits<float>::max();
        return (float) juce::jlimit (-maxFloat, maxFloat, finiteOr (d, 0.0));
    }

    bool readFlag (const juce::var& v)
    {
        return v.isString() && v.toString() == "yes";
    }

    // Calls fn for at most the first 256 entries, counting those that fn itself skips. A value
    // that is no array makes no calls, so a missing list reads like an empty one.
    template <typename Fn>
    void forEachEntry (const juce::var& v, Fn&& fn)
    {
        if (auto* array = v.getArray())
            for (int i = 0; i < juce::jmin (array->size(), maxArrayEntries); ++i)
                fn (array->getReference (i));
    }

    bool isValidAddress (const juce::String& addr)
    {
        if (addr.isEmpty() || addr.length() > 253)
            return false;

        for (auto p = addr.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p <= 0x20 || *p == 0x7f || juce::CharacterFunctions::isWhitespace (*p))
                return false;

        return true;
    }

    // port can be written even when the result is false, so the caller has to drop or replace it
    // then, as readServerList does for both ports.
    bool isValidPort (const juce::var& v, int& port)
    {
        if (! isNumber (v) && ! v.isString())
            return false;

        const auto d = readNumber (v);
        port = toIntSat (d);
        return d >= 1.0 && d <= 65535.0;
    }

    //==============================================================================
    bool readableByOthers (const juce::File& f)
    {
        struct stat st {};

        if (::stat (f.getFullPathName().toRawUTF8(), &st) != 0)
            return true;

        // Write and execute bits count as well as read bits: 0600 & 0077 is 0 and passes, while
        // 0640 & 0077 leaves 0040 and the file is refused.
        return (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    }
}

//==============================================================================
WebsiteConfig WebsiteConfig::fromStrings (const juce::String& base, const juce::String& credential)
{
    WebsiteConfig c;
    c.credential = credential;

    const auto text = base.trim();
    const auto host = hostOf (text);

    const bool https = text.startsWithIgnoreCase ("https://") && host.isNotEmpty();
    const bool localHttp = text.startsWithIgnoreCase ("http://") && isLoopbackHost (host);

    if (https || localHttp)
        c.base = juce::URL (text);
    else if (text.isNotEmpty())
        juce::Logger::writeToLog (" website config, warning, address refused (https only, http only on this machine)");

    return c;
}

WebsiteConfig WebsiteConfig::fromEnvironment (const juce::File& userSupportDir)
{
    auto base = juce::SystemStats::getEnvironmentVariable ("FERROLUX_WEBSITE_BASE", {});
    auto credential = juce::SystemStats::getEnvironmentVariable ("FERROLUX_WEBSITE_CREDENTIAL", {});

    // The two values are filled in separately, so a base from the environment can be joined by a
    // credential from the file. With both variables set, the file is not opened.
    if (base.isEmpty() || credential.isEmpty())
    {
        const auto file = userSupportDir.getChildFile ("website.json");

        if (file.existsAsFile())
        {
            if (readableByOthers (file))
            {
                juce::Logger::writeToLog (" website config, warning, website.json can be read by others, ignored");
            }
            else if (file.getSize() <= 64 * 1024)
            {
                const auto json = parseJsonSafely (file.loadFileAsString());

                if (base.isEmpty())
                    base = field (json, "base").toString();

                if (credential.isEmpty())
                    credential = field (json, "credential").toString();
            }
        }
    }

    return fromStrings (base, credential);
}

bool WebsiteConfig::isConfigured() const
{
    return ! base.isEmpty();
}

//==============================================================================
WebsiteClient::WebsiteClient (WebsiteConfig c)
    : config (std::move (c))
{
}

WebsiteClient::~WebsiteClient()
{
    cancelAll();
}

void WebsiteClient::setConfig (const WebsiteConfig& c)
{
    const juce::ScopedLock sl (configLock);
    config = c;
}

// Hands out a copy made under the lock, so a post already running keeps one consistent config when
// setConfig is called meanwhile.
WebsiteConfig WebsiteClient::getConfig() const
{
    const juce::ScopedLock sl (configLock);
    return config;
}

void WebsiteClient::cancelAll()
{
    // The flag has to be set before the lock is taken. A post that registered earlier is then
    // found in streams and cancelled; one that gets the lock later sees the flag and gives up.
    cancelled = true;

    const juce::ScopedLock sl (streamsLock);

    // Holding the lock keeps these streams alive during the loop, since post needs it to
    // unregister before its stream is destroyed.
    for (auto* s : streams)
        s->cancel();
}

bool WebsiteClient::isCancelled() const
{
    return cancelled;
}

std::optional<juce::var> WebsiteClient::post (const char* path, const juce::StringPairArray& fields)
{
    const auto c = getConfig();

    if (cancelled || ! c.isConfigured())
        return std::nullopt;

    auto url = c.base.getChildURL (path);

    for (int i = 0; i < fields.size(); ++i)
        url = url.withParameter (fields.getAllKeys()[i], fields.getAllValues()[i]);

    juce::WebInputStream stream (url, true);
    // Base64 is an encoding, not encryption, so the header relies on the transport for secrecy.
    // With no redirects followed, a 3xx reply fails the status check below and the fields are not
    // sent on elsewhere.
    stream.withExtraHeaders ("Authorization: Basic " + juce::Base64::toBase64 (c.credential) + "\r\n"
                             "Accept: application/json\r\n")
          .withConnectionTimeout (c.timeoutMs)
          .withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (streamsLock);

        // Tested again under the lock: cancelAll may have run since the first test, and its pass
        // over streams would have missed this one.
        if (cancelled)
            return std::nullopt;

        streams.insert (&stream);
    }

    // Takes the stream out of the set on every way out of post. It is declared after stream, so
    // its destructor runs first and the set is never left with a dangling pointer.
    struct Unregister
    {
        WebsiteClient& owner;
        juce::WebInputStream& s;
        ~Unregister()
        {
            const juce::ScopedLock sl (owner.streamsLock);
            owner.streams.erase (&s);
        }
    } unregister { *this, stream };

    // The connection's own time-out covers connecting and stalls; a reply that trickles in
    // is cut off here once the whole call has taken longer than the time-out.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (1, c.timeoutMs);

    if (! stream.connect (nullptr) || cancelled || stream.getStatusCode() != 200)
        return std::nullopt;

    juce::MemoryOutputStream body;
    char buffer[8192];

    for (;;)
    {
        const auto n = stream.read (buffer, (int) sizeof (buffer));

        // Zero or less means the end or an error. The isError test after the loop tells them
        // apart, so a body that broke off is not parsed.
        if (n <= 0 || cancelled)
            break;

        if (juce::Time::getMillisecondCounter() > deadline)
            return std::nullopt;

        body.write (buffer, (size_t) n);

        // Tested after each write, so the body in memory exceeds the limit by at most one buffer
        // of 8192 bytes.
        if (body.getDataSize() > (size_t) maxReplyBytes)
            return std::nullopt;
    }

    if (cancelled || stream.isError())
        return std::nullopt;

    auto reply = parseJsonSafely (body.toUTF8());

    if (reply.getDynamicObject() == nullptr)
        return std::nullopt;

    return reply;
}

//==============================================================================
LoginResult WebsiteClient::login (const juce::String& email, const juce::String& passwordB64,
                                  juce::int64 macAddr, const juce::String& deviceId)
{
    LoginResult failed;
    failed.errorText = invalidEmailText;
    failed.info.macAddr = macAddr;
    failed.info.deviceId = deviceId;

    if (email.isEmpty() || ! email.containsChar ('@'))
        return failed;

    juce::StringPairArray fields;
    fields.set ("email", email);
    fields.set ("password", passwordB64);
    fields.set ("mac_addr", juce::String (macAddr));
    fields.set ("device_id", deviceId);

    const auto reply = post (loginPath, fields);

    // Nothing usable came back: the website is out of reach, whatever the e-mail.
    if (! reply.has_value())
    {
        failed.errorText = unreachableText;
        return failed;
    }

    // The reader sees the reply alone, so the ids that were sent are added here, also when the
    // website refused the login.
    auto result = readLoginReply (*reply);
    result.info.macAddr = macAddr;
    result.info.deviceId = deviceId;
    return result;
}

CreateResult WebsiteClient::createAccount (const juce::String& email)
{
    juce::StringPairArray fields;
    fields.set ("email", email);

    const auto reply = post (createPath, fields);
    return reply.has_value() ? readCreateReply (*reply) : CreateResult::failed;
}

std::optional<std::vector<ServerListing>> WebsiteClient::fetchServerList (const juce::String& email)
{
    juce::StringPairArray fields;
    fields.set ("email", email);

    const auto reply = post (serversPath, fields);

    if (! reply.has_value())
        return std::nullopt;

    return readServerList (*reply);
}

//==============================================================================
LoginResult WebsiteClient::readLoginReply (const juce::var& reply)
{
    LoginResult r;
    auto& info = r.info;

    info.auth = readFlag (field (reply, "auth"));
    info.subscriber = readFlag (field (reply, "subscriber"));
    info.recentlyRegistered = readFlag (field (reply, "recently_registered"));
    info.recentOrder = readFlag (field (reply, "recent_order"));
    info.hasCredits = readFlag (field (reply, "has_credits"));
    info.banned = readFlag (field (reply, "banned"));
    info.ipAddr = readText (field (reply, "ip_addr"));
    info.registerDate = readText (field (reply, "register_date"));
    info.lastOrderDate = readText (field (reply, "last_order_date"));
    info.credits = readNumber (field (reply, "credits"));

    forEachEntry (field (reply, "subscriptions"), [&] (const juce::var& entry)
    {
        UserInfo::SubscriptionEntry s;
        s.name = readText (field (entry, "name"));
        s.prodId = readInt (field (entry, "prod_id"));
        s.varId = readInt (field (entry, "var_id"));

        forEachEntry (field (entry, "options"), [&] (const juce::var& option)
        {
            const auto text = readText (option);
            s.options.add (text);

            if (! text.contains (": "))
                return;

            // Only the first ": " splits the text, so a value may contain further ones. "Number Of
            // Devices: 3" gives devices 3. Names have to match exactly, and of two options with
            // the same name the later one wins.
            const auto name = text.upToFirstOccurrenceOf (": ", false, false);
            const auto value = text.fromFirstOccurrenceOf (": ", false, false);

            if (name == "Subscription Level")
                s.level = value;
            else if (name == "Number Of Devices")
                s.devices = readInt (juce::var (value));
        });

        info.subscriptions.push_back (std::move (s));
    });

    forEachEntry (field (reply, "time_bank"), [&] (const juce::var& entry)
    {
        info.timeBank.push_back ({ readInt (field (entry, "prod_id")), readInt (field (entry, "time")) });
    });

    r.costPerHour = toFloatSat (readNumber (field (reply, "cost")));
    r.fileSetPermission = info.subscriber;
    // auth alone decides. banned and the other flags are passed on in info for the caller to
    // judge, and info stays filled when the login is refused.
    r.ok = info.auth;

    if (! r.ok)
        r.errorText = authFailureText;

    return r;
}

CreateResult WebsiteClient::readCreateReply (const juce::var& reply)
{
    const auto result = field (reply, "result");

    if (result.isString())
    {
        if (result.toString() == "created")
            return CreateResult::created;

        if (result.toString() == "exists")
            return CreateResult::exists;
    }

    return CreateResult::failed;
}

std::optional<std::vector<ServerListing>> WebsiteClient::readServerList (const juce::var& reply)
{
    std::vector<ServerListing> listings;

    forEachEntry (field (reply, "servers"), [&] (const juce::var& entry)
    {
        if (entry.getDynamicObject() == nullptr)
            return;

        ServerListing l;
        const auto name = field (entry, "name");
        const auto addr = field (entry, "addr");

        // Name and address are taken whole instead of through readText, which shortens long
        // strings. A name of 65 characters therefore drops the entry below and is not listed under
        // a cut name.
        l.name = name.isString() || isNumber (name) ? name.toString() : juce::String();
        l.addr = addr.isString() ? addr.toString() : juce::String();

        if (l.name.isEmpty() || l.name.length() > 64 || ! isValidAddress (l.addr)
            || ! isValidPort (field (entry, "port"), l.port))
            return;

        const auto altAddr = field (entry, "alt_addr");
        // Each alternative falls back by itself: a valid alt_addr without an alt_port is paired
        // with the main port. A bad alternative does not drop the entry.
        l.altAddr = altAddr.isString() && isValidAddress (altAddr.toString()) ? altAddr.toString() : l.addr;

        if (! isValidPort (field (entry, "alt_port"), l.altPort))
            l.altPort = l.port;

        listings.push_back (l);
    });

    if (listings.empty())
        return std::nullopt;

    return listings;
}

//==============================================================================
juce::int64 WebsiteClient::localMacAddress()
{
    const auto all = juce::MACAddress::getAllAddresses();
    return all.isEmpty() ? 0 : all.getReference (0).toInt64();
}

juce::String WebsiteClient::localDeviceId()
{
    return juce::SystemStats::getUniqueDeviceID();
}
