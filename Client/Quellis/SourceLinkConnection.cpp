/*
 * Runs one TCP link at a time, with a reader thread for input and direct, locked writes for
 * output. Each successful connect creates a new Link, shared by the connection, its reader and any
 * sender in progress, so the socket outlives whoever is still using it. Events reach the owner
 * through CallbackTarget, which queues them for the message thread and drops them once the owner
 * has been cleared. Teardown has a fixed order: shut the socket down, wait for the reader, then
 * report the loss.
 */
#include "SourceLinkConnection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

namespace
{
// Compares the two ends of the socket. A link dialled to port 50000 that was also given 50000 as
// its local port has identical ends, while an ordinary local link differs at least in the port. If
// either query fails the answer is false and the link is kept.
bool isConnectedToItself (int handle)
{
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof (local), peerLength = sizeof (peer);

    return ::getsockname (handle, reinterpret_cast<sockaddr*> (&local), &localLength) == 0
           && ::getpeername (handle, reinterpret_cast<sockaddr*> (&peer), &peerLength) == 0
           && localLength == peerLength
           && std::memcmp (&local, &peer, localLength) == 0;
}
} // namespace

//==============================================================================
struct SourceLinkConnection::Link
{
    juce::StreamingSocket socket;
    // Written before the link is published under linkLock and not changed afterwards, so it needs
    // no atomic.
    int port = -1;
    // Goes from true to false once and never back, because a reconnect makes a new Link.
    std::atomic<bool> open{ false };
    std::atomic<bool> lossPosted{ false };
    std::mutex writeLock;

    /** Wakes every blocked read and write; the descriptor itself is closed only when the last
        user lets go of this object, so it can never be reused under a writer's feet.
    */
    void shutDown()
    {
        // Cleared before the shutdown, so a thread woken by it already finds the link closed.
        // Repeated calls are expected: the reader, a timed-out write and disconnect may each get
        // here.
        open = false;
        ::shutdown (socket.getRawSocketHandle(), SHUT_RDWR);
    }

    // The caller must hold writeLock. A send may take only part of the data: if 60000 of 100000
    // bytes go out, the loop continues with the other 40000. With numBytes at 0 it succeeds
    // without touching data, and a false result may leave part of the data already sent.
    bool writeAll (const void* data, size_t numBytes)
    {
        auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = ::send (socket.getRawSocketHandle(), bytes, numBytes, MSG_NOSIGNAL);

            if (written < 0 && errno == EINTR)
                continue;

            // The send time-out ran out: the peer holds the socket open but reads nothing.
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                // Part of a frame may be out, so nothing more can follow on this stream. The
                // shutdown wakes the reader, which then posts the loss.
                shutDown();
                return false;
            }

            if (written <= 0)
                return false;

            bytes += written;
            numBytes -= (size_t) written;
        }

        return true;
    }
};

//==============================================================================
struct SourceLinkConnection::CallbackTarget
{
    // Held for the whole of a callback, so stopCallbacks on another thread waits for a running one
    // to finish. It is re-entrant, so a callback may itself call stopCallbacks.
    juce::CriticalSection lock;
    SourceLinkConnection* owner = nullptr;

    enum class Kind
    {
        made,
        lost,
        message
    };

    static void post (const std::shared_ptr<CallbackTarget>& target, Kind kind, juce::MemoryBlock data = {})
    {
        // The queued lambda shares ownership of the target, so it can still run after the
        // connection has been destroyed and will then find owner null.
        juce::MessageManager::callAsync ([target, kind, data = std::move (data)]
                                         {
                                             const juce::ScopedLock sl (target->lock);

                                             if (auto* o = target->owner)
                                             {
                                                 switch (kind)
                                                 {
                                                     case Kind::made:    o->connectionMade(); break;
                                                     case Kind::lost:    o->connectionLost(); break;
                                                     case Kind::message: o->messageReceived (data); break;
                                                 }
                                             } });
    }

    static void postLoss (const std::shared_ptr<CallbackTarget>& target, Link& link)
    {
        // The reader and disconnect may both report the same loss; exchange returns false only to
        // the first, which posts it.
        if (!link.lossPosted.exchange (true))
            post (target, Kind::lost);
    }
};

//==============================================================================
class SourceLinkConnection::Reader : public juce::Thread
{
public:
    Reader (std::shared_ptr<Link> l, std::shared_ptr<CallbackTarget> t)
        : juce::Thread ("SourceLinkReader")
        , link (std::move (l))
        , target (std::move (t))
    {
    }

    void run() override
    {
        while (!threadShouldExit() && readFrame())
        {
        }

        // Closes the link before the loss is posted, so isConnected() is already false for this
        // link when connectionLost arrives.
        link->shutDown();
        CallbackTarget::postLoss (target, *link);
    }

private:
    /** Reads exactly numBytes, or fails when the link closes or the thread must stop. */
    bool readFully (void* dest, int numBytes)
    {
        auto* bytes = static_cast<char*> (dest);

        while (numBytes > 0)
        {
            if (threadShouldExit() || !link->open)
                return false;

            // The 100 ms limit only lets the loop look at the exit flag again; an idle link times
            // out here repeatedly and stays up.
            const auto ready = link->socket.waitUntilReady (true, 100);

            if (ready < 0)
                return false;

            if (ready == 0)
                continue;

            // The socket stays in blocking mode: writers on other threads rely on it.
            const auto got = link->socket.read (bytes, numBytes, true);

            if (got <= 0)
                return false;

            bytes += got;
            numBytes -= got;
        }

        return true;
    }

    // Returns false for anything that must end the link, since the start of the next frame cannot
    // be found after a bad or cut one. A five-byte payload is announced by 2c 9e b4 f2 05 00 00
    // 00.
    bool readFrame()
    {
        unsigned char header[8];

        if (!readFully (header, (int) sizeof (header)))
            return false;

        const auto magic = juce::ByteOrder::littleEndianInt (header);
        const auto size = juce::ByteOrder::littleEndianInt (header + 4);

        if (magic != frameMagic || size > maxFrameBytes)
            return false;

        // An empty frame is valid and keeps the link up, but no messageReceived is posted for it.
        if (size == 0)
            return true;

        // The buffer grows as bytes arrive, so a peer cannot make us reserve what it never sends.
        juce::MemoryBlock payload;
        constexpr juce::uint32 chunk = 64 * 1024;

        // A payload of 150000 bytes arrives in parts of 65536, 65536 and 18928. Growing the block
        // keeps the earlier bytes but may move them, so getData() is asked again for each part.
        for (juce::uint32 done = 0; done < size;)
        {
            const auto part = juce::jmin (chunk, size - done);
            payload.setSize (done + part);

            if (!readFully (static_cast<char*> (payload.getData()) + done, (int) part))
                return false;

            done += part;
        }

        CallbackTarget::post (target, CallbackTarget::Kind::message, std::move (payload));
        return true;
    }

    std::shared_ptr<Link> link;
    std::shared_ptr<CallbackTarget> target;
};

//==============================================================================
SourceLinkConnection::SourceLinkConnection()
    : target (std::make_shared<CallbackTarget>())
{
    target->owner = this;
}

SourceLinkConnection::~SourceLinkConnection()
{
    // Comes first because disconnect posts a loss, and the derived class that would handle it is
    // already gone.
    stopCallbacks();
    disconnect();
}

void SourceLinkConnection::stopCallbacks()
{
    const juce::ScopedLock sl (target->lock);
    target->owner = nullptr;
}

// Callers work on their own reference, so a disconnect meanwhile cannot destroy the link under
// them.
std::shared_ptr<SourceLinkConnection::Link> SourceLinkConnection::getLink() const
{
    const std::lock_guard<std::mutex> lock (linkLock);
    return link;
}

// Dials without holding linkLock, so isConnected and sendFrame are not held up during the
// time-out. On failure the new link is simply released, which closes its socket, and no callback
// is posted.
bool SourceLinkConnection::connectToSocket (const juce::String& hostName, int portNumber, int timeOutMs)
{
    disconnect();

    auto newLink = std::make_shared<Link>();

    if (!newLink->socket.connect (hostName, portNumber, timeOutMs))
        return false;

    // Dialling a free local port that lies in the system's range of ephemeral ports can end up
    // connected to itself; such a link would look up while nobody listens.
    if (isConnectedToItself (newLink->socket.getRawSocketHandle()))
        return false;

    // Split into seconds and microseconds: 2000 ms gives 2 and 0, and 2500 ms would give 2 and
    // 500000.
    const timeval sendTimeout { sendTimeoutMs / 1000, (sendTimeoutMs % 1000) * 1000 };
    ::setsockopt (newLink->socket.getRawSocketHandle(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof (sendTimeout));

    newLink->port = portNumber;
    newLink->open = true;

    const std::lock_guard<std::mutex> lock (linkLock);
    link = newLink;
    reader = std::make_unique<Reader> (newLink, target);

    // Posted before the reader can post anything, so connectionMade always comes first. The
    // reader starts under the lock, so a disconnect on another thread always finds it running.
    CallbackTarget::post (target, CallbackTarget::Kind::made);
    reader->startThread();
    return true;
}

void SourceLinkConnection::disconnect()
{
    std::shared_ptr<Link> oldLink;
    std::unique_ptr<Reader> oldReader;

    {
        // Taking both out under the lock lets only one of several concurrent calls do the
        // teardown; the others find null and return at once. The wait below happens outside the
        // lock, so other threads can still query the state.
        const std::lock_guard<std::mutex> lock (linkLock);
        oldLink = std::move (link);
        oldReader = std::move (reader);
    }

    if (oldLink == nullptr)
        return;

    // Must precede the wait: the reader may be blocked inside a read, where it does not look at
    // the exit flag.
    oldLink->shutDown();

    if (oldReader != nullptr)
    {
        oldReader->signalThreadShouldExit();
        oldReader->waitForThreadToExit (-1);
    }

    // After the wait, so each message the reader posted is queued ahead of the loss.
    CallbackTarget::postLoss (target, *oldLink);
}

bool SourceLinkConnection::isConnected() const
{
    const auto l = getLink();
    return l != nullptr && l->open;
}

int SourceLinkConnection::getConnectedPort() const
{
    const auto l = getLink();
    return l != nullptr && l->open ? l->port : -1;
}

bool SourceLinkConnection::sendFrame (const void* payload, size_t numBytes)
{
    const auto l = getLink();

    // The size field has 32 bits, which sets the limit here; maxFrameBytes applies only to
    // received frames.
    if (l == nullptr || !l->open || numBytes > 0xffffffffu)
        return false;

    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (frameMagic),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) numBytes) };

    const std::lock_guard<std::mutex> lock (l->writeLock);

    // Checked again because another writer may have timed out in mid-frame while this one waited
    // for the lock.
    if (!l->open)
        return false;

    return l->writeAll (header, sizeof (header)) && l->writeAll (payload, numBytes);
}
