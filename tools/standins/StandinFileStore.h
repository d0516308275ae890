#pragma once

#include "filestore/FileTransfers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ClientAudio { class msg_base; }
class StandinServer;

/** The stand-in audio server's file store: a fixture tree, uploads and captures (WavPack
    decoded and kept), downloads, peaks, tree edits and bounces, with scripted faults. It speaks
    ClientAudio messages only; the owner carries them (a socket, or a direct call in tests).
    Thread-safe: handle() and the senders may be called from any thread. */
class StandinFileStore
{
public:
    using Send = std::function<void (std::shared_ptr<ClientAudio::msg_base>)>;

    /** The audio of one stored file. Samples interleaved, right-justified (float: bit patterns). */
    struct Audio
    {
        WavPackFormat format;
        int64_t startSample = 0;
        std::vector<int32_t> samples;

        int64_t numFrames() const noexcept
        {
            return format.numChannels > 0 ? (int64_t) samples.size() / format.numChannels : 0;
        }
    };

    explicit StandinFileStore (Send send);

    /** "Bounces" (two dated files, one undated, a folder with one file), "File Sets/Set A" (40, 30
        and 10 minutes, metadata only) and "mix.wav" (2 s, stereo, 48000 Hz, 24 bit). */
    void loadDefaultFixture();

    void addFolder (const juce::String& path);
    void addFile (const juce::String& path, Audio audio);
    void addMetadataFile (const juce::String& path, juce::int64 durationMs);

    /** A generated tone: deterministic, full use of the bit depth. */
    static Audio makeTone (int numChannels, int sampleRate, int bitsPerSample, int numFrames, bool isFloat = false);

    /** Handles one client message (file commands and data, tree edits, bounce requests). */
    void handle (const ClientAudio::msg_base& msg);

    /** Transfer ids are numbered per link: a new link forgets the uploads of the last one,
        finished or not, as a server does when a client goes. */
    void forgetTransfers();

    void sendStatus();
    void sendPeaks (const juce::String& path);
    void sendAllPeaks();
    void sendProperty (const juce::String& path, const juce::String& property, const juce::String& value);

    //==============================================================================
    // Scripted faults
    bool shortDownload = false;          // END after half of the blocks
    bool unrequestedTransfer = false;    // before each download, a START/DATA/END for another path
    bool inconsistentPeaks = false;      // num_points one more than the data holds
    bool doctypeInStatus = false;        // the status document declares a DOCTYPE with an entity
    /** When >= 0, a download sends START_TRANSFER and this many blocks, then nothing more (no
        END): the link is meant to die in the middle of the download. */
    std::atomic<int> stallDownloadAfterBlocks { -1 };
    /** A download's END_TRANSFER names another transfer id than its START did. */
    std::atomic<bool> endWithWrongTransferId { false };

    /** Adds files named "../evil.wav", "a\\b.wav" and "c:evil.wav" to the root: unsafe names on every platform. */
    void addUnsafeNames();
    static juce::StringArray unsafeNames();

    //==============================================================================
    // Bounces: progress steps, then metadata, status and COMPLETE_BOUNCE
    int bounceSteps = 4;
    bool completeBouncesAtOnce = true;
    /** Sends the next step of the running bounce; false when none runs. */
    bool stepBounce();

    //==============================================================================
    // Inspection
    std::optional<Audio> findAudio (const juce::String& path) const;
    /** Paths of every stored file with audio, in order. */
    juce::StringArray storedPaths() const;
    bool hasNode (const juce::String& path) const;
    juce::String statusDocument() const;
    std::vector<int> cancelledTransfers() const;
    int downloadRequests() const;
    /** Samples received so far of an upload to path that has not ended; 0 when none runs. */
    int64_t incomingSamples (const juce::String& path) const;

private:
    struct Incoming
    {
        juce::String path;
        int64_t total = 0, start = 0;
        std::unique_ptr<WavPackBlockDecoder> decoder;
        std::vector<int32_t> samples;
    };

    Send send;
    mutable juce::CriticalSection lock;
    juce::ValueTree tree { "dir" };
    std::map<juce::String, Audio> files;
    std::map<int, Incoming> incoming;
    std::vector<int> cancelled;
    int nextTransferId = 7000;
    int bounceCounter = 0;
    int requests = 0;
    juce::String runningBounce;
    int bounceStep = 0;

    juce::ValueTree nodeAt (const juce::String& path) const;
    juce::ValueTree makeParents (const juce::String& path);
    void setAudioProperties (juce::ValueTree node, const Audio& audio);
    void sendDownload (const juce::String& path);
    void sendCmd (int transferId, const juce::String& path, int cmd, int64_t total, int64_t start);
    void receiveCmd (const ClientAudio::msg_base& msg);
    void receiveData (const ClientAudio::msg_base& msg);
    void startBounce (const juce::String& setName);
    void cancelBounce();
    void renameFiles (const juce::String& from, const juce::String& to);
    static juce::String pathOf (const juce::ValueTree& node);
};

/** Lets a stand-in server keep a file store: the client's file messages, tree edits and bounce
    requests go to the store; the store's answers go out on the server's link. Make the store
    with a Send that calls server.send. */
void attachFileStore (StandinServer& server, StandinFileStore& store);
