#include "StandinWebsite.h"

#include <boost/asio.hpp>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace
{
    // The two limits together size a connection's buffer, 80 KiB, so the header search gives up
    // when that much has come without a blank line. The body limit is also checked by itself
    // against Content-Length.
    constexpr size_t maxHeaderBytes = 16 * 1024;
    constexpr size_t maxBodyBytes = 64 * 1024;

    juce::String statusText (int code)
    {
        switch (code)
        {
            case 200: return "OK";
            case 401: return "Unauthorized";
            case 404: return "Not Found";
            case 405: return "Method Not Allowed";
            case 413: return "Payload Too Large";
            case 431: return "Request Header Fields Too Large";
            case 500: return "Internal Server Error";
            default:  return "Bad Request";
        }
    }

    // Content-Length counts UTF-8 bytes, not characters, because toStdString writes UTF-8: a body
    // of "é" counts 2. A character count would make the client cut such a body short.
    std::string makeResponse (int code, const juce::String& body, const juce::String& contentType = "application/json")
    {
        juce::String head;
        head << "HTTP/1.1 " << code << " " << statusText (code) << "\r\n"
             << "Content-Type: " << contentType << "\r\n"
             << "Content-Length: " << (int) body.getNumBytesAsUTF8() << "\r\n"
             << "Connection: close\r\n\r\n";
        return head.toStdString() + body.toStdString();
    }

    juce::StringPairArray decodeForm (const juce::String& body)
    {
        juce::StringPairArray fields;
        juce::StringArray pairs;
        pairs.addTokens (body, "&", {});

        for (const auto& p : pairs)
        {
            if (p.isEmpty())
                continue;

            // Names and values are unescaped after the split, so an escaped separator stays inside
            // its value: "a=1%262&b" gives a = "1&2" and b = "". A repeated name keeps its last
            // value.
            fields.set (juce::URL::removeEscapeChars (p.upToFirstOccurrenceOf ("=", false, false)),
                        juce::URL::removeEscapeChars (p.fromFirstOccurrenceOf ("=", false, false)));
        }

        return fields;
    }
}

//==============================================================================
struct StandinWebsite::Impl
{
    struct Script
    {
        juce::String body;
        ReplyMode mode = ReplyMode::normal;
        std::chrono::milliseconds delay { 0 };
    };

    // Lives through the shared pointer that its pending handlers hold, and goes when the last of
    // them finishes or is dropped. Its handlers all run on the server's one thread, so its own
    // fields need no lock.
    struct Connection : std::enable_shared_from_this<Connection>
    {
        Connection (Impl& o, tcp::socket s) : owner (o), socket (std::move (s)), buffer (maxHeaderBytes + maxBodyBytes), timer (socket.get_executor()) {}

        void start()
        {
            auto self = shared_from_this();
            // The read may go past the blank line. headerBytes ends just after it, and what
            // follows in the buffer is the start of the body.
            asio::async_read_until (socket, buffer, "\r\n\r\n",
                                    [self] (boost::system::error_code ec, size_t headerBytes)
                                    {
                                        if (ec)
                                        {
                                            // not_found means the buffer filled up before a blank
                                            // line came. After other errors, such as a client that
                                            // hung up, nothing is sent and the connection ends
                                            // with this handler.
                                            if (ec == asio::error::not_found)
                                                self->reply (431, "{}");
                                            return;
                                        }

                                        self->readHeaders (headerBytes);
                                    });
        }

        void readHeaders (size_t headerBytes)
        {
            std::string head (asio::buffers_begin (buffer.data()), asio::buffers_begin (buffer.data()) + (std::ptrdiff_t) headerBytes);
            // From here on the buffer holds body bytes alone, which readBody and handle count on.
            buffer.consume (headerBytes);

            juce::StringArray lines;
            // The separators are single characters, so each CRLF also yields an empty token,
            // removed below. A head that is just the blank line leaves no lines and gets 400.
            lines.addTokens (juce::String (head), "\r\n", {});
            lines.removeEmptyStrings();

            if (lines.isEmpty())
                return reply (400, "{}");

            juce::StringArray requestLine;
            requestLine.addTokens (lines[0], " ", {});
            request.method = requestLine[0];
            // Brings the target into the form pathFor returns: "/wp-json/xqj/v1/user?x=1" becomes
            // "wp-json/xqj/v1/user". A request line without a target gives an empty path, not an
            // error.
            request.path = requestLine[1].upToFirstOccurrenceOf ("?", false, false).trimCharactersAtStart ("/");
            request.arrival = juce::Time::getCurrentTime();

            juce::int64 contentLength = 0;
            bool expectContinue = false;

            for (int i = 1; i < lines.size(); ++i)
            {
                const auto name = lines[i].upToFirstOccurrenceOf (":", false, false).trim();
                const auto value = lines[i].fromFirstOccurrenceOf (":", false, false).trim();

                if (name.equalsIgnoreCase ("Content-Length"))
                    contentLength = value.getLargeIntValue();
                else if (name.equalsIgnoreCase ("Content-Type"))
                    request.contentType = value;
                else if (name.equalsIgnoreCase ("Accept"))
                    request.accept = value;
                else if (name.equalsIgnoreCase ("Authorization"))
                    authorization = value;
                else if (name.equalsIgnoreCase ("Expect"))
                    expectContinue = value.equalsIgnoreCase ("100-continue");
            }

            // Tested while still signed, since a negative length would turn into a huge size_t
            // below. Exactly 65536 passes; a missing header leaves 0, an empty body.
            if (contentLength < 0 || contentLength > (juce::int64) maxBodyBytes)
                return reply (413, "{}");

            bodyBytes = (size_t) contentLength;

            if (expectContinue)
            {
                // The client may hold its body back until it sees this interim response. Reading
                // starts after the write has finished, so that the final reply can't overlap it on
                // the socket; the shared text stays alive until then.
                auto self = shared_from_this();
                auto text = std::make_shared<std::string> ("HTTP/1.1 100 Continue\r\n\r\n");
                asio::async_write (socket, asio::buffer (*text),
                                   [self, text] (boost::system::error_code ec, size_t)
                                   {
                                       if (! ec)
                                           self->readBody();
                                   });
                return;
            }

            readBody();
        }

        void readBody()
        {
            const auto have = buffer.size();

            // Part or all of the body may have come with the headers: with a length of 100 and 40
            // bytes here, 60 are still read. Returning early also keeps the unsigned subtraction
            // below from wrapping.
            if (have >= bodyBytes)
                return handle();

            auto self = shared_from_this();
            asio::async_read (socket, buffer, asio::transfer_exactly (bodyBytes - have),
                              [self] (boost::system::error_code ec, size_t)
                              {
                                  // A client that closes before its whole body has come gets no
                                  // reply, and its request is not recorded.
                                  if (! ec)
                                      self->handle();
                              });
        }

        void handle()
        {
            std::string body (asio::buffers_begin (buffer.data()), asio::buffers_begin (buffer.data()) + (std::ptrdiff_t) bodyBytes);
            request.fields = decodeForm (juce::String::fromUTF8 (body.data(), (int) body.size()));
            // The whole header value is compared, so a credential of "a:b" matches "Basic YTpi".
            request.credentialMatched = authorization == "Basic " + juce::Base64::toBase64 (owner.credential);

            // Recorded before the checks below, so requests refused with 405, 404 or 401 are
            // listed too. A waiter can wake before the reply is sent. Requests turned down while
            // reading (400, 413, 431) don't get here.
            owner.record (request);

            // The pages the plug-in's help and shop buttons open, below the same base address.
            if (request.method == "GET" && request.path.startsWith ("units/"))
                return reply (200, "<html><body><p>A page of the stand-in website.</p></body></html>", "text/html");

            // The order of the checks decides the code: method, then path, then credential. An
            // unknown path therefore gets 404 even without a valid credential.
            if (request.method != "POST")
                return reply (405, "{}");

            std::optional<Endpoint> endpoint;

            for (auto e : { Endpoint::login, Endpoint::createAccount, Endpoint::servers })
                if (request.path == pathFor (e))
                    endpoint = e;

            if (! endpoint.has_value())
                return reply (404, "{\"error\":\"not found\"}");

            if (! request.credentialMatched)
                return reply (401, "{\"error\":\"unauthorized\"}");

            // A copy, so changing the script during the delay doesn't alter a reply already
            // chosen.
            const auto script = owner.getScript (*endpoint);

            if (script.delay.count() > 0)
            {
                auto self = shared_from_this();
                // A timer rather than a sleep, because the one thread must go on serving other
                // connections meanwhile.
                timer.expires_after (script.delay);
                timer.async_wait ([self, script] (boost::system::error_code ec)
                                  {
                                      if (! ec)
                                          self->answer (script);
                                  });
                return;
            }

            answer (script);
        }

        void answer (const Script& script)
        {
            switch (script.mode)
            {
                case ReplyMode::serverError: return reply (500, "{\"error\":\"server error\"}");
                case ReplyMode::notJson:     return reply (200, "<html>maintenance</html>", "text/html");
                // Well-formed JSON of 1,126,410 bytes: 1,126,400 of padding and 10 around it.
                case ReplyMode::oversized:   return reply (200, "{\"pad\":\"" + juce::String::repeatedString ("x", 1100 * 1024) + "\"}");
                case ReplyMode::normal:
                default:                     return reply (200, script.body);
            }
        }

        void reply (int code, const juce::String& body, const juce::String& contentType = "application/json")
        {
            // The observer runs before the first byte is written, so a client that has its reply
            // can rely on the observer having been called. It runs on the server's thread and
            // holds up every connection until it returns.
            owner.replied (request, code);
            auto self = shared_from_this();
            auto text = std::make_shared<std::string> (makeResponse (code, body, contentType));
            asio::async_write (socket, asio::buffer (*text),
                               [self, text] (boost::system::error_code, size_t)
                               {
                                   boost::system::error_code ignored;
                                   self->socket.shutdown (tcp::socket::shutdown_both, ignored);
                                   self->socket.close (ignored);
                               });
        }

        Impl& owner;
        tcp::socket socket;
        asio::streambuf buffer;
        asio::steady_timer timer;
        Request request;
        juce::String authorization;
        size_t bodyBytes = 0;
    };

    // Each socket step runs only if the one before succeeded, so ec keeps the first error for the
    // exception.
    Impl (const juce::String& cred, int port)
        : credential (cred),
          acceptor (io)
    {
        resetScripts();

        boost::system::error_code ec;
        const tcp::endpoint where (asio::ip::make_address ("127.0.0.1"), (unsigned short) port);
        acceptor.open (where.protocol(), ec);

        if (! ec)
            acceptor.set_option (tcp::acceptor::reuse_address (true), ec);

        if (! ec)
            acceptor.bind (where, ec);

        if (! ec)
            acceptor.listen (asio::socket_base::max_listen_connections, ec);

        if (ec)
            throw std::runtime_error ("stand-in website: cannot listen on 127.0.0.1:" + std::to_string (port) + ": " + ec.message());

        // Read back from the socket, because port 0 lets the system choose one.
        boundPort = acceptor.local_endpoint().port();
        // Queued before the thread starts: io.run() returns at once when it has no work.
        accept();
        thread = std::thread ([this] { io.run(); });
    }

    // The close is posted because the acceptor is used on the server's thread. stop() drops
    // delayed and half-sent replies instead of waiting for them. The join means the object must
    // not be destroyed from the reply observer, which runs on that same thread.
    ~Impl()
    {
        asio::post (io, [this]
                    {
                        boost::system::error_code ignored;
                        acceptor.close (ignored);
                        io.stop();
                    });
        thread.join();
    }

    void accept()
    {
        acceptor.async_accept ([this] (boost::system::error_code ec, tcp::socket s)
                               {
                                   if (ec)
                                       return;

                                   std::make_shared<Connection> (*this, std::move (s))->start();
                                   // Asks for the next client at once, so connections overlap; the
                                   // pending accept also keeps io.run() going while nobody is
                                   // connected.
                                   accept();
                               });
    }

    // Replaces whole scripts, so mode and delay go back to normal and zero along with the body.
    // The observer and the recorded requests stay.
    void resetScripts()
    {
        const std::lock_guard<std::mutex> g (mutex);
        scripts[Endpoint::login] = { defaultLoginReply() };
        scripts[Endpoint::createAccount] = { defaultCreateReply() };
        scripts[Endpoint::servers] = { defaultServersReply() };
    }

    void replied (const Request& r, int code)
    {
        ReplyObserver observer;

        {
            const std::lock_guard<std::mutex> g (mutex);
            observer = replyObserver;
        }

        // Called on a copy and outside the lock, so an observer may itself use members that take
        // the mutex, such as setBody.
        if (observer)
            observer (r, code);
    }

    Script getScript (Endpoint e)
    {
        const std::lock_guard<std::mutex> g (mutex);
        return scripts[e];
    }

    void record (const Request& r)
    {
        {
            const std::lock_guard<std::mutex> g (mutex);
            requests.push_back (r);
        }

        // Notified after the lock is released, so a woken waiter can take the mutex straight away.
        arrived.notify_all();
    }

    juce::String credential;
    // Declared before the acceptor, which is built on it and must be destroyed first.
    asio::io_context io;
    tcp::acceptor acceptor;
    std::thread thread;
    // Written before the thread starts and not changed later, so it is read without the lock.
    int boundPort = 0;

    // Guards replyObserver, scripts and requests.
    mutable std::mutex mutex;
    ReplyObserver replyObserver;
    mutable std::condition_variable arrived;
    std::map<Endpoint, Script> scripts;
    std::vector<Request> requests;
};

//==============================================================================
StandinWebsite::StandinWebsite (const juce::String& credential, int port)
    : impl (std::make_unique<Impl> (credential, port))
{
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
StandinWebsite::~StandinWebsite() = default;

int StandinWebsite::getPort() const
{
    return impl->boundPort;
}

juce::String StandinWebsite::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String (getPort()) + "/";
}

// The body is sent in normal mode only; under another mode it is kept until the mode is set back.
void StandinWebsite::setBody (Endpoint endpoint, const juce::String& json)
{
    const std::lock_guard<std::mutex> g (impl->mutex);
    impl->scripts[endpoint].body = json;
}

void StandinWebsite::setMode (Endpoint endpoint, ReplyMode mode)
{
    const std::lock_guard<std::mutex> g (impl->mutex);
    impl->scripts[endpoint].mode = mode;
}

// A call already under way on the server's thread may still be running the previous observer when
// this returns.
void StandinWebsite::setReplyObserver (ReplyObserver observer)
{
    const std::lock_guard<std::mutex> g (impl->mutex);
    impl->replyObserver = std::move (observer);
}

void StandinWebsite::setDelay (Endpoint endpoint, std::chrono::milliseconds delay)
{
    const std::lock_guard<std::mutex> g (impl->mutex);
    impl->scripts[endpoint].delay = delay;
}

void StandinWebsite::resetReplies()
{
    impl->resetScripts();
}

std::vector<StandinWebsite::Request> StandinWebsite::getRequests() const
{
    const std::lock_guard<std::mutex> g (impl->mutex);
    return impl->requests;
}

// The path is matched exactly, in its stored form without leading slash or query.
std::vector<StandinWebsite::Request> StandinWebsite::getRequests (const juce::String& path) const
{
    std::vector<Request> out;

    for (auto& r : getRequests())
        if (r.path == path)
            out.push_back (r);

    return out;
}

void StandinWebsite::clearRequests()
{
    const std::lock_guard<std::mutex> g (impl->mutex);
    impl->requests.clear();
}

// Counts all requests stored, including those from before the call: with 2 stored, waiting for 3
// ends at the next one, and waiting for 2 returns at once. Call clearRequests first to count from
// zero.
bool StandinWebsite::waitForRequests (int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    return impl->arrived.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                   [&] { return (int) impl->requests.size() >= count; });
}

// No leading slash, since getBaseUrl ends with one.
juce::String StandinWebsite::pathFor (Endpoint endpoint)
{
    switch (endpoint)
    {
        case Endpoint::login:         return "wp-json/xqj/v1/user";
        case Endpoint::createAccount: return "wp-json/xqj/v1/add";
        case Endpoint::servers:       return "wp-json/xqj/v1/servers";
    }

    return {};
}

// The flags are the strings "yes" and "no", while credits and cost are numbers. Neither prod_id in
// time_bank appears among the subscriptions.
juce::String StandinWebsite::defaultLoginReply()
{
    return R"({
  "auth": "yes",
  "subscriber": "yes",
  "recently_registered": "no",
  "recent_order": "no",
  "has_credits": "yes",
  "banned": "no",
  "ip_addr": "127.0.0.1",
  "register_date": "2024-01-31",
  "last_order_date": "2024-02-01",
  "credits": 25.5,
  "cost": 0,
  "subscriptions": [
    { "name": "Pro Monthly", "prod_id": 101, "var_id": 7,
      "options": ["Subscription Level: Pro", "Number Of Devices: 2"] }
  ],
  "time_bank": [ { "prod_id": 14195, "time": 5400 }, { "prod_id": 777, "time": 500000 } ]
})";
}

juce::String StandinWebsite::defaultCreateReply()
{
    return R"({"result": "created"})";
}

// The port is fixed and unrelated to the website's own, so a client that follows this entry needs
// an audio server listening on 47300.
juce::String StandinWebsite::defaultServersReply()
{
    return R"({ "servers": [
  { "name": "Halvorin", "addr": "127.0.0.1", "port": 47300, "alt_addr": "127.0.0.1", "alt_port": 47300 }
] })";
}
