#pragma once

#include "ChannelFifo.h"
#include "SourceLinkConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace SourceAudio
{
class msg_base;
}

/** The Quellis processor: passes the track's audio through untouched and, while the link to
    Ferrolux is up, streams a copy of every input channel, stamped with the host's timeline
    position, to the track-source server of a running Ferrolux instance on this machine.

    It is at once the audio processor, the sending thread "QuellisAudioProcessor" (which dials
    the link and sends the audio) and the link's client.
*/
class QuellisAudioProcessor final : public juce::AudioProcessor,
                                    private juce::Thread,
                                    public SourceLinkConnection
{
public:
    /** Where the track-source server of Ferrolux listens. */
    static constexpr int defaultLinkPort = 47400;
    static constexpr int connectTimeoutMs = 500;
    static constexpr int redialDelayMs = 100;

    /** Each ring holds this many blocks of the host's maximum block size. */
    static constexpr int blocksPerRing = 20;

    /** The most samples one AUDIO message carries. A ring that holds more after a stall (with
        large host blocks it can hold megabytes) goes out in several messages, so every frame
        stays near a quarter of the 4 MiB that Ferrolux's track-source server accepts. */
    static constexpr int maxSamplesPerMessage = 1 << 18;
    static_assert ((juce::uint32) maxSamplesPerMessage * sizeof (float) + 64 <= SourceLinkConnection::maxFrameBytes / 2);

    /** Any thread. Starts the sending thread, which dials at once. The port is for tests. */
    explicit QuellisAudioProcessor (int linkPort = defaultLinkPort);
    ~QuellisAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Quellis"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    /** Audio thread. Queues the block for sending; the buffer is left as it is. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 1.0e9; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** Host thread. The state is the XML text of a "QuellisState" element, not JUCE's binary block. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Host thread. The track's name replaces the source name unless the user typed one. */
    void updateTrackProperties (const TrackProperties& properties) override;

    //==============================================================================
    /** Any thread. The editor's mono switch: register one channel and send input channel 0 only. */
    void setMono (bool shouldBeMono);
    bool isMono() const;

    /** Any thread. A name typed by the user; a blank one hands the name back to the track. */
    void setUserName (const juce::String& text);

    /** Any thread. Follow the track's name again. */
    void clearUserName();

    juce::String getSourceName() const;
    bool isUserSetName() const;
    juce::String getTrackName() const;

    /** Any thread. 1 in mono, else the number of input channels. */
    int channelsToSend() const;

    /** Any thread; never waits. Has the sending thread build and send the registration with
        the current name, channel count and sample rate, ahead of any audio, as soon as the link
        is up. Registrations asked for in a row while one is waiting go out as one.
    */
    void sendRegister();

    /** Sending thread. Sends one whole frame; dropped silently while no socket is open. It may
        wait on the network (up to SourceLinkConnection::sendTimeoutMs), so no other thread
        sends: the message thread and the host's threads only ask the sending thread to.
    */
    bool sendMessage (const SourceAudio::msg_base& message);

    /** True from connectionMade to connectionLost; read by the editor and the audio thread. */
    std::atomic<bool> connected{ false };

    /** Any thread. Samples waiting in ring i, or 0. For tests and diagnostics. */
    int getQueuedSamples (int channel) const;

private:
    void run() override;
    void sendQueuedAudio();

    /** At most maxSamplesPerMessage samples of ring i as one message; the number taken, or -1
        when the ring or the link is gone. */
    int sendQueuedAudio (int ring);
    void sendRegistrationNow();

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

    /** Called with nameLock held. True when the source name changed. */
    bool applyTrackName();

    //==============================================================================
    std::vector<std::unique_ptr<ChannelFifo>> fifos;

    // The sending thread holds this while it takes samples out of the rings, so prepareToPlay
    // can replace them safely. It is never held while a message goes out, and the audio thread
    // never takes it.
    mutable std::mutex fifoLock;

    juce::CriticalSection nameLock;
    juce::String sourceName{ "Source" };
    bool userSetName = false;
    bool mono = false;
    juce::String trackName;
    juce::String savedTrackName;

    const int linkPort;

    // Set by sendRegister, taken by the sending thread.
    std::atomic<bool> registrationPending{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellisAudioProcessor)
};
