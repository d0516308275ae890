/*
 * Carries frames, each a magic number and a size followed by the payload, over blocking TCP
 * sockets. A link gets its descriptor either by dialling out in connectToSocket or from
 * FramedListener, which accepts on a thread of its own; both then call startReader. From there one
 * reader thread per link reads chunks, lets FrameDecoder cut them into frames and makes the
 * callbacks, while senders write from their own threads under a mutex. To end a link, disconnect
 * shuts the socket down, which wakes the reader, waits for it, and only then closes the
 * descriptor.
 */
#include "link/FramedConnection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

//==============================================================================
FrameDecoder::FrameDecoder (size_t maxBytes) : maxFrameBytes (maxBytes) {}

// Also lifts an earlier refusal: after a bad header feed keeps returning the same error until this
// is called. Any half-read header or payload is dropped.
void FrameDecoder::reset()
{
    headerFill = 0;
    payloadExpected = 0;
    payload.reset();
    failed = Result::ok;
    refusedSize = 0;
}

// Writes the magic number and then the size, lowest byte first, whatever the byte order of the
// machine. A size of 300 (0x12c) becomes 2c 01 00 00.
void FrameDecoder::writeHeader (juce::uint8* dest, juce::uint32 size) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        dest[i] = (juce::uint8) (magic >> (8 * i));
        dest[4 + i] = (juce::uint8) (size >> (8 * i));
    }
}

// Takes the stream in pieces of any length, since TCP does not keep frame limits: one call may
// finish several frames or only part of a header. Whatever is incomplete stays in the decoder for
// the next call. onFrame runs within this call, once per finished frame and in order.
FrameDecoder::Result FrameDecoder::feed (const void* data, size_t numBytes,
                                         const std::function<void (juce::MemoryBlock&&)>& onFrame)
{
    // After a bad header there is no telling where the next frame starts, so nothing more is
    // decoded.
    if (failed != Result::ok)
        return failed;

    auto* bytes = static_cast<const juce::uint8*> (data);

    while (numBytes > 0)
    {
        // A payloadExpected of 0 doubles as the state "reading a header".
        if (payloadExpected == 0)
        {
            // Takes no more than the header still lacks. With 5 of its 8 bytes present and 10 new
            // ones, 3 go here and the other 7 are left for the payload.
            const auto take = std::min (numBytes, headerSize - headerFill);
            std::memcpy (header + headerFill, bytes, take);
            headerFill += take;
            bytes += take;
            numBytes -= take;

            if (headerFill < headerSize)
                break;

            headerFill = 0;
            const auto m = juce::ByteOrder::littleEndianInt (header);
            const auto size = juce::ByteOrder::littleEndianInt (header + 4);

            if (m != magic)
            {
                refusedSize = size;
                return failed = Result::badMagic;
            }

            // Checked before any payload is stored, so a huge announced size costs no memory.
            if (size > maxFrameBytes)
            {
                refusedSize = size;
                return failed = Result::tooLarge;
            }

            payloadExpected = size;   // 0: an empty frame, skipped
            payload.reset();
            continue;
        }

        const auto have = payload.getDataSize();
        // Stops at the end of this frame; the bytes after it belong to the next header.
        const auto take = std::min (numBytes, payloadExpected - have);
        payload.write (bytes, take);
        bytes += take;
        numBytes -= take;

        if (payload.getDataSize() == payloadExpected)
        {
            payloadExpected = 0;
            // The frame gets a copy of its own, because the payload buffer is reset for the next
            // one. That happens before the callback, so the decoder is already waiting for a new
            // header when onFrame runs.
            juce::MemoryBlock frame (payload.getData(), payload.getDataSize());
            payload.reset();
            onFrame (std::move (frame));
        }
    }

    return Result::ok;
}

//==============================================================================
namespace
{
    /** The reactor the sockets of all living links are registered with. A link only makes
        blocking calls on its socket, so nothing ever runs it: one for all links spares each link
        an epoll instance and its wake-up descriptors, which made a link cost far more to create
        than to use. Each link holds it, so it goes (with its descriptors) with the last link,
        and a host that unloads the plug-in is left nothing open. */
    std::shared_ptr<asio::io_context> linkSocketContext()
    {
        static std::mutex lock;
        static std::weak_ptr<asio::io_context> shared;

        // Without the lock, two links created at once could both find no context and each make
        // one.
        const std::lock_guard<std::mutex> sl (lock);
        auto context = shared.lock();

        if (context == nullptr)
        {
            context = std::make_shared<asio::io_context>();
            shared = context;
        }

        return context;
    }
}

// Where several of these locks are held together, the order is connectMutex, stateMutex,
// writeMutex, socketMutex. Shutting down takes only socketMutex, so it can wake a sender that is
// blocked in a write while holding writeMutex.
struct FramedConnection::Impl
{
    std::shared_ptr<asio::io_context> context { linkSocketContext() };   // outlives the socket
    tcp::socket socket { *context };
    std::thread reader;
    std::thread::id readerId;
    std::mutex writeMutex;
    std::mutex stateMutex;
    std::mutex connectMutex;
    std::mutex readerStartMutex;   // held while the reader's thread object and id are stored
    // Held, innermost, while the descriptor is put in place, shut down or closed: a shut-down
    // from another thread never meets a close half-way, nor a descriptor number already reused.
    std::mutex socketMutex;
    // Taken with an exchange by the reader, so a loss is reported once at most, and not at all
    // after a disconnect that asked for silence.
    std::atomic<bool> notifyOnLoss { true };
    std::atomic<bool> stopping { false };
    std::atomic<bool> readerRunning { false };
    // Reset by hand, so once the reader has ended the event stays signalled for whoever waits
    // later.
    juce::WaitableEvent readerDone { true };
};

FramedConnection::FramedConnection (size_t maxBytes)
    : impl (std::make_unique<Impl>()), maxFrameBytes (maxBytes)
{
    impl->readerDone.signal();
}

FramedConnection::~FramedConnection()
{
    // Subclasses disconnect in their own destructor; this catches the rest without callbacks.
    disconnect (-1, juce::InterprocessConnection::Notify::no);
}

// Blocks the caller until the link stands, fails or times out. An existing link is dropped first
// and without a callback, even if the host or port then turns out to be unusable.
bool FramedConnection::connectToSocket (const juce::String& host, int port, int timeoutMs)
{
    // One connect at a time: a second one would reopen the socket under a running reader.
    std::unique_lock<std::mutex> oneConnect (impl->connectMutex, std::try_to_lock);

    if (! oneConnect.owns_lock())
        return false;

    // Has to come before stateMutex is taken below, because disconnect locks that mutex itself and
    // it is not recursive.
    disconnect (-1, juce::InterprocessConnection::Notify::no);

    if (port <= 0 || port > 65535 || host.isEmpty() || connectsAborted.load())
        return false;

    std::lock_guard<std::mutex> sl (impl->stateMutex);

    // The socket is dialled apart, with a context of its own for the time-out and the resolver,
    // and put in place only once connected, so nothing else ever touches a socket in the middle
    // of a connect.
    asio::io_context io;
    tcp::socket pending (io);
    // Starts as a failure, so leaving the loop without an answer from the resolver or the connect
    // can never pass for success.
    boost::system::error_code result = asio::error::timed_out;
    bool done = false;

    tcp::resolver resolver (io);
    asio::steady_timer timer (io);
    timer.expires_after (std::chrono::milliseconds (juce::jmax (1, timeoutMs)));
    // One timer covers both the name lookup and the connect. The check of done matters when the
    // timer has already expired but its handler is still queued as the connect finishes:
    // cancelling comes too late then, and the handler would close a good socket.
    timer.async_wait ([&] (const boost::system::error_code& ec)
    {
        if (! ec && ! done)
        {
            resolver.cancel();
            boost::system::error_code ignored;
            pending.close (ignored);
        }
    });

    resolver.async_resolve (host.toStdString(), std::to_string (port),
        [&] (const boost::system::error_code& ec, tcp::resolver::results_type endpoints)
        {
            if (ec)
            {
                result = ec;
                done = true;
                timer.cancel();
                return;
            }

            // Tries the resolved addresses one after another until one accepts.
            asio::async_connect (pending, endpoints,
                [&] (const boost::system::error_code& cec, const tcp::endpoint&)
                {
                    result = cec;
                    done = true;
                    timer.cancel();
                });
        });

    // Runs in slices of 50 ms so that an abort from another thread is noticed soon. The handlers
    // run on this thread, within run_for, so done and result need no lock.
    while (! done && ! io.stopped())
    {
        io.run_for (std::chrono::milliseconds (50));

        if (connectsAborted.load() && ! done)
        {
            resolver.cancel();
            boost::system::error_code ignored;
            pending.close (ignored);
            timer.cancel();
        }
    }

    // The handlers refer to local variables of this function, so none may be left pending when it
    // returns.
    io.run();   // completes the cancelled operations

    if (result || ! pending.is_open() || connectsAborted.load())
    {
        boost::system::error_code ignored;
        pending.close (ignored);
        return false;
    }

    boost::system::error_code ec;
    // Sends small frames at once instead of holding them back to be joined with later ones.
    pending.set_option (tcp::no_delay (true), ec);
    // Port and protocol have to be read before release, after which pending no longer has a
    // descriptor to ask.
    localPort.store (pending.local_endpoint (ec).port());
    const auto protocol = pending.local_endpoint (ec).protocol();
    // From here on the descriptor belongs to this function until assign succeeds, so a failure in
    // between has to close it by hand.
    const auto native = pending.release (ec);

    if (ec)
    {
        boost::system::error_code ignored;
        pending.close (ignored);
        localPort = 0;
        return false;
    }

    // The dial left the descriptor non-blocking; the link's reads and writes block.
    if (const auto flags = ::fcntl (native, F_GETFL); flags != -1)
        ::fcntl (native, F_SETFL, flags & ~O_NONBLOCK);

    {
        const std::lock_guard<std::mutex> socketLock (impl->socketMutex);
        boost::system::error_code ignored;
        // assign refuses a socket that is still open, so any earlier descriptor goes first.
        impl->socket.close (ignored);
        impl->socket.assign (protocol, native, ec);
    }

    if (ec)
    {
        ::close (native);
        localPort = 0;
        return false;
    }

    startReader();
    return true;
}

// The previous reader must have been joined, since assigning to a thread object that is still
// joinable ends the program. The flags are set before the thread starts: the loop tests stopping
// at once, and connected has to be true for connectionMade to be able to send.
void FramedConnection::startReader()
{
    impl->notifyOnLoss = true;
    impl->stopping = false;
    impl->readerDone.reset();
    impl->readerRunning = true;
    connected = true;

    // The reader waits until its thread object and id are stored: a link that fails at once
    // would otherwise report its loss, and its owner join or delete it, while they were still
    // being written here.
    const std::lock_guard<std::mutex> started (impl->readerStartMutex);
    impl->reader = std::thread ([this]
    {
        {
            const std::lock_guard<std::mutex> wait (impl->readerStartMutex);
        }

        juce::Thread::setCurrentThreadName ("Link reader");
        readerLoop();
    });
    impl->readerId = impl->reader.get_id();
}

// All callbacks of a link come from this thread, in a fixed order: connectionMade, then the
// messages, then framingError if the stream was at fault, and last connectionLost unless it was
// silenced.
void FramedConnection::readerLoop()
{
    connectionMade();

    FrameDecoder decoder (maxFrameBytes.load());
    std::vector<juce::uint8> chunk (65536);
    juce::String fault;

    while (! impl->stopping.load())
    {
        boost::system::error_code ec;
        // Blocks until bytes arrive. The shutdown in closeSocket makes it return with an error or
        // end of stream, which is how another thread gets the loop to end.
        const auto n = impl->socket.read_some (asio::buffer (chunk), ec);

        if (ec || n == 0)
        {
            // An end of stream between two frames is a normal close. Inside a frame it is a fault,
            // unless this side broke off the link itself.
            if (decoder.isMidFrame() && ! impl->stopping.load())
                fault = "truncated frame";
            break;
        }

        // Read again for each chunk, so a changed limit applies from the next header on. A frame
        // whose header has been accepted is not checked again.
        decoder.setMaxFrameBytes (maxFrameBytes.load());
        const auto r = decoder.feed (chunk.data(), n, [this] (juce::MemoryBlock&& frame)
        {
            // One chunk can hold many frames. If the link is stopped during one of them, the rest
            // are still decoded but no longer delivered.
            if (! impl->stopping.load())
                messageReceived (frame);
        });

        if (r == FrameDecoder::Result::badMagic)
        {
            fault = "wrong magic number";
            break;
        }

        if (r == FrameDecoder::Result::tooLarge)
        {
            fault = "frame too large, size: " + juce::String (decoder.getRefusedSize());
            break;
        }
    }

    // Cleared before the last callbacks, so a send attempted from within them returns false.
    connected = false;
    closeSocket();

    if (fault.isNotEmpty())
        framingError (fault);

    if (impl->notifyOnLoss.exchange (false))
        connectionLost();

    impl->readerRunning = false;
    // The signal comes last: a waiting disconnect may now join this thread, and the owner may then
    // delete the link.
    impl->readerDone.signal();
}

// Only shuts the traffic down and leaves the descriptor open, as the reader may still be inside a
// read on it. disconnect closes it after the reader has been joined.
void FramedConnection::closeSocket() noexcept
{
    const std::lock_guard<std::mutex> socketLock (impl->socketMutex);
    boost::system::error_code ignored;
    impl->socket.shutdown (tcp::socket::shutdown_both, ignored);
}

// A negative time-out waits without limit. If the wait runs out, or the call comes from one of the
// reader's own callbacks, the thread and the descriptor stay until a later disconnect finishes the
// work.
void FramedConnection::disconnect (int timeoutMs, juce::InterprocessConnection::Notify notify)
{
    if (notify == juce::InterprocessConnection::Notify::no)
        impl->notifyOnLoss = false;

    // Set before the shutdown, so the reader, once woken, takes the end of the stream for a wanted
    // stop and not for a truncated frame.
    impl->stopping = true;
    closeSocket();

    if (! impl->reader.joinable())
        return;

    if (std::this_thread::get_id() == impl->readerId)
        return;   // the reader finishes by itself once it returns from this callback

    if (! impl->readerDone.wait (timeoutMs < 0 ? -1.0 : (double) timeoutMs))
        return;   // still busy: it ends once its callback returns

    impl->reader.join();
    impl->readerId = {};

    // The reader is gone, but a sender may still be in a write; taking writeMutex waits for it
    // before the descriptor is closed.
    std::lock_guard<std::mutex> sl (impl->stateMutex);
    std::lock_guard<std::mutex> wl (impl->writeMutex);
    std::lock_guard<std::mutex> socketLock (impl->socketMutex);
    boost::system::error_code ignored;
    impl->socket.close (ignored);
    connected = false;
    localPort = 0;
}

// May be called from several threads and blocks until the system has taken all bytes. A failure is
// returned but does not end the link here; that is left to the reader. An empty frame is sent as a
// bare header, which the decoder at the other end skips.
bool FramedConnection::sendFrame (const void* data, size_t size)
{
    // The size field in the header has 32 bits.
    if (size > 0xffffffffu)
        return false;

    juce::uint8 header[FrameDecoder::headerSize];
    FrameDecoder::writeHeader (header, (juce::uint32) size);

    // Held across header and payload, so frames from two senders cannot mix. connected is tested
    // under the lock because disconnect closes the socket under the same one.
    std::lock_guard<std::mutex> wl (impl->writeMutex);

    if (! connected.load())
        return false;

    boost::system::error_code ec;
    // Header and payload go out in one write without first being copied together.
    std::array<asio::const_buffer, 2> buffers { asio::buffer (header), asio::buffer (data, size) };
    asio::write (impl->socket, buffers, ec);
    return ! ec;
}

// Adds no header: a decoder at the other end takes these bytes as the next part of its stream, so
// the caller answers for the framing.
bool FramedConnection::sendRaw (const void* data, size_t size)
{
    std::lock_guard<std::mutex> wl (impl->writeMutex);

    if (! connected.load())
        return false;

    boost::system::error_code ec;
    asio::write (impl->socket, asio::buffer (data, size), ec);
    return ! ec;
}

//==============================================================================
struct FramedListener::Impl
{
    // Declared ahead of the acceptor, which is built on it and has to be destroyed before it.
    asio::io_context io;
    tcp::acceptor acceptor { io };
    std::thread thread;
};

FramedListener::FramedListener (Factory f) : factory (std::move (f)) {}

FramedListener::~FramedListener()
{
    stop();
}

// Port 0 lets the system choose a free port, which boundPort then holds. A listener already
// running is stopped first, even if the new address or port is then refused.
bool FramedListener::beginListening (int port, const juce::String& bindAddress)
{
    stop();
    impl = std::make_unique<Impl>();

    boost::system::error_code ec;
    const auto address = asio::ip::make_address (bindAddress.toStdString(), ec);

    if (ec || port < 0 || port > 65535)
        return false;

    const tcp::endpoint endpoint (address, (unsigned short) port);
    impl->acceptor.open (endpoint.protocol(), ec);
    // Lets the port be bound again while old connections on it are still timing out. Each step
    // runs only if the ones before it succeeded.
    if (! ec) impl->acceptor.set_option (tcp::acceptor::reuse_address (true), ec);
    if (! ec) impl->acceptor.bind (endpoint, ec);
    if (! ec) impl->acceptor.listen (asio::socket_base::max_listen_connections, ec);

    if (ec)
    {
        impl.reset();
        return false;
    }

    boundPort = impl->acceptor.local_endpoint (ec).port();

    // The thread works with this pointer and not with the member; it stays valid because stop
    // joins the thread before it releases impl.
    auto* state = impl.get();

    impl->thread = std::thread ([this, state]
    {
        juce::Thread::setCurrentThreadName ("Link listener");

        // Each accept handler calls arm again for the next connection. It lives in the frame of
        // the thread function, which run() keeps alive for as long as handlers can be called.
        std::function<void()> arm;
        arm = [this, state, &arm]
        {
            state->acceptor.async_accept ([this, state, &arm] (const boost::system::error_code& aec, tcp::socket s)
            {
                if (aec)
                {
                    // When the acceptor has been closed no new accept is set up, so run() is left
                    // without work and returns. After other errors listening goes on.
                    if (aec == asio::error::operation_aborted || ! state->acceptor.is_open())
                        return;

                    arm();
                    return;
                }

                boost::system::error_code oec;
                s.set_option (tcp::no_delay (true), oec);
                const auto protocol = s.local_endpoint (oec).protocol();
                // The accepted socket belongs to the listener's context, so only the bare
                // descriptor is taken over into the link's own socket.
                const auto native = s.release (oec);

                if (! oec)
                {
                    // Called on the listener thread, so the next accept waits until it returns. A
                    // null result turns the caller away, and the descriptor is closed.
                    if (auto* connection = factory())
                    {
                        // The factory may hand back a link that was in use before; its old reader
                        // has to be gone before a new socket is put in and startReader runs.
                        connection->disconnect (-1, juce::InterprocessConnection::Notify::no);

                        {
                            const std::lock_guard<std::mutex> socketLock (connection->impl->socketMutex);
                            connection->impl->socket.assign (protocol, native, oec);
                        }

                        if (! oec)
                        {
                            connection->localPort = connection->impl->socket.local_endpoint (oec).port();
                            connection->startReader();
                        }
                    }
                    else
                    {
                        ::close (native);
                    }
                }

                arm();
            });
        };

        arm();
        state->io.run();
    });

    return true;
}

// Waits for the accept handler in progress, the factory call included, so it must not be called
// from the factory: the thread would be joining itself.
void FramedListener::stop()
{
    if (impl == nullptr)
        return;

    asio::post (impl->io, [state = impl.get()]
    {
        boost::system::error_code ignored;
        state->acceptor.close (ignored);
    });

    // run() may return before the posted close has had its turn; the acceptor is then closed when
    // impl is released below.
    impl->io.stop();

    if (impl->thread.joinable())
        impl->thread.join();

    impl.reset();
    boundPort = 0;
}
