// Session: the audio stream. The audio thread's block, the stream epochs and states, the
// audio events it leaves for the session thread, re-flow, codec changes, the in-band markers,
// the audio watchdog and the faster-than-real-time check.

#include "session/Session.h"

#include "infra/SafeNames.h"

#include "ClientAudioIntf.pb.h"

#include <cmath>

namespace
{
    using Msg = ClientAudio::msg_base;

    constexpr double rateWindowMs = 1000.0;       // wall time of one faster-than-real-time window
    constexpr double rateCheckGraceMs = 2000.0;   // no rate check this long after prepare
    constexpr double enterFtrtRatio = 1.5;
    constexpr double leaveFtrtRatio = 1.1;
    constexpr double watchdogGuardMs = 1000.0;    // after a reset, outside Logic
}

/** Runs every three block durations and notices when the host has stopped calling. */
class Session::AudioWatchdog : public juce::HighResolutionTimer
{
public:
    explicit AudioWatchdog (Session& s) : owner (s) {}
    ~AudioWatchdog() override { stopTimer(); }

    void hiResTimerCallback() override { owner.checkAudioWatchdog (owner.streamClockMs()); }

private:
    Session& owner;
};

//==============================================================================
double Session::streamClockMs() const noexcept
{
    const auto forced = clockOverrideMs.load();
    return forced >= 0.0 ? forced : juce::Time::getMillisecondCounterHiRes();
}

bool Session::isBouncingNow() const noexcept
{
    return cfsMgr != nullptr && cfsMgr->isBouncingNow();
}

//==============================================================================
// Epochs, resets and codec changes (any thread but A)

void Session::configureStreamPaths()
{
    // Caller holds the audio lock.
    const auto format = UserSettings::formatForId (settings.getIntValue ("format"));
    const auto rate = dawSampleRate.load();
    const auto block = juce::jmax (1, dawBlockSize.load());
    const bool routed = connectionState.load() >= 1;

    std::vector<std::pair<int, int>> routes;
    std::vector<int> serverChannels;

    if (routed)
        routedChannels (routes, serverChannels);   // the track-source server's 16 routes

    // The server returns only the outputs the link began with: a host that adds outputs later
    // gets silence on them, and the stream waits for none of them.
    const auto returned = juce::jmin (numDawOutputs.load(), announcedOutputs.load());

    try
    {
        outbound.configure (serverChannels, rate, format, block);
        inbound.configure (routed ? juce::jlimit (0, SessionConst::maxChannels, returned) : 0,
                           rate, format, getLatencySamples());
        streamRoutes = std::move (routes);
        configureSourceDelay (rate, block);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (" ERROR, " + sanitiseForLog (e.what()));
        outbound.configure ({}, rate, UserSettings::formatForId (0), block);
        inbound.configure (0, rate, UserSettings::formatForId (0), 0);
        streamRoutes.clear();
    }
}

void Session::newEpoch()
{
    const ScopedAudioGate sl (audioLock);
    ++streamEpoch;
    outbound.restart();
    inbound.restart();
    markerUnits.clear();
    audioSide.position = 0;
    audioSide.reflowPending = false;
    audioSide.downlinkFlowing = false;
    audioSide.numHeldLinks = 0;
    uplinkFlowing = false;
    streamReadPosition = -getLatencySamples();
    streamState = 0;
    codecConfirmed = false;
}

void Session::rebuildStream()
{
    {
        const ScopedAudioGate sl (audioLock);
        configureStreamPaths();
        newEpoch();
        localDelay.clear(); // nothing from before this reset may come out after a disconnect
    }

    paused = false;
    bounceSinceReset = false;
    ++resetCount;
    resetClockMs = streamClockMs();
    lastResetMs = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
}

void Session::changeCodec()
{
    const ScopedAudioGate sl (audioLock);   // as in reset(): SET_CODEC goes before the epoch's audio
    configureStreamPaths();
    newEpoch();

    if (! holdStreamStartForJob())
        sendCodec();
}

void Session::reflow (uint32_t epoch)
{
    const ScopedAudioGate sl (audioLock);

    if (epoch != streamEpoch.load())
        return;   // the epoch that ran short has already been replaced

    newEpoch();

    if (holdStreamStartForJob())
        return;

    sendAudioCmd (3);
    sendClientInfo();
    sendCodec();
}

void Session::configureLocalDelay()
{
    const auto channels = juce::jlimit (2, SessionConst::maxChannels, juce::jmax (numDawInputs.load(), numDawOutputs.load()));
    const ScopedAudioGate sl (audioLock);
    localDelay.prepare (channels, getLatencySamples());
}

//==============================================================================
// Session thread

void Session::sendAudioPacket (int chan, const uint8_t* data, size_t size)
{
    // "CTS": each encoded packet of one server channel becomes one AUDIO message.
    auto msg = std::make_shared<Msg>();
    msg->set_id (Msg::AUDIO);
    auto* m = msg->mutable_audio();
    m->set_chan (chan);
    m->set_data (data, size);
    send (msg);
}

void Session::handleAudio (const Msg& msg)
{
    const auto& m = msg.audio();

    if (connectionState.load() != 2 || streamState.load() != 2 || ! codecConfirmed.load() || isServerJobActive()
        || ! juce::isPositiveAndBelow (m.chan(), inbound.getNumChannels()) || m.data().empty())
        return;

    inbound.receive (m.chan(), reinterpret_cast<const uint8_t*> (m.data().data()), m.data().size());
}

bool Session::queueMarker (StreamMarker marker)
{
    if (streamState.load() != 2 || isServerJobActive())
        return false;

    if (marker.kind == StreamMarker::Kind::meter)
    {
        if (isBouncingNow() || ! isPlayingNow())
            return false;

        auto unit = getEquip (marker.equipId);
        if (unit == nullptr)
            return false;

        marker.target = &unit->meterValues;

        // The unit stays alive while a marker may point at it: a new epoch clears both. The
        // audio thread has no part in this and runs on.
        const juce::ScopedLock sl (audioLock.getWriterLock());
        markerUnits[marker.equipId] = unit;
        return inbound.addMarker (marker);
    }

    return inbound.addMarker (marker);
}

void Session::drainAudioEvents()
{
    AudioEvent event;

    while (connectionState.load() == 2 && audioEvents.next (event))
        handleAudioEvent (event);
}

void Session::handleAudioEvent (const AudioEvent& event)
{
    using Type = AudioEvent::Type;

    switch (event.type)
    {
        case Type::go:
        {
            // A GO belongs to the epoch that raised it: sent in a later one, the server would
            // start returning audio before this side streams, and all of it would sit early.
            // Every new epoch is made under the gate's writer lock (a reset sends its SET_CODEC
            // under it); taking that lock alone leaves the audio thread running.
            const juce::ScopedLock sl (audioLock.getWriterLock());

            if (event.epoch == streamEpoch.load())
                sendAudioCmd (4);
            break;
        }

        case Type::reflow:
            reflow (event.epoch);
            break;

        case Type::resume:
            juce::Logger::writeToLog (" audio resume");
            if (! bounceSinceReset.load())
                sendAudioCmd (2);
            break;

        case Type::playbackStart:
            handlePlaybackStart (event.value);
            break;

        case Type::playbackStop:
            handlePlaybackStop();
            break;

        case Type::ftrtStart:
            resetCountAtFtrtStart = resetCount.load();
            break;

        case Type::ftrtStop:
            // The render is over: start the live stream afresh unless a reset already did.
            if (resetCount.load() == resetCountAtFtrtStart || streamStartHeld.exchange (false))
                reset (0);
            break;

        case Type::outboundRingFull:
            juce::Logger::writeToLog (" error, send queue full");

            if (options.sink != nullptr)
                handleConnectionLost();
            else
                closeLink();
            break;
    }
}

int Session::getInboundFillsMs (std::array<double, SessionConst::maxChannels>& fills)
{
    // A reset on another thread replaces the receive channels under the audio lock's writer
    // lock, so they are read under it too; the audio thread is not held up.
    const auto rate = juce::jmax (1.0, dawSampleRate.load());
    const juce::ScopedLock sl (audioLock.getWriterLock());
    const auto readPos = streamReadPosition.load();
    const auto count = juce::jlimit (0, SessionConst::maxChannels, inbound.getNumChannels());

    for (int ch = 0; ch < count; ++ch)
        fills[(size_t) ch] = (double) juce::jmax ((int64_t) 0, inbound.getWritePosition (ch) - readPos) * 1000.0 / rate;

    return count;
}

void Session::sampleInboundLevels()
{
    if (! isPlayingNow() || streamState.load() != 2 || isBouncingNow())
        return;

    std::array<double, SessionConst::maxChannels> fills {};
    const auto count = getInboundFillsMs (fills);

    for (int ch = 0; ch < count; ++ch)
        inboundLevelMs[(size_t) ch] = fills[(size_t) ch];
}

//==============================================================================
// Watchdog (W)

void Session::startAudioWatchdog()
{
    if (watchdog == nullptr)
        watchdog = std::make_unique<AudioWatchdog> (*this);

    const auto blockMs = juce::jmax (1, dawBlockSize.load()) * 1000.0 / juce::jmax (1.0, dawSampleRate.load());
    watchdog->startTimer (juce::jmax (1, (int) std::lround (3.0 * blockMs)));
}

void Session::checkAudioWatchdog (double nowMs)
{
    if (connectionState.load() < 1 || paused.load())
        return;

    const bool armed = logicHost || (codecConfirmed.load() && nowMs - resetClockMs.load() >= watchdogGuardMs);
    const auto last = lastBlockMs.load();
    const auto blockMs = juce::jmax (1, dawBlockSize.load()) * 1000.0 / juce::jmax (1.0, dawSampleRate.load());

    if (! armed || last <= 0.0 || nowMs - last < 3.0 * blockMs || paused.exchange (true))
        return;

    const bool wasPlaying = isPlayingNow();

    // The server stops playing below. The standalone's own transport stops with it, so its
    // play button and playhead show what is heard; Play starts it again.
    if (wasPlaying && isStandalone())
        standalonePlaying = false;

    post ([this, wasPlaying]
    {
        juce::Logger::writeToLog (" audio pause");

        if (wasPlaying)
            handlePlaybackStop();

        sendAudioCmd (1);
    });
}

//==============================================================================
// Audio thread

void Session::processBlock (juce::AudioBuffer<float>& buffer, const PlayState& play) noexcept
{
    const auto n = buffer.getNumSamples();
    const auto now = streamClockMs();
    playing = play.hasPosition && play.isPlaying;
    const bool nowPlaying = isPlayingNow();

    // Never waits: while another thread rebuilds the stream paths, this block plays silence.
    const AudioGate::Block block (audioLock);
    auto& a = audioSide;
    const bool granted = connectionState.load() == 2;

    if (isStandalone())
    {
        // A pause stopped the server's playback: a transport playing again when the audio
        // returns starts it anew, and one that stayed stopped sends no second stop.
        if (paused.load())
            a.wasPlaying = false;

        if (nowPlaying && ! a.wasPlaying)
            a.standaloneSamples = 0;

        dawPlayheadSample = a.standaloneSamples;

        if (nowPlaying)
            a.standaloneSamples += n;
    }
    else if (play.hasPosition)
    {
        dawPlayheadSample = play.timeInSamples;
    }

    if (nowPlaying != a.wasPlaying)
    {
        a.wasPlaying = nowPlaying;

        if (granted)
            audioEvents.post (nowPlaying ? AudioEvent::Type::playbackStart : AudioEvent::Type::playbackStop,
                              dawPlayheadSample.load());
    }

    lastBlockMs = now;
    feedCaptures (buffer, juce::jmin (numDawInputs.load(), buffer.getNumChannels()), nowPlaying,
                  { play.hasPosition && ! isStandalone(), nowPlaying, dawPlayheadSample.load(), play.hostOffline });

    if (paused.load() && paused.exchange (false) && granted)
        audioEvents.post (AudioEvent::Type::resume);

    const auto ins = juce::jmin (numDawInputs.load(), buffer.getNumChannels());
    const auto outs = juce::jmin (numDawOutputs.load(), buffer.getNumChannels());

    if (! block.isOpen())
    {
        for (int ch = 0; ch < outs; ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), n);
        return;
    }

    if (! granted)
    {
        localDelay.process (buffer.getArrayOfWritePointers(), ins, outs, n);
        return;
    }

    updateFtrt (n, play.hostOffline, now);
    processStreamBlock (buffer, ins, outs, nowPlaying);
}

void Session::updateFtrt (int numSamples, bool hostOffline, double nowMs) noexcept
{
    auto& a = audioSide;
    const auto rate = juce::jmax (1.0, dawSampleRate.load());
    bool fastByRate = a.ftrt && ! ftrtCauseHostOffline.load();

    if (nowMs - preparedAtMs.load() < rateCheckGraceMs)
    {
        a.windowStartMs = -1.0;
    }
    else
    {
        if (a.windowStartMs < 0.0)
        {
            a.windowStartMs = nowMs;
            a.windowSamples = 0;
        }

        a.windowSamples += numSamples;
        const auto wallMs = nowMs - a.windowStartMs;

        if (wallMs >= rateWindowMs)
        {
            const auto audioMs = (double) a.windowSamples * 1000.0 / rate;

            if (! fastByRate && audioMs > enterFtrtRatio * wallMs)
                fastByRate = true;
            else if (fastByRate && audioMs <= leaveFtrtRatio * wallMs)
                fastByRate = false;

            a.windowStartMs = nowMs;
            a.windowSamples = 0;
        }
    }

    const bool fast = hostOffline || fastByRate;

    if (fast && ! a.ftrt)
    {
        a.ftrt = true;
        ftrtActive = true;
        ftrtCauseHostOffline = hostOffline;
        ftrtFlag = true;
        audioEvents.post (AudioEvent::Type::ftrtStart);
    }
    else if (! fast && a.ftrt)
    {
        a.ftrt = false;
        ftrtActive = false;
        audioEvents.post (AudioEvent::Type::ftrtStop);
    }
}

void Session::applyMarker (const StreamMarker& m) noexcept
{
    if (m.kind == StreamMarker::Kind::meter)
    {
        if (m.target != nullptr)
            static_cast<MeterValues*> (m.target)->set (m.index, m.value);
        return;
    }

    if (! juce::isPositiveAndBelow (m.index, SessionConst::maxAudioLinkIndex))
        return;

    // The link readings are shared with the message thread under a spin lock; the audio
    // thread never waits for it and keeps the marker for its next block instead.
    const juce::SpinLock::ScopedTryLockType tl (linkLock);

    if (! tl.isLocked())
    {
        auto& a = audioSide;
        if (a.numHeldLinks < (int) a.heldLinks.size())
            a.heldLinks[(size_t) a.numHeldLinks++] = m;
        return;
    }

    audioLinks[(size_t) m.index] = { m.levelLeft, m.levelRight, m.overLeft, m.overRight, m.flag6 };

    if (m.index + 1 > reportedLinkPositions.load())
        reportedLinkPositions = m.index + 1;
}

void Session::processStreamBlock (juce::AudioBuffer<float>& buffer, int ins, int outs, bool nowPlaying) noexcept
{
    auto& a = audioSide;
    const auto n = buffer.getNumSamples();

    // Every routed input goes out first: the outputs below overwrite the same buffer.
    for (size_t slot = 0; slot < streamRoutes.size(); ++slot)
    {
        const auto [serverChannel, dawInput] = streamRoutes[slot];
        const bool pushed = pushRoutedInput (slot, serverChannel, dawInput, buffer, ins);

        if (! pushed)
            audioEvents.post (AudioEvent::Type::outboundRingFull, serverChannel);
    }

    // "CTS" is not woken from here (that would be a system call): it looks at the rings on
    // its own short period.

    const auto state = streamState.load();
    const auto latency = getLatencySamples();
    const auto rate = juce::jmax (1.0, dawSampleRate.load());
    const auto start = a.position - latency;
    bool audible = false;

    if (state == 2 && ! isServerJobActive() && ! a.reflowPending)
    {
        bool shortfall = false;

        for (int ch = 0; ch < outs; ++ch)
        {
            auto* out = buffer.getWritePointer (ch);

            if (ch < inbound.getNumChannels())
                shortfall = inbound.read (ch, start, out, n) < n || shortfall;
            else
                juce::FloatVectorOperations::clear (out, n);
        }

        if (const auto held = a.numHeldLinks; held > 0)
        {
            auto waiting = a.heldLinks;
            a.numHeldLinks = 0;

            for (int i = 0; i < held; ++i)
                applyMarker (waiting[(size_t) i]);
        }

        inbound.applyMarkers (start + n, [this] (const StreamMarker& m) { applyMarker (m); });

        // Until a block of the server's own audio has come in whole (the stream's first
        // latency is silence made here), a shortfall is the stream starting, not audio that
        // was missed: it re-flows without telling the user of an underflow.
        if (shortfall)
        {
            downlinkUnderflow = a.downlinkFlowing;
            a.downlinkFlowing = false;
            a.reflowPending = true;
            audioEvents.post (AudioEvent::Type::reflow, 0, streamEpoch.load());
        }
        else
        {
            downlinkUnderflow = false;
            a.downlinkFlowing = a.downlinkFlowing || start + n > 0;
        }

        if (nowPlaying)
            elapsedPlayMs = elapsedPlayMs.load() + (float) (n * 1000.0 / rate);

        audible = true;
    }

    if (! audible)
        for (int ch = 0; ch < outs; ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), n);

    a.position += n;
    streamReadPosition = a.position - latency;

    if (state == 0 && a.position >= getSamplesToBuffer())
    {
        streamState = (isBouncingNow() || a.ftrt) ? 2 : 1;
    }
    else if (state == 1 && codecConfirmed.load())
    {
        streamState = 2;
        elapsedPlayMs = (float) (-(double) juce::jmax ((int64_t) 0, inbound.getWritePosition (0) - streamReadPosition.load())
                                 * 1000.0 / rate);
        audioEvents.post (AudioEvent::Type::go, 0, streamEpoch.load());
    }
}
