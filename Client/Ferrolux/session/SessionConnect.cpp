#include "session/Session.h"

#include "MessageIds.h"
#include "infra/SafeNames.h"

#include "ClientAudioIntf.pb.h"

//==============================================================================
// Connecting (Pool threads)

void Session::connectFailed (const juce::String& text)
{
    setStatusText (text);
    juce::Logger::writeToLog (" session, connect, " + sanitiseForLog (text));
    sendActionMessage (SessionText::connectFailed);
}

void Session::connectToServer()
{
    // One connect at a time, whoever queued it: a second job would log in again and open a
    // second link over the first.
    if (destroying || connecting.exchange (true))
        return;

    const struct Done { std::atomic<bool>& flag; ~Done() { flag = false; } } done { connecting };

    {
        std::unique_lock<std::mutex> sl (lossLock);
        connectWaitingForLoss = lossesPending > 0;
        lossHandled.wait (sl, [this] { return lossesPending == 0 || destroying; });
        connectWaitingForLoss = false;

        if (destroying || connectionState.load() != 0 || isConnected())
            return;
    }

    disconnectAsked = false;
    setStatusText (SessionText::authorizing);

    const auto email = settings.getValue ("email");
    const auto login = website->login (email, settings.getValue ("password"),
                                       WebsiteClient::localMacAddress(), WebsiteClient::localDeviceId());

    if (destroying || website->isCancelled())
        return;

    if (! login.ok)
    {
        connectFailed (login.errorText.isNotEmpty() ? login.errorText : juce::String (SessionText::invalidEmail));
        return;
    }

    {
        std::vector<Subscription> subs;

        for (const auto& s : login.info.subscriptions)
            subs.push_back ({ s.name, s.level, s.devices, s.prodId, s.varId, s.options });

        std::vector<TimeBankEntry> bank;

        for (const auto& t : login.info.timeBank)
            bank.push_back ({ t.prodId, t.seconds });

        const juce::ScopedLock sl (sessionLock);
        subscriptions = std::move (subs);
        timeBank = std::move (bank);
        fileSetPermission = login.fileSetPermission;
        loginInfo = login.info;
        recentlyRegistered = login.info.recentlyRegistered;
    }

    credits = (float) finiteOr (login.info.credits, 0.0);
    costPerHour = finiteOr (login.costPerHour, 0.0f);
    subscriber = login.info.subscriber;

    juce::String host;
    int port = 0;

    if (settings.getValue ("setServerAddr") == "yes")
    {
        host = settings.getValue ("serverAddr").trim();
        port = settings.getIntValue ("serverPort");
    }
    else
    {
        const auto listing = settings.getSelectedListing();
        const bool alternate = settings.getIntValue ("route") == 2;
        host = alternate ? listing.altAddr : listing.addr;
        port = alternate ? listing.altPort : listing.port;
    }

    setStatusText (SessionText::connecting);
    juce::Logger::writeToLog (" connecting to audio server, addr: " + sanitiseForLog (host, 253)
                              + ", port: " + juce::String (port));

    if (host.isEmpty() || port <= 0 || port > 65535 || options.sink != nullptr
        || ! connectToSocket (host, port, SessionConst::connectTimeoutMs))
    {
        if (! destroying)
            connectFailed (SessionText::serverUnavailable);
    }
}

void Session::createAccount (juce::String email)
{
    if (destroying)
        return;

    setAccountMessage (SessionText::creatingAccount);
    const auto result = website->createAccount (email);

    if (destroying || website->isCancelled())
        return;

    switch (result)
    {
        case CreateResult::created:
            settings.setValue ("email", email);
            settings.setValue ("password", "");
            setAccountMessage (SessionText::accountCreatedMessage);
            sendActionMessage (SessionText::accountCreated);
            break;

        case CreateResult::exists:
            setAccountMessage (SessionText::accountExists);
            break;

        case CreateResult::failed:
            setAccountMessage (SessionText::accountFailed);
            break;
    }
}

void Session::disconnect (int timeoutMs, juce::InterprocessConnection::Notify notify)
{
    if (isConnected())
        disconnectAsked = true;

    FramedConnection::disconnect (timeoutMs, notify);
}

void Session::fetchServerList()
{
    if (destroying)
        return;

    if (auto listings = website->fetchServerList (settings.getValue ("email")))
        if (! destroying && ! website->isCancelled())
            settings.setListings (*listings);
}

//==============================================================================
// Link callbacks (reader thread)

void Session::connectionMade()
{
    connectionState = 1;
    serverResetTime = 0;
    queueFullLogged = false;
    sender->start();
    sendConnReq();
    grantTimer->startTimer (SessionConst::grantTimeoutMs);
}

void Session::connectionLost()
{
    {
        const std::lock_guard<std::mutex> sl (lossLock);
        ++lossesPending;
    }

    post ([this] { handleConnectionLost(); });
}

void Session::messageReceived (const juce::MemoryBlock& message)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();

    if (! msg->ParseFromArray (message.getData(), (int) message.getSize()))
    {
        juce::Logger::writeToLog (" session, bad message, size: " + juce::String ((juce::int64) message.getSize()));
        return;
    }

    post ([this, msg] { handleMessage (msg); });
}

void Session::framingError (const juce::String& description)
{
    juce::Logger::writeToLog (" session, link error, " + sanitiseForLog (description) + ", closing");
}

void Session::sendWriteFailed()
{
    if (connectionState.load() == 0)
        return;

    juce::Logger::writeToLog (" session, send failed, closing");
    closeLink();
}

//==============================================================================
// Losing the link (Session thread)

void Session::stopTimers()
{
    tickTimer->stopTimer();
    pingTimer->stopTimer();
    grantTimer->stopTimer();
}

void Session::forgetConnectionFigures()
{
    // S. What one connection measured says nothing about the next one.
    {
        // The audio thread writes it only while granted: once a block that may have seen the
        // grant has ended, nothing writes it again.
        const juce::ScopedLock sl (audioLock.getWriterLock());
        audioLock.waitForAudio();
        downlinkUnderflow = false;
    }

    uplinkUnderflow = false;
    uplinkLevelMs = 0.0;

    for (auto& level : inboundLevelMs)
        level = 0.0;

    // The link readings came from this connection's rack: positions not reported by the next
    // one read as nothing.
    {
        const juce::SpinLock::ScopedLockType sl (linkLock);
        audioLinks = {};
        reportedLinkPositions = 0;
    }

    haveRoundTrip = false;
    roundTripMs = 0.0;
    idleSecs = 0;
    removalSecs = 0;
    idleReceivedMs = 0;
    idleRemovalDone = false;
}

void Session::discardAudioEvents()
{
    // The audio thread raises events only while granted, and it checks that inside its block:
    // once every block that began before the state went to 0 has ended, nothing of the lost
    // connection can arrive later, and what is queued dies with it. The writer lock keeps this
    // in line with the threads that rebuild the stream; the audio thread runs on.
    const juce::ScopedLock sl (audioLock.getWriterLock());
    audioLock.waitForAudio();
    AudioEvent event;

    while (audioEvents.next (event)) {}
}

void Session::handleGrantTimeout()
{
    if (connectionState.load() != 1)
        return;

    connectFailed (SessionText::serverUnavailable);
    closeLink();
}

void Session::handleConnectionLost()
{
    // Whatever way this ends, a connect job waiting for it may go on afterwards.
    const struct Handled
    {
        Session& s;
        ~Handled()
        {
            {
                const std::lock_guard<std::mutex> sl (s.lossLock);
                s.lossesPending = juce::jmax (0, s.lossesPending - 1);
            }

            s.lossHandled.notify_all();
        }
    } handled { *this };

    if (connectionState.exchange (0) == 0 && ! sender->isStarted())
        return;   // already handled

    discardAudioEvents();
    bool lostBeforeGrant = false;
    const bool asked = disconnectAsked.exchange (false) || destroying;

    {
        const juce::ScopedLock sl (sessionLock);

        // A connection that ends without the user asking tells why, in the status line.
        if (statusText == SessionText::connected)
            statusText = asked ? SessionText::notConnected : SessionText::linkLost;
        else
            lostBeforeGrant = statusText == SessionText::connecting;
    }

    // A link that ends before the server has answered is a failed connect: the status must not
    // stay "Connecting..." beside an enabled connect button.
    if (lostBeforeGrant && ! destroying)
        connectFailed (SessionText::serverUnavailable);

    stopTimers();
    pingOutstanding = false;
    streamStartHeld = false;
    forgetConnectionFigures();

    if (! destroying)
        reset (0);

    cfsMgr->connectionLost();
    clearCaptures();
    updateJobState();

    credits = 0.0f;
    sendActionMessage (SessionText::serverDisconnected);

    {
        const juce::ScopedLock sl (equipLock);
        equipMap.clear();
        equipList.clear();
        chainMap.clear();
    }

    postToMessageThread ([this] { configuredRack.removeAllChildren (nullptr); });
    sender->stop();
}
