#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

/** The client end of the local track-source link: one TCP socket carrying frames in JUCE's
    interprocess framing (a 32-bit magic number and a 32-bit payload size, both little-endian,
    then the payload).

    Unlike JUCE's own connection, the reader refuses a frame larger than maxFrameBytes before
    reading it, treats a wrong magic number or a frame cut short as a lost connection, and
    every frame is written whole under one lock, so writers on different threads never
    interleave their bytes. A write on a socket whose peer has gone raises no SIGPIPE, and a
    write that the peer does not take within sendTimeoutMs drops the link.

    The three callbacks are delivered on the message thread, in the order the events happened:
    connectionMade, then the received messages, then connectionLost (exactly once per
    connection that was made).
*/
class SourceLinkConnection
{
public:
    /** JUCE's default magic number of an interprocess frame. */
    static constexpr juce::uint32 frameMagic = 0xf2b49e2cu;

    /** The largest payload that the reader accepts; a larger announced size drops the link. */
    static constexpr juce::uint32 maxFrameBytes = 4u * 1024u * 1024u;

    /** A write that makes no progress for this long (the peer keeps the socket open but has
        stopped reading) drops the link: the frame is cut, so the stream cannot go on, and the
        loss is reported as for any other. */
    static constexpr int sendTimeoutMs = 2000;

    SourceLinkConnection();

    /** A derived class must call stopCallbacks() and disconnect() in its own destructor. */
    virtual ~SourceLinkConnection();

    /** Any thread but the message thread's callbacks. Closes any socket this connection still
        holds, then dials. On success the reader starts and connectionMade is posted.
    */
    bool connectToSocket (const juce::String& hostName, int portNumber, int timeOutMs);

    /** Any thread. Closes the socket and waits for the reader to end; when a connection was up,
        connectionLost is posted (unless the reader had already posted it).
    */
    void disconnect();

    /** Any thread. True while the socket is open: from a successful connect until the reader
        sees the link fail or disconnect is called. The callbacks trail this state.
    */
    bool isConnected() const;

    /** Any thread. Writes one whole frame; it may wait up to sendTimeoutMs for the peer to
        read. False when no socket is open or the frame could not be written completely.
    */
    bool sendFrame (const void* payload, size_t numBytes);

    /** The port that the socket is connected to, or -1. */
    int getConnectedPort() const;

protected:
    /** Message thread. */
    virtual void connectionMade() = 0;

    /** Message thread. */
    virtual void connectionLost() = 0;

    /** Message thread. The frame's payload. */
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;

    /** Any thread. Callbacks still on their way are dropped from now on. */
    void stopCallbacks();

private:
    struct Link;
    struct CallbackTarget;
    class Reader;

    std::shared_ptr<Link> getLink() const;

    std::shared_ptr<CallbackTarget> target;
    mutable std::mutex linkLock;
    std::shared_ptr<Link> link;
    std::unique_ptr<Reader> reader;

    JUCE_DECLARE_NON_COPYABLE (SourceLinkConnection)
};
