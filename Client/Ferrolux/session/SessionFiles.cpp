// Session's side of the server file store: the manager's link to the session, bounce requests
// and the job state that holds the live stream while the server works on files.

#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

class Session::FileLink : public CFSMgr::Link
{
public:
    explicit FileLink (Session& s) : owner (s) {}

    void send (std::shared_ptr<ClientAudio::msg_base> msg) override { owner.send (std::move (msg)); }

    void sendNow (const ClientAudio::msg_base& msg) override
    {
        owner.sendMessage (std::make_shared<ClientAudio::msg_base> (msg), true);
    }

    int queuedMessages() override { return owner.options.sink != nullptr ? 0 : owner.sender->size(); }

    int purgeFileData (int transferId) override
    {
        return owner.options.sink != nullptr ? 0 : owner.sender->purgeFileData (transferId);
    }

    void postToSession (std::function<void()> work) override
    {
        // The manager's work on the session thread may end an upload: the job flag follows.
        owner.post ([this, w = std::move (work)]
        {
            w();
            owner.updateJobState();
        });
    }

    juce::String getSetting (const juce::String& key) override { return owner.settings.getValue (key); }

private:
    Session& owner;
};

void Session::createFileStore()
{
    fileLink = std::make_shared<FileLink> (*this);
    cfsMgr = std::make_unique<CFSMgr> (*fileLink, [this] (std::function<void()> work)
    {
        postToMessageThread (std::move (work));
    });
}

namespace
{
    /** The format fields that both bounce requests carry. */
    template <typename BounceRequest>
    void setBounceFormat (BounceRequest& m, int sampleRate, int bitDepth, int channelFormat, int extensionSecs, int fileType)
    {
        m.set_sample_rate (sampleRate);
        m.set_bit_depth (bitDepth);
        m.set_channel_format (channelFormat);
        m.set_extension (extensionSecs);
        m.set_file_type (fileType);
    }
}

void Session::sendStartBounce (int sampleRate, int bitDepth, int channelFormat, int extensionSecs, int fileType)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();
    msg->set_id (ClientAudio::msg_base::START_BOUNCE);
    setBounceFormat (*msg->mutable_start_bounce(), sampleRate, bitDepth, channelFormat, extensionSecs, fileType);
    startBounceJob (std::move (msg));
}

void Session::sendStartFileSetBounce (const juce::String& fileSetDir, int sampleRate, int bitDepth, int channelFormat,
                                      int extensionSecs, int fileType)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();
    msg->set_id (ClientAudio::msg_base::START_FILE_SET_BOUNCE);
    auto* m = msg->mutable_start_file_set_bounce();
    m->set_file_set_dir (fileSetDir.toStdString());
    setBounceFormat (*m, sampleRate, bitDepth, channelFormat, extensionSecs, fileType);
    startBounceJob (std::move (msg));
}

void Session::startBounceJob (std::shared_ptr<ClientAudio::msg_base> request)
{
    {
        const std::lock_guard<std::mutex> jl (jobStateLock);
        cfsMgr->setBounceRequested();
        jobActive = true;
    }

    bounceSinceReset = true;
    send (std::move (request));
    post ([this] { updateJobState(); });
}

void Session::tickFiles()
{
    releaseEndedSends();
    cfsMgr->checkStalledDownload();

    if (sourceMgr != nullptr)
        sourceMgr->remeasureShift();

    updateJobState();
}

Session::JobFacts Session::computeJobActive()
{
    JobFacts facts;
    const std::lock_guard<std::mutex> jl (jobStateLock);
    facts.fileJobs = cfsMgr->isBouncing() || cfsMgr->hasUploadJob();

    {
        const juce::ScopedLock sl (sessionLock);
        facts.running = ! streamSends.empty();
        facts.anyFinished = ! finishedCaptures.empty();
    }

    jobActive = facts.fileJobs || facts.running || facts.anyFinished;
    return facts;
}

void Session::updateJobState()
{
    // S. Faster-than-real-time keeps its own edges; these are the file store's jobs and the
    // captures, which hold the live stream until the SOURCE tab has seen their files.
    const auto [fileJobs, running, anyFinished] = computeJobActive();
    const bool captures = running || anyFinished;
    const bool active = fileJobs || captures;

    if (running && ! capturesRunningSeen)
        sendActionMessage (SessionText::captureStart);

    if (capturesSeen && ! captures)
        sendActionMessage (SessionText::captureStop);

    capturesRunningSeen = running;
    capturesSeen = captures;

    if (fileJobs != fileJobsSeen)
    {
        fileJobsSeen = fileJobs;
        sendActionMessage (fileJobs ? SessionText::processingStart : SessionText::processingStop);
    }

    if (active == jobWasActive)
        return;

    jobWasActive = active;

    if (active)
    {
        resetCountAtJobStart = resetCount.load();
        return;
    }

    // The live stream restarts cleanly after the job, unless a reset already ran meanwhile and
    // reached the server.
    if (connectionState.load() == 2 && ! isServerJobActive()
        && (resetCount.load() == resetCountAtJobStart || streamStartHeld.load()))
    {
        streamStartHeld = false;
        reset (0);
    }
}

//==============================================================================
void Session::startCapture (const std::vector<CaptureEntry>& entries)
{
    if (entries.empty() || sourceMgr == nullptr)
        return;

    const auto stamp = juce::Time::getCurrentTime().formatted ("%y%m%d-%H%M%S");
    const bool inFolder = entries.size() >= 2;
    const auto folder = "CAP-" + stamp;

    if (inFolder)
        cfsMgr->newDir ({}, folder);

    std::map<juce::String, std::shared_ptr<AudioStreamSend>> fresh;
    const auto sources = sourceMgr->getConnectedSources();

    for (const auto& entry : entries)
    {
        // Names from track sources follow the registration rule before they become paths.
        const auto name = entry.sourceName == "DAW" ? juce::String ("DAW") : AudioSourceMgr::cleanSourceName (entry.sourceName);
        const auto path = inFolder ? folder + "/" + name + ".wav" : name + "-" + stamp + ".wav";
        std::shared_ptr<SourcePipeline> pipeline;

        if (name != "DAW")
        {
            for (const auto& source : sources)
                if (source.name == name)
                {
                    pipeline = source.pipeline;
                    break;
                }

            if (pipeline == nullptr)
                continue;   // not connected (any more): nothing to record
        }

        auto capture = std::make_shared<AudioStreamSend> (*this, name, entry.numChannels, entry.sampleRate, path);
        capture->begin (pipeline);
        fresh[name] = std::move (capture);
    }

    editCaptures ([&] (CaptureList& list)
    {
        list.count = 0;

        for (auto& [name, capture] : fresh)
            if (list.count < (int) list.items.size())
                list.items[(size_t) list.count++] = capture.get();
    });

    std::map<juce::String, std::shared_ptr<AudioStreamSend>> replaced;

    {
        const juce::ScopedLock sl (sessionLock);
        replaced = std::exchange (streamSends, std::move (fresh));
    }

    jobActive = jobActive.load() || ! streamSends.empty();
    replaced.clear();   // after the lock: each stops its thread
    post ([this] { updateJobState(); });
}

void Session::editCaptures (const std::function<void (CaptureList&)>& edit)
{
    // The audio thread reads the live list without a lock: the edit goes to the other one,
    // which is then made live. Once no block reads the old list, it is free for the next
    // edit and the captures taken off it may go.
    const juce::ScopedLock sl (audioLock.getWriterLock());
    const auto live = liveCaptureList.load (std::memory_order_relaxed);
    auto& next = captureLists[(size_t) (1 - live)];
    next = captureLists[(size_t) live];
    edit (next);
    liveCaptureList.store (1 - live, std::memory_order_release);
    audioLock.waitForAudio();
}

void Session::releaseEndedSends()
{
    std::vector<std::shared_ptr<AudioStreamSend>> ended;

    {
        const juce::ScopedLock sl (sessionLock);
        ended.swap (endedSends);
    }

    ended.clear();   // each waits for its thread, which has returned or is returning
}

std::map<juce::String, std::shared_ptr<AudioStreamSend>> Session::getStreamSends() const
{
    const juce::ScopedLock sl (sessionLock);
    return streamSends;
}

bool Session::hasStreamSends() const
{
    const juce::ScopedLock sl (sessionLock);
    return ! streamSends.empty();
}

void Session::captureFinished (const juce::String& sourceName)
{
    std::shared_ptr<AudioStreamSend> done;

    editCaptures ([&] (CaptureList& list)
    {
        for (int i = 0; i < list.count; ++i)
            if (list.items[(size_t) i]->sourceName == sourceName)
            {
                list.items[(size_t) i] = list.items[(size_t) --list.count];
                break;
            }
    });

    {
        const juce::ScopedLock sl (sessionLock);
        auto it = streamSends.find (sourceName);

        if (it != streamSends.end())
        {
            done = it->second;
            streamSends.erase (it);
            finishedCaptures[done->path] = false;

            if (captureDataBaseline == 0 && options.sink == nullptr)
                captureDataBaseline = countQueuedFileData();
        }
    }

    // The capture calls this from its own thread, so it cannot be released here: the session
    // thread lets it go on its next tick (or the session when it ends).
    if (done != nullptr)
    {
        const juce::ScopedLock sl (sessionLock);
        endedSends.push_back (std::move (done));
    }

    sendActionMessage (juce::String (SessionText::captureFinished) + sourceName);
}

void Session::clearCaptures()
{
    editCaptures ([] (CaptureList& list) { list.count = 0; });

    std::map<juce::String, std::shared_ptr<AudioStreamSend>> gone;

    {
        const juce::ScopedLock sl (sessionLock);
        gone = std::exchange (streamSends, {});
        finishedCaptures.clear();
        captureDataBaseline = 0;
    }

    gone.clear();
    releaseEndedSends();
}

void Session::feedCaptures (const juce::AudioBuffer<float>& buffer, int numInputs, bool nowPlaying, const PlayState& play) noexcept
{
    sourcePlay = play;

    if (play.hasPosition)
        sourcePlay.timeInSamples -= getLatencySamples();

    const auto position = play.timeInSamples;
    const auto sourcePosition = sourcePlay.timeInSamples;

    // A, with the published capture list: the transport edges start and stop every capture; the "DAW"
    // capture takes the input channels of every block in between.
    const bool started = nowPlaying && ! captureWasPlaying;
    const bool stopped = ! nowPlaying && captureWasPlaying;
    captureWasPlaying = nowPlaying;

    const auto& captures = captureLists[(size_t) liveCaptureList.load (std::memory_order_acquire)];

    for (int i = 0; i < captures.count; ++i)
    {
        auto* capture = captures.items[(size_t) i];

        if (started && capture->startPosition.load() < 0)
            capture->startPosition = std::max<int64_t> (0, capture->isDaw() ? position : sourcePosition);

        if (stopped && capture->startPosition.load() >= 0)
        {
            capture->stopPosition = capture->isDaw() ? captureEndPosition : sourceEndPosition;
            capture->finished = true;
        }

        if (nowPlaying && capture->startPosition.load() >= 0)
            capture->playedSamples += buffer.getNumSamples();

        if (nowPlaying && capture->isDaw())
            capture->pushDawBlock (buffer.getArrayOfReadPointers(), numInputs, buffer.getNumSamples());
    }

    if (nowPlaying)
    {
        captureEndPosition = std::max<int64_t> (0, position) + buffer.getNumSamples();
        sourceEndPosition = std::max<int64_t> (0, sourcePosition) + buffer.getNumSamples();
    }
}

//==============================================================================
// Routed inputs

void Session::routedChannels (std::vector<std::pair<int, int>>& routes, std::vector<int>& serverChannels)
{
    // Audio lock held (it comes before the track-source server's lock). Until the routes are
    // chosen, the DAW inputs follow the host's channel count.
    if (sourceMgr == nullptr)
        return;   // the session is going

    const auto defaults = sourceMgr->getDefaultRouteCount();
    const auto inputs = isStandalone() ? 0 : juce::jlimit (0, SessionConst::maxChannels, numDawInputs.load());

    if (defaults >= 0 && defaults != inputs)
        sourceMgr->resetRoutes (inputs);

    const auto all = sourceMgr->getRoutes();
    sourceMgr->applyShiftNow();   // the shift changes at a reset (or while stopped)

    for (int ch = 0; ch < SessionConst::maxChannels; ++ch)
    {
        const auto& r = all[(size_t) ch];

        if (r.type == AudioSourceMgr::Route::dawInput && juce::isPositiveAndBelow (r.dawIdx, SessionConst::maxChannels))
            routes.emplace_back (ch, r.dawIdx);
        else if (r.type == AudioSourceMgr::Route::qlSource)
            routes.emplace_back (ch, -1);
        else
            continue;

        serverChannels.push_back (ch);
    }
}

void Session::configureSourceDelay (double rate, int block)
{
    // Audio lock held; not the audio thread. DAW inputs beside track sources wait as long as
    // the track sources are shifted (at most about a second and a block).
    inputDelays.clear();
    bool anyTrack = false;

    for (auto& r : streamRoutes)
        anyTrack = anyTrack || r.second < 0;

    if (! anyTrack)
        return;

    int64_t capacity = 1;

    while (capacity < (int64_t) (rate + 4.0 * block + 2048.0))
        capacity <<= 1;

    inputDelays.resize (streamRoutes.size());

    for (size_t slot = 0; slot < streamRoutes.size(); ++slot)
        if (streamRoutes[slot].second >= 0)
        {
            inputDelays[slot].data.assign ((size_t) capacity, 0.0f);
            inputDelays[slot].mask = capacity - 1;
        }
}

bool Session::pushRoutedInput (size_t slot, int serverChannel, int dawInput, const juce::AudioBuffer<float>& buffer,
                               int ins) noexcept
{
    static const AudioSourceMgr::Route noRoute;
    const auto n = buffer.getNumSamples();

    if (channelHasFile[(size_t) serverChannel].load() || dawInput >= ins)
        return outbound.pushSilence ((int) slot, n);

    if (dawInput < 0)
    {
        if (sourceMgr == nullptr)
            return outbound.pushSilence ((int) slot, n);

        bool ok = true;

        for (int done = 0; done < n;)
        {
            const auto m = juce::jmin (n - done, (int) sourceScratch.size());
            sourceMgr->pullAligned (serverChannel, noRoute, sourceScratch.data(), m, sourcePlay, done);
            ok = outbound.push ((int) slot, sourceScratch.data(), m) && ok;
            done += m;
        }

        return ok;
    }

    const auto* in = buffer.getReadPointer (dawInput);

    if (slot >= inputDelays.size() || inputDelays[slot].data.empty())
        return outbound.push ((int) slot, in, n);

    auto& d = inputDelays[slot];
    const auto shift = juce::jlimit ((int64_t) 0, d.mask + 1 - n, sourceMgr != nullptr ? sourceMgr->getShift() : (int64_t) 0);
    bool ok = true;

    for (int done = 0; done < n;)
    {
        const auto m = juce::jmin (n - done, (int) sourceScratch.size());

        for (int i = 0; i < m; ++i)
        {
            d.data[(size_t) ((d.pos + i) & d.mask)] = in[done + i];
            sourceScratch[(size_t) i] = d.data[(size_t) ((d.pos + i - shift) & d.mask)];
        }

        d.pos += m;
        ok = outbound.push ((int) slot, sourceScratch.data(), m) && ok;
        done += m;
    }

    return ok;
}
