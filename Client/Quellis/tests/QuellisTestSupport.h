#pragma once

#include "QuellisAudioProcessor.h"
#include "SourceAudioIntf.pb.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace QuellisTest
{
/** Runs the message loop of this (the message) thread until the condition holds or the time
    is up. Returns the condition's last value.
*/
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Waits for the condition without running the message loop, so callbacks stay queued. */
bool pollUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs the message loop until nothing is pending. */
void pumpPending();

/** Prepares the processor as a host does: rate and block size first, then prepareToPlay. */
void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize);

/** A port on 127.0.0.1 that is bound but not listening: a connection to it is refused at
    once, and no other process can take the port while this object lives.
*/
class ReservedPort
{
public:
    ReservedPort();
    ~ReservedPort();
    int get() const { return port; }

private:
    int handle = -1;
    int port = 0;
};

/** Collects the lines written to JUCE's current logger while it lives. */
class LogCapture : public juce::Logger
{
public:
    LogCapture();
    ~LogCapture() override;

    void logMessage (const juce::String& message) override;
    juce::StringArray getLines() const;
    int countStartingWith (const juce::String& prefix) const;

private:
    juce::Logger* previous;
    mutable std::mutex lock;
    juce::StringArray lines;
};

/** A play head that reports a time in samples, a position without one, or no position. */
struct TestPlayHead : public juce::AudioPlayHead
{
    bool hasPosition = true;
    std::optional<juce::int64> timeInSamples;

    juce::Optional<PositionInfo> getPosition() const override;
};

/** A block of reproducible noise, different for every seed and channel. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed);

/** A frame as JUCE's interprocess connection writes it. */
juce::MemoryBlock frame (const void* payload, size_t size, juce::uint32 magic = SourceLinkConnection::frameMagic);

/** A small track-source server on 127.0.0.1, speaking the link's framing. It records what
    every connection sends, answers each registration with the requested name made unique
    among its registered connections (" (2)", " (3)", ...), and can be stopped and started
    again on the same port.
*/
class TestSourceListener
{
public:
    struct AudioRun
    {
        int connection;
        int chan;
        juce::int64 firstSample;
        std::vector<float> samples;
    };

    struct Registration
    {
        int connection;
        std::string name;
        int numChannels;
        double sampleRate;
    };

    TestSourceListener();
    ~TestSourceListener();

    /** Listens on the given port, or on a free one when 0. Returns the port, or 0. A receive
        buffer size other than 0 is set on every accepted connection, so a paused reader stalls
        its writer after that many bytes rather than after the system's default. */
    int start (int port = 0, int receiveBufferBytes = 0);

    /** Any thread. Stops (or resumes) reading on every connection, as a peer that keeps the
        socket open but has stopped reading. */
    void setReadingPaused (bool paused);

    /** The largest frame payload received so far, in bytes. */
    size_t getLargestFrame() const;

    /** Closes the listener and every accepted connection. */
    void stop();

    int getPort() const { return port; }

    std::vector<Registration> getRegistrations() const;
    std::vector<AudioRun> getAudio() const;
    int getNumAccepted() const;
    int getNumMalformed() const;

    /** Replies written (or being written) to registrations. */
    int getNumReplies() const;

    /** Waits (without running the message loop) until the condition holds. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000) const;

    /** Writes raw bytes to the newest connection. */
    bool sendRawToNewest (const juce::MemoryBlock& bytes);

private:
    struct Connection;

    void acceptLoop();
    void readLoop (std::shared_ptr<Connection> connection);
    void handle (Connection& connection, const SourceAudio::msg_base& message);

    int listenFd = -1;
    bool stopping = false;
    std::thread acceptThread;
    int port = 0;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<std::shared_ptr<Connection>> connections;
    std::vector<std::thread> readers;
    std::vector<Registration> registrations;
    std::vector<AudioRun> audio;
    int numAccepted = 0;
    int numMalformed = 0;
    int numReplies = 0;
    std::uint64_t version = 0;
    bool readingPaused = false;
    size_t largestFrame = 0;
};

/** A listener and a processor connected to it and registered. */
struct ConnectedProcessor
{
    explicit ConnectedProcessor (int numChannels = 2, double sampleRate = 48000.0, int blockSize = 256, int receiveBufferBytes = 0);

    /** Runs one block through the processor and waits until the listener has received the
        resulting audio, so everything sent before it has arrived too.
    */
    void processAndSync (juce::AudioBuffer<float>& block);

    /** Runs the message loop until every reply of the listener has been handled. */
    void waitForReplies();

    LogCapture log;
    TestSourceListener listener;
    std::unique_ptr<QuellisAudioProcessor> processor;
    TestPlayHead playHead;
    int blockSize;
};
} // namespace QuellisTest
