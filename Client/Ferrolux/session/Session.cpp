/*
 * Ties the client's connection, audio stream, rack and account data together. Timers and other
 * threads hand their work to one session thread through post(), and that thread runs it piece by
 * piece. Getters copy text and lists out under short locks, so callers hold no reference into
 * shared state. The live rack tree is mirrored into a snapshot, from which prices and channel
 * counts are worked out. Changes of delay, sample rate, block size or channel count end in
 * reset(), which rebuilds the stream and announces it to the server when connected. Shutdown
 * follows a strict order, given in the destructor.
 */
#include "session/Session.h"

#include "MessageIds.h"
#include "infra/Paths.h"
#include "infra/SafeNames.h"

#include "ClientAudioIntf.pb.h"

#include <boost/asio/post.hpp>

#include <cmath>

//==============================================================================
/** Runs the event queue; an error escaping a handler is logged, the link is closed and the
    queue runs on. */
class Session::SessionThread : public juce::Thread
{
public:
    explicit SessionThread (Session& s) : juce::Thread ("Session"), owner (s) {}

    void run() override
    {
        // An exception from a handler leaves io.run(), and asio allows run() to be called again
        // directly afterwards, so the loop continues with the handlers still queued.
        while (! threadShouldExit())
        {
            try
            {
                owner.io.run();
                // The work guard keeps run() from returning on an empty queue, so a normal return
                // means that the destructor has released the guard or stopped the queue.
                return;   // stopped
            }
            catch (const std::exception& e)
            {
                juce::Logger::writeToLog (" ERROR, " + sanitiseForLog (e.what()));
            }
            catch (...)
            {
                juce::Logger::writeToLog (" ERROR, unknown error on the session thread");
            }

            owner.closeLink();
        }
    }

private:
    Session& owner;
};


//==============================================================================
namespace
{
    // A default-constructed File stands for an option that was not set.
    juce::File orDefault (const juce::File& f, juce::File fallback)
    {
        return f == juce::File() ? fallback : f;
    }
}

Session::Session (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& tree, const SessionOptions& o)
    : AudioParameter (tree),
      FramedConnection (SessionConst::serverFrameCap),
      processor (p),
      parameterTree (tree),
      options (o),
      settings (orDefault (o.userDataDir, Paths::userSupportDir())),
      presets (orDefault (o.commonDataDir, Paths::commonSupportDir()), orDefault (o.userDataDir, Paths::userSupportDir())),
      pool (SessionConst::poolThreads, "Pool"),
      liveness (std::make_shared<Liveness>()),
      livenessToken (liveness)
{
    const auto wrapper = o.wrapperType.value_or (p.wrapperType);
    standaloneWrapper = wrapper == juce::AudioProcessor::wrapperType_Standalone;
    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapper);
    juce::PluginHostType hostType;
    hostDescription = o.hostDescription.isNotEmpty() ? o.hostDescription : juce::String (hostType.getHostDescription());
    // A host description given in the options also decides the Logic test, so that both answers
    // refer to the same host.
    logicHost = o.hostDescription.isNotEmpty() ? o.hostDescription.containsIgnoreCase ("Logic") : hostType.isLogic();

    delayMs = UserSettings::delayMsForId (settings.getIntValue ("delaySize"));
    // Without this guard io.run() would return as soon as the queue was empty, and the session
    // thread would end.
    workGuard.emplace (io.get_executor());

    Sender::Callbacks callbacks;
    callbacks.writeFrame = [this] (const void* data, size_t size) { return sendFrame (data, size); };
    // Posted, so that the failure is handled on the session thread and not inside the sender's own
    // call.
    callbacks.writeFailed = [this] { post ([this] { sendWriteFailed(); }); };
    callbacks.closeSocket = [this] { closeSocket(); };
    sender = std::make_shared<Sender> (std::move (callbacks), o.senderWatchdogMs);
    createFileStore();
    sourceMgr = std::make_unique<AudioSourceMgr> (o.sourcePort, dawSampleRate, dawBlockSize);
    sourceMgr->resetRoutes (isStandalone() ? 0 : numDawInputs.load());

    website = std::make_unique<WebsiteClient> (WebsiteConfig::fromStrings (o.websiteBase, o.websiteCredential));

    uiState = std::make_unique<juce::XmlElement> ("top");
    uiState->createNewChildElement ("RackA");
    uiState->createNewChildElement ("RackB");
    uiState->createNewChildElement ("schedule");

    // The timer callbacks only queue work, which keeps the session's state on the session thread.
    // The ping tests the connection state when its work runs, not when the timer fires, so a link
    // lost in between gets no ping.
    tickTimer = std::make_unique<PostTimer> ([this] { post ([this] { tick(); }); });
    pingTimer = std::make_unique<PostTimer> ([this] { post ([this] { if (connectionState == 2) sendPing(); }); });
    grantTimer = std::make_unique<PostTimer> ([this]
    {
        // Stopped before the work is queued, which makes the grant timeout fire once per start.
        grantTimer->stopTimer();
        post ([this] { handleGrantTimeout(); });
    });

    TimestampLogger::makeCurrent (log);
    applyLogSettings();

    // Started after the sender, the source manager, the website client and the timers exist,
    // because queued work may reach into them.
    sessionThread = std::make_unique<SessionThread> (*this);
    sessionThread->startThread();

    if (o.fetchServerListAtStart)
        pool.addJob ([this] { fetchServerList(); });
}

Session::~Session()
{
    destroying = true;

    {
        // The empty locked section closes a gap: a job that has tested the flag under this lock,
        // but is not waiting yet, would otherwise miss the notify below and sleep on.
        const std::lock_guard<std::mutex> sl (lossLock);   // a connect job checks the flag under it
    }

    lossHandled.notify_all();
    // First its listener and readers stop; the object itself stays until the session thread has
    // ended, since a tick or a reset still running there reaches into it.
    sourceMgr->stopListening();
    // From here on, callbacks that postToMessageThread() has queued find their token expired and
    // skip their work.
    liveness.reset();

    stopTimers();
    website->cancelAll();
    abortConnects();
    pool.removeAllJobs();   // without a time limit: every job's blocking call is cancelled above

    // The link goes first, so that nothing running on the session thread can stay blocked on the
    // socket; then the thread is waited for until its current piece of work ends. A thread ended
    // by force in the middle of a tick or a reset would leave its locks held and its state torn.
    FramedConnection::disconnect (-1, juce::InterprocessConnection::Notify::no);
    workGuard.reset();
    // Handlers still in the queue are not run any more; only the one in progress is finished.
    io.stop();
    sessionThread->signalThreadShouldExit();

    // The time limit only decides when the delay is logged. The second wait has none, since the
    // members released below must not go while the thread can still use them.
    if (! sessionThread->waitForThreadToExit (SessionConst::sessionThreadStopMs))
    {
        juce::Logger::writeToLog (" session thread still busy at shut-down, waiting for it");
        sessionThread->waitForThreadToExit (-1);
    }

    sourceMgr.reset();
    clearCaptures();
    cfsMgr.reset();   // stops a running upload; nothing on the session thread needs it now

    sender->stop();

    if (liveRack.isValid())
        liveRack.removeListener (this);

    TimestampLogger::releaseCurrent (log);
}

//==============================================================================
void Session::post (std::function<void()> work)
{
    // A std::exception ends here, with the link closed and the queue intact. Anything else that is
    // thrown passes on to SessionThread::run(), which does the same.
    boost::asio::post (io, [this, w = std::move (work)]
    {
        try
        {
            w();
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (" ERROR, " + sanitiseForLog (e.what()));
            closeLink();
        }
    });
}

void Session::postToMessageThread (std::function<void()> work)
{
    // An executor from the options takes the place of the message thread and gets the work without
    // the liveness test.
    if (options.treeExecutor != nullptr)
    {
        options.treeExecutor (std::move (work));
        return;
    }

    // The callback carries its own weak pointer, so it can tell that the session is gone without
    // touching the session.
    std::weak_ptr<Liveness> alive = livenessToken;
    juce::MessageManager::callAsync ([alive, w = std::move (work)]
    {
        if (! alive.expired())
            w();
    });
}

void Session::attachStateTree()
{
    // The listener moves from the old "rack" node to the current one, so this must be called again
    // after the state tree has been replaced; otherwise the snapshot would go on following the old
    // node.
    if (liveRack.isValid())
        liveRack.removeListener (this);

    liveRack = parameterTree.state.getChildWithName ("rack");

    if (liveRack.isValid())
        liveRack.addListener (this);

    updateRackSnapshot();

    // A host without the editor (a headless DAW, the demo) has no button to press: with the
    // switch on, the instance logs in and connects by itself, once.
    if (options.connectAtStart && ! connectQueuedAtStart && options.websiteBase.isNotEmpty())
    {
        connectQueuedAtStart = true;
        pool.addJob ([this] { connectToServer(); });
    }
}

void Session::closeLink()
{
    // With a sink in the options this does nothing, so the error paths that call it then only log.
    if (options.sink != nullptr)
        return;

    closeSocket();
}

//==============================================================================
juce::String Session::getStatusText() const
{
    const juce::ScopedLock sl (sessionLock);
    return statusText;
}

void Session::setStatusText (const juce::String& text)
{
    const juce::ScopedLock sl (sessionLock);
    statusText = text;
}

juce::String Session::getAccountMessage() const
{
    const juce::ScopedLock sl (sessionLock);
    return accountMessage;
}

void Session::setAccountMessage (const juce::String& text)
{
    const juce::ScopedLock sl (sessionLock);
    accountMessage = text;
}

juce::String Session::getServerName() const
{
    const juce::ScopedLock sl (sessionLock);
    return serverName;
}

std::vector<Subscription> Session::getSubscriptions() const
{
    const juce::ScopedLock sl (sessionLock);
    return subscriptions;
}

std::vector<TimeBankEntry> Session::getTimeBank() const
{
    const juce::ScopedLock sl (sessionLock);
    return timeBank;
}

bool Session::hasFileSetPermission() const
{
    const juce::ScopedLock sl (sessionLock);
    return fileSetPermission;
}

//==============================================================================
std::shared_ptr<Equip> Session::getEquip (const EquipMap& map, int equipId)
{
    // Refused before the lookup, so callers can pass the left or right property of a rack position
    // unchecked and get null for an empty side.
    if (equipId < 0 || equipId == SessionConst::noUnit)
        return {};

    const auto it = map.find (equipId);
    return it != map.end() ? it->second : nullptr;
}

std::shared_ptr<Equip> Session::getEquip (int equipId) const
{
    const juce::ScopedLock sl (equipLock);
    return getEquip (equipMap, equipId);
}

EquipMap Session::getEquipMap() const
{
    const juce::ScopedLock sl (equipLock);
    return equipMap;
}

std::vector<std::shared_ptr<Equip>> Session::getEquipList() const
{
    const juce::ScopedLock sl (equipLock);
    return equipList;
}

ChainMap Session::getChainMap() const
{
    const juce::ScopedLock sl (equipLock);
    return chainMap;
}

juce::ValueTree Session::makeRackPosition (int left, int right) const
{
    // Link is 1 only when the same mono unit is on both sides. With unit 12 left and right it is 1
    // if the unit has one channel; units 12 and 13, a stereo unit or an unknown id give 2.
    int link = 2;

    if (left != SessionConst::noUnit && left == right)
        if (auto unit = getEquip (left))
            if (unit->channels == 1)
                link = 1;

    juce::ValueTree position ("position");
    position.setProperty ("left", left, nullptr);
    position.setProperty ("right", right, nullptr);
    position.setProperty ("link", link, nullptr);
    position.setProperty ("mid_side", 1, nullptr);
    position.setProperty ("gain_left", 0, nullptr);
    position.setProperty ("gain_right", 0, nullptr);
    position.setProperty ("gain_link", true, nullptr);
    position.setProperty ("mix", 1, nullptr);
    position.setProperty ("in", true, nullptr);
    position.setProperty ("bypass", false, nullptr);
    position.setProperty ("analog", false, nullptr);
    position.setProperty ("initialized", false, nullptr);
    return position;
}

juce::ValueTree Session::getRackTree()
{
    return parameterTree.state.getChildWithName ("rack");
}

//==============================================================================
// Subscription matching

namespace
{
    struct DeviceCounts
    {
        std::map<juce::String, int> perTier;

        explicit DeviceCounts (const std::vector<Subscription>& subs)
        {
            // Subscriptions of one tier add up, and a negative device count adds nothing. With two
            // "Pro" entries of 2 and 1 devices, take ("Pro") succeeds three times and then fails.
            for (const auto& s : subs)
                perTier[s.level] += juce::jmax (0, s.devices);
        }

        bool take (const juce::String& tier)
        {
            auto it = perTier.find (tier);

            if (it == perTier.end() || it->second <= 0)
                return false;

            --it->second;
            return true;
        }
    };

    float hourlyPrice (const Equip& e)
    {
        // Credits per hour: 20 minutes per credit gives 3. With 0 there is no price, and the unit
        // adds nothing to a total.
        const auto mpc = e.minutesPerCredit.load();
        return mpc != 0.0f ? 60.0f / mpc : 0.0f;
    }
}

float Session::matchSubscriptionDevices (std::vector<std::shared_ptr<Equip>> units) const
{
    DeviceCounts devices (getSubscriptions());
    float total = 0.0f;

    // Each unit uses up one device of its tier while there are any; the rest are charged. The
    // order of the list matters: with one "Pro" device and "Pro" units at 3 and 5 credits an hour,
    // the total is 5 if the cheaper one comes first and 3 if it comes second.
    for (const auto& u : units)
        if (u != nullptr && ! devices.take (u->getLevel()))
            total += hourlyPrice (*u);

    return total;
}

float Session::matchRackSubscriptionDevices() const
{
    std::vector<int> ids;

    {
        const juce::ScopedLock sl (sessionLock);

        for (const auto& position : rackSnapshot)
            for (auto side : { "left", "right" })
            {
                const int id = position.getProperty (side, SessionConst::noUnit);

                // A unit that is on both sides or in several positions counts once, so it uses one
                // device and is charged once.
                if (id != SessionConst::noUnit && std::find (ids.begin(), ids.end(), id) == ids.end())
                    ids.push_back (id);
            }
    }

    std::vector<std::shared_ptr<Equip>> units;

    for (auto id : ids)
        if (auto u = getEquip (id))
            units.push_back (u);

    return matchSubscriptionDevices (units);
}

std::vector<ScheduleEntry> Session::matchScheduleSubscriptionDevices (std::vector<std::shared_ptr<Equip>> units,
                                                                      int64_t startS, int64_t endS) const
{
    DeviceCounts devices (getSubscriptions());
    bool newUser = false;

    {
        const juce::ScopedLock sl (sessionLock);
        newUser = recentlyRegistered;
    }

    // An end before the start counts as a period of zero.
    const auto period = juce::jmax ((int64_t) 0, endS - startS);
    std::vector<ScheduleEntry> entries;

    for (const auto& u : units)
    {
        // Skipped units use up no device and get no entry, so the result can be shorter than the
        // list passed in; match entries by bookingId, not by index.
        if (u == nullptr || (u->newUserExempt && newUser))
            continue;

        ScheduleEntry e;
        e.bookingId = u->bookingId;
        e.start = startS;
        e.end = endS;

        // The cheapest cover is tried first: a subscription device, then the unit's time bank,
        // then the price.
        if (devices.take (u->getLevel()))
        {
            e.price = 0.0f;
        }
        else if (u->timeBankSecs.load() > period)
        {
            // The time bank has to exceed the period: 3600 seconds do not cover a full hour, 3601
            // do. freeSeconds carries the length booked this way.
            e.price = 0.0f;
            e.freeSeconds = (int32_t) juce::jmin (period, (int64_t) std::numeric_limits<int32_t>::max());
        }
        else
        {
            // The division counts whole quarter hours: with a base cost of 2 and a slot cost of
            // 0.5, an hour gives 2 + 4 * 0.5 = 4, and 40 minutes count as two slots, giving 3.
            e.price = (float) (u->resBaseCost + u->resSlotCost * (double) (period / (15 * 60)));
        }

        entries.push_back (e);
    }

    return entries;
}

//==============================================================================
// Live rack snapshot

void Session::updateRackSnapshot()
{
    // A ValueTree is a reference to shared data, so each position is copied deeply; readers on
    // other threads then never touch the live tree. The copies are made before the lock is taken,
    // which is held just for the swap.
    std::vector<juce::ValueTree> copy;

    if (liveRack.isValid())
        for (const auto& position : liveRack)
            copy.push_back (position.createCopy());

    const juce::ScopedLock sl (sessionLock);
    rackSnapshot = std::move (copy);
}

// A ValueTree listener also hears of changes below its node, so editing one property of one
// position arrives here, and the whole snapshot is renewed.
void Session::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) { updateRackSnapshot(); }
void Session::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)              { updateRackSnapshot(); }
void Session::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)       { updateRackSnapshot(); }
void Session::valueTreeChildOrderChanged (juce::ValueTree&, int, int)               { updateRackSnapshot(); }
void Session::valueTreeRedirected (juce::ValueTree&)                                { updateRackSnapshot(); }

//==============================================================================
// Stream

void Session::reset (int type)
{
    juce::Logger::writeToLog (" reset, type: " + juce::String (type));

    // Type 1 also throws away audio that the sender still has queued; other types leave it queued.
    if (type == 1)
        sender->purgeAudio();

    {
        // The server hears of the new epoch before any of its audio: the audio thread, which
        // feeds the encoders, stays out while this lock is held.
        const ScopedAudioGate sl (audioLock);
        rebuildStream();

        // Without a connection the stream is rebuilt locally and nothing is announced. While a
        // server job runs, the announcement is put off by holdStreamStartForJob().
        if (connectionState == 2 && ! holdStreamStartForJob())
        {
            sendClientInfo();
            sendCodec();
        }
    }

    sendActionMessage (SessionText::sessionReset);
}

void Session::setDelaySize (int delayId)
{
    const auto old = settings.getIntValue ("delaySize");

    if (delayId == old)
        return;

    juce::Logger::writeToLog (" set delay, old: " + juce::String (old) + ", new: " + juce::String (delayId));
    settings.setValue ("delaySize", delayId);
    // Stored first, because the latency reported to the host below is calculated from it.
    delayMs = UserSettings::delayMsForId (delayId);

    configureLocalDelay();
    processor.setLatencySamples (getLatencySamples());
    reset (0);
}

void Session::setFormat (int formatId)
{
    const auto old = settings.getIntValue ("format");

    if (formatId == old)
        return;

    juce::Logger::writeToLog (" set codec, old: " + juce::String (old) + ", new: " + juce::String (formatId));
    settings.setValue ("format", formatId);

    // When not connected, the choice is just saved.
    if (connectionState == 2)
        changeCodec();
}

void Session::applyConnDelay (bool enable)
{
    // The extra delay may take up at most half of the set delay: with 200 ms set, a connDelayMs of
    // 150 becomes 100.
    extraConnDelayMs = enable ? juce::jlimit (0, (int) (delayMs.load() / 2.0), settings.getIntValue ("connDelayMs")) : 0;
}

int Session::getLatencySamples() const
{
    return (int) std::lround (delayMs.load() * dawSampleRate.load() / 1000.0);
}

int Session::getSamplesToBuffer() const
{
    const auto rate = dawSampleRate.load();
    const auto block = juce::jmax (1, dawBlockSize.load());
    // Half the delay plus the extra part, rounded down to whole blocks. For 100 ms at 44100 Hz
    // with blocks of 512, 2205 samples are wanted, which gives 4 blocks or 2048 samples.
    const auto wanted = (delayMs.load() / 2.0 + extraConnDelayMs) * rate / 1000.0;
    auto samples = (int) std::floor (wanted / block) * block;
    // Leaves at least one block of the latency unbuffered. The lower limit of one block wins over
    // this: 10 ms at 44100 Hz is 441 samples, less than a block of 512, and the result is still
    // 512.
    samples = juce::jmin (samples, getLatencySamples() - block);
    return juce::jmax (block, samples);
}

int Session::getRackChannelCount() const
{
    int left = SessionConst::noUnit, right = SessionConst::noUnit;
    bool any = false;

    {
        const juce::ScopedLock sl (sessionLock);

        if (! rackSnapshot.empty())
        {
            // Only the first rack position counts here.
            any = true;
            left = rackSnapshot.front().getProperty ("left", SessionConst::noUnit);
            right = rackSnapshot.front().getProperty ("right", SessionConst::noUnit);
        }
    }

    int count = 0;

    if (any)
    {
        if (auto l = getEquip (left))
            count += l->channels;

        // A unit on both sides is counted once.
        if (right != left)
            if (auto r = getEquip (right))
                count += r->channels;
    }

    // Up to two channels, an empty rack included, the DAW's input count is used. Two stereo units
    // side by side give 4, which is returned as it is.
    return count <= 2 ? numDawInputs.load() : count;
}

AudioLinkState Session::getAudioLinkState (int position) const
{
    if (position < 0 || position >= reportedLinkPositions.load())
        return {};

    AudioLinkState state;

    {
        const juce::SpinLock::ScopedLockType sl (linkLock);
        state = audioLinks[(size_t) position];
    }

    // While nothing plays or bounces the stored readings are out of date, so they are blanked and
    // just analogAvailable is passed on.
    if (! isPlayingNow() && ! isBouncingNow())
        return { 0.0f, 0.0f, false, false, state.analogAvailable };

    return state;
}

bool Session::isServerJobActive() const noexcept
{
    return jobActive.load() || jobOverride.load() || ftrtActive.load();
}

// True tells the caller to leave out CLIENT_INFO and SET_CODEC, as reset() does; the flag set here
// records that they are still owed.
bool Session::holdStreamStartForJob()
{
    // The send path drops a new epoch's CLIENT_INFO and SET_CODEC while a job runs, and the
    // server would then never confirm the stream: the epoch is started again when the job ends.
    if (! isServerJobActive())
        return false;

    streamStartHeld = true;
    return true;
}

juce::String Session::getTimeWarning() const
{
    auto mmss = [] (int seconds)
    {
        seconds = juce::jmax (0, seconds);
        return juce::String::formatted ("%02d:%02d", seconds / 60, seconds % 60);
    };

    const auto cost = costPerHour.load();

    if (connectionState == 2 && cost > 0.0f)
    {
        // With 2 credits left at 30 an hour this is 2 / 30 * 3600 = 240 seconds, shown as 04:00. A
        // cost of 0 has been ruled out above, and this warning takes precedence over the idle one.
        const auto secondsLeft = credits.load() / cost * 3600.0f;

        if (secondsLeft < 300.0f)
            return "Low credits, device removal: " + mmss ((int) secondsLeft);
    }

    if (settings.getValue ("enableIdleTimeout") == "yes" && idleReceivedMs != 0)
    {
        const auto since = (int) ((juce::Time::getMillisecondCounter() - idleReceivedMs) / 1000);
        // With removalSecs at 600 and 500 seconds gone, 100 are left and 01:40 is shown. Once the
        // time has passed the value is negative, and mmss() shows 00:00.
        const auto left = removalSecs - since;

        if (left < 120)
            return ": idle, device removal: " + mmss (left);
    }

    return {};
}

juce::String Session::getNoticeText() const
{
    const juce::SpinLock::ScopedLockType sl (noticeLock);
    return noticeText;
}

//==============================================================================
// Channels and playback

void Session::setChannelFile (int ch, const juce::String& path)
{
    if (! juce::isPositiveAndBelow (ch, SessionConst::maxChannels))
        return;

    const juce::ScopedLock sl (sessionLock);
    channelFiles[(size_t) ch] = path;
    // Set under the same lock as the path, so the two agree; an empty path clears the channel.
    channelHasFile[(size_t) ch] = path.isNotEmpty();
}

juce::String Session::getChannelFile (int ch) const
{
    if (! juce::isPositiveAndBelow (ch, SessionConst::maxChannels))
        return {};

    const juce::ScopedLock sl (sessionLock);
    return channelFiles[(size_t) ch];
}

void Session::setChannelNames (const juce::StringArray& names)
{
    const juce::ScopedLock sl (sessionLock);
    channelNames = names;
    // The second argument is a count. It may reach past the end, since JUCE clips the range, so
    // everything from maxChannels on is removed and a shorter list stays as it is.
    channelNames.removeRange (SessionConst::maxChannels, channelNames.size());
}

juce::StringArray Session::getChannelNames() const
{
    const juce::ScopedLock sl (sessionLock);
    return channelNames;
}

bool Session::isPlayingNow() const noexcept
{
    return isStandalone() ? standalonePlaying.load() : playing.load();
}

void Session::stampActivity()
{
    lastActivityMs = juce::Time::currentTimeMillis();
}

//==============================================================================
// Host facts

bool Session::isStandalone() const noexcept
{
    return standaloneWrapper.load();
}

juce::String Session::getWrapperTypeName() const
{
    return wrapperTypeName;
}

juce::String Session::getHostDescription() const
{
    return hostDescription;
}

void Session::applyLogSettings()
{
    if (settings.getValue ("logToFile") == "yes")
        log.setLogFile (juce::File (settings.getValue ("logFileName")), 16384);
    else
        log.closeFile();
}

//==============================================================================
// Audio entry points

void Session::prepare (double sampleRate, int blockSize, int numIns, int numOuts)
{
    // exchange() stores the new value and returns the old one in a single step, so the comparison
    // below uses exactly the value that was replaced.
    const auto oldRate = dawSampleRate.exchange (sampleRate);
    const auto oldBlock = dawBlockSize.exchange (blockSize);

    // The first prepare of an instance that is not connected has no stream to restart. Once
    // connected, the grant has configured the stream with what was known then (the defaults when
    // the host had not prepared yet), so any change restarts it. The new figures are stored
    // before the connection state is read: a grant that the check misses configures with them.
    const bool first = ! preparedOnce.exchange (true);
    const bool changed = (sampleRate != oldRate || blockSize != oldBlock)
                      && (! first || connectionState.load() != 0);

    // Deals with changed channel counts itself, including the restart they need; the check at the
    // end is for the sample rate and block size.
    configureChannels (numIns, numOuts);

    preparedAtMs = streamClockMs();
    configureLocalDelay();
    startAudioWatchdog();

    if (changed)
        reset (0);
}

void Session::configureChannels (int numIns, int numOuts)
{
    // The standalone wrapper is treated as having two inputs, whatever the device reports.
    numIns = isStandalone() ? 2 : numIns;
    const auto oldIns = numDawInputs.exchange (numIns);
    const auto oldOuts = numDawOutputs.exchange (numOuts);

    // The local delay depends on the channel counts even when there is no connection, so it is set
    // up before the connection is checked.
    if (oldIns != numIns || oldOuts != numOuts)
        configureLocalDelay();

    if ((oldIns == numIns && oldOuts == numOuts) || connectionState.load() == 0)
        return;

    if (! getHostDescription().contains ("Unknown"))
    {
        // Reports the mismatch to the server as ERROR_MESSAGE frames. They are sent before the
        // reset, so they precede the announcement of the new stream.
        auto error = [this] (const juce::String& text)
        {
            auto msg = std::make_shared<ClientAudio::msg_base>();
            msg->set_id (ClientAudio::msg_base::ERROR_MESSAGE);
            msg->mutable_error_message()->set_error_message (text.toStdString());
            send (msg);
        };

        error ("ERROR, channel mismatch - new in: " + juce::String (numIns) + " old in: " + juce::String (oldIns)
               + " new out: " + juce::String (numOuts) + " old out: " + juce::String (oldOuts));
        error ("ERROR, DAW: " + getHostDescription());
    }

    reset (0);
}

