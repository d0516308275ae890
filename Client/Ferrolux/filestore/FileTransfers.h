#pragma once

#include "filestore/PeaksFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef struct WavpackContext WavpackContext;

/** The sample format of a WavPack stream. Integer samples travel right-justified in int32
    (a 24-bit sample lies in -2^23 .. 2^23-1); float samples travel as their 32-bit pattern. */
struct WavPackFormat
{
    int numChannels = 0;
    int bitsPerSample = 0;      // 8, 16, 24, 32
    int sampleRate = 0;
    bool isFloat = false;

    bool isValid() const noexcept;
};

/** Lossless WavPack encoder that hands out every block as it is written (no RIFF wrapper).
    Not thread-safe; one thread drives it. */
class WavPackBlockEncoder
{
public:
    /** Called for each finished block; return false to stop the encoder. */
    using BlockCallback = std::function<bool (const void* data, int numBytes)>;

    WavPackBlockEncoder();
    ~WavPackBlockEncoder();

    /** totalSamples < 0 means unknown (a capture). False on a bad format. */
    bool start (const WavPackFormat& format, int64_t totalSamples, BlockCallback onBlock);

    /** numSamples frames of interleaved samples. */
    bool pack (const int32_t* interleaved, int numSamples);

    /** Writes what remains; the encoder is closed afterwards. */
    bool finish();

    const WavPackFormat& getFormat() const noexcept { return format; }

private:
    WavpackContext* context = nullptr;
    WavPackFormat format;
    BlockCallback onBlock;
    bool failed = false;
    std::vector<int32_t> scratch;

    static int blockOut (void* id, void* data, int32_t bcount);
    void close();

    JUCE_DECLARE_NON_COPYABLE (WavPackBlockEncoder)
};

/** Decodes a WavPack stream that arrives block by block. Only whole frames (all the blocks of a
    run of samples) are decoded, so the library never reads past what has arrived. Each block is
    checked before it is taken. Not thread-safe. */
class WavPackBlockDecoder
{
public:
    WavPackBlockDecoder();
    ~WavPackBlockDecoder();

    /** Takes one received block. False when it is not a whole, valid block (the stream is then
        broken and every later call fails). */
    bool addBlock (const void* data, size_t numBytes);

    /** True once the first frame has arrived and the format is known. */
    bool hasFormat() const noexcept { return context != nullptr; }
    const WavPackFormat& getFormat() const noexcept { return format; }

    /** Samples per channel that can be decoded now. */
    int64_t getAvailableSamples() const noexcept { return available - decoded; }
    int64_t getDecodedSamples() const noexcept { return decoded; }
    bool isBroken() const noexcept { return broken; }

    /** Decodes up to maxSamples frames into interleaved int32; returns the frames decoded. */
    int decode (int32_t* interleaved, int maxSamples);

private:
    WavpackContext* context = nullptr;
    WavPackFormat format;
    std::vector<uint8_t> bytes;
    size_t readPos = 0;
    int64_t basePos = 0;
    int64_t available = 0, decoded = 0;
    int pushedBack = -1;
    bool broken = false;

    bool open();

    static int32_t readBytes (void* id, void* data, int32_t bcount);
    static int64_t getPos (void* id);
    static int pushBackByte (void* id, int c);
    static int canSeek (void*) { return 0; }
    static int setPosAbs (void*, int64_t) { return -1; }
    static int setPosRel (void*, int64_t, int) { return -1; }
    static int64_t getLength (void*) { return 0; }

    JUCE_DECLARE_NON_COPYABLE (WavPackBlockDecoder)
};

/** The WavPack format for a local reader: its channels and rate; its bit depth, or 32-bit float
    when the reader delivers floating-point data. */
WavPackFormat wavPackFormatFor (const juce::AudioFormatReader& reader);

/** A manager with the WAV and AIFF formats registered. */
void registerTransferFormats (juce::AudioFormatManager& manager);

/** Reads a local file through the registered formats and encodes it, calling onBlock per block.
    shouldContinue is asked between chunks (return false to stop). False on any failure or stop,
    including a read that finds less of the file than its header promised (a file cut short). */
bool encodeFileToWavPack (const juce::File& file, const WavPackBlockEncoder::BlockCallback& onBlock,
                          const std::function<bool()>& shouldContinue = {},
                          int64_t* totalSamplesOut = nullptr, WavPackFormat* formatOut = nullptr);

//==============================================================================
/** The one rule that turns names from the server into local paths.
    localName: the text after the last "/" of a server path; it must pass isSafeFileName.
    Returns File() when the name or the result is not acceptable: not a single safe segment,
    outside folder, or a symbolic link at the target. */
juce::File safeDownloadTarget (const juce::File& folder, const juce::String& serverPath);

/** A sub-folder below the download folder from a "/"-separated text; each segment must be safe.
    File() when any segment is refused. */
juce::File safeDownloadSubfolder (const juce::File& folder, const juce::String& relativePath);

//==============================================================================
/** Writes one download: decodes the WavPack blocks as they arrive into a WAV in a part file
    beside the target ("<name>.part"), and only at a complete end moves it over the target and
    writes the ".peaks" side file. A failed or short download deletes the part file and leaves any
    earlier file of that name as it was. With Existing::keep a file already at the target stays
    and the download takes the first free name "<stem> (2)<ext>", "(3)", ...; getTarget() then
    names where it went. Runs on one thread at a time. */
class DownloadWriter
{
public:
    enum class Existing { replace, keep };

    /** target has been checked with safeDownloadTarget. totalSamples 0 means unknown. */
    DownloadWriter (const juce::File& target, int64_t totalSamples, int64_t startSample,
                    Existing existing = Existing::replace);
    ~DownloadWriter();

    /** Decodes and writes one block. False on the first failure (decode or write); every later
        call also returns false and writes nothing. */
    bool addBlock (const void* data, size_t numBytes);

    /** The server's END_TRANSFER: true when the file is complete and in place (with its peaks);
        false when it was short or had failed, in which case the part file is gone. */
    bool finish();

    /** Deletes the part file (connection lost, a new start replaced this one). */
    void abandon();

    bool hasFailed() const noexcept { return failed; }
    int64_t getSamplesWritten() const noexcept { return written; }
    int64_t getTotalSamples() const noexcept { return totalSamples; }

    /** received / total rounded to 0.01; 0 while the total is unknown. */
    double getProgress() const noexcept;

    const juce::File& getTarget() const noexcept { return target; }
    juce::File getPartFile() const;

    /** The part file of a target: "<name>.part", kept within the 255-byte name limit. */
    static juce::File partFileFor (const juce::File& target);

private:
    juce::File target;
    const juce::File partFile;
    const int64_t totalSamples, startSample;
    const Existing existing;
    WavPackBlockDecoder decoder;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<PeakBuilder> peaks;
    std::vector<int32_t> interleaved;
    juce::HeapBlock<int> planarData;
    juce::HeapBlock<float> floatData;
    int64_t written = 0;
    bool failed = false, closed = false;

    bool openWriter();
    bool writeAvailable();

    JUCE_DECLARE_NON_COPYABLE (DownloadWriter)
};

//==============================================================================
namespace ClientAudio { class msg_base; }

/** Sends one local file to the server: START_TRANSFER (id, path, total samples), one
    AUDIO_FILE_DATA per WavPack block, END_TRANSFER (id, path, total). It pauses while more than
    100 messages wait in the send queue. Runs on its own thread (U). */
class UploadThread : private juce::Thread
{
public:
    /** failed: the file was started but could not be read to its end (the server is told to drop
        it); unreadable: it could not be opened as audio, nothing was sent. */
    enum Result { completed = 0, failed = 1, cancelled = 2, unreadable = 3 };

    struct Io
    {
        std::function<void (std::shared_ptr<ClientAudio::msg_base>)> send;   // Session::send
        std::function<int()> queuedMessages;                                  // Sender::size
        std::function<void (int result)> finished;                            // called on U as the run ends
    };

    static constexpr int pauseAboveQueued = 100;

    UploadThread (int uploadId, const juce::File& localFile, const juce::String& serverPath, Io io);

    /** Stops the thread (without END_TRANSFER) and waits for it. */
    ~UploadThread() override;

    /** Starts the upload. */
    void begin();

    /** Asks the thread to stop and waits until it has; nothing more is sent afterwards. Any thread but U. */
    void stop();

    const int uploadId;
    const juce::File localFile;
    const juce::String serverPath;

    /** True once START_TRANSFER has been handed to the send path. */
    std::atomic<bool> started { false };

private:
    Io io;

    void run() override;
    void sendCmd (int cmd, int64_t totalSamples);

    JUCE_DECLARE_NON_COPYABLE (UploadThread)
};

