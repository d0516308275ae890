#pragma once

#include "filestore/FileTransfers.h"
#include "filestore/PeaksFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ClientAudio { class msg_base; class msg_audio_file_cmd; class msg_audio_file_property; }

/** The client's view of the server's file store and its transfers.

    The tree (a "dir" root with "dir" and "file" nodes) is changed only on the message thread:
    the session thread parses the server's messages and posts each change, in arrival order,
    through the tree executor, where it is applied under the manager's lock. Downloads are
    written on the session thread; uploads run on their own thread, one at a time.

    Broadcasts (on M unless noted): "file tree updated" after each applied server change;
    "download write failed: " + local path (also from S) when a download cannot be written;
    "transfer failed: " + what + ": " + name (also from S) for the other failed transfers
    (TransferFailure). */
class CFSMgr : public juce::ActionBroadcaster
{
public:
    /** What the manager needs of its session. */
    class Link
    {
    public:
        virtual ~Link() = default;
        /** The send path (Session::send). Any thread. */
        virtual void send (std::shared_ptr<ClientAudio::msg_base> msg) = 0;
        /** Written at once, ahead of the queue (Sender::writeNow). Any thread. */
        virtual void sendNow (const ClientAudio::msg_base& msg) = 0;
        /** Messages waiting in the send queue (Sender::size). Any thread. */
        virtual int queuedMessages() = 0;
        /** Takes an upload's queued AUDIO_FILE_DATA out of the send queue. Any thread. */
        virtual int purgeFileData (int transferId) = 0;
        /** Runs work on the session thread, in order. Any thread. */
        virtual void postToSession (std::function<void()> work) = 0;
        /** A user setting (UserSettings::getValue). Any thread. */
        virtual juce::String getSetting (const juce::String& key) = 0;
    };

    using Executor = std::function<void (std::function<void()>)>;

    /** treeExecutor runs tree changes on the message thread (empty: MessageManager::callAsync). */
    explicit CFSMgr (Link& link, Executor treeExecutor = {});
    ~CFSMgr() override;

    juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    // Tree (M; readers on other threads hold the lock)

    /** The current tree (shared); invalid before the first file list and after a lost link. */
    juce::ValueTree getTree();
    juce::ValueTree getNode (const juce::String& path);
    static juce::ValueTree findNodeByPath (const juce::ValueTree& tree, const juce::String& path);
    static juce::int64 totalSize (const juce::ValueTree& node);

    /** Copy of the peak lists for a path, one per channel; empty when none. Any thread. */
    std::vector<PeakList> findEntries (const juce::String& path);

    //==============================================================================
    // Edits (M)

    void newDir (const juce::String& parent, const juce::String& name);
    void moveEntry (const juce::String& source, const juce::String& destFolder);
    void deleteEntry (const juce::String& path);
    void renameEntry (const juce::String& path, const juce::String& newName);
    void duplicateEntry (const juce::String& path);

    //==============================================================================
    // Downloads (M)

    /** What a download does with a local file of its name: the downloads the user asks for
        replace it; the automatic ones keep it and take the next free name ("mix (2).wav"). */
    enum class ExistingFile { replace, keep };

    void queueDownload (const juce::String& path, ExistingFile existing = ExistingFile::replace);
    void downloadIntoSubfolder (const juce::String& path, const juce::String& subFolder,
                                ExistingFile existing = ExistingFile::replace);
    void downloadFiles (const juce::String& folderPath);

    /** A download that receives nothing for this long (no start, no data, no end) fails as a
        short one does: nothing is put in place and the next queued download starts. */
    static constexpr double stalledDownloadMs = 30000.0;

    /** Ends the running download when it has stalled. Called by the session's tick. S. */
    void checkStalledDownload();

    /** The clock of the stall rule and of the log's limit below, in milliseconds (tests drive it). */
    void setClock (std::function<double()> nowMs);

    /** The log lines a server's message alone can cause (an ignored property, a file list or
        peaks refused, a transfer nobody asked for) are limited to serverLogBurst in any window of
        serverLogWindowMs: a server repeating a faulty message must not fill the log. The lines
        held back are counted, and the count is logged before the next line let through. */
    static constexpr int serverLogBurst = 20;
    static constexpr double serverLogWindowMs = 60000.0;

    /** Server path -> local folder of its download. Guarded by the lock. */
    std::map<juce::String, juce::String> downloadTargets;
    /** Downloads queued and finished in the current batch; both return to 0 together. Guarded. */
    int downloadBatchQueued = 0, downloadBatchFinished = 0;

    //==============================================================================
    // Uploads (M, S)

    void queueUpload (const juce::String& localPath, const juce::String& serverPath);
    void startNextUpload();
    void cancelUpload (const juce::String& serverPath);

    /** Uploads queued and done in the current batch; both return to 0 together. Guarded. */
    int uploadBatchSize = 0, uploadBatchDone = 0;

    //==============================================================================
    // Jobs (any thread)

    bool isBouncing() const;
    /** The same as isBouncing(), kept in an atomic after each change. Audio thread safe. */
    bool isBouncingNow() const noexcept { return bouncingNow.load(); }
    void setBounceRequested();
    void clearBounceFlags();
    bool hasUploadJob() const;

    /** True when id is the transfer id of the running upload or download. Any thread. */
    bool isActiveTransferId (int id) const;

    //==============================================================================
    // Server messages (S)

    /** Ids 51 to 55; any other id throws std::runtime_error("cfs mgr, unknown message: " + id). */
    void handleMessage (const ClientAudio::msg_base& msg);

    /** Drops queues, transfers (partial files deleted), targets, counters, peaks and bounce
        flags; the tree becomes a new (invalid) object; upload ids restart at 0. S. */
    void connectionLost();

    static constexpr size_t maxStatusBytes = 8u * 1024u * 1024u;

    /** A transfer that failed, as the "transfer failed: " broadcast tells it. */
    struct TransferFailure
    {
        enum class Kind
        {
            uploadUnreadable,     // the local file could not be opened as audio (gone, not audio)
            uploadCut,            // it ended before its audio was read (cut, or a header claiming more)
            refusedName,          // the server's name cannot be a local file or folder name here
            downloadIncomplete,   // the server ended the transfer before all its samples
            downloadStalled       // the server sent nothing for stalledDownloadMs
        };

        Kind kind;
        juce::String name;        // the file's (or folder's) name, ready to show

        /** The broadcast text: the prefix, the kind's word, ": " and the name. */
        juce::String toMessage() const;
        /** The failure a broadcast text tells, or nothing for any other text. */
        static std::optional<TransferFailure> fromMessage (const juce::String& message);
    };

private:
    struct Upload
    {
        juce::File localFile;
        juce::String serverPath;
    };

    struct Download
    {
        juce::String path;                  // requested path
        int transferId = -1;                // the server's id once it started
        bool started = false, refused = false, failureReported = false;
        ExistingFile existing = ExistingFile::replace;
        std::unique_ptr<DownloadWriter> writer;
        double shownProgress = 0.0;
        double lastHeardMs = 0.0;           // the request, or the server's last word on it
    };

    enum class DownloadEnd { endReceived, stalled };

    Link& link;
    Executor treeExecutor;
    mutable juce::CriticalSection lock;
    std::shared_ptr<int> alive;

    juce::ValueTree root;
    int generation = 0;
    std::map<juce::String, std::vector<PeakList>> peaks;

    std::deque<juce::String> downloadQueue;
    std::set<juce::String> keepExistingFiles;   // queued paths whose download keeps a local file
    std::unique_ptr<Download> download;
    std::function<double()> clock;

    // The limit on the lines a server causes (guarded by the lock): the start of the current
    // window, the lines it let through, and the lines held back since the last count was logged.
    std::optional<double> serverLogWindowStart;
    int serverLogLines = 0, serverLogHeld = 0;

    std::deque<Upload> uploadQueue;
    std::map<juce::String, juce::int64> uploadQueuedAt;
    std::unique_ptr<UploadThread> upload;
    int nextUploadId = 0;
    // Counts every upload this manager starts and never restarts (the wire ids do, per link): a
    // finished report names its upload by this number, so a late one cannot end a newer upload.
    juce::uint64 uploadSerial = 0;

    bool bounceRequested = false, bounceRunning = false;
    // Moves at every COMPLETE_BOUNCE and loss. A tree edit posted before the move carries the
    // older value: what it saw belongs to a bounce that has ended, so it no longer raises the flag.
    juce::uint64 bounceEpoch = 0;
    std::atomic<bool> bouncingNow { false };

    /** Runs edit (void (juce::ValueTree& root)) through the tree executor under the lock. */
    template <typename Edit>
    void postTreeEdit (Edit edit, bool announce);
    void reapplyLocalStates();
    void setNodeState (const juce::String& path, const juce::String& state, bool withProgress);
    void requestNextDownload();
    void finishDownload (DownloadEnd end);
    void reportWriteFailure (const juce::String& localPath);
    void reportFailure (TransferFailure::Kind kind, const juce::String& name);
    void refuseSubfolder (const juce::String& base, const juce::String& subFolder, const juce::String& fileName);
    void uploadFinished (juce::uint64 serial, int result);
    void settleUploadCounters();
    void settleDownloadCounters();
    juce::File downloadFolderFor (const juce::String& path) const;
    bool anyNodeInState (const juce::ValueTree& node, const juce::String& state) const;
    void refreshBouncing();

    bool admitServerLogLine();
    void logServerFault (const juce::String& text);

    void handleFileCmd (const ClientAudio::msg_audio_file_cmd& cmd);
    void handleFileData (int transferId, const std::string& data);
    void handleStatus (const std::string& document);
    void handleProperty (const ClientAudio::msg_audio_file_property& msg);
    void handlePeaks (const ClientAudio::msg_base& msg);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CFSMgr)
};

/** Texts of CFSMgr's action messages. */
namespace CFSMgrText
{
    inline constexpr auto fileTreeUpdated = "file tree updated";
    inline constexpr auto downloadWriteFailed = "download write failed: ";   // the local path follows
    inline constexpr auto transferFailed = "transfer failed: ";              // CFSMgr::TransferFailure
}
