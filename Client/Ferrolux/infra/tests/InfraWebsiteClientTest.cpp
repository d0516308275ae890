#include "infra/tests/InfraTestSupport.h"
#include "StandinWebsite.h"
#include "infra/WebsiteClient.h"

#include <sys/stat.h>
#include <thread>

using namespace infra_test;
using Endpoint = StandinWebsite::Endpoint;
using Mode = StandinWebsite::ReplyMode;

namespace
{
    // A throwaway credential made up per test run; nothing real is ever in the source.
    juce::String makeCredential()
    {
        // The colon parts user name from password, the form that HTTP Basic authentication
        // encodes.
        return "test:" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    }

    // The order of the members matters: site is built from credential, and client needs the
    // address site has by then. On the way out the client goes before the server it talks to.
    struct WebsiteTest : ::testing::Test
    {
        WebsiteTest()
            : credential (makeCredential()),
              site (credential),
              client (WebsiteConfig::fromStrings (site.getBaseUrl(), credential))
        {
        }

        // Sends fixed values that the first test compares field by field. The password is already
        // Base64 when it reaches the client.
        LoginResult login (const juce::String& email = "user@example.com")
        {
            return client.login (email, "cGFzc3dvcmQ=", 0x0000a1b2c3d4e5f6LL, "device-42");
        }

        juce::String credential;
        StandinWebsite site;
        WebsiteClient client;
        LogCapture log;
    };
}

TEST_F (WebsiteTest, loginPostsTheFormWithTheCredentialAndReadsTheAccount)
{
    const auto r = login();

    ASSERT_TRUE (r.ok) << r.errorText;
    EXPECT_TRUE (r.errorText.isEmpty());

    const auto requests = site.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& q = requests[0];
    EXPECT_EQ (q.method, "POST");
    EXPECT_EQ (q.path, "wp-json/xqj/v1/user");
    // The server notes whether the Authorization header matched the credential it was built with.
    EXPECT_TRUE (q.credentialMatched);
    EXPECT_TRUE (q.contentType.startsWith ("application/x-www-form-urlencoded"));
    EXPECT_EQ (q.accept, "application/json");
    // The recorded fields are already decoded, so the e-mail shows its plain @ although a form
    // body carries it escaped.
    EXPECT_EQ (q.fields["email"], "user@example.com");
    EXPECT_EQ (q.fields["password"], "cGFzc3dvcmQ=");
    // The hardware address travels as a decimal number and not in hexadecimal: 0xa1b2c3d4e5f6 is
    // sent as 177789161760246.
    EXPECT_EQ (q.fields["mac_addr"], juce::String (0x0000a1b2c3d4e5f6LL));
    EXPECT_EQ (q.fields["device_id"], "device-42");

    const auto& info = r.info;
    EXPECT_TRUE (info.auth && info.subscriber && info.hasCredits);
    EXPECT_FALSE (info.recentlyRegistered || info.recentOrder || info.banned);
    EXPECT_EQ (info.ipAddr, "127.0.0.1");
    EXPECT_EQ (info.registerDate, "2024-01-31");
    EXPECT_EQ (info.lastOrderDate, "2024-02-01");
    EXPECT_DOUBLE_EQ (info.credits, 25.5);
    EXPECT_EQ (info.macAddr, 0x0000a1b2c3d4e5f6LL);
    EXPECT_EQ (info.deviceId, "device-42");
    EXPECT_EQ (r.costPerHour, 0.0f);
    EXPECT_TRUE (r.fileSetPermission);

    ASSERT_EQ (info.subscriptions.size(), 1u);
    const auto& s = info.subscriptions[0];
    EXPECT_EQ (s.name, "Pro Monthly");
    EXPECT_EQ (s.prodId, 101);
    EXPECT_EQ (s.varId, 7);
    // Level and device count are taken from the option texts, here the parts after "Subscription
    // Level: " and "Number Of Devices: ". The texts themselves stay in options as well.
    EXPECT_EQ (s.level, "Pro");
    EXPECT_EQ (s.devices, 2);
    EXPECT_EQ (s.options, juce::StringArray ("Subscription Level: Pro", "Number Of Devices: 2"));

    ASSERT_EQ (info.timeBank.size(), 2u);
    EXPECT_EQ (info.timeBank[1].prodId, 777);
    EXPECT_EQ (info.timeBank[1].seconds, 500000);

    // Neither the credential nor the password may reach the log, even when the login succeeds.
    EXPECT_FALSE (log.contains (credential));
    EXPECT_FALSE (log.contains ("cGFzc3dvcmQ="));
}

TEST_F (WebsiteTest, everyLoginFailureGivesItsStatusText)
{
    const juce::String invalid = "Cannot connect to website, invalid email";
    const juce::String unreachable = "Cannot connect to website, try again later";
    const juce::String denied = "Authorization failure, check email or password";

    // script changes the server or the client before the call, and may be empty. requests is the
    // number that must reach the server: 0 means the client refused without sending anything.
    struct Case
    {
        const char* what;
        std::function<void (StandinWebsite&, WebsiteClient&)> script;
        juce::String email;
        juce::String text;
        int requests;
    };

    // The texts fall into three groups. A bad e-mail is refused before any request. A JSON object
    // whose auth is not exactly the text "yes" means denied. Everything else, from a wrong
    // credential to a reply that is no JSON object, reads as the website being out of reach.
    const Case cases[] = {
        { "no @ in the e-mail", {}, "user.example.com", invalid, 0 },
        { "empty e-mail", {}, "", invalid, 0 },
        { "website not configured", [] (auto&, auto& c) { c.setConfig ({}); }, "a@b.c", unreachable, 0 },
        { "wrong credential", [this] (auto& s, auto& c) { c.setConfig (WebsiteConfig::fromStrings (s.getBaseUrl(), "test:wrong")); }, "a@b.c", unreachable, 1 },
        { "HTTP 500", [] (auto& s, auto&) { s.setMode (Endpoint::login, Mode::serverError); }, "a@b.c", unreachable, 1 },
        { "not JSON", [] (auto& s, auto&) { s.setMode (Endpoint::login, Mode::notJson); }, "a@b.c", unreachable, 1 },
        { "above 1 MiB", [] (auto& s, auto&) { s.setMode (Endpoint::login, Mode::oversized); }, "a@b.c", unreachable, 1 },
        { "empty reply", [] (auto& s, auto&) { s.setBody (Endpoint::login, ""); }, "a@b.c", unreachable, 1 },
        { "JSON but not an object", [] (auto& s, auto&) { s.setBody (Endpoint::login, "[\"yes\"]"); }, "a@b.c", unreachable, 1 },
        { "auth no", [] (auto& s, auto&) { s.setBody (Endpoint::login, "{\"auth\": \"no\"}"); }, "a@b.c", denied, 1 },
        { "auth true, not \"yes\"", [] (auto& s, auto&) { s.setBody (Endpoint::login, "{\"auth\": true}"); }, "a@b.c", denied, 1 },
        { "auth missing", [] (auto& s, auto&) { s.setBody (Endpoint::login, "{}"); }, "a@b.c", denied, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Replies, requests and configuration go back to their starting state before the script
        // runs. In the other order the reset would undo the script, and without it one case would
        // leak into the next.
        site.resetReplies();
        site.clearRequests();
        client.setConfig (WebsiteConfig::fromStrings (site.getBaseUrl(), credential));

        if (c.script)
            c.script (site, client);

        const auto r = client.login (c.email, "cGFzcw==", 1, "d");
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.errorText, c.text);
        EXPECT_EQ ((int) site.getRequests().size(), c.requests);
    }

    // A closed port: nothing listens there any more.
    int closedPort;
    {
        StandinWebsite gone (credential);
        closedPort = gone.getPort();
    }
    // A refused connection gives the same text as a bad reply, so the user sees no difference
    // between the two.
    client.setConfig (WebsiteConfig::fromStrings ("http://127.0.0.1:" + juce::String (closedPort) + "/", credential));
    EXPECT_EQ (client.login ("a@b.c", "x", 1, "d").errorText, unreachable);
}

TEST_F (WebsiteTest, aReplyLaterThanTheTimeOutFails)
{
    auto config = WebsiteConfig::fromStrings (site.getBaseUrl(), credential);
    // The client may wait 1 s and the reply comes after 8 s. The limit of 7 s below leaves a slow
    // machine plenty of room, yet still proves that the call did not wait for the reply.
    config.timeoutMs = 1000;
    client.setConfig (config);
    site.setDelay (Endpoint::login, std::chrono::milliseconds (8000));

    const auto start = juce::Time::getMillisecondCounter();
    const auto r = login();
    // The counter is an unsigned 32-bit number, so the difference stays right even if it wraps
    // round between the two readings.
    const auto took = juce::Time::getMillisecondCounter() - start;

    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.errorText, WebsiteClient::unreachableText);
    EXPECT_LT (took, 7000u) << "gave up well before the reply";
}

TEST_F (WebsiteTest, cancellingAbortsACallInFlightAndRefusesLaterOnes)
{
    site.setDelay (Endpoint::servers, std::chrono::milliseconds (20000));

    // Starts out holding an empty list, so finding no value afterwards proves that the call itself
    // returned nothing.
    std::optional<std::vector<ServerListing>> result { std::vector<ServerListing> {} };
    std::atomic<bool> done { false };
    const auto start = juce::Time::getMillisecondCounter();

    std::thread call ([&]
                      {
                          result = client.fetchServerList ("a@b.c");
                          done = true;
                      });

    // The request has to be at the server before cancelAll runs. Otherwise the call might be
    // refused at its start, and aborting one in flight would go untested.
    ASSERT_TRUE (site.waitForRequests (1, 5000));
    client.cancelAll();
    // Once joined, result can be read here without a lock, because the other thread has finished
    // writing it.
    call.join();

    EXPECT_TRUE (done);
    EXPECT_FALSE (result.has_value());
    // Well below the 20 s the server holds back its reply, so the call ended through the
    // cancelling.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 15000u);

    // With the delay gone, a call would succeed quickly if it were sent. The failures below
    // therefore come from the earlier cancelling, which stays in force for this client.
    site.setDelay (Endpoint::servers, std::chrono::milliseconds (0));
    EXPECT_FALSE (client.fetchServerList ("a@b.c").has_value());
    EXPECT_EQ (client.createAccount ("a@b.c"), CreateResult::failed);
    EXPECT_EQ (site.getRequests().size(), 1u) << "nothing more was sent";
}

TEST_F (WebsiteTest, accountCreationAnswersAreReadStrictly)
{
    struct Case { const char* body; Mode mode; CreateResult result; };
    // Only the exact texts "created" and "exists" have a meaning of their own. Another letter
    // case, a number, a missing field or a failed request all count as failed.
    const Case cases[] = {
        { "{\"result\": \"created\"}", Mode::normal, CreateResult::created },
        { "{\"result\": \"exists\"}", Mode::normal, CreateResult::exists },
        { "{\"result\": \"failed\"}", Mode::normal, CreateResult::failed },
        { "{\"result\": \"Created\"}", Mode::normal, CreateResult::failed },
        { "{\"result\": 1}", Mode::normal, CreateResult::failed },
        { "{}", Mode::normal, CreateResult::failed },
        { "{}", Mode::notJson, CreateResult::failed },
        { "{}", Mode::serverError, CreateResult::failed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        site.setBody (Endpoint::createAccount, c.body);
        site.setMode (Endpoint::createAccount, c.mode);
        EXPECT_EQ (client.createAccount ("new@example.com"), c.result);
    }

    // Asks only for the requests to this path. The single field in the first one shows that
    // nothing but the e-mail is sent.
    const auto requests = site.getRequests ("wp-json/xqj/v1/add");
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].fields["email"], "new@example.com");
    EXPECT_EQ (requests[0].fields.size(), 1);
}

TEST_F (WebsiteTest, serverListKeepsOnlyValidEntries)
{
    // Unlike a login, asking for the server list works without an e-mail; the field is then sent
    // empty.
    auto listings = client.fetchServerList ("");
    ASSERT_TRUE (listings.has_value());
    ASSERT_EQ (listings->size(), 1u);
    EXPECT_EQ ((*listings)[0].name, "Halvorin");
    EXPECT_EQ ((*listings)[0].port, 47300);
    EXPECT_EQ (site.getRequests()[0].fields["email"], "");

    const auto longName = juce::String::repeatedString ("n", 65);
    // The raw string is closed and reopened around longName to splice it in. Of the twelve entries
    // only Good, Alt and BadAlt survive, in their original order. A port may be a number or
    // numeric text but has to lie in 1 to 65535, and an address may hold no blanks or control
    // characters. One bad entry is skipped without spoiling the rest.
    site.setBody (Endpoint::servers, R"({ "servers": [
        { "name": "Good", "addr": "10.1.2.3", "port": 47300 },
        { "name": "Alt", "addr": "a.example", "port": "47302", "alt_addr": "b.example", "alt_port": 1 },
        { "name": "", "addr": "10.0.0.1", "port": 1 },
        { "name": ")" + longName + R"(", "addr": "10.0.0.1", "port": 1 },
        { "name": "Blank", "addr": "10.0.0.1 ; rm", "port": 1 },
        { "name": "Ctl", "addr": "10.0.0.1\n", "port": 1 },
        { "name": "NoAddr", "port": 1 },
        { "name": "Port0", "addr": "h", "port": 0 },
        { "name": "PortHigh", "addr": "h", "port": 65536 },
        { "name": "PortText", "addr": "h", "port": "eighty" },
        { "name": "BadAlt", "addr": "h", "port": 5, "alt_addr": "x y", "alt_port": 99999 },
        "not an object"
    ] })");

    listings = client.fetchServerList ("a@b.c");
    ASSERT_TRUE (listings.has_value());
    ASSERT_EQ (listings->size(), 3u);

    // Without an alternative in the reply, the main address and port are used for both.
    const auto& good = (*listings)[0];
    EXPECT_EQ (good.addr, "10.1.2.3");
    EXPECT_EQ (good.altAddr, "10.1.2.3");
    EXPECT_EQ (good.altPort, 47300);

    const auto& alt = (*listings)[1];
    EXPECT_EQ (alt.port, 47302);
    EXPECT_EQ (alt.altAddr, "b.example");
    EXPECT_EQ (alt.altPort, 1);

    // A bad alternative does not cost the entry its place: both of its parts are replaced by the
    // main address and port, here "h" and 5.
    const auto& badAlt = (*listings)[2];
    EXPECT_EQ (badAlt.name, "BadAlt");
    EXPECT_EQ (badAlt.altAddr, "h");
    EXPECT_EQ (badAlt.altPort, 5);

    // When no entry is usable the answer is no value at all, as after a failed call, and not an
    // empty list.
    for (const auto* body : { "{\"servers\": []}", "{\"servers\": [{\"name\": \"x\"}]}", "{}", "{\"servers\": 5}" })
    {
        site.setBody (Endpoint::servers, body);
        EXPECT_FALSE (client.fetchServerList ("").has_value()) << body;
    }
}

TEST (WebsiteReplies, loginFieldsAreReadDefensively)
{
    juce::String manySubs;

    // Joins 300 small objects with commas, none before the first. That is more than the 256
    // subscriptions kept, so the cut can be seen.
    for (int i = 0; i < 300; ++i)
        manySubs << (i == 0 ? "" : ",") << "{\"name\": \"s" << i << "\"}";

    // Nearly every field here has the wrong type, size or spelling. Only auth decides whether the
    // login counts as ok, so each of the others has to fall back to a harmless value.
    const auto reply = juce::JSON::parse (R"({
        "auth": "yes", "subscriber": "Yes", "banned": true, "recent_order": "yes ",
        "ip_addr": 12345, "register_date": null,
        "credits": "12.25", "cost": "1e999",
        "last_order_date": ")" + juce::String::repeatedString ("d", 2000) + R"(",
        "subscriptions": [)" + manySubs + R"(],
        "time_bank": [ { "prod_id": "7", "time": 1e12 }, { "prod_id": -5e12, "time": "NaN" }, "junk" ],
        "unknown": { "deep": [1, 2, 3] }
    })");

    const auto r = WebsiteClient::readLoginReply (reply);
    EXPECT_TRUE (r.ok);
    EXPECT_FALSE (r.info.subscriber) << "only the exact text \"yes\" counts";
    EXPECT_FALSE (r.info.banned);
    EXPECT_FALSE (r.info.recentOrder);
    EXPECT_FALSE (r.fileSetPermission);
    // A number where text is expected is turned into its text, while null becomes an empty text.
    EXPECT_EQ (r.info.ipAddr, "12345");
    EXPECT_EQ (r.info.registerDate, "");
    EXPECT_EQ (r.info.lastOrderDate.length(), 1024);
    EXPECT_DOUBLE_EQ (r.info.credits, 12.25);
    // "1e999" is beyond the range of a double and would become infinity.
    EXPECT_EQ (r.costPerHour, 0.0f) << "non-finite numbers count as 0";
    EXPECT_EQ (r.info.subscriptions.size(), 256u);

    // The entry "junk" is not dropped: it keeps its place with zeros, so three entries remain.
    ASSERT_EQ (r.info.timeBank.size(), 3u);
    EXPECT_EQ (r.info.timeBank[0].prodId, 7);
    // 1e12 does not fit an int and is held at the largest one; -5e12 below is held at the smallest
    // in the same way. A plain conversion would be undefined for both.
    EXPECT_EQ (r.info.timeBank[0].seconds, std::numeric_limits<int>::max());
    EXPECT_EQ (r.info.timeBank[1].prodId, std::numeric_limits<int>::min());
    EXPECT_EQ (r.info.timeBank[1].seconds, 0);
    EXPECT_EQ (r.info.timeBank[2].prodId, 0);

    const auto odd = WebsiteClient::readLoginReply (juce::JSON::parse (R"({ "auth": "yes",
        "subscriptions": [ { "options": ["Subscription Level: Elite: Plus", "Number Of Devices: many", "NoSeparator", 5] } ] })"));
    ASSERT_EQ (odd.info.subscriptions.size(), 1u);
    EXPECT_EQ (odd.info.subscriptions[0].level, "Elite: Plus") << "split at the first \": \" only";
    EXPECT_EQ (odd.info.subscriptions[0].devices, 0);
    // Options that cannot be interpreted are still kept, even the plain number 5, so all four
    // remain.
    EXPECT_EQ (odd.info.subscriptions[0].options.size(), 4);
}

TEST (WebsiteConfig, onlyHttpsOrThisMachineIsAccepted)
{
    LogCapture log;

    struct Case { const char* base; bool accepted; };
    // https is accepted for any host and in any letter case, plain http only for this machine. The
    // test has to look at the whole host: one refused entry merely begins with the digits of a
    // loopback address, and in another those digits are the user part before the @.
    const Case cases[] = {
        { "https://www.example.com/", true },
        { "HTTPS://www.example.com", true },
        { "http://127.0.0.1:8080/", true },
        { "http://127.5.6.7/", true },
        { "http://localhost:1234/", true },
        { "http://[::1]:1234/", true },
        { "http://www.example.com/", false },
        { "http://127.0.0.1.evil.com/", false },
        { "http://127.0.0.1@evil.com/", false },
        { "http://10.0.0.1/", false },
        { "ftp://127.0.0.1/", false },
        { "127.0.0.1", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.base);
        EXPECT_EQ (WebsiteConfig::fromStrings (c.base, "u:p").isConfigured(), c.accepted);
    }

    // Neither an accepted nor a refused base may bring the credential into the log.
    EXPECT_FALSE (log.contains ("u:p"));
}

TEST (WebsiteConfig, theEnvironmentComesFirstThenAPrivateWebsiteJson)
{
    TempFolder tmp;
    LogCapture log;
    const auto json = tmp.child ("website.json");
    json.replaceWithText (R"({"base": "https://site.example/", "credential": "file:secret"})");

    // Both variables are held without a value first, so the settings of the machine running the
    // tests cannot hide what comes from the file.
    ScopedEnv base ("FERROLUX_WEBSITE_BASE", {});
    ScopedEnv cred ("FERROLUX_WEBSITE_CREDENTIAL", {});

    ::chmod (json.getFullPathName().toRawUTF8(), 0644);
    // Mode 0644 lets the group and others read the file. It is then ignored as a whole, so the
    // base is not taken from it either.
    auto c = WebsiteConfig::fromEnvironment (tmp());
    EXPECT_FALSE (c.isConfigured()) << "a file others can read is not used";
    EXPECT_TRUE (c.credential.isEmpty());
    EXPECT_TRUE (log.contains ("website.json can be read by others"));

    ::chmod (json.getFullPathName().toRawUTF8(), 0600);
    c = WebsiteConfig::fromEnvironment (tmp());
    EXPECT_EQ (c.base.toString (false), "https://site.example/");
    EXPECT_EQ (c.credential, "file:secret");
    // The file names no time-out, so this is the default of ten seconds.
    EXPECT_EQ (c.timeoutMs, 10000);

    // Each value is looked up on its own: the credential now comes from the environment while the
    // base still comes from the file.
    ScopedEnv envCred ("FERROLUX_WEBSITE_CREDENTIAL", "env:secret");
    c = WebsiteConfig::fromEnvironment (tmp());
    EXPECT_EQ (c.credential, "env:secret");
    EXPECT_EQ (c.base.toString (false), "https://site.example/");

    ScopedEnv envBase ("FERROLUX_WEBSITE_BASE", "http://127.0.0.1:9/");
    c = WebsiteConfig::fromEnvironment (tmp());
    EXPECT_EQ (c.base.toString (false), "http://127.0.0.1:9/");
    // Both credentials contain this word, so one search covers the one from the file and the one
    // from the environment.
    EXPECT_FALSE (log.contains ("secret"));
}

TEST (StandinWebsite, refusesWhatTheWebsiteWouldRefuse)
{
    StandinWebsite site ("u:p");

    // Sends the text as it is, for requests that the client itself would not make, and returns
    // only the status line. At most 255 bytes are read into the zeroed buffer, so the text always
    // ends in a zero.
    auto rawRequest = [&] (const juce::String& text)
    {
        juce::StreamingSocket s;
        EXPECT_TRUE (s.connect ("127.0.0.1", site.getPort(), 2000));
        s.write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        char buffer[256] = {};
        s.waitUntilReady (true, 5000);
        s.read (buffer, sizeof (buffer) - 1, false);
        return juce::String (buffer).upToFirstOccurrenceOf ("\r\n", false, false);
    };

    // Ends in its own CR LF, so it can be placed between other header lines or left out to test a
    // missing credential.
    const auto auth = "Authorization: Basic " + juce::Base64::toBase64 ("u:p") + "\r\n";

    EXPECT_EQ (rawRequest ("POST /wp-json/xqj/v1/nope HTTP/1.1\r\n" + auth + "Content-Length: 0\r\n\r\n"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ (rawRequest ("GET /wp-json/xqj/v1/user HTTP/1.1\r\n" + auth + "\r\n"), "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ (rawRequest ("POST /wp-json/xqj/v1/user HTTP/1.1\r\nContent-Length: 0\r\n\r\n"), "HTTP/1.1 401 Unauthorized");
    // The body is announced but never sent, so the refusal has to come from the Content-Length
    // header alone.
    EXPECT_EQ (rawRequest ("POST /wp-json/xqj/v1/user HTTP/1.1\r\n" + auth + "Content-Length: 70000\r\n\r\n"), "HTTP/1.1 413 Payload Too Large");
    // The length matches the body: "email=" is 6 bytes and "a%40b" another 5. The server undoes
    // the escape, which is why the field reads "a@b" below.
    EXPECT_EQ (rawRequest ("POST /wp-json/xqj/v1/add HTTP/1.1\r\n" + auth + "Content-Length: 11\r\n\r\nemail=a%40b"), "HTTP/1.1 200 OK");

    const auto added = site.getRequests ("wp-json/xqj/v1/add");
    ASSERT_EQ (added.size(), 1u);
    EXPECT_EQ (added[0].fields["email"], "a@b");
    EXPECT_TRUE (added[0].credentialMatched);
    EXPECT_FALSE (site.getRequests ("wp-json/xqj/v1/user").back().credentialMatched);
}
