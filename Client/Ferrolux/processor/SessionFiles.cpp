// Session's side of the server file store: the manager's link to the session, bounce requests
// and the job state that holds the live stream while the server works on files.

#include "Session.h"

#include "ClientAudioIntf.pb.h"

// Hands the file store's calls on to the Session that owns it. It holds only a reference, so it
// must not be used once that Session is gone.
class Session::FileLink : public CFSMgr::Link
{
public:
    explicit FileLink (Session& s) : owner (s) {}

    void send (std::shared_ptr<ClientAudio::msg_base> msg) override { owner.send (std::move (msg)); }

    void sendNow (const ClientAudio::msg_base& msg) override
    {
        // sendMessage takes a shared pointer, so the message is copied into a new one and the
        // caller's object need not outlive the call.
        owner.sendMessage (std::make_shared<ClientAudio::msg_base> (msg), true);
    }

    // With a sink in the options the sender is never touched and the queue counts as empty.
    int queuedMessages() override { return owner.options.sink != nullptr ? 0 : owner.sender->size(); }

    int purgeFileData (int transferId) override
    {
        return owner.options.sink != nullptr ? 0 : owner.sender->purgeFileData (transferId);
    }

    void postToSession (std::function<void()> work) override { owner.post (std::move (work)); }

    juce::String getSetting (const juce::String& key) override { return owner.settings.getValue (key); }

private:
    Session& owner;
};

void Session::createFileStore()
{
    // The link has to exist before the manager, whose constructor is given a reference to it.
    fileLink = std::make_shared<FileLink> (*this);
    cfsMgr = std::make_unique<CFSMgr> (*fileLink, [this] (std::function<void()> work)
    {
        postToMessageThread (std::move (work));
    });
}

void Session::sendStartBounce (int sampleRate, int bitDepth, int channelFormat, int extensionSecs, int fileType)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();
    msg->set_id (ClientAudio::msg_base::START_BOUNCE);
    auto* m = msg->mutable_start_bounce();
    m->set_sample_rate (sampleRate);
    m->set_bit_depth (bitDepth);
    m->set_channel_format (channelFormat);
    m->set_extension (extensionSecs);
    m->set_file_type (fileType);

    // The store is told of the bounce before updateJobState is posted, because that call
    // overwrites jobActive with what the store reports. Setting jobActive here makes the job
    // visible to callers at once, without waiting for the posted work.
    cfsMgr->setBounceRequested();
    bounceSinceReset = true;
    jobActive = true;
    send (msg);
    post ([this] { updateJobState(); });
}

void Session::sendStartFileSetBounce (const juce::String& fileSetDir, int sampleRate, int bitDepth, int channelFormat,
                                      int extensionSecs, int fileType)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();
    msg->set_id (ClientAudio::msg_base::START_FILE_SET_BOUNCE);
    auto* m = msg->mutable_start_file_set_bounce();
    m->set_file_set_dir (fileSetDir.toStdString());
    m->set_sample_rate (sampleRate);
    m->set_bit_depth (bitDepth);
    m->set_channel_format (channelFormat);
    m->set_extension (extensionSecs);
    m->set_file_type (fileType);

    cfsMgr->setBounceRequested();
    bounceSinceReset = true;
    jobActive = true;
    send (msg);
    post ([this] { updateJobState(); });
}

// Compares the store's present state with the last one seen and acts only when it changes, so
// repeated calls during one job announce it once.
void Session::updateJobState()
{
    // S: the file store's jobs (bounce, uploads); faster-than-real-time keeps its own edges.
    const bool active = cfsMgr->isBouncing() || cfsMgr->hasUploadJob();
    jobActive = active;

    if (active == jobWasActive)
        return;

    // Stored ahead of the work below, so a further call with the same state returns early.
    jobWasActive = active;

    if (active)
    {
        // Remembered for the end of the job: if the count is 3 here and still 3 then, the stream
        // is reset, but at 4 a reset has already run and no second one follows.
        resetCountAtJobStart = resetCount.load();
        sendActionMessage (SessionText::processingStart);
        return;
    }

    sendActionMessage (SessionText::processingStop);

    // The live stream restarts cleanly after the job, unless a reset already ran meanwhile.
    if (connectionState.load() == 2 && resetCount.load() == resetCountAtJobStart)
        reset (0);
}
