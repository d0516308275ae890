#include "session/AudioStreamSend.h"

#include "sources/AudioSourceMgr.h"
#include "filestore/FileTransfers.h"
#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr int chunkFrames = 4096;
}

AudioStreamSend::AudioStreamSend (Session& s, const juce::String& name, int numChannels, int rate, const juce::String& p)
    : juce::Thread ("Capture"), path (p), sourceName (name), session (s), sampleRate (juce::jlimit (8000, 384000, rate))
{
    juce::Random random;

    do
        transferId = random.nextInt (2147483647);   // 0 .. 2147483646
    while (session.getCFSMgr().isActiveTransferId (transferId));

    for (int c = 0; c < juce::jlimit (1, SessionConst::maxChannels, numChannels); ++c)
        rings.push_back (std::make_unique<SpscRing<float>> (sampleRate * ringSeconds));

    for (size_t c = 0; c < rings.size(); ++c)
    {
        feeds.push_back (std::make_unique<SourceFeed>());
        feeds.back()->held.reserve ((size_t) sampleRate * 2);
    }
}

AudioStreamSend::~AudioStreamSend()
{
    if (trackSource != nullptr)
        trackSource->removeCaptureTap (this);   // waits for a running call

    stopThread (-1);
}

void AudioStreamSend::begin (std::shared_ptr<SourcePipeline> source)
{
    trackSource = std::move (source);

    if (trackSource != nullptr)
        trackSource->addCaptureTap (this, [this] (int chan, int64_t stamp, const float* samples, int n)
        {
            takeSourceSamples (chan, stamp, samples, n);
        });

    startThread();
}

void AudioStreamSend::pushDawBlock (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (startPosition.load() < 0 || finished.load())
        return;

    for (size_t c = 0; c < rings.size(); ++c)
    {
        const bool ok = (int) c < numChannels ? rings[c]->push (channels[c], numSamples)
                                               : rings[c]->pushRepeated (0.0f, numSamples);

        if (! ok)
            overrun = true;
    }
    // No wake-up from the audio thread: the sender looks every 5 ms.
}

void AudioStreamSend::takeSourceSamples (int chan, int64_t stamp, const float* samples, int n)
{
    // The source's reader thread: its channels as received, placed by their stamps from the
    // start position up to the stop, wherever the source runs against the DAW's blocks.
    if (! juce::isPositiveAndBelow (chan, getNumChannels()) || n <= 0 || stamp < 0)
        return;

    auto& feed = *feeds[(size_t) chan];
    const auto start = startPosition.load();

    if (! feed.recording)
    {
        hold (feed, stamp, samples, n);

        if (start < 0)
            return;

        const auto heldEnd = feed.heldStart + (int64_t) feed.held.size();

        if (heldEnd <= start)
            return;   // a late source: its start has not arrived yet

        // Samples missing at the start are zeros, so the file keeps its place on the timeline.
        feed.recording = true;
        feed.next = start;
        const auto from = std::max<int64_t> (start, feed.heldStart);
        const auto offset = (size_t) (from - feed.heldStart);
        record (chan, from, feed.held.data() + offset, (int) (feed.held.size() - offset));
        feed.held.clear();
        feed.heldStart = -1;
        return;
    }

    if (stamp < feed.next)
    {
        if (stamp + n > feed.next)
        {
            // Overlaps what is recorded: only the rest is new.
            const auto skip = (int) (feed.next - stamp);
            samples += skip;
            stamp += skip;
            n -= skip;
        }
        else if (finished.load())
        {
            return;   // after the stop only what continues the take
        }
        else if (stamp < start)
        {
            const auto skip = (int) std::min<int64_t> (n, start - stamp);
            samples += skip;
            stamp += skip;
            n -= skip;
        }
    }

    record (chan, stamp, samples, n);
}

void AudioStreamSend::hold (SourceFeed& feed, int64_t stamp, const float* samples, int n)
{
    const auto heldEnd = feed.heldStart + (int64_t) feed.held.size();

    // The newest samples win: a run that does not continue or overlap the held one replaces it.
    if (feed.heldStart < 0 || stamp < feed.heldStart || stamp > heldEnd)
    {
        feed.held.clear();
        feed.heldStart = stamp;
    }
    else
    {
        feed.held.resize ((size_t) (stamp - feed.heldStart));
    }

    feed.held.insert (feed.held.end(), samples, samples + n);
    const auto capacity = (size_t) sampleRate * 2;

    if (feed.held.size() > capacity)
    {
        const auto drop = feed.held.size() - capacity;
        feed.held.erase (feed.held.begin(), feed.held.begin() + (std::ptrdiff_t) drop);
        feed.heldStart += (int64_t) drop;
    }
}

void AudioStreamSend::record (int chan, int64_t stamp, const float* samples, int n)
{
    auto& feed = *feeds[(size_t) chan];
    auto& ring = *rings[(size_t) chan];
    const auto stop = finished.load() ? stopPosition.load() : (int64_t) -1;

    // A run that leaves out stamps the DAW has already played (a source that dropped blocks)
    // gets zeros in their place. A run far beyond the DAW's progress is a jump on the source's
    // timeline: the take goes on from it.
    if (stamp > feed.next && feed.next >= 0
        && stamp <= startPosition.load() + playedSamples.load() + sampleRate)
    {
        auto gap = stamp - feed.next;

        if (stop >= 0)
            gap = std::min (gap, std::max<int64_t> (0, stop - feed.next));

        if (! ring.pushRepeated (0.0f, (int) std::min<int64_t> (gap, ring.getCapacity() + 1)))
            overrun = true;

        feed.next += gap;
    }

    if (stop >= 0)
        n = (int) std::min<int64_t> (n, stop - stamp);

    if (n > 0)
    {
        if (! ring.push (samples, n))
            overrun = true;

        feed.next = stamp + n;
    }

    feed.base = ring.getWritePosition() - feed.next;
    notify();
}

int64_t AudioStreamSend::sourceTakeLength (bool stopped) const noexcept
{
    // Sending thread. Until the stop, as far as the DAW has played; then up to the stop
    // position wherever it lies in each channel's ring.
    const auto start = startPosition.load();

    if (! stopped)
        return playedSamples.load();

    const auto stop = stopPosition.load();
    auto length = std::numeric_limits<int64_t>::max();

    for (auto& feed : feeds)
    {
        const auto base = feed->base.load();
        length = std::min<int64_t> (length, stop + (base == noBase ? -start : base));
    }

    return std::max<int64_t> (0, length);
}

void AudioStreamSend::sendCmd (int cmd, juce::int64 start)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();
    msg->set_id (ClientAudio::msg_base::AUDIO_FILE_CMD);
    auto* m = msg->mutable_audio_file_cmd();
    m->set_transfer_id (transferId);
    m->set_file_name (path.toStdString());
    m->set_cmd ((ClientAudio::msg_audio_file_cmd::transfer_cmd_e) cmd);
    m->set_total_samples (0);
    m->set_start_sample (start);
    session.send (msg);
}

void AudioStreamSend::run()
{
    while (startPosition.load() < 0)
    {
        if (threadShouldExit())
            return;

        wait (5);
    }

    sendCmd (0, startPosition.load());

    WavPackBlockEncoder encoder;
    const auto channels = getNumChannels();

    if (! encoder.start ({ channels, 32, sampleRate, true }, -1, [this] (const void* data, int numBytes)
        {
            auto msg = std::make_shared<ClientAudio::msg_base>();
            msg->set_id (ClientAudio::msg_base::AUDIO_FILE_DATA);
            msg->mutable_audio_file_data()->set_transfer_id (transferId);
            msg->mutable_audio_file_data()->set_data (data, (size_t) numBytes);
            session.send (msg);
            return true;
        }))
        return;

    juce::uint32 stoppedAtMs = 0;
    int64_t sent = 0;
    std::vector<float> planar ((size_t) chunkFrames);
    std::vector<int32_t> interleaved ((size_t) chunkFrames * (size_t) channels);

    for (;;)
    {
        if (threadShouldExit())
            return;   // released: no END_TRANSFER

        const bool stopped = finished.load();
        const auto length = isDaw() ? std::numeric_limits<int64_t>::max() : sourceTakeLength (stopped);
        int ready = chunkFrames;

        for (auto& ring : rings)
            ready = std::min (ready, ring->getNumReady());

        // A track source's samples go out only as far as the DAW has played: an early source's
        // samples from beyond the stop are never sent.
        ready = (int) std::min<int64_t> (ready, std::max<int64_t> (0, length - sent));

        // A track source may deliver its last blocks after the stop: wait for them a while,
        // then what never came is silence up to the stop.
        const bool graceOver = stoppedAtMs != 0
                               && juce::Time::getMillisecondCounter() - stoppedAtMs > (juce::uint32) lateGraceMs;
        const bool padding = ready == 0 && stopped && graceOver && ! isDaw() && sent < length;

        if (padding)
            ready = (int) std::min<int64_t> (chunkFrames, length - sent);

        if (ready == 0)
        {
            if (stopped && stoppedAtMs == 0)
                stoppedAtMs = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());

            if (stopped && (isDaw() || sent >= length))
                break;

            wait (5);
            continue;
        }

        for (int c = 0; c < channels; ++c)
        {
            const auto got = rings[(size_t) c]->pop (planar.data(), ready);
            std::fill (planar.begin() + got, planar.begin() + ready, 0.0f);

            for (int i = 0; i < ready; ++i)
                std::memcpy (&interleaved[(size_t) (i * channels + c)], &planar[(size_t) i], sizeof (float));
        }

        encoder.pack (interleaved.data(), ready);
        sent += ready;
    }

    encoder.finish();
    sendCmd (1, 0);
    session.captureFinished (sourceName);
}
