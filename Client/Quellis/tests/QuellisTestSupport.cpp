#include "QuellisTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace juce
{
// JUCE's own step of its message loop (defined in juce_events); runDispatchLoopUntil is not
// compiled in because modal loops are off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace QuellisTest
{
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

juce::MemoryBlock frame (const void* payload, size_t size, juce::uint32 magic)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) size);
    out.write (payload, size);
    return out.getMemoryBlock();
}

//==============================================================================
struct TestSourceListener::Connection
{
    int id = 0;
    std::unique_ptr<juce::StreamingSocket> socket;
    std::mutex writeLock;
    bool registered = false;
    std::string name;

    bool write (const void* data, int size)
    {
        const std::lock_guard<std::mutex> l (writeLock);
        return socket->write (data, size) == size;
    }
};

TestSourceListener::TestSourceListener() = default;

TestSourceListener::~TestSourceListener()
{
    stop();
}

int TestSourceListener::start (int portToUse)
{
    stop();
    listener = std::make_unique<juce::StreamingSocket>();

    if (!listener->createListener (portToUse, "127.0.0.1"))
        return 0;

    port = listener->getBoundPort();
    acceptThread = std::thread ([this]
                                { acceptLoop(); });
    return port;
}

void TestSourceListener::stop()
{
    if (listener != nullptr)
        listener->close();

    if (acceptThread.joinable())
        acceptThread.join();

    listener.reset();

    std::vector<std::shared_ptr<Connection>> toClose;
    std::vector<std::thread> toJoin;

    {
        const std::lock_guard<std::mutex> l (lock);
        toClose.swap (connections);
        toJoin.swap (readers);
    }

    for (auto& c : toClose)
        c->socket->close();

    for (auto& t : toJoin)
        t.join();
}

void TestSourceListener::acceptLoop()
{
    for (;;)
    {
        std::unique_ptr<juce::StreamingSocket> socket (listener->waitForNextConnection());

        if (socket == nullptr || !listener->isConnected())
            return;

        auto connection = std::make_shared<Connection>();
        connection->socket = std::move (socket);

        const std::lock_guard<std::mutex> l (lock);
        connection->id = ++numAccepted;
        connections.push_back (connection);
        readers.emplace_back ([this, connection]
                              { readLoop (connection); });
        ++version;
        changed.notify_all();
    }
}

void TestSourceListener::readLoop (std::shared_ptr<Connection> connection)
{
    auto& socket = *connection->socket;

    for (;;)
    {
        juce::uint32 header[2];

        if (socket.read (header, (int) sizeof (header), true) != (int) sizeof (header))
            return;

        const auto magic = juce::ByteOrder::swapIfBigEndian (header[0]);
        const auto size = juce::ByteOrder::swapIfBigEndian (header[1]);

        if (magic != SourceLinkConnection::frameMagic || size > 64u * 1024u * 1024u)
        {
            const std::lock_guard<std::mutex> l (lock);
            ++numMalformed;
            ++version;
            changed.notify_all();
            return;
        }

        std::vector<char> payload (size);

        if (size > 0 && socket.read (payload.data(), (int) size, true) != (int) size)
            return;

        SourceAudio::msg_base message;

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
                for (auto& other : connections)
                    if (other.get() != &connection && other->registered && other->name == candidate)
                        return true;

                return false;
            };

            auto name = request.name();

            for (int n = 2; isTaken (name); ++n)
                name = request.name() + " (" + std::to_string (n) + ")";

            connection.registered = true;
            connection.name = name;
            answer = name;
        }
        else if (message.id() == SourceAudio::msg_base::AUDIO)
        {
            const auto& a = message.audio();
            audio.push_back ({ connection.id, a.chan(), a.daw_sample_number(), std::vector<float> (a.samples().begin(), a.samples().end()) });
        }

        ++version;
        changed.notify_all();
    }

    if (message.id() == SourceAudio::msg_base::REG_REQ && answerRegistrations)
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            ++numReplies;
        }

        SourceAudio::msg_base reply;
        reply.set_id (SourceAudio::msg_base::REG_RSP);
        reply.mutable_register_rsp()->set_name (answer);
        reply.mutable_register_rsp()->set_source_id (connection.id);
        const auto bytes = reply.SerializeAsString();
        const auto framed = frame (bytes.data(), bytes.size());
        connection.write (framed.getData(), (int) framed.getSize());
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

bool TestSourceListener::sendRawToNewest (const juce::MemoryBlock& bytes)
{
    std::shared_ptr<Connection> newest;

    {
        const std::lock_guard<std::mutex> l (lock);

        if (connections.empty())
            return false;

        newest = connections.back();
    }

    return newest->write (bytes.getData(), (int) bytes.getSize());
}

//==============================================================================
ConnectedProcessor::ConnectedProcessor (int numChannels, double sampleRate, int blockSizeToUse)
    : blockSize (blockSizeToUse)
{
    listener.start();
    processor = std::make_unique<QuellisAudioProcessor> (listener.getPort());

    processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    prepare (*processor, sampleRate, blockSize);
    processor->setPlayHead (&playHead);

    pumpUntil ([this]
               { return processor->connected.load() && !listener.getRegistrations().empty(); });
    waitForReplies();
}

void ConnectedProcessor::waitForReplies()
{
    pumpUntil ([this]
               { return log.countStartingWith (" registered as: ") >= listener.getNumReplies(); });
}

void ConnectedProcessor::processAndSync (juce::AudioBuffer<float>& block)
{
    auto received = [this] (int chan)
    {
        size_t total = 0;

        for (auto& run : listener.getAudio())
            if (run.chan == chan)
                total += run.samples.size();

        return total;
    };

    const auto numChannels = processor->channelsToSend();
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
