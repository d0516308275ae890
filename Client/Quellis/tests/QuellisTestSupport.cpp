/*
 * Gives the tests ways to wait with or without running JUCE's messages, a log capture, a port that
 * refuses connections, and a small TCP server for the other end of the link. TestSourceListener
 * accepts on one thread and reads each connection on its own; readLoop() cuts the stream into
 * frames, and handle() records registrations and audio and answers the registrations. One mutex
 * guards these records, and version, raised as they change, is what waitFor() watches.
 * ConnectedProcessor ties a processor to such a listener and waits in its constructor for the
 * registration and its reply.
 */
#include "tests/QuellisTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace juce
{
// JUCE's own step of its message loop (defined in juce_events); runDispatchLoopUntil is not
// compiled in because modal loops are off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace QuellisTest
{
// Runs queued messages on the calling thread before each check, so conditions that depend on
// message callbacks can come true. Even with a timeout of 0, the queue is emptied and the
// condition tested.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::Thread::sleep (1);
    }
}

// Sleeps between checks and runs no messages, so it suits conditions that other threads fulfil.
// Called on the message thread, it would time out on a condition that needs a callback there.
bool pollUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::Thread::sleep (1);
    }

    return true;
}

void pumpPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// Takes over the global logger and keeps the earlier one to put back. Nested captures must end in
// reverse order of creation, or a destroyed one could be reinstated. Messages are stored, not
// passed on.
LogCapture::LogCapture()
    : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

LogCapture::~LogCapture()
{
    juce::Logger::setCurrentLogger (previous);
}

void LogCapture::logMessage (const juce::String& message)
{
    const std::lock_guard<std::mutex> l (lock);
    lines.add (message);
}

juce::StringArray LogCapture::getLines() const
{
    const std::lock_guard<std::mutex> l (lock);
    return lines;
}

int LogCapture::countStartingWith (const juce::String& prefix) const
{
    const std::lock_guard<std::mutex> l (lock);
    int count = 0;

    for (auto& line : lines)
        if (line.startsWith (prefix))
            ++count;

    return count;
}

// Binds to port 0, so the system picks a free port, and does not call listen(): the port stays
// taken while connections to it are refused. The port is assigned only if all three calls succeed.
ReservedPort::ReservedPort()
{
    handle = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof (address);

    if (handle >= 0
        && ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
        && ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        port = ntohs (address.sin_port);
}

ReservedPort::~ReservedPort()
{
    if (handle >= 0)
        ::close (handle);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    if (!hasPosition)
        return {};

    PositionInfo info;

    if (timeInSamples.has_value())
        info.setTimeInSamples (*timeInSamples);

    return info;
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

// Puts the magic and the payload size, both little-endian 32-bit numbers, in front of the payload:
// 5 bytes of payload make a frame of 13. A different magic makes a frame that readLoop() rejects.
juce::MemoryBlock frame (const void* payload, size_t size, juce::uint32 magic)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) size);
    out.write (payload, size);
    return out.getMemoryBlock();
}

//==============================================================================
// The listener works on plain sockets: JUCE 7.0.5's listener leaks a connection that accept()
// returns while the listener is being closed, and that connection would then stay up with
// nobody reading it.
namespace
{
    bool sendAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            // send() may take only part of the data, so the loop carries on from there: of 100
            // bytes, 60 may go first and 40 next. MSG_NOSIGNAL turns a closed peer into an error
            // return, where SIGPIPE would end the test program.
            const auto sent = ::send (fd, bytes, size, MSG_NOSIGNAL);

            if (sent < 0 && errno == EINTR)
                continue;

            if (sent <= 0)
                return false;

            bytes += sent;
            size -= (size_t) sent;
        }

        return true;
    }

    bool receiveAll (int fd, void* data, size_t size)
    {
        auto* bytes = static_cast<char*> (data);

        while (size > 0)
        {
            const auto got = ::recv (fd, bytes, size, 0);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                return false;

            bytes += got;
            size -= (size_t) got;
        }

        return true;
    }

    /** A listening socket on 127.0.0.1, or -1. Accepted sockets inherit its receive buffer. */
    int listenOn (int port, int receiveBufferBytes)
    {
        const auto fd = ::socket (AF_INET, SOCK_STREAM, 0);

        if (fd < 0)
            return -1;

        // Lets a listener come back on the same port while closed connections of the earlier one
        // linger in TIME_WAIT.
        const int reuse = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof (reuse));

        if (receiveBufferBytes > 0)
            ::setsockopt (fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof (receiveBufferBytes));

        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons ((uint16_t) port);

        if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, 64) != 0)
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }

    int boundPort (int fd)
    {
        sockaddr_in address{};
        socklen_t length = sizeof (address);
        return ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0 ? ntohs (address.sin_port) : 0;
    }

    /** The first port that the system hands out on its own, for binding to port 0 and as the
        local end of outgoing connections.
    */
    int firstEphemeralPort()
    {
        // The file holds the first and last port. If it cannot be read, the list is empty and
        // 32768 is used. A first port of 11000 or less is passed over too, which leaves start()
        // more than 1000 ports to choose from.
        const auto range = juce::StringArray::fromTokens (juce::File ("/proc/sys/net/ipv4/ip_local_port_range").loadFileAsString(), true);
        const auto first = range.isEmpty() ? 0 : range[0].getIntValue();
        return first > 11000 ? first : 32768;
    }
} // namespace

// Shared by the connections list and the reader thread, and briefly by sendRawToNewest(). The
// socket closes with its last owner, so its number cannot go to another socket while one of them
// still uses it. The listener's lock guards registered and name; writeLock does not.
struct TestSourceListener::Connection
{
    int id = 0;
    int fd = -1;
    std::mutex writeLock;
    bool registered = false;
    std::string name;

    ~Connection()
    {
        if (fd >= 0)
            ::close (fd);
    }

    // Locked for the whole buffer, since a reply from the reader thread and raw bytes from a test
    // could otherwise mix within a frame.
    bool write (const void* data, size_t size)
    {
        const std::lock_guard<std::mutex> l (writeLock);
        return sendAll (fd, data, size);
    }
};

TestSourceListener::TestSourceListener() = default;

TestSourceListener::~TestSourceListener()
{
    stop();
}

// Returns the port, or 0 if none could be bound. Records and counters of an earlier run are kept,
// so they add up across a restart.
int TestSourceListener::start (int portToUse, int receiveBufferBytes)
{
    stop();
    port = 0;

    // A listener of ours takes a port below the system's ephemeral range: one that another
    // test process binding port 0 cannot be handed while ours is briefly stopped, and that a
    // client dialling it cannot end up connected to itself on.
    if (portToUse == 0)
    {
        // Seeded by the process too, so test processes started together try different ports.
        juce::Random random ((juce::int64)::getpid() * 7919 + juce::Time::getHighResolutionTicks());
        const auto limit = firstEphemeralPort();

        // Draws from 10000 up to just below limit: with 32768 the highest is 10000 + 22767 =
        // 32767. For a port in use listenOn() returns -1, and another is drawn.
        for (int attempt = 0; attempt < 200 && listenFd < 0; ++attempt)
            listenFd = listenOn (10000 + random.nextInt (limit - 10000), receiveBufferBytes);
    }
    else
    {
        listenFd = listenOn (portToUse, receiveBufferBytes);
    }

    if (listenFd < 0)
        return 0;

    port = boundPort (listenFd);
    stopping = false;
    acceptThread = std::thread ([this]
                                { acceptLoop(); });
    return port;
}

void TestSourceListener::stop()
{
    if (listenFd >= 0)
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            stopping = true;
            readingPaused = false;
            changed.notify_all();
        }

        ::shutdown (listenFd, SHUT_RDWR);

        // The shutdown() above wakes accept(). The socket is closed only after the join, so the
        // accept thread cannot be left using a number that the system has handed out again.
        if (acceptThread.joinable())
            acceptThread.join();

        ::close (listenFd);
        listenFd = -1;
    }

    // Moved out under the lock but joined without it: readers take the same lock to record what
    // they read, so joining while holding it could deadlock.
    std::vector<std::shared_ptr<Connection>> toClose;
    std::vector<std::thread> toJoin;

    {
        const std::lock_guard<std::mutex> l (lock);
        toClose.swap (connections);
        toJoin.swap (readers);
    }

    for (auto& c : toClose)
        ::shutdown (c->fd, SHUT_RDWR);

    for (auto& t : toJoin)
        t.join();
}

void TestSourceListener::acceptLoop()
{
    for (;;)
    {
        const auto fd = ::accept (listenFd, nullptr, nullptr);

        if (fd < 0 && errno == EINTR)
            continue;

        if (fd < 0)
            return;

        const std::lock_guard<std::mutex> l (lock);

        // A connection can still be accepted while stop() runs. Because stopping is read under the
        // lock, the connection is either in the list before stop() swaps it out or closed here.
        if (stopping)
        {
            ::close (fd);
            return;
        }

        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        connection->id = ++numAccepted;
        connections.push_back (connection);
        readers.emplace_back ([this, connection]
                              { readLoop (connection); });
        ++version;
        changed.notify_all();
    }
}

// Takes effect between frames: a reader already waiting in recv() still takes one more. While
// paused, unread data fills the socket buffers and the sender backs up.
void TestSourceListener::setReadingPaused (bool paused)
{
    const std::lock_guard<std::mutex> l (lock);
    readingPaused = paused;
    changed.notify_all();
}

size_t TestSourceListener::getLargestFrame() const
{
    const std::lock_guard<std::mutex> l (lock);
    return largestFrame;
}

void TestSourceListener::readLoop (std::shared_ptr<Connection> connection)
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> l (lock);
            changed.wait (l, [this] { return ! readingPaused || stopping; });
        }

        juce::uint32 header[2];

        if (!receiveAll (connection->fd, header, sizeof (header)))
            return;

        const auto magic = juce::ByteOrder::swapIfBigEndian (header[0]);
        const auto size = juce::ByteOrder::swapIfBigEndian (header[1]);

        // After a wrong magic the start of the next frame is unknown, so reading this connection
        // ends. The size is checked against 64 MiB before the payload is allocated.
        if (magic != SourceLinkConnection::frameMagic || size > 64u * 1024u * 1024u)
        {
            const std::lock_guard<std::mutex> l (lock);
            ++numMalformed;
            ++version;
            changed.notify_all();
            return;
        }

        std::vector<char> payload (size);

        if (size > 0 && !receiveAll (connection->fd, payload.data(), size))
            return;

        {
            const std::lock_guard<std::mutex> l (lock);
            largestFrame = std::max (largestFrame, (size_t) size);
        }

        SourceAudio::msg_base message;

        // The frame was read whole, so the stream is still in step and reading goes on with the
        // next one.
        if (!message.ParseFromArray (payload.data(), (int) size))
        {
            const std::lock_guard<std::mutex> l (lock);
            ++numMalformed;
            ++version;
            changed.notify_all();
            continue;
        }

        handle (*connection, message);
    }
}

// Records the message and picks the answer under the lock, then sends without it, because a send
// can block and would hold up the getters and the other readers.
void TestSourceListener::handle (Connection& connection, const SourceAudio::msg_base& message)
{
    std::string answer;

    {
        const std::lock_guard<std::mutex> l (lock);

        if (message.id() == SourceAudio::msg_base::REG_REQ)
        {
            const auto& request = message.register_req();
            registrations.push_back ({ connection.id, request.name(), request.num_channels(), request.sample_rate() });

            auto isTaken = [&] (const std::string& candidate)
            {
                // The connection's own earlier name does not count as taken, so it can register
                // under it again. Entries stay in the list until stop(), and so do the names they
                // hold.
                for (auto& other : connections)
                    if (other.get() != &connection && other->registered && other->name == candidate)
                        return true;

                return false;
            };

            auto name = request.name();

            // With "Bass" and "Bass (2)" taken, the next request for "Bass" gets "Bass (3)".
            for (int n = 2; isTaken (name); ++n)
                name = request.name() + " (" + std::to_string (n) + ")";

            connection.registered = true;
            connection.name = name;
            answer = name;

            // Counted with the registration, so whoever sees the one also waits for the other.
            ++numReplies;
        }
        else if (message.id() == SourceAudio::msg_base::AUDIO)
        {
            const auto& a = message.audio();
            audio.push_back ({ connection.id, a.chan(), a.daw_sample_number(), std::vector<float> (a.samples().begin(), a.samples().end()) });
        }

        ++version;
        changed.notify_all();
    }

    if (message.id() == SourceAudio::msg_base::REG_REQ)
    {
        SourceAudio::msg_base reply;
        reply.set_id (SourceAudio::msg_base::REG_RSP);
        reply.mutable_register_rsp()->set_name (answer);
        reply.mutable_register_rsp()->set_source_id (connection.id);
        const auto bytes = reply.SerializeAsString();
        const auto framed = frame (bytes.data(), bytes.size());
        connection.write (framed.getData(), framed.getSize());
    }
}

std::vector<TestSourceListener::Registration> TestSourceListener::getRegistrations() const
{
    const std::lock_guard<std::mutex> l (lock);
    return registrations;
}

std::vector<TestSourceListener::AudioRun> TestSourceListener::getAudio() const
{
    const std::lock_guard<std::mutex> l (lock);
    return audio;
}

int TestSourceListener::getNumAccepted() const
{
    const std::lock_guard<std::mutex> l (lock);
    return numAccepted;
}

// Raised before the reply is sent, so it can run ahead of what the client has received.
int TestSourceListener::getNumReplies() const
{
    const std::lock_guard<std::mutex> l (lock);
    return numReplies;
}

int TestSourceListener::getNumMalformed() const
{
    const std::lock_guard<std::mutex> l (lock);
    return numMalformed;
}

// The condition runs without the lock, because getters called in it take that lock themselves.
// version is read first: a change made during the check makes it differ from seen, so the wait
// ends at once and no wake-up is lost. Changes outside the listener wake nothing.
bool TestSourceListener::waitFor (const std::function<bool()>& condition, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        std::uint64_t seen;

        {
            const std::lock_guard<std::mutex> l (lock);
            seen = version;
        }

        if (condition())
            return true;

        std::unique_lock<std::mutex> l (lock);

        if (!changed.wait_until (l, end, [&]
                                 { return version != seen; }))
        {
            l.unlock();
            return condition();
        }
    }
}

// Adds no header, so a test can send whole, broken or partial frames. Returns false if there is no
// connection or sending fails.
bool TestSourceListener::sendRawToNewest (const juce::MemoryBlock& bytes)
{
    std::shared_ptr<Connection> newest;

    {
        const std::lock_guard<std::mutex> l (lock);

        if (connections.empty())
            return false;

        newest = connections.back();
    }

    return newest->write (bytes.getData(), bytes.getSize());
}

//==============================================================================
ConnectedProcessor::ConnectedProcessor (int numChannels, double sampleRate, int blockSizeToUse, int receiveBufferBytes)
    : blockSize (blockSizeToUse)
{
    listener.start (0, receiveBufferBytes);
    processor = std::make_unique<QuellisAudioProcessor> (listener.getPort());

    processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    prepare (*processor, sampleRate, blockSize);
    processor->setPlayHead (&playHead);

    pumpUntil ([this]
               { return processor->connected.load() && !listener.getRegistrations().empty(); });
    waitForReplies();
}

// Once the log holds as many lines with this prefix as replies were counted, none is still on its
// way. The prefix must match the logged text exactly, leading space included.
void ConnectedProcessor::waitForReplies()
{
    pumpUntil ([this]
               { return log.countStartingWith (" registered as: ") >= listener.getNumReplies(); });
}

void ConnectedProcessor::processAndSync (juce::AudioBuffer<float>& block)
{
    auto received = [this] (int chan)
    {
        // Adds up the runs of a channel, as a block may arrive in several.
        size_t total = 0;

        for (auto& run : listener.getAudio())
            if (run.chan == chan)
                total += run.samples.size();

        return total;
    };

    const auto numChannels = processor->channelsToSend();
    // Totals are taken before the block is processed, so its samples cannot already be in them.
    // With 512 received and a block of 512, the wait below ends once each channel has 1024.
    std::vector<size_t> before;

    for (int c = 0; c < numChannels; ++c)
        before.push_back (received (c));

    juce::MidiBuffer midi;
    processor->processBlock (block, midi);

    listener.waitFor ([&]
                      {
                              for (int c = 0; c < numChannels; ++c)
                                  if (received (c) < before[(size_t) c] + (size_t) block.getNumSamples())
                                      return false;

                              return true; });
    waitForReplies();
}
} // namespace QuellisTest
