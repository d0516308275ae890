/*
 * Takes audio sent by local source programs and lays it on the DAW timeline for the audio thread
 * to mix into server channels. A connection's reader thread parses each frame, and registration
 * builds a pipeline with one ring per channel, into which later audio frames are pushed at their
 * sample stamps. Routes name sources by text. Under the manager's lock they are resolved into
 * per-channel taps holding raw pipeline pointers, which the audio thread loads without locking.
 * Replaced or lost pipelines are therefore retired first and freed once no audio read is in
 * progress. Meanwhile the audio thread records how late samples arrive, and a periodic measurement
 * turns that into a common read delay, the shift.
 */
#include "sources/AudioSourceMgr.h"

#include "SourceAudioIntf.pb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Marks "nothing measured". It has to lie outside the real values, and zero would not do:
    // lateness is zero or negative when a source keeps up or runs ahead.
    constexpr int64_t noLateness = std::numeric_limits<int64_t>::min();
    constexpr double minSourceRate = 8000.0, maxSourceRate = 384000.0;
    constexpr juce::uint32 latenessWindowMs = 1000;

    /** A ring holds what a link can have in flight: the samples between the newest one
        received and the oldest one the audio thread may still read. That is the shift, which
        adopts a lateness of at most a second (a larger gap is taken as a jump on the timeline)
        rounded up to a block, the block being read, and the blocks a source runs ahead. */
    int64_t ringCapacityFor (double dawRate, int dawBlockSize)
    {
        // At 48000 Hz with blocks of 512 the block counts as 1024, so 48000 + 4 * 1024 = 52096
        // samples are wanted and the ring gets 65536.
        const auto block = (int64_t) std::max (1024, std::min (dawBlockSize, 65536));
        const auto wanted = (int64_t) std::ceil (std::min (dawRate, 384000.0)) + 4 * block;
        int64_t capacity = 1;

        // The size must be a power of two, because stamps are turned into ring indices with a bit
        // mask instead of a division.
        while (capacity < wanted)
            capacity <<= 1;

        return capacity;
    }
}

//==============================================================================
SourcePipeline::SourcePipeline (int numChannels, double sRate, double dRate, int dawBlockSize)
    : sourceRate (sRate), dawRate (dRate > 0.0 ? dRate : 48000.0),
      converting (sRate > 0.0 && dRate > 0.0 && sRate != dRate)
{
    // Both rates were settled in the initialiser list: a DAW rate of 0 falls back to 48000, and
    // conversion is on only if both given rates are known and differ.
    capacity = ringCapacityFor (dawRate, dawBlockSize);
    mask = capacity - 1;

    for (int c = 0; c < numChannels; ++c)
    {
        auto ring = std::make_unique<Ring>();

        // The first channel's converter tells now whether the rates convert (and keeps zita's
        // filter table alive for the others); each other channel prepares its own on its first run.
        if (converting && c == 0)
            ring->converter.prepare (sourceRate, dawRate);

        channels.push_back (std::move (ring));
    }
}

SourcePipeline::~SourcePipeline() = default;

// Adding again under the same owner replaces that owner's tap, so an owner gets each run once.
void SourcePipeline::addCaptureTap (const void* owner, CaptureTap tap)
{
    auto& c = *captureTaps;
    std::lock_guard<std::mutex> sl (c.lock);
    std::erase_if (c.taps, [owner] (const auto& t) { return t.first == owner; });
    c.taps.emplace_back (owner, std::move (tap));
}

// push holds this same lock while it calls the taps, so after the return the owner's tap is not
// running and will not be called again. For that reason a tap must not add or remove taps itself:
// the mutex is not recursive.
void SourcePipeline::removeCaptureTap (const void* owner)
{
    auto& c = *captureTaps;
    std::lock_guard<std::mutex> sl (c.lock);
    std::erase_if (c.taps, [owner] (const auto& t) { return t.first == owner; });
}

// Both pipelines point to one shared list afterwards. The list this pipeline had before is dropped
// with whatever was in it, and the pointer is swapped without a lock, so this belongs before the
// pipeline is handed to other threads.
void SourcePipeline::takeOverCaptureTaps (SourcePipeline& previous)
{
    captureTaps = previous.captureTaps;
}

void SourcePipeline::write (Ring& ring, int64_t stamp, const float* samples, int n)
{
    if (n <= 0)
        return;

    // Relaxed is enough here, since the thread that writes is also the one that stores this
    // pointer.
    auto* data = ring.data.load (std::memory_order_relaxed);

    if (data == nullptr)
    {
        // calloc rather than a pass over the ring: a block this large mostly comes fresh from the
        // system, whose pages read as zero until first written.
        data = static_cast<float*> (std::calloc ((size_t) capacity, sizeof (float)));

        if (data == nullptr)
            return;

        // Release order makes the zeroed memory visible to an audio thread that picks up the
        // pointer.
        ring.data.store (data, std::memory_order_release);
    }

    // A run longer than the ring would overwrite its own start, so only its newest part is kept.
    // With a capacity of 65536, a run of 70000 samples at stamp 0 becomes 65536 samples at stamp
    // 4464.
    if (n > capacity)
    {
        samples += n - capacity;
        stamp += n - capacity;
        n = (int) capacity;
    }

    if (stamp != ring.end.load (std::memory_order_relaxed))
    {
        // A jump on the timeline (or the first run): what came before no longer counts.
        ring.start.store (stamp, std::memory_order_release);
        // Stored after start, while readers load end before start: a reader that sees this new end
        // cannot pair it with the older start.
        ring.end.store (stamp, std::memory_order_release);
    }

    for (int i = 0; i < n; ++i)
        std::atomic_ref<float> (data[(size_t) ((stamp + i) & mask)]).store (samples[i], std::memory_order_relaxed);

    // The end moves once the samples are in place, so a reader that sees the new end also sees the
    // samples below it.
    ring.end.store (stamp + n, std::memory_order_release);
}

// The captures get the run first, at the source's own rate; then it goes into the ring, converted
// where the rates differ. Conversion state lives in the ring without a lock, so runs for one
// channel must come from one thread at a time.
void SourcePipeline::push (int chan, int64_t stamp, const float* samples, int n)
{
    if (! juce::isPositiveAndBelow (chan, getNumChannels()) || n <= 0 || stamp < 0 || stamp > maxStamp)
        return;

    {
        auto& c = *captureTaps;
        std::lock_guard<std::mutex> sl (c.lock);

        for (auto& tap : c.taps)
            tap.second (chan, stamp, samples, n);
    }

    auto& ring = *channels[(size_t) chan];

    if (! converting)
    {
        write (ring, stamp, samples, n);
        return;
    }

    // Pass-through here means that this channel's converter has not been prepared yet, which is
    // the case for channels after the first until their first run.
    if (ring.converter.isPassThrough())
    {
        try
        {
            ring.converter.prepare (sourceRate, dawRate);
        }
        catch (const std::exception&)
        {
            return;   // not reached: the first channel's converter took the same rates
        }
    }

    // True for the first run too, as nextIn starts at -1 and stamps are not negative. The
    // converter's memory of the earlier samples must go, and the output stamp is worked out
    // afresh: at 44100 to 48000 Hz, source stamp 44100 becomes 48000.
    if (stamp != ring.nextIn)
    {
        ring.converter.reset();
        ring.nextOut = (int64_t) std::llround ((double) stamp * dawRate / sourceRate);
    }

    ring.converted.resize ((size_t) ring.converter.getMaxOutput (n));
    const auto produced = ring.converter.process (samples, n, ring.converted.data(), (int) ring.converted.size());
    write (ring, ring.nextOut, ring.converted.data(), produced);
    // Within an unbroken run the output stamp advances by what was really produced. Scaling each
    // stamp anew would round each time and could leave one-sample gaps or overlaps, which write
    // would take for jumps.
    ring.nextOut += produced;
    ring.nextIn = stamp + n;
}

// Missing samples become zeros at their exact place, so the caller's timing holds even when part
// of the range has not arrived or has already been overwritten.
void SourcePipeline::read (int chan, int64_t from, float* dest, int n) const noexcept
{
    if (n <= 0)
        return;

    if (! juce::isPositiveAndBelow (chan, getNumChannels()))
    {
        juce::FloatVectorOperations::clear (dest, n);
        return;
    }

    const auto& ring = *channels[(size_t) chan];
    const auto end = ring.end.load (std::memory_order_acquire);
    // The oldest readable stamp is either where the current run began or one ring length behind
    // the newest sample, whichever is later.
    const auto lo = std::max (ring.start.load (std::memory_order_acquire), end - capacity);
    auto* const data = ring.data.load (std::memory_order_acquire);   // set before any end

    if (data == nullptr)
    {
        juce::FloatVectorOperations::clear (dest, n);
        return;
    }

    // Silence outside [lo, end); inside, the ring's samples, without a range test per sample.
    const auto indexOf = [from, n] (int64_t position)
    {
        // Tested first because the unsigned subtraction below would turn a position before from
        // into a huge distance.
        if (position <= from)
            return 0;

        // position > from: the difference is exact as an unsigned number, whatever the signs.
        const auto distance = (uint64_t) position - (uint64_t) from;
        return distance >= (uint64_t) n ? n : (int) distance;
    };

    // For from = 1000 and n = 512 with samples from 1200 up to 1400, first is 200 and last is 400:
    // 200 zeros, 200 samples, then 112 zeros.
    const auto first = indexOf (lo);
    // end was loaded before start, so a forward jump in between can leave it below lo. The maximum
    // makes that an empty range, and the block is silent.
    const auto last = std::max (first, indexOf (end));

    juce::FloatVectorOperations::clear (dest, first);

    for (int i = first; i < last; ++i)
        dest[i] = std::atomic_ref<float> (data[(size_t) ((from + i) & mask)]).load (std::memory_order_relaxed);

    juce::FloatVectorOperations::clear (dest + last, n - last);
}

void SourcePipeline::readNext (int chan, float* dest, int n) noexcept
{
    if (! juce::isPositiveAndBelow (chan, getNumChannels()))
    {
        juce::FloatVectorOperations::clear (dest, n);
        return;
    }

    auto& ring = *channels[(size_t) chan];
    const auto end = ring.end.load (std::memory_order_acquire);
    const auto lo = std::max (ring.start.load (std::memory_order_acquire), end - capacity);

    // The cursor begins at -1 and can also be overtaken by the writer or left outside by a jump.
    // In each case reading resumes at the oldest sample still held.
    if (ring.readCursor < lo || ring.readCursor > end)
        ring.readCursor = lo;

    const auto available = (int) std::min<int64_t> (n, end - ring.readCursor);
    read (chan, ring.readCursor, dest, available);
    juce::FloatVectorOperations::clear (dest + available, n - available);
    // Zeros filled in for missing samples do not move the cursor, so samples that arrive late are
    // played later instead of being skipped.
    ring.readCursor += available;
}

// Each end starts at 0, so one silent channel holds the result at 0: ends of 4800 and 0 give 0.
// pullAligned relies on this and measures no lateness until every channel has received something.
int64_t SourcePipeline::getEnd() const noexcept
{
    int64_t result = std::numeric_limits<int64_t>::max();

    for (auto& ring : channels)
        result = std::min (result, ring->end.load (std::memory_order_acquire));

    return channels.empty() ? 0 : result;
}

//==============================================================================
class AudioSourceMgr::AudioSourceConnection : public FramedConnection
{
public:
    AudioSourceConnection (AudioSourceMgr& m, int id)
        : FramedConnection (SessionConst::sourceFrameCap), owner (m), sourceId (id)
    {
    }

    ~AudioSourceConnection() override
    {
        // The reader thread calls into this object, so it has to be finished before the members
        // below are destroyed.
        disconnect (-1, juce::InterprocessConnection::Notify::no);
    }

    AudioSourceMgr& owner;
    const int sourceId;

    // Guarded by the manager's lock.
    bool registered = false;
    juce::String name;
    int numChannels = 0;
    double sampleRate = 0.0;
    // Shared, because the reader thread and holders of a ConnectedSource may still use the
    // pipeline after the source is lost or registers again.
    std::shared_ptr<SourcePipeline> pipeline;
    std::atomic<bool> lost { false };

private:
    friend class AudioSourceMgr;
    std::vector<float> scratch;   // L

    void connectionLost() override
    {
        // Set before the manager's lock is requested, so getConnectedSources leaves this source
        // out even while sourceLost is still waiting for the lock.
        lost = true;
        owner.sourceLost (*this);
    }

    void messageReceived (const juce::MemoryBlock& data) override
    {
        SourceAudio::msg_base msg;

        if (! msg.ParseFromArray (data.getData(), (int) data.getSize()))
            return;   // dropped without an answer

        if (msg.id() == SourceAudio::msg_base::REG_REQ)
        {
            const auto& req = msg.register_req();

            // A refused registration gets no reply; closing the socket is the answer.
            if (! owner.registerSource (*this, juce::String::fromUTF8 (req.name().data(), (int) req.name().size()),
                                        req.num_channels(), req.sample_rate()))
                closeSocket();

            return;
        }

        if (msg.id() != SourceAudio::msg_base::AUDIO)
            return;

        // The pipeline is copied under the lock and used outside it, so conversion and capture
        // taps do not hold up the manager. The copy keeps it alive if it is retired in the
        // meantime.
        std::shared_ptr<SourcePipeline> target;
        int channels = 0;

        {
            const juce::ScopedLock sl (owner.lock);

            if (! registered)
                return;

            target = pipeline;
            channels = numChannels;
        }

        const auto& audio = msg.audio();

        if (target == nullptr || ! juce::isPositiveAndBelow (audio.chan(), channels) || audio.daw_sample_number() < 0
            || audio.samples_size() == 0)
            return;

        scratch.resize ((size_t) audio.samples_size());

        for (int i = 0; i < audio.samples_size(); ++i)
        {
            // NaN and infinite samples become silence before they reach the captures, the
            // converter, whose memory they could spoil, or the mix.
            const auto v = audio.samples (i);
            scratch[(size_t) i] = std::isfinite (v) ? v : 0.0f;
        }

        target->push (audio.chan(), audio.daw_sample_number(), scratch.data(), (int) scratch.size());
    }
};

//==============================================================================
AudioSourceMgr::AudioSourceMgr (int p, const std::atomic<double>& rate, const std::atomic<int>& block)
    : dawSampleRate (rate), dawBlockSize (block), port (p)
{
}

AudioSourceMgr::~AudioSourceMgr()
{
    // Listening stops first, which joins the accept thread and the readers, so nobody can register
    // or push any more. The audio thread must have finished with pullAligned by now: the retired
    // pipelines below are dropped without looking at activeReaders.
    stopListening();
    const juce::ScopedLock sl (lock);

    for (auto& t : taps)
        t.pipeline = nullptr;

    retired.clear();
}

//==============================================================================
void AudioSourceMgr::startListening()
{
    requestedPort = port;

    if (isListening())
        return;

    retryListening();
}

// Called by startListening and then by the timer until a bind succeeds. The listener object is
// created once and reused for each attempt.
void AudioSourceMgr::retryListening()
{
    reclaim();

    if (isListening())
    {
        stopTimer();
        return;
    }

    if (listener == nullptr)
        listener = std::make_unique<FramedListener> ([this] { return acceptConnection(); });

    if (listener->beginListening (port, "127.0.0.1"))
    {
        listeningPort = listener->getBoundPort();
        failedAttemptMs = 0;
        // Success ends the streak, so a later failure is logged again and gets its own start time.
        failureLogged = false;
        stopTimer();
        return;
    }

    if (! failureLogged)
    {
        juce::Logger::writeToLog (" AudioSourceMgr failed to listen on port " + juce::String (port) + ", will retry");
        failureLogged = true;
    }

    // The first failure of a streak stays, so that "busy for 3000 ms" can be told.
    if (failedAttemptMs.load() == 0)
        failedAttemptMs = std::max<juce::uint32> (1, juce::Time::getMillisecondCounter());

    // Starting a running timer again would restart its interval, so it is left alone.
    if (! isTimerRunning())
        startTimer (retryMs);
}

void AudioSourceMgr::timerCallback()
{
    retryListening();
}

// The order matters: the timer goes first so that it cannot bind again, then the listener so that
// no connection is added, and then the connections are taken out and destroyed.
void AudioSourceMgr::stopListening()
{
    stopTimer();

    if (listener != nullptr)
        listener->stop();   // joins the accept thread

    listeningPort = 0;

    // Connections are moved here under the lock but destroyed after it is released. Their readers
    // take that lock in messageReceived and sourceLost, so joining them while holding it could
    // deadlock.
    std::vector<std::unique_ptr<AudioSourceConnection>> gone;

    {
        const juce::ScopedLock sl (lock);
        gone = std::move (connections);
        connections.clear();

        for (auto& c : closed)
            gone.push_back (std::move (c));

        closed.clear();

        for (auto& c : gone)
        {
            c->registered = false;

            // The audio thread may be reading through a raw pointer to this pipeline, so it is set
            // aside and not released here.
            if (c->pipeline != nullptr)
                retired.push_back (std::move (c->pipeline));
        }

        // With no connections left, every tap becomes null and the audio thread reads silence.
        publishTaps();
    }

    gone.clear();   // disconnects and joins each reader, outside the lock
    reclaim();
}

void AudioSourceMgr::deliverFrame (FramedConnection& connection, const juce::MemoryBlock& frame)
{
    static_cast<AudioSourceConnection&> (connection).messageReceived (frame);
}

// The connection moves to the closed list and is then deleted by reclaim, so the caller's
// reference must not be used afterwards.
void AudioSourceMgr::loseConnection (FramedConnection& connection)
{
    static_cast<AudioSourceConnection&> (connection).connectionLost();
    reclaim();
}

FramedConnection* AudioSourceMgr::acceptConnection()
{
    // Done before the lock is taken, because it may join readers that are themselves waiting for
    // that lock.
    reclaim();
    const juce::ScopedLock sl (lock);
    // The manager keeps ownership and the listener gets a plain pointer. The new connection counts
    // as a source only after its registration request is accepted.
    connections.push_back (std::make_unique<AudioSourceConnection> (*this, nextSourceId++));
    return connections.back().get();
}

//==============================================================================
juce::String AudioSourceMgr::cleanSourceName (const juce::String& requested)
{
    juce::String result;

    for (auto c : requested.trim())
        if (c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0) && c != '/' && c != '\\' && c != ':')
            result += c;

    // Trimmed again, since removing characters or cutting at the limit can expose a space: "/
    // Bass" leaves " Bass", which becomes "Bass". A cleaned name passes through unchanged, which
    // restoreRouting uses as its test.
    result = result.substring (0, maxNameLength).trim();
    return result.isEmpty() ? juce::String ("Source") : result;
}

// Handles a first registration and a repeated one on the same connection. False makes the caller
// close the socket.
bool AudioSourceMgr::registerSource (AudioSourceConnection& c, const juce::String& requested, int numChannels, double rate)
{
    // A rate of 0 is allowed and stands for the DAW's rate. The finite test is needed separately,
    // because NaN would pass both range comparisons.
    if (numChannels < 1 || numChannels > SessionConst::maxChannels || ! std::isfinite (rate)
        || (rate != 0.0 && (rate < minSourceRate || rate > maxSourceRate)))
        return false;

    const auto base = cleanSourceName (requested);
    const juce::ScopedLock sl (lock);

    // A source that registers again already has its place, and connections that have not
    // registered take none.
    if (! c.registered)
    {
        int count = 0;

        for (auto& other : connections)
            count += other->registered ? 1 : 0;

        if (count >= maxSources)
            return false;
    }

    const auto taken = [this, &c] (const juce::String& name)
    {
        for (auto& other : connections)
            if (other.get() != &c && other->registered && other->name == name)
                return true;

        return false;
    };

    auto name = base;

    // With "Bass" and "Bass (2)" in use, a third "Bass" becomes "Bass (3)". A source's own present
    // name does not count as taken, so it can register again under it.
    for (int k = 2; taken (name); ++k)
        name = base + " (" + juce::String (k) + ")";

    // Built before anything is changed, so rates that cannot be converted leave the routes and the
    // previous registration as they were.
    std::shared_ptr<SourcePipeline> pipeline;

    try
    {
        pipeline = std::make_shared<SourcePipeline> (numChannels, rate, dawSampleRate.load(), dawBlockSize.load());
    }
    catch (const std::exception&)
    {
        return false;
    }

    // Routes refer to sources by name, so those pointing at this source are renamed with it;
    // otherwise a repeated registration would silence them.
    if (c.registered && c.name != name)
        for (auto& r : routes)
            if (r.type == Route::qlSource && r.qlName == c.name)
                r.qlName = name;

    if (c.pipeline != nullptr)
    {
        pipeline->takeOverCaptureTaps (*c.pipeline);
        retired.push_back (std::move (c.pipeline));
    }

    c.registered = true;
    c.name = name;
    c.numChannels = numChannels;
    c.sampleRate = rate;
    c.pipeline = std::move (pipeline);
    // Also connects routes that already named this source while it was absent.
    publishTaps();

    if (c.isConnected() && ! c.lost)
    {
        SourceAudio::msg_base rsp;
        rsp.set_id (SourceAudio::msg_base::REG_RSP);
        // The source is told the name it was given, which can differ from the one it asked for.
        rsp.mutable_register_rsp()->set_name (name.toStdString());
        rsp.mutable_register_rsp()->set_source_id (c.sourceId);
        const auto bytes = rsp.SerializeAsString();
        c.sendFrame (bytes.data(), bytes.size());
    }

    return true;
}

// Runs on the lost connection's own reader thread. The routes keep the source's name, so the same
// source takes up its channels again when it returns.
void AudioSourceMgr::sourceLost (AudioSourceConnection& c)
{
    const juce::ScopedLock sl (lock);
    c.registered = false;

    if (c.pipeline != nullptr)
        retired.push_back (std::move (c.pipeline));

    for (auto it = connections.begin(); it != connections.end(); ++it)
    {
        if (it->get() == &c)
        {
            closed.push_back (std::move (*it));   // deleted later, off its own reader thread
            connections.erase (it);
            break;
        }
    }

    publishTaps();
}

// Must not run on a connection's own reader thread, which would then wait for itself, nor while
// the lock is held. The list is declared outside the locked block so that the connections are
// destroyed after the lock is released.
void AudioSourceMgr::reclaim()
{
    std::vector<std::unique_ptr<AudioSourceConnection>> gone;

    {
        const juce::ScopedLock sl (lock);
        gone = std::move (closed);
        closed.clear();

        // Pipelines leave once no audio-thread read can still hold them.
        if (! retired.empty() && activeReaders.load() == 0)
            retired.clear();
    }
}

std::vector<AudioSourceMgr::ConnectedSource> AudioSourceMgr::getConnectedSources() const
{
    const juce::ScopedLock sl (lock);
    std::vector<ConnectedSource> result;

    for (auto& c : connections)
        if (c->registered && ! c->lost)
            result.push_back ({ c->sourceId, c->name, c->numChannels,
                                c->sampleRate > 0.0 ? c->sampleRate : dawSampleRate.load(), c->pipeline });

    return result;
}

//==============================================================================
AudioSourceMgr::Route AudioSourceMgr::getRoute (int ch) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (ch, SessionConst::maxChannels) ? routes[(size_t) ch] : Route();
}

std::array<AudioSourceMgr::Route, SessionConst::maxChannels> AudioSourceMgr::getRoutes() const
{
    const juce::ScopedLock sl (lock);
    return routes;
}

void AudioSourceMgr::setRoute (int ch, const Route& route)
{
    if (! juce::isPositiveAndBelow (ch, SessionConst::maxChannels))
        return;

    const juce::ScopedLock sl (lock);
    routes[(size_t) ch] = route;
    // Any explicit choice ends the default state, even one equal to the default route.
    defaultRouteCount = -1;

    // The other channels' taps still match their routes and the sources.
    publishTap (ch);
    publishTrackRouted();
}

void AudioSourceMgr::resetRoutes (int numDawInputs)
{
    const juce::ScopedLock sl (lock);

    // With two DAW inputs, channels 0 and 1 take inputs 0 and 1 and the others take nothing.
    for (int i = 0; i < SessionConst::maxChannels; ++i)
        routes[(size_t) i] = i < numDawInputs ? Route { Route::dawInput, i, {}, -1 } : Route();

    defaultRouteCount = juce::jlimit (0, SessionConst::maxChannels, numDawInputs);
    publishTaps();
}

juce::ValueTree AudioSourceMgr::saveRouting() const
{
    const auto copy = getRoutes();
    juce::ValueTree state ("qlRouting");

    for (auto& r : copy)
    {
        juce::ValueTree route ("route");
        route.setProperty ("type", r.type, nullptr);
        route.setProperty ("dawIdx", r.dawIdx, nullptr);
        route.setProperty ("qlName", r.qlName, nullptr);
        route.setProperty ("qlChanIdx", r.qlChanIdx, nullptr);
        state.appendChild (route, nullptr);
    }

    return state;
}

// A state of another type changes nothing. Otherwise all routes are replaced: the child's position
// is the channel, and missing or invalid entries become "none".
void AudioSourceMgr::restoreRouting (const juce::ValueTree& state)
{
    if (! state.hasType ("qlRouting"))
        return;

    std::array<Route, SessionConst::maxChannels> restored {};

    for (int i = 0; i < SessionConst::maxChannels && i < state.getNumChildren(); ++i)
    {
        const auto node = state.getChild (i);
        const auto type = (int) node.getProperty ("type", 0);
        const auto dawIdx = (int) node.getProperty ("dawIdx", -1);
        const auto name = node.getProperty ("qlName").toString();
        const auto chan = (int) node.getProperty ("qlChanIdx", -1);

        if (type == Route::dawInput && juce::isPositiveAndBelow (dawIdx, SessionConst::maxChannels))
            restored[(size_t) i] = { Route::dawInput, dawIdx, {}, -1 };
        else if (type == Route::qlSource && name.isNotEmpty() && cleanSourceName (name) == name
                 && juce::isPositiveAndBelow (chan, SessionConst::maxChannels))
            restored[(size_t) i] = { Route::qlSource, -1, name, chan };
    }

    const juce::ScopedLock sl (lock);
    routes = restored;
    defaultRouteCount = -1;
    publishTaps();
}

void AudioSourceMgr::publishTaps()
{
    // Lock held.
    for (int ch = 0; ch < SessionConst::maxChannels; ++ch)
        publishTap (ch);

    publishTrackRouted();
}

void AudioSourceMgr::publishTap (int ch)
{
    // Lock held.
    const auto& r = routes[(size_t) ch];
    SourcePipeline* pipeline = nullptr;
    int chan = 0;

    if (r.type == Route::qlSource)
    {
        // A route whose source is absent, or has too few channels, gets a null tap and plays
        // silence until a later publish finds a match.
        for (auto& c : connections)
            if (c->registered && c->name == r.qlName && juce::isPositiveAndBelow (r.qlChanIdx, c->numChannels))
            {
                pipeline = c->pipeline.get();
                chan = r.qlChanIdx;
                break;
            }
    }

    // Stored before the pipeline, so a reader that sees the new pipeline also sees its channel.
    // The old pipeline may briefly meet the new channel, which its range check covers.
    taps[(size_t) ch].chan = chan;
    taps[(size_t) ch].pipeline = pipeline;
}

void AudioSourceMgr::publishTrackRouted()
{
    // Lock held.
    trackRouted = std::any_of (routes.begin(), routes.end(), [] (const Route& r) { return r.type == Route::qlSource; });
}

//==============================================================================
void AudioSourceMgr::pullAligned (int ch, const Route& route, float* dest, int n, const PlayState& play, int offset) noexcept
{
    juce::ignoreUnused (route);

    if (n <= 0)
        return;

    if (! juce::isPositiveAndBelow (ch, SessionConst::maxChannels))
    {
        juce::FloatVectorOperations::clear (dest, n);
        return;
    }

    transportRunning.store (play.isPlaying, std::memory_order_relaxed);
    // Counted before the pointer is loaded. reclaim looks at the count after the taps have been
    // changed, so when it finds zero, a later read can only load a current pointer.
    activeReaders.fetch_add (1);
    auto& tap = taps[(size_t) ch];
    auto* pipeline = tap.pipeline.load();

    // Decided at the first part of a block and kept for the rest. Comparing again at a later
    // offset would find the same position and take a moving block for a standing one.
    if (play.hasPosition && offset == 0)
    {
        // A stopped transport whose position does not move on (the host gives the same one
        // block after block) stands: its blocks are not on the timeline, and their lateness
        // says nothing about the next playback.
        tap.standing = ! play.isPlaying && play.timeInSamples == tap.blockPosition;
        tap.blockPosition = play.timeInSamples;
    }

    if (pipeline == nullptr)
    {
        juce::FloatVectorOperations::clear (dest, n);
    }
    else if (play.hasPosition && tap.standing)
    {
        // What the shift still held back at the stop follows, once.
        const auto m = (int) juce::jlimit<int64_t> (0, n, tap.dueEnd - tap.nextStamp);
        // With a shift of 1024 and blocks of 512, playback ending at 10240 leaves nextStamp at
        // 9216. The first stopped block, at position 10240, reads up to 9728; the next, standing,
        // hands out the last 512 samples, and after that m is 0.
        pipeline->read (tap.chan.load(), tap.nextStamp, dest, m);
        juce::FloatVectorOperations::clear (dest + m, n - m);
        tap.nextStamp += m;
    }
    else if (play.hasPosition)
    {
        const auto position = play.timeInSamples + offset;
        // At position 96000 with a shift of 1024, reading starts at stamp 94976, which gives late
        // samples that much more time to arrive.
        const auto from = position - shift.load();
        pipeline->read (tap.chan.load(), from, dest, n);
        tap.nextStamp = from + n;

        if (play.isPlaying)
            tap.dueEnd = position + n;

        // How much of this block had not yet arrived, before any shift. Nothing received yet,
        // or a gap of more than a second (a jump on the timeline), says nothing about it.
        const auto end = pipeline->getEnd();
        // A block of 512 at 96000 with samples received up to 95800 is 712 late; a source running
        // ahead gives a negative value.
        const auto lateness = position + n - end;

        if (end > 0 && lateness <= (int64_t) dawSampleRate.load (std::memory_order_relaxed))
        {
            // Keeps the largest lateness. remeasureShift may take the value out at the same
            // moment, and the compare-exchange loop then tries again with the fresh one.
            auto seen = latenessSinceMeasure.load();

            while (lateness > seen && ! latenessSinceMeasure.compare_exchange_weak (seen, lateness)) {}
        }
    }
    else
    {
        pipeline->readNext (tap.chan.load(), dest, n);
    }

    // Must follow the last use of the pipeline, since a count of zero lets reclaim free it.
    activeReaders.fetch_sub (1);
}

void AudioSourceMgr::remeasureShift()
{
    reclaim();

    const auto now = juce::Time::getMillisecondCounter();
    // Takes the largest value since the last call and resets it in one step, so no measurement
    // from the audio thread is lost in between.
    const auto measured = latenessSinceMeasure.exchange (noLateness);

    if (measured != noLateness)
        latenessHistory.emplace_back (now, measured);

    latenessHistory.erase (std::remove_if (latenessHistory.begin(), latenessHistory.end(),
                                           [now] (const auto& e) { return now - e.first > latenessWindowMs; }),
                           latenessHistory.end());

    if (! trackRouted.load())
    {
        // Nothing routed: what was measured before says nothing about the next route.
        pendingShift = 0;
        latenessHistory.clear();
    }
    else if (! latenessHistory.empty())
    {
        // Starting at zero means that sources running ahead need no shift.
        int64_t worst = 0;

        for (auto& e : latenessHistory)
            worst = std::max (worst, e.second);

        const auto block = (int64_t) std::max (1, dawBlockSize.load());
        // Rounds up to whole blocks: a worst lateness of 712 with blocks of 512 gives 1024, while
        // 512 stays 512. When nothing was measured within the window, the previous pendingShift
        // stands.
        pendingShift = (worst + block - 1) / block * block;
    }

    // During playback the new shift waits in pendingShift, because changing it between blocks
    // would repeat or skip samples.
    if (! transportRunning.load())
        shift = pendingShift.load();
}

// Measures nothing itself: it adopts the result of the last remeasureShift even while the
// transport runs, so the read position may jump.
void AudioSourceMgr::applyShiftNow()
{
    shift = pendingShift.load();
}
