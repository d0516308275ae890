#include "QuellisAudioProcessor.h"

#include "QuellisAudioProcessorEditor.h"
#include "SourceAudioIntf.pb.h"
#include "infra/SafeNames.h"

#include <cstring>

namespace
{
const juce::Identifier stateType ("QuellisState");
const juce::Identifier nameProperty ("name");
const juce::Identifier userSetNameProperty ("userSetName");
const juce::Identifier isMonoProperty ("isMono");
const juce::Identifier trackNameProperty ("trackName");

const juce::String defaultSourceName ("Source");

void log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}
} // namespace

//==============================================================================
QuellisAudioProcessor::QuellisAudioProcessor (int portToUse)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , juce::Thread ("QuellisAudioProcessor")
    , linkPort (portToUse)
{
    startThread();
}

QuellisAudioProcessor::~QuellisAudioProcessor()
{
    connected = false;
    stopCallbacks();

    // Closing the socket first frees a sending thread that is stuck writing to a peer that has
    // stopped reading. What else the thread may be in ends by itself: a dial within its time-out
    // (and no new one starts once the thread is told to stop), a write within the send time-out.
    // So it is waited for without a limit, never killed; a link a last dial opened closes after.
    signalThreadShouldExit();
    disconnect();
    stopThread (-1);
    disconnect();
}

juce::AudioProcessorEditor* QuellisAudioProcessor::createEditor()
{
    return new QuellisAudioProcessorEditor (*this);
}

//==============================================================================
void QuellisAudioProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    std::vector<std::unique_ptr<ChannelFifo>> newFifos;

    for (int i = 0; i < getTotalNumInputChannels(); ++i)
        newFifos.push_back (std::make_unique<ChannelFifo> (blocksPerRing * juce::jmax (1, maximumExpectedSamplesPerBlock)));

    const std::lock_guard<std::mutex> lock (fifoLock);
    fifos.swap (newFifos);
}

void QuellisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (!connected || fifos.empty())
        return;

    const auto numSamples = buffer.getNumSamples();
    auto position = ChannelFifo::noStamp;

    if (auto* playHead = getPlayHead())
        if (const auto info = playHead->getPosition())
            if (const auto samples = info->getTimeInSamples())
                position = *samples;

    const auto numToSend = juce::jmin (channelsToSend(), (int) fifos.size(), buffer.getNumChannels());

    for (int i = 0; i < numToSend; ++i)
    {
        if (fifos[(size_t) i]->push (buffer.getReadPointer (i), numSamples, position))
            notify();
    }
}

//==============================================================================
void QuellisAudioProcessor::run()
{
    while (!threadShouldExit())
    {
        if (!connected)
        {
            // A socket that is open while connected is still false has a connectionMade on its
            // way to the message thread: wait for it instead of tearing the connection down.
            if (!isConnected() && !threadShouldExit())
                connectToSocket ("localhost", linkPort, connectTimeoutMs);

            if (!connected && !threadShouldExit())
                wait (redialDelayMs);

            continue;
        }

        if (registrationPending.exchange (false))
            sendRegistrationNow();

        sendQueuedAudio();
        wait (-1);
    }
}

void QuellisAudioProcessor::sendQueuedAudio()
{
    // One message per ring in turn, each of at most maxSamplesPerMessage samples, for as long
    // as a ring had more than that.
    for (bool more = true; more && !threadShouldExit();)
    {
        more = false;
        const auto numToSend = channelsToSend();

        for (int i = 0; i < numToSend; ++i)
        {
            const auto taken = sendQueuedAudio (i);

            if (taken < 0)
                return;

            more = more || taken == maxSamplesPerMessage;
        }
    }
}

int QuellisAudioProcessor::sendQueuedAudio (int i)
{
    SourceAudio::msg_base message;
    int taken = 0;

    {
        const std::lock_guard<std::mutex> lock (fifoLock);

        if (i >= (int) fifos.size())
            return -1;

        // While the socket is down the samples stay queued, to go out on the next
        // connection with the numbers they were queued under.
        if (!isConnected())
            return -1;

        taken = fifos[(size_t) i]->drainUpTo (maxSamplesPerMessage, [&] (juce::int64 firstSample, const float* a, int numA, const float* b, int numB)
                                              {
                                                  message.set_id (SourceAudio::msg_base::AUDIO);
                                                  auto* audio = message.mutable_audio();
                                                  audio->set_chan (i);
                                                  audio->set_daw_sample_number (firstSample);
                                                  audio->mutable_samples()->Reserve (numA + numB);

                                                  for (int s = 0; s < numA; ++s)
                                                      audio->add_samples (a[s]);

                                                  for (int s = 0; s < numB; ++s)
                                                      audio->add_samples (b[s]); });
    }

    if (taken > 0)
        sendMessage (message);

    return taken;
}

int QuellisAudioProcessor::getQueuedSamples (int channel) const
{
    const std::lock_guard<std::mutex> lock (fifoLock);
    return juce::isPositiveAndBelow (channel, (int) fifos.size()) ? fifos[(size_t) channel]->getFill() : 0;
}

//==============================================================================
int QuellisAudioProcessor::channelsToSend() const
{
    {
        const juce::ScopedLock sl (nameLock);

        if (mono)
            return 1;
    }

    return getTotalNumInputChannels();
}

void QuellisAudioProcessor::sendRegister()
{
    registrationPending = true;
    notify();
}

void QuellisAudioProcessor::sendRegistrationNow()
{
    juce::String name;
    bool isMonoNow;

    {
        const juce::ScopedLock sl (nameLock);
        name = sourceName;
        isMonoNow = mono;
    }

    SourceAudio::msg_base message;
    message.set_id (SourceAudio::msg_base::REG_REQ);
    auto* request = message.mutable_register_req();
    request->set_name (name.toStdString());
    request->set_num_channels (isMonoNow ? 1 : getTotalNumInputChannels());
    request->set_sample_rate (getSampleRate());
    sendMessage (message);
}

bool QuellisAudioProcessor::sendMessage (const SourceAudio::msg_base& message)
{
    if (!isConnected())
        return false;

    const auto size = message.ByteSizeLong();
    juce::MemoryBlock block (size);

    if (size > 0)
        message.SerializeWithCachedSizesToArray (static_cast<juce::uint8*> (block.getData()));

    if (!sendFrame (block.getData(), size))
    {
        log ("error, send failed");
        return false;
    }

    return true;
}

//==============================================================================
void QuellisAudioProcessor::connectionMade()
{
    log ("connected");

    // Asked for before the audio side starts queuing, so it goes out ahead of any audio.
    sendRegister();
    connected = true;
    notify();
}

void QuellisAudioProcessor::connectionLost()
{
    log ("disconnected");
    connected = false;
    notify();
}

void QuellisAudioProcessor::messageReceived (const juce::MemoryBlock& data)
{
    SourceAudio::msg_base message;

    // A frame that does not parse is not trusted for anything, not even its id.
    if (!message.ParseFromArray (data.getData(), (int) data.getSize()))
        return;

    if (message.id() != SourceAudio::msg_base::REG_RSP)
        return;

    const auto& registered = message.register_rsp().name();
    const auto name = juce::String::fromUTF8 (registered.data(), (int) registered.size());
    log ("registered as: " + name);

    const juce::ScopedLock sl (nameLock);

    if (name != sourceName)
        sourceName = name;
}

//==============================================================================
void QuellisAudioProcessor::setMono (bool shouldBeMono)
{
    {
        const juce::ScopedLock sl (nameLock);

        if (mono == shouldBeMono)
            return;

        mono = shouldBeMono;
    }

    if (connected)
        sendRegister();
}

bool QuellisAudioProcessor::isMono() const
{
    const juce::ScopedLock sl (nameLock);
    return mono;
}

void QuellisAudioProcessor::setUserName (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
    {
        clearUserName();
        return;
    }

    {
        const juce::ScopedLock sl (nameLock);
        sourceName = trimmed;
        userSetName = true;
    }

    if (connected)
        sendRegister();
}

void QuellisAudioProcessor::clearUserName()
{
    bool changed = false;

    {
        const juce::ScopedLock sl (nameLock);
        userSetName = false;

        if (trackName.isNotEmpty() && trackName != sourceName)
        {
            sourceName = trackName;
            changed = true;
        }
    }

    if (changed && connected)
        sendRegister();
}

juce::String QuellisAudioProcessor::getSourceName() const
{
    const juce::ScopedLock sl (nameLock);
    return sourceName;
}

bool QuellisAudioProcessor::isUserSetName() const
{
    const juce::ScopedLock sl (nameLock);
    return userSetName;
}

juce::String QuellisAudioProcessor::getTrackName() const
{
    const juce::ScopedLock sl (nameLock);
    return trackName;
}

void QuellisAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (properties.name.isEmpty())
        return;

    bool changed;

    {
        const juce::ScopedLock sl (nameLock);
        trackName = properties.name;
        changed = applyTrackName();
    }

    if (changed && connected)
        sendRegister();
}

bool QuellisAudioProcessor::applyTrackName()
{
    if (trackName.isEmpty())
        return false;

    if (savedTrackName.isNotEmpty())
    {
        // A state saved on another track: the instance was copied or moved there.
        if (savedTrackName != trackName)
        {
            userSetName = false;
            mono = false;
        }

        savedTrackName = {};
    }

    if (userSetName || sourceName == trackName)
        return false;

    sourceName = trackName;
    return true;
}

//==============================================================================
void QuellisAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (stateType);

    {
        const juce::ScopedLock sl (nameLock);
        state.setProperty (nameProperty, sourceName, nullptr);
        state.setProperty (userSetNameProperty, userSetName, nullptr);
        state.setProperty (isMonoProperty, mono, nullptr);
        state.setProperty (trackNameProperty, trackName, nullptr);
    }

    if (const auto xml = state.createXml())
    {
        const auto text = xml->toString();
        destData.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

void QuellisAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String text;

    if (data != nullptr && sizeInBytes != 0)
    {
        // JUCE's conversion may read and write past its buffers on malformed UTF-8, and a host
        // hands back whatever its project file holds: a state that is not valid UTF-8 is not ours.
        const auto* bytes = static_cast<const char*> (data);
        const auto length = (int) (sizeInBytes < 0 ? std::strlen (bytes) : strnlen (bytes, (size_t) sizeInBytes));

        if (! juce::CharPointer_UTF8::isValidString (bytes, length))
            return;

        text = juce::String::fromUTF8 (bytes, length);
    }

    // The host's project is outside input: a state nested deeper than any we write, or with
    // a document type, is refused before the parser sees it.
    const auto xml = parseXmlSafely (text);

    if (xml == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*xml);

    if (!state.isValid())
        return;

    bool changed;

    {
        const juce::ScopedLock sl (nameLock);
        const auto previousName = sourceName;
        const auto previousMono = mono;

        sourceName = state.getProperty (nameProperty, defaultSourceName).toString();
        userSetName = (bool) state.getProperty (userSetNameProperty, false);
        mono = (bool) state.getProperty (isMonoProperty, false);
        savedTrackName = state.getProperty (trackNameProperty, juce::String()).toString();

        changed = applyTrackName();

        // Ferrolux only learns the restored name and channel count from a registration.
        changed = changed || sourceName != previousName || mono != previousMono;
    }

    if (changed && connected)
        sendRegister();
}
