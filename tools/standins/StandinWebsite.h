#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/** A stand-in for the website on 127.0.0.1 (HTTP/1.1, Connection: close), in-process for
    tests or behind the standin-website program.

    Answers POST "wp-json/xqj/v1/user", "wp-json/xqj/v1/add" and "wp-json/xqj/v1/servers"
    with form-encoded bodies (at most 64 KiB, else 413), and GET of any page below "units/"
    (the pages the plug-in's help and shop buttons open) with a small HTML page. Unknown
    paths get 404, other methods 405. The Authorization header must be "Basic " + base64 of the credential given to the
    stand-in, else 401 {"error":"unauthorized"}. Every request is recorded.

    Each endpoint's reply can be scripted: the normal fixture, another JSON body, HTTP 500,
    a body that is not JSON, a body above 1 MiB, or a delay before answering.

    Thread: the stand-in runs its own thread; every public member is safe from any thread. */
class StandinWebsite
{
public:
    enum class Endpoint
    {
        login,
        createAccount,
        servers
    };

    enum class ReplyMode
    {
        normal,       // the endpoint's body (fixture or setBody)
        serverError,  // HTTP 500
        notJson,      // 200 with a body that is not JSON
        oversized,    // 200 with a JSON body above 1 MiB
    };

    struct Request
    {
        juce::String method, path;
        juce::StringPairArray fields;   // decoded form fields
        juce::String contentType, accept;
        bool credentialMatched = false;
        juce::Time arrival;
    };

    /** Binds 127.0.0.1:port (0: an ephemeral port) and starts serving. Throws
        std::runtime_error when the port cannot be bound. */
    explicit StandinWebsite (const juce::String& credential, int port = 0);

    /** Stops serving and joins the thread; delayed replies are dropped. */
    ~StandinWebsite();

    int getPort() const;

    /** "http://127.0.0.1:<port>/" */
    juce::String getBaseUrl() const;

    /** The endpoint's reply body in ReplyMode::normal (default: the fixture below). */
    void setBody (Endpoint endpoint, const juce::String& json);
    void setMode (Endpoint endpoint, ReplyMode mode);

    /** Called on the stand-in's thread as each reply goes out, with its HTTP status. */
    using ReplyObserver = std::function<void (const Request&, int status)>;
    void setReplyObserver (ReplyObserver observer);

    /** Waits this long before answering (0: at once). */
    void setDelay (Endpoint endpoint, std::chrono::milliseconds delay);

    /** Restores the fixture, normal mode and no delay for every endpoint. */
    void resetReplies();

    std::vector<Request> getRequests() const;
    std::vector<Request> getRequests (const juce::String& path) const;
    void clearRequests();

    /** Waits until at least count requests have arrived; false after timeoutMs. */
    bool waitForRequests (int count, int timeoutMs) const;

    static juce::String pathFor (Endpoint endpoint);

    /** The fixture replies. */
    static juce::String defaultLoginReply();
    static juce::String defaultCreateReply();   // {"result": "created"}
    static juce::String defaultServersReply();  // one listing on 127.0.0.1:47300

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (StandinWebsite)
};
