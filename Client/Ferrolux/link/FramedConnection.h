#pragma once

#include "base/SessionTypes.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/** The frame format of JUCE's interprocess connection (magic 0xF2B49E2C, then the payload size,
    both little-endian 32-bit, then the payload), read safely: the size is checked against a cap
    before any of the payload is read, the payload buffer grows only as bytes arrive, a wrong
    magic or an oversized frame is refused, and empty frames are skipped. Pure logic, no I/O. */
class FrameDecoder
{
public:
    static constexpr juce::uint32 magic = 0xF2B49E2Cu;
    static constexpr size_t headerSize = 8;

    enum class Result { ok, badMagic, tooLarge };

    explicit FrameDecoder (size_t maxFrameBytes);

    /** Feeds received bytes; calls onFrame for each complete, non-empty payload. Stops at the
        first fault and then refuses everything until reset(). */
    Result feed (const void* data, size_t numBytes, const std::function<void (juce::MemoryBlock&&)>& onFrame);

    /** True while a frame has begun but is not complete (a close now cuts it short). */
    bool isMidFrame() const noexcept { return headerFill > 0 || payloadExpected > 0; }

    void reset();
    void setMaxFrameBytes (size_t bytes) noexcept { maxFrameBytes = bytes; }
    size_t getMaxFrameBytes() const noexcept { return maxFrameBytes; }

    /** The declared size of the last refused header. */
    juce::uint64 getRefusedSize() const noexcept { return refusedSize; }

    /** Writes the 8-byte header for a payload of `size` bytes. */
    static void writeHeader (juce::uint8* dest, juce::uint32 size) noexcept;

private:
    size_t maxFrameBytes;
    juce::uint8 header[headerSize] {};
    size_t headerFill = 0;
    size_t payloadExpected = 0;
    juce::MemoryOutputStream payload;
    Result failed = Result::ok;
    juce::uint64 refusedSize = 0;
};

/** A framed TCP link, wire-compatible with juce::InterprocessConnection, with the safe reader of
    FrameDecoder and serialised writes. The callbacks run on the link's reader thread. Subclasses
    must call disconnect() in their destructor. */
class FramedConnection
{
public:
    explicit FramedConnection (size_t maxFrameBytes = SessionConst::serverFrameCap);
    virtual ~FramedConnection();

    /** Connects with a time-out and starts the reader. False on failure, and at once while another
        connect of this link is in progress. Any thread but the reader. */
    bool connectToSocket (const juce::String& host, int port, int timeoutMs);

    /** Closes the socket and waits for the reader (timeoutMs < 0: no limit); with Notify::yes the
        reader reports connectionLost() if it has not yet done so. Any thread. */
    void disconnect (int timeoutMs = -1,
                     juce::InterprocessConnection::Notify notify = juce::InterprocessConnection::Notify::yes);

    /** True from the connect until the link is closed or lost. Any thread. */
    bool isConnected() const noexcept { return connected.load(); }

    /** Writes one frame (header and payload) under the write lock. False when not connected or
        the write failed. Any thread. */
    bool sendFrame (const void* data, size_t size);

    /** Writes raw bytes under the write lock (stand-ins use it for malformed frames). */
    bool sendRaw (const void* data, size_t size);

    /** Shuts the socket down without waiting (unblocks a stuck reader or writer). Any thread. */
    void closeSocket() noexcept;

    /** Ends a connect in progress within about 50 ms and refuses every later one (the owner is
        shutting down). Any thread. */
    void abortConnects() noexcept { connectsAborted = true; }

    void setMaxFrameBytes (size_t bytes) noexcept { maxFrameBytes.store (bytes); }

    /** Port of the peer and local port of a connected link, 0 otherwise. */
    int getLocalPort() const noexcept { return localPort.load(); }

protected:
    virtual void connectionMade() {}
    virtual void connectionLost() {}
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;

    /** A framing fault (wrong magic, oversized or truncated frame); the link closes after it. */
    virtual void framingError (const juce::String& /*description*/) {}

private:
    friend class FramedListener;
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::atomic<bool> connected { false };
    std::atomic<bool> connectsAborted { false };
    std::atomic<size_t> maxFrameBytes;
    std::atomic<int> localPort { 0 };

    void startReader();
    void readerLoop();

    JUCE_DECLARE_NON_COPYABLE (FramedConnection)
};

/** Accepts framed links on one port of one address (127.0.0.1 unless told otherwise) and hands
    each accepted socket to a connection object made by the factory. */
class FramedListener
{
public:
    using Factory = std::function<FramedConnection* ()>;   // called per accepted socket; the caller owns the object

    explicit FramedListener (Factory factory);
    ~FramedListener();

    /** Port 0 takes an ephemeral port. False when the port cannot be bound. Any thread. */
    bool beginListening (int port, const juce::String& bindAddress = "127.0.0.1");
    void stop();

    int getBoundPort() const noexcept { return boundPort.load(); }
    bool isListening() const noexcept { return boundPort.load() > 0; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    Factory factory;
    std::atomic<int> boundPort { 0 };

    JUCE_DECLARE_NON_COPYABLE (FramedListener)
};
