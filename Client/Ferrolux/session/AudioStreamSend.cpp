#include "session/AudioStreamSend.h"

#include "sources/AudioSourceMgr.h"
#include "filestore/FileTransfers.h"
#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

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

    nextStamp.assign (rings.size(), -1);
}

AudioStreamSend::~AudioStreamSend()
{
    if (trackSource != nullptr)
        trackSource->setCaptureTap (nullptr);   // waits for a running call

    stopThread (-1);
}

void AudioStreamSend::begin (std::shared_ptr<SourcePipeline> source)
{
    trackSource = std::move (source);

    if (trackSource != nullptr)
        trackSource->setCaptureTap ([this] (int chan, int64_t stamp, const float* samples, int n)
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
    // The source's reader thread: its channels as received, from the first sample stamped at or
    // after the start until the stop.
    const auto start = startPosition.load();

    if (start < 0 || finished.load() || ! juce::isPositiveAndBelow (chan, getNumChannels()))
        return;

    if (stamp < start)
    {
        const auto skip = (int) std::min<int64_t> (n, start - stamp);
        samples += skip;
        stamp += skip;
        n -= skip;
    }

    if (n <= 0)
        return;

    if (! rings[(size_t) chan]->push (samples, n))
        overrun = true;

    nextStamp[(size_t) chan] = stamp + n;
    notify();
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

    std::vector<float> planar ((size_t) chunkFrames);
    std::vector<int32_t> interleaved ((size_t) chunkFrames * (size_t) channels);

    for (;;)
    {
        if (threadShouldExit())
            return;   // released: no END_TRANSFER

        const bool stopped = finished.load();
        int ready = chunkFrames;

        for (auto& ring : rings)
            ready = std::min (ready, ring->getNumReady());

        if (ready == 0)
        {
            if (stopped)
                break;

            wait (5);
            continue;
        }

        for (int c = 0; c < channels; ++c)
        {
            rings[(size_t) c]->pop (planar.data(), ready);

            for (int i = 0; i < ready; ++i)
                std::memcpy (&interleaved[(size_t) (i * channels + c)], &planar[(size_t) i], sizeof (float));
        }

        encoder.pack (interleaved.data(), ready);
    }

    encoder.finish();
    sendCmd (1, 0);
    session.captureFinished (sourceName);
}
