/*
 * Gives the file transfer tests a scratch folder, audio files to write and read back, and a loop
 * that joins a CFSMgr to a StandinFileStore within one process. A message from the manager is
 * queued, taken by the session thread and handed to the store, whose answers return to the manager
 * through the same queue. Tree edits wait in a second queue until the test thread calls pump().
 * One mutex guards both queues, the logs, the settings and the busy flag, and queued work runs
 * outside it. Nothing is delivered until attach() has started the thread.
 */
#pragma once

#include "filestore/CFSMgr.h"
#include "ClientAudioIntf.pb.h"
#include "plugin/MainProcessor.h"
#include "testing/StandinProcessor.h"
#include "StandinFileStore.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

/** A folder in the system's temporary folder, removed with everything in it. Its name is unique
    across processes, since ctest runs test processes side by side. */
struct TempFolder
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("files_test-" + juce::Uuid().toString());

    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

/** The download batch's queued count, read under the file store's lock as the tabs read it:
    the session thread writes it. */
inline int queuedDownloads (CFSMgr& files)
{
    const juce::ScopedLock sl (files.getLock());
    return files.downloadBatchQueued;
}

/** Delivers pending JUCE messages (action broadcasts) on the calling (message) thread. */
inline void pumpMessages()
{
    // Passing true makes the call return false on an empty queue instead of blocking, which ends
    // the loop. The limit of 1000 keeps messages that post further messages from holding the test
    // here forever.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

/** Writes interleaved right-justified samples as WAV or AIFF through JUCE's writers, repeats
    times over in one file. */
inline bool writeAudioFile (const juce::File& file, const StandinFileStore::Audio& audio, bool aiff, int repeats = 1)
{
    // FileOutputStream appends to a file that exists, so the old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormat> format;

    if (aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), audio.format.sampleRate,
                                                                            (unsigned) audio.format.numChannels,
                                                                            audio.format.bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;

    // A writer that was created owns the stream, so the unique_ptr lets go of it. This has to
    // follow the null check: when no writer is made, the stream is still ours to delete.
    stream.release();
    const auto channels = audio.format.numChannels;
    const auto frames = (int) audio.numFrames();
    // JUCE's writers take integer samples left-justified in 32 bits. A 16-bit sample of 5 is
    // shifted by 16 and becomes 327680; a 32-bit one is not moved. Float samples are carried as
    // bit patterns and must not be shifted.
    const int shift = audio.format.isFloat ? 0 : 32 - audio.format.bitsPerSample;
    std::vector<std::vector<int>> planar ((size_t) channels, std::vector<int> ((size_t) frames));
    std::vector<const int*> pointers;

    for (int c = 0; c < channels; ++c)
    {
        // The cast to unsigned keeps the left shift of a negative sample well defined.
        for (int i = 0; i < frames; ++i)
            planar[(size_t) c][(size_t) i] = (int) ((juce::uint32) audio.samples[(size_t) (i * channels + c)] << shift);

        pointers.push_back (planar[(size_t) c].data());
    }

    // The writer finds the end of the channel list by this null pointer.
    pointers.push_back (nullptr);

    // Each pass writes the same frames again, so 30000 frames with 3 repeats give a file of 90000.
    for (int r = 0; r < repeats; ++r)
        if (! writer->write (pointers.data(), frames))
            return false;

    return true;
}

/** Reads a file back into interleaved right-justified samples. */
inline std::optional<StandinFileStore::Audio> readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager manager;
    registerTransferFormats (manager);
    // The reader takes over the stream. A file that is missing or in no registered format gives a
    // null reader, and so nullopt below.
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (std::make_unique<juce::FileInputStream> (file)));

    if (reader == nullptr)
        return std::nullopt;

    StandinFileStore::Audio audio;
    audio.format = wavPackFormatFor (*reader);
    const auto channels = audio.format.numChannels;
    const auto frames = (int) reader->lengthInSamples;
    std::vector<std::vector<int>> planar ((size_t) channels, std::vector<int> ((size_t) frames));
    std::vector<int*> pointers;

    for (auto& p : planar)
        pointers.push_back (p.data());

    reader->read (pointers.data(), channels, 0, frames, false);
    // Undoes the left-justification of the reader. At 24 bits the shift is 8, and a sample of -1
    // arrives as 0xFFFFFF00 and comes back as -1, because the right shift of a signed int keeps
    // the sign.
    const int shift = audio.format.isFloat ? 0 : 32 - audio.format.bitsPerSample;
    audio.samples.resize ((size_t) channels * (size_t) frames);

    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            audio.samples[(size_t) (i * channels + c)] = planar[(size_t) c][(size_t) i] >> shift;

    return audio;
}

/** Collects action messages (delivered on the message thread). */
struct ActionRecorder : public juce::ActionListener
{
    juce::StringArray messages;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
};

/** Stands in for the session around a CFSMgr: a "Session" thread that carries the client's
    messages to a StandinFileStore and the store's answers back to the manager, a send queue
    that can be held, and a tree executor that the test thread drains. */
class FileStoreLoop : public CFSMgr::Link, private juce::Thread
{
public:
    // The store's callback only queues the answer, so the store never calls into the manager
    // directly. It uses the mutex and the queue, which are declared after the store, so it must
    // not be called while the store is being constructed.
    FileStoreLoop() : juce::Thread ("Session"),
                      store ([this] (std::shared_ptr<ClientAudio::msg_base> m) { post ({ Item::toClient, std::move (m), {} }); })
    {
    }

    ~FileStoreLoop() override { stopThread (4000); }

    // The pointer is set before the thread starts, because run() reads it without the lock.
    void attach (CFSMgr& m) { mgr = &m; startThread(); }
    /** Ends the thread that delivers to the attached manager: call it before the manager goes. */
    void stop() { stopThread (4000); }

    CFSMgr::Executor executor()
    {
        return [this] (std::function<void()> f)
        {
            // Only queues the edit, from whichever thread calls; nothing runs until pump().
            std::lock_guard<std::mutex> g (mutex);
            treeWork.push_back (std::move (f));
        };
    }

    /** Applies the posted tree edits and delivers broadcasts, on the test thread. */
    void pump()
    {
        for (;;)
        {
            // Each edit is moved out and the lock released before it runs. An edit may send a
            // message or queue another edit, and both take this non-recursive mutex. Edits queued
            // meanwhile are run by the same loop.
            std::function<void()> f;
            {
                std::lock_guard<std::mutex> g (mutex);

                if (treeWork.empty())
                    break;

                f = std::move (treeWork.front());
                treeWork.pop_front();
            }
            f();
        }

        pumpMessages();
    }

    // Pumps before each check, since a condition may depend on tree edits or broadcasts that only
    // this thread delivers. After the timeout it pumps and checks once more, so work that arrived
    // during the last sleep still counts.
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            pump();

            if (condition())
                return true;

            juce::Thread::sleep (2);
        }

        pump();
        return condition();
    }

    /** True while nothing is waiting for the session thread. */
    bool idle()
    {
        std::lock_guard<std::mutex> g (mutex);
        // The busy flag covers an item that has left the queue but is still being handled. Held
        // server messages stay in the queue, so this remains false while any are waiting.
        return items.empty() && ! busy && treeWork.empty();
    }

    // Returns after the default 10000 ms even if work remains, for instance while server messages
    // are held.
    void settle() { waitUntil ([this] { return idle(); }); }

    // CFSMgr::Link
    void send (std::shared_ptr<ClientAudio::msg_base> msg) override { post ({ Item::toServer, std::move (msg), {} }); }

    void sendNow (const ClientAudio::msg_base& msg) override
    {
        std::lock_guard<std::mutex> g (mutex);
        // Goes ahead of everything queued, but still waits there while the server is held. The
        // message is copied because the caller keeps the original.
        items.push_front ({ Item::toServer, std::make_shared<ClientAudio::msg_base> (msg), {} });
        immediate.push_back (std::make_shared<ClientAudio::msg_base> (msg));
        wake.signal();
    }

    int queuedMessages() override
    {
        std::lock_guard<std::mutex> g (mutex);
        // A message the session thread has already taken is no longer counted.
        return (int) std::count_if (items.begin(), items.end(), [] (const Item& i) { return i.kind == Item::toServer; });
    }

    int purgeFileData (int transferId) override
    {
        std::lock_guard<std::mutex> g (mutex);
        const auto before = items.size();
        items.erase (std::remove_if (items.begin(), items.end(), [transferId] (const Item& i)
        {
            // The kind is tested first because work items have a null msg. Blocks already taken by
            // the session thread are out of reach, so the result counts just those removed from
            // the queue.
            return i.kind == Item::toServer && i.msg->id() == ClientAudio::msg_base::AUDIO_FILE_DATA
                && i.msg->audio_file_data().transfer_id() == transferId;
        }), items.end());
        return (int) (before - items.size());
    }

    void postToSession (std::function<void()> work) override { post ({ Item::work, nullptr, std::move (work) }); }

    juce::String getSetting (const juce::String& key) override
    {
        std::lock_guard<std::mutex> g (mutex);
        // An unknown key yields an empty string.
        return settings[key];
    }

    void setSetting (const juce::String& key, const juce::String& value)
    {
        std::lock_guard<std::mutex> g (mutex);
        settings[key] = value;
    }

    /** While held, messages to the server wait in the queue (a slow link). */
    void holdServer (bool hold)
    {
        serverHeld = hold;
        wake.signal();
    }

    std::vector<std::shared_ptr<ClientAudio::msg_base>> receivedByServer()
    {
        std::lock_guard<std::mutex> g (mutex);
        return toServerLog;
    }

    std::vector<std::shared_ptr<ClientAudio::msg_base>> writtenAtOnce()
    {
        std::lock_guard<std::mutex> g (mutex);
        // Filled at the sendNow() call, so a message shows here even before the store receives it.
        return immediate;
    }

    std::atomic<int> completeBounces { 0 };
    std::atomic<int> errors { 0 };
    StandinFileStore store;

private:
    struct Item
    {
        enum Kind { toServer, toClient, work } kind;
        std::shared_ptr<ClientAudio::msg_base> msg;
        // Set for work items only, which in turn have no msg.
        std::function<void()> fn;
    };

    CFSMgr* mgr = nullptr;
    std::mutex mutex;
    std::deque<Item> items;
    std::deque<std::function<void()>> treeWork;
    std::vector<std::shared_ptr<ClientAudio::msg_base>> toServerLog, immediate;
    std::map<juce::String, juce::String> settings;
    juce::WaitableEvent wake;
    std::atomic<bool> serverHeld { false };
    bool busy = false;

    void post (Item item)
    {
        std::lock_guard<std::mutex> g (mutex);
        items.push_back (std::move (item));
        wake.signal();
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            std::optional<Item> item;
            {
                std::lock_guard<std::mutex> g (mutex);

                for (auto it = items.begin(); it != items.end(); ++it)
                {
                    // Skips held messages without reordering them, while answers and work pass by.
                    // With a server message A followed by an answer B, B is delivered and A stays
                    // first in line.
                    if (it->kind == Item::toServer && serverHeld)
                        continue;

                    item = std::move (*it);
                    items.erase (it);
                    // Set under the same lock that removes the item, so idle() can't see an empty
                    // queue between the two steps.
                    busy = true;
                    break;
                }

                if (item && item->kind == Item::toServer)
                    toServerLog.push_back (item->msg);
            }

            if (! item)
            {
                // The short timeout lets the loop notice a request to exit even when nobody
                // signals.
                wake.wait (5);
                continue;
            }

            // Runs without the lock, since the store's answers and the manager's sends come back
            // through post(). An exception is counted, and the thread goes on to the next item.
            try
            {
                if (item->kind == Item::toServer)
                    store.handle (*item->msg);
                else if (item->kind == Item::work)
                    item->fn();
                else if (item->msg->id() == ClientAudio::msg_base::COMPLETE_BOUNCE)
                    ++completeBounces;
                else
                    mgr->handleMessage (*item->msg);
            }
            catch (...)
            {
                ++errors;
            }

            // Anything the handler posted is already queued by now, so idle() stays false from a
            // message through to its answer.
            std::lock_guard<std::mutex> g (mutex);
            busy = false;
        }
    }
};
