/*
 * Turns local audio files into WavPack blocks for upload and WavPack blocks received from the
 * server back into WAV files. On the way up, a thread opens the file, sends a start command,
 * encodes it chunk by chunk with each finished block becoming one data message, and closes with a
 * command that depends on the result. On the way down, each block is checked, decoded at once and
 * written to a part file, which takes the target's name only when finish() finds the download
 * complete. Errors are sticky in the encoder, decoder and writer: after the first failure further
 * data is refused. Samples travel interleaved inside WavPack and planar, left-justified in 32
 * bits, through JUCE's readers and writers.
 */
#include "filestore/FileTransfers.h"

#include "ClientAudioIntf.pb.h"
#include "infra/SafeNames.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr juce::uint32 initialBlockFlag = 0x800;
    constexpr juce::uint32 finalBlockFlag = 0x1000;
    constexpr size_t wavPackHeaderBytes = 32;
    constexpr size_t maxBlockBytes = 16u * 1024u * 1024u;
    // Counted per channel, so a stereo work buffer holds 16384 values.
    constexpr int chunkSamples = 8192;

    /** A file read through the audio readers that notices a read which returns less than it
        asked for. JUCE's readers fill what they could not read with silence and report success,
        so a file cut short (or one whose header claims more audio than it holds) would read as
        complete; once armed, this stream remembers the first short read. */
    class ShortReadWatch : public juce::InputStream
    {
    public:
        // A missing or locked file shows up in openedOk(), which has to be asked before the stream
        // goes to a reader.
        explicit ShortReadWatch (const juce::File& file) : in (file) {}

        bool openedOk() const { return in.openedOk(); }
        void arm() noexcept { armed = true; }
        bool sawShortRead() const noexcept { return shortRead; }

        juce::int64 getTotalLength() override { return in.getTotalLength(); }
        bool isExhausted() override { return in.isExhausted(); }
        juce::int64 getPosition() override { return in.getPosition(); }
        bool setPosition (juce::int64 pos) override { return in.setPosition (pos); }

        // Passes the short count on unchanged and only remembers it, so the reader behaves as it
        // would with a plain file stream.
        int read (void* dest, int numBytes) override
        {
            const auto got = in.read (dest, numBytes);

            if (armed && got < numBytes)
                shortRead = true;

            return got;
        }

    private:
        juce::FileInputStream in;
        bool armed = false, shortRead = false;
    };

    juce::uint32 readLE32 (const uint8_t* p) noexcept
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

    /** JUCE's WAV writer marks every 32-bit file as floating point. The integers it was given
        are already in the file, bit for bit; this marks the format as integer PCM again, in
        the plain and in the extensible form of the "fmt " chunk. */
    bool markWavAsIntegerPcm (const juce::File& file)
    {
        // Only the two tag bytes are rewritten; the sample data stays untouched. The result is
        // true when the file ends up marked as integer, including when it already was, and false
        // when no usable "fmt " chunk is found or the file cannot be read or written.
        constexpr juce::uint16 pcm = 1, ieeeFloat = 3, extensible = 0xfffe;
        juce::int64 formatTagAt = -1;

        {
            // The inner scope closes this input stream before the same file is opened for writing
            // below.
            juce::FileInputStream in (file);

            if (! in.openedOk())
                return false;

            uint8_t riff[12];

            if (in.read (riff, 12) != 12 || (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0)
                || std::memcmp (riff + 8, "WAVE", 4) != 0)
                return false;

            // The limit of 64 chunks bounds the search in a malformed file that holds no "fmt "
            // chunk.
            for (int chunks = 0; chunks < 64 && ! in.isExhausted(); ++chunks)
            {
                uint8_t header[8];

                if (in.read (header, 8) != 8)
                    return false;

                const auto start = in.getPosition();
                const auto size = (juce::int64) readLE32 (header + 4);

                if (std::memcmp (header, "fmt ", 4) == 0)
                {
                    uint8_t fmt[40] {};

                    // At most 40 bytes are read, enough for the extensible form; the plain form
                    // needs at least 16.
                    if (size < 16 || in.read (fmt, (int) std::min<juce::int64> (size, 40)) < 16)
                        return false;

                    const auto tag = (juce::uint16) (fmt[0] | (fmt[1] << 8));

                    // The tag sits at the start of the chunk's data in the plain form and 24 bytes
                    // further in the extensible one. Integer and non-float extensible files leave
                    // early with true, any other tag with false.
                    if (tag == ieeeFloat)
                        formatTagAt = start;
                    else if (tag == extensible && size >= 40 && (fmt[24] | (fmt[25] << 8)) == ieeeFloat)
                        formatTagAt = start + 24;   // the first field of the sub-format GUID
                    else
                        return tag == pcm || tag == extensible;

                    break;
                }

                // RIFF pads odd chunks to an even length: a chunk of 5 bytes starting at 20 is
                // followed by the next header at 26, not 25.
                if (! in.setPosition (start + size + (size & 1)))
                    return false;
            }
        }

        if (formatTagAt < 0)
            return false;

        // JUCE opens an existing file without truncating it, so after the seek only the tag is
        // overwritten.
        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! out.setPosition (formatTagAt))
            return false;

        const uint8_t tag[2] = { (uint8_t) (pcm & 0xff), (uint8_t) (pcm >> 8) };

        if (! out.write (tag, 2))
            return false;

        // The stream buffers its writes, so a disk error may appear only at the flush; the status
        // is read after it.
        out.flush();
        return out.getStatus().wasOk();
    }
}

// Both directions rely on these ranges. With 8 to 32 bits the justifying shift of 32 -
// bitsPerSample stays between 0 and 24, and the channel limit bounds the work buffers. Float is
// accepted only as 32 bits, and a 20-bit integer format is refused.
bool WavPackFormat::isValid() const noexcept
{
    const bool bitsOk = isFloat ? bitsPerSample == 32
                                : (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);
    return numChannels >= 1 && numChannels <= 64 && sampleRate >= 1000 && sampleRate <= 768000 && bitsOk;
}

//==============================================================================
WavPackBlockEncoder::WavPackBlockEncoder() = default;

WavPackBlockEncoder::~WavPackBlockEncoder()
{
    close();
}

// Closes without flushing, so samples still held by the library are dropped; finish() is the way
// to keep them. Clearing the pointer makes a second call harmless.
void WavPackBlockEncoder::close()
{
    if (context != nullptr)
        WavpackCloseFile (context);

    context = nullptr;
}

// Called by the library, during packing and flushing, with each finished block. Returning 0
// reports an error to it. Once the callback has refused a block, no later block reaches it, so the
// receiver never sees a gap followed by more data.
int WavPackBlockEncoder::blockOut (void* id, void* data, int32_t bcount)
{
    auto& self = *static_cast<WavPackBlockEncoder*> (id);

    if (self.failed || data == nullptr || bcount <= 0)
        return self.failed ? 0 : 1;

    if (self.onBlock != nullptr && ! self.onBlock (data, (int) bcount))
        self.failed = true;

    return self.failed ? 0 : 1;
}

// Ends any earlier run first, so one encoder can be used again. The library keeps this object's
// address for blockOut, so the encoder must not move while a context is open.
bool WavPackBlockEncoder::start (const WavPackFormat& f, int64_t totalSamples, BlockCallback callback)
{
    close();
    format = f;
    onBlock = std::move (callback);
    failed = false;

    if (! format.isValid())
        return false;

    context = WavpackOpenFileOutput (&WavPackBlockEncoder::blockOut, this, nullptr);

    if (context == nullptr)
        return false;

    WavpackConfig config {};
    config.num_channels = format.numChannels;
    config.sample_rate = format.sampleRate;
    config.bits_per_sample = format.bitsPerSample;
    config.bytes_per_sample = (format.bitsPerSample + 7) / 8;
    // These are WAVE speaker masks: 4 is front centre for mono, 3 is front left plus front right
    // for stereo. Other layouts are left unassigned with 0.
    config.channel_mask = format.numChannels == 1 ? 4 : (format.numChannels == 2 ? 3 : 0);

    // An exponent of 127 tells WavPack that full scale is plus or minus 1.0, as in JUCE's float
    // samples.
    if (format.isFloat)
        config.float_norm_exp = 127;

    // A total of -1 tells the library that the length is unknown; every negative value is mapped
    // to it.
    if (! WavpackSetConfiguration64 (context, &config, totalSamples < 0 ? -1 : totalSamples, nullptr)
        || ! WavpackPackInit (context))
    {
        close();
        return false;
    }

    return true;
}

bool WavPackBlockEncoder::pack (const int32_t* interleaved, int numSamples)
{
    if (context == nullptr || failed)
        return false;

    if (numSamples <= 0)
        return true;

    // numSamples counts per channel, so 8192 stereo samples copy 16384 values. The copy is needed
    // because the library takes a non-const buffer and the caller's data is const.
    scratch.assign (interleaved, interleaved + (size_t) numSamples * (size_t) format.numChannels);
    return WavpackPackSamples (context, scratch.data(), (uint32_t) numSamples) && ! failed;
}

bool WavPackBlockEncoder::finish()
{
    if (context == nullptr)
        return false;

    // Flushing can still send blocks through blockOut, so the failed flag is read after the flush,
    // not before it.
    const bool ok = WavpackFlushSamples (context) && ! failed;
    close();
    return ok;
}

//==============================================================================
WavPackBlockDecoder::WavPackBlockDecoder() = default;

WavPackBlockDecoder::~WavPackBlockDecoder()
{
    if (context != nullptr)
        WavpackCloseFile (context);
}

// The library pulls its input through here. A pushed-back byte is handed out first, then stored
// bytes are copied. Because the library receives copies, the vector may grow or be trimmed between
// calls. Fewer bytes than asked for are returned when the stored data runs out.
int32_t WavPackBlockDecoder::readBytes (void* id, void* data, int32_t bcount)
{
    auto& self = *static_cast<WavPackBlockDecoder*> (id);
    auto* dest = static_cast<uint8_t*> (data);
    int32_t done = 0;

    if (bcount > 0 && self.pushedBack >= 0)
    {
        *dest++ = (uint8_t) self.pushedBack;
        self.pushedBack = -1;
        ++done;
    }

    const auto left = self.bytes.size() - self.readPos;
    const auto n = (int32_t) std::min ((size_t) (bcount - done), left);
    std::memcpy (dest, self.bytes.data() + self.readPos, (size_t) n);
    self.readPos += (size_t) n;
    return done + n;
}

int64_t WavPackBlockDecoder::getPos (void* id)
{
    auto& self = *static_cast<WavPackBlockDecoder*> (id);
    // Position in the whole stream, not in the vector: basePos counts the bytes already trimmed. A
    // pushed-back byte counts as unread, so after reading 100 bytes and pushing one back the
    // position is 99.
    return self.basePos + (int64_t) self.readPos - (self.pushedBack >= 0 ? 1 : 0);
}

int WavPackBlockDecoder::pushBackByte (void* id, int c)
{
    auto& self = *static_cast<WavPackBlockDecoder*> (id);
    self.pushedBack = c & 0xff;
    return c;
}

// Takes exactly one whole block per call. A block that fails any check marks the decoder broken
// for good, since the stream cannot be continued past a lost block.
bool WavPackBlockDecoder::addBlock (const void* data, size_t numBytes)
{
    if (broken)
        return false;

    auto* p = static_cast<const uint8_t*> (data);

    // The length field in a WavPack header leaves out its first 8 bytes, so a block of 1000 bytes
    // must carry 992 there. This also refuses truncated blocks and several blocks joined together.
    if (data == nullptr || numBytes < wavPackHeaderBytes || numBytes > maxBlockBytes
        || std::memcmp (p, "wvpk", 4) != 0 || (size_t) readLE32 (p + 4) + 8 != numBytes)
    {
        broken = true;
        return false;
    }

    // Drop what the library has already read, so a long download does not keep every byte.
    if (readPos > (1u << 20) && pushedBack < 0)
    {
        // Trimming waits for more than 1 MiB of read data, so the remaining bytes are not moved
        // for every block. basePos grows by what readPos loses, which keeps getPos() unchanged.
        bytes.erase (bytes.begin(), bytes.begin() + (std::ptrdiff_t) readPos);
        basePos += (int64_t) readPos;
        readPos = 0;
    }

    const auto offset = bytes.size();
    bytes.insert (bytes.end(), p, p + numBytes);

    // Checked in place after appending; a bad block is cut off again so the library never reads
    // it.
    if (! WavpackVerifySingleBlock (bytes.data() + offset, 1))
    {
        bytes.resize (offset);
        broken = true;
        return false;
    }

    const auto flags = readLE32 (p + 24);
    const auto blockSamples = readLE32 (p + 20);

    // Audio with more than two channels is split over several blocks that cover the same samples.
    // Counting only the final block of a set adds its length once, and only when all channels have
    // arrived.
    if ((flags & finalBlockFlag) != 0)
        available += blockSamples;

    // Opening waits for the first complete set of blocks, because the library reads from the
    // stored bytes while it opens and needs every channel's block to know the format.
    if (context == nullptr && available > 0 && ! open())
    {
        broken = true;
        return false;
    }

    juce::ignoreUnused (initialBlockFlag);
    return true;
}

bool WavPackBlockDecoder::open()
{
    // Static because the library goes on using the table for as long as the context is open. The
    // null entries are for writing, truncating and closing, which a read-only stream in memory
    // does not need.
    static WavpackStreamReader64 reader = {
        &WavPackBlockDecoder::readBytes, nullptr, &WavPackBlockDecoder::getPos,
        &WavPackBlockDecoder::setPosAbs, &WavPackBlockDecoder::setPosRel,
        &WavPackBlockDecoder::pushBackByte, &WavPackBlockDecoder::getLength,
        &WavPackBlockDecoder::canSeek, nullptr, nullptr
    };

    char error[128] {};
    context = WavpackOpenFileInputEx64 (&reader, this, nullptr, error, 0, 0);

    if (context == nullptr)
        return false;

    format.numChannels = WavpackGetNumChannels (context);
    format.bitsPerSample = WavpackGetBitsPerSample (context);
    format.sampleRate = (int) WavpackGetSampleRate (context);
    format.isFloat = (WavpackGetMode (context) & MODE_FLOAT) != 0;

    if (! format.isValid())
    {
        WavpackCloseFile (context);
        context = nullptr;
        return false;
    }

    return true;
}

int WavPackBlockDecoder::decode (int32_t* interleaved, int maxSamples)
{
    if (context == nullptr || broken || maxSamples <= 0)
        return 0;

    // Never asks for more than has fully arrived, otherwise the library would meet the end of the
    // stored bytes and take it for the end of the stream. With 44100 samples available, 40960
    // decoded and room for 8192, it asks for 3140.
    const auto n = (uint32_t) std::min<int64_t> (maxSamples, available - decoded);

    if (n == 0)
        return 0;

    const auto got = WavpackUnpackSamples (context, interleaved, n);

    // Too few samples or a checksum error breaks the decoder, yet the count is still returned, so
    // callers must also ask isBroken() before using the samples.
    if (got != n || WavpackGetNumErrors (context) > 0)
        broken = true;

    decoded += got;
    return (int) got;
}

//==============================================================================
WavPackFormat wavPackFormatFor (const juce::AudioFormatReader& reader)
{
    WavPackFormat f;
    f.numChannels = (int) reader.numChannels;
    f.sampleRate = (int) std::lround (reader.sampleRate);
    f.isFloat = reader.usesFloatingPointData;
    // Float always goes out as 32 bits, the only float width isValid() accepts.
    f.bitsPerSample = f.isFloat ? 32 : (int) reader.bitsPerSample;
    return f;
}

void registerTransferFormats (juce::AudioFormatManager& manager)
{
    // The manager takes ownership of the format objects; WAV is registered as the default.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
}

// Blocks reach onBlock while the file is still being read, so a false result can follow blocks
// already delivered; the caller has to tell the receiver that they are void. The two optional
// outputs are filled before the first block.
bool encodeFileToWavPack (const juce::File& file, const WavPackBlockEncoder::BlockCallback& onBlock,
                          const std::function<bool()>& shouldContinue,
                          int64_t* totalSamplesOut, WavPackFormat* formatOut)
{
    juce::AudioFormatManager manager;
    registerTransferFormats (manager);
    auto stream = std::make_unique<ShortReadWatch> (file);
    // The reader takes over the stream, so this pointer is valid only while the reader lives. If
    // no reader can be made the stream is gone too, and the function returns without touching it.
    auto* watch = stream.get();

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return false;

    // Reading the header may meet the end of the file; from here on every read must be whole.
    watch->arm();
    const auto format = wavPackFormatFor (*reader);
    const auto total = reader->lengthInSamples;

    if (! format.isValid() || total < 0)
        return false;

    if (totalSamplesOut != nullptr)
        *totalSamplesOut = total;

    if (formatOut != nullptr)
        *formatOut = format;

    WavPackBlockEncoder encoder;

    if (! encoder.start (format, total, onBlock))
        return false;

    const auto channels = format.numChannels;
    juce::HeapBlock<int> planar ((size_t) channels * chunkSamples);
    std::vector<int*> channelPointers ((size_t) channels);

    for (int c = 0; c < channels; ++c)
        channelPointers[(size_t) c] = planar.get() + (size_t) c * chunkSamples;

    std::vector<int32_t> interleaved ((size_t) channels * chunkSamples);
    // JUCE delivers integers left-justified, WavPack wants them right-justified: a 16-bit
    // 0x12340000 shifted by 16 becomes 0x1234. Float samples are raw bits in the same buffer and
    // must not be shifted.
    const int shift = format.isFloat ? 0 : 32 - format.bitsPerSample;

    for (juce::int64 pos = 0; pos < total;)
    {
        if (shouldContinue != nullptr && ! shouldContinue())
            return false;

        const auto n = (int) std::min<juce::int64> (chunkSamples, total - pos);

        // The watch is asked before the chunk is packed, so silence filled in for missing data is
        // never encoded.
        if (! reader->read (channelPointers.data(), channels, pos, n, false) || watch->sawShortRead())
            return false;

        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[(size_t) (i * channels + c)] = channelPointers[(size_t) c][i] >> shift;

        if (! encoder.pack (interleaved.data(), n))
            return false;

        pos += n;
    }

    return encoder.finish();
}

//==============================================================================
juce::File safeDownloadTarget (const juce::File& folder, const juce::String& serverPath)
{
    if (folder.getFullPathName().isEmpty())
        return {};

    // A store path is a plain "/"-joined list of names; one that tries to climb is refused whole.
    for (auto& segment : juce::StringArray::fromTokens (serverPath, "/", ""))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return {};

    // Only the last name is used: "mixes/day1/kick.wav" lands in the folder as "kick.wav". The
    // earlier names are checked but create no folders.
    return safeChildFile (folder, serverPath.fromLastOccurrenceOf ("/", false, false));
}

juce::File safeDownloadSubfolder (const juce::File& folder, const juce::String& relativePath)
{
    return safeChildPath (folder, relativePath);
}

//==============================================================================
DownloadWriter::DownloadWriter (const juce::File& t, int64_t total, int64_t start, Existing e)
    : target (t), partFile (partFileFor (t)), totalSamples (std::max<int64_t> (0, total)),
      startSample (std::max<int64_t> (0, start)), existing (e)
{
}

juce::File DownloadWriter::partFileFor (const juce::File& target)
{
    if (target == juce::File())
        return {};

    // "<name>.part", or for a name too long to carry the suffix, as much of the name as fits
    // followed by "~.part" (cut between characters).
    constexpr int maxNameBytes = 255;
    const juce::String suffix (".part"), cutSuffix ("~.part");
    auto name = target.getFileName();

    // A name of 250 bytes gives exactly 255 and keeps its full form; one of 251 ASCII bytes is cut
    // to 249 before the 6-byte suffix is added.
    if (name.getNumBytesAsUTF8() + (size_t) suffix.length() <= (size_t) maxNameBytes)
        return target.getSiblingFile (name + suffix);

    while (name.isNotEmpty() && name.getNumBytesAsUTF8() + (size_t) cutSuffix.length() > (size_t) maxNameBytes)
        name = name.dropLastCharacters (1);

    return target.getSiblingFile (name + cutSuffix);
}

DownloadWriter::~DownloadWriter()
{
    // A writer destroyed before finish() or abandon() leaves no part file behind.
    if (! closed)
        abandon();
}

juce::File DownloadWriter::getPartFile() const
{
    return partFile;
}

double DownloadWriter::getProgress() const noexcept
{
    // Without a known total the progress stays at 0. Otherwise it moves in steps of a hundredth:
    // 1234 of 10000 samples gives 0.12.
    if (totalSamples <= 0)
        return 0.0;

    return std::round ((double) written / (double) totalSamples * 100.0) / 100.0;
}

bool DownloadWriter::openWriter()
{
    const auto& f = decoder.getFormat();
    auto part = getPartFile();

    // A leftover part file must go first, because JUCE's output stream would append to it.
    if (target == juce::File() || (part.exists() && ! part.deleteFile()))
        return false;

    auto stream = std::make_unique<juce::FileOutputStream> (part);

    if (! stream->openedOk())
        return false;

    // The start sample is stored as the BWAV time reference, the file's position on a timeline.
    auto metadata = juce::WavAudioFormat::createBWAVMetadata ({}, {}, {}, juce::Time::getCurrentTime(), startSample, {});
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), (double) f.sampleRate, (unsigned int) f.numChannels,
                                       f.bitsPerSample, metadata, 0));

    if (writer == nullptr)
        return false;

    // The WAV writer owns the stream only once it has been created; until here the unique_ptr
    // frees it on failure.
    stream.release();
    peaks = std::make_unique<PeakBuilder> (f.numChannels);
    return true;
}

bool DownloadWriter::writeAvailable()
{
    const auto& f = decoder.getFormat();
    const auto channels = f.numChannels;
    interleaved.resize ((size_t) channels * chunkSamples);
    planarData.realloc ((size_t) channels * chunkSamples);
    floatData.realloc ((size_t) channels * chunkSamples);
    // JUCE's writer expects the channel list to end with a null pointer, hence the extra entry.
    std::vector<const int*> intPointers ((size_t) channels + 1, nullptr);
    std::vector<const float*> floatPointers ((size_t) channels);

    for (int c = 0; c < channels; ++c)
    {
        intPointers[(size_t) c] = planarData.get() + (size_t) c * chunkSamples;
        floatPointers[(size_t) c] = floatData.get() + (size_t) c * chunkSamples;
    }

    const int shift = f.isFloat ? 0 : 32 - f.bitsPerSample;
    // Scales integers to the -1 to 1 range for the peaks: at 16 bits the factor is 1/32768, so
    // 16384 becomes 0.5.
    const float scale = f.isFloat ? 1.0f : 1.0f / (float) (1u << (f.bitsPerSample - 1));

    while (decoder.getAvailableSamples() > 0)
    {
        const auto n = decoder.decode (interleaved.data(), chunkSamples);

        // Stopping at zero samples also keeps the loop from running forever when the decoder has
        // nothing to give.
        if (n <= 0 || decoder.isBroken())
            return false;

        for (int c = 0; c < channels; ++c)
        {
            auto* ints = planarData.get() + (size_t) c * chunkSamples;
            auto* floats = floatData.get() + (size_t) c * chunkSamples;

            for (int i = 0; i < n; ++i)
            {
                const auto v = interleaved[(size_t) (i * channels + c)];
                // Shifting as unsigned keeps negative samples well defined. Float bits pass with a
                // shift of 0, as JUCE's writer expects them in an int buffer.
                ints[i] = (int) ((juce::uint32) v << shift);

                if (f.isFloat)
                {
                    float x;
                    std::memcpy (&x, &v, sizeof (x));
                    floats[i] = x;
                }
                else
                {
                    floats[i] = (float) v * scale;
                }
            }
        }

        if (! writer->write (intPointers.data(), n))
            return false;

        peaks->add (floatPointers.data(), n);
        written += n;
    }

    return true;
}

bool DownloadWriter::addBlock (const void* data, size_t numBytes)
{
    if (failed || closed)
        return false;

    // The order matters: the format is known only after the decoder has accepted enough blocks,
    // the file needs the format, and writing needs the file. On failure the writer is closed
    // before the part file is deleted, since some systems refuse to delete an open file.
    if (! decoder.addBlock (data, numBytes)
        || (decoder.hasFormat() && writer == nullptr && ! openWriter())
        || (writer != nullptr && ! writeAvailable()))
    {
        failed = true;
        writer.reset();
        getPartFile().deleteFile();
        return false;
    }

    return true;
}

bool DownloadWriter::finish()
{
    if (closed)
        return false;

    // A total of 0 means the length was not announced, and then any length is accepted. Otherwise
    // one sample too few or too many discards the download.
    const bool complete = ! failed && writer != nullptr && (totalSamples == 0 || written == totalSamples);

    if (! complete)
    {
        abandon();
        return false;
    }

    writer.reset();   // flushes the header
    closed = true;
    auto part = getPartFile();
    const auto& format = decoder.getFormat();
    const bool integer32 = ! format.isFloat && format.bitsPerSample == 32;

    // Looked up only now, so a file that appeared during the download is kept as well. The link
    // test catches a link whose destination is missing, for which exists() says false.
    if (existing == Existing::keep && (target.exists() || target.isSymbolicLink()))
        target = firstFreeSibling (target);

    // The format tag is corrected in the part file, so the target never appears with the wrong
    // one. A target that is a symbolic link, or for which no name was found, fails the download.
    if ((integer32 && ! markWavAsIntegerPcm (part)) || target == juce::File() || target.isSymbolicLink()
        || ! part.replaceFileIn (target))
    {
        part.deleteFile();
        failed = true;
        return false;
    }

    // The peaks go beside the final target, which may have been renamed above.
    PeaksData data;
    data.channels = peaks->getPeaks();
    data.sampleRate = decoder.getFormat().sampleRate;
    data.samplesPerPoint = peaks->getSamplesPerPoint();
    writePeaksFile (peaksFileFor (target), data);
    return true;
}

void DownloadWriter::abandon()
{
    // Closes the file before deleting it. Only the part file is removed; an existing target stays
    // as it was.
    writer.reset();
    closed = true;
    getPartFile().deleteFile();
}

//==============================================================================
UploadThread::UploadThread (int id, const juce::File& file, const juce::String& path, Io ioIn)
    : juce::Thread ("Upload"), uploadId (id), localFile (file), serverPath (path), io (std::move (ioIn))
{
}

UploadThread::~UploadThread()
{
    // run() uses this object's members, so the thread must have ended before they are destroyed.
    stop();
}

void UploadThread::begin()
{
    startThread();
}

void UploadThread::stop()
{
    // Signals the thread and waits without limit until run() returns. It must be called from
    // another thread, so not from the finished callback, which runs on the upload thread itself.
    stopThread (-1);
}

void UploadThread::sendCmd (int cmd, int64_t totalSamples)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();
    msg->set_id (ClientAudio::msg_base::AUDIO_FILE_CMD);
    auto* m = msg->mutable_audio_file_cmd();
    m->set_transfer_id (uploadId);
    m->set_file_name (serverPath.toStdString());
    m->set_cmd ((ClientAudio::msg_audio_file_cmd::transfer_cmd_e) cmd);
    m->set_total_samples (totalSamples);
    io.send (msg);
}

// Each way out reports once through io.finished, if it is set, as the last step. An unreadable
// file is reported before any command has been sent, so the server never hears of it.
void UploadThread::run()
{
    int64_t total = 0;
    WavPackFormat format;

    {
        // Open once to learn the length before START_TRANSFER goes out.
        juce::AudioFormatManager manager;
        registerTransferFormats (manager);
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (localFile));

        if (reader == nullptr || ! wavPackFormatFor (*reader).isValid())
        {
            if (io.finished != nullptr)
                io.finished (unreadable);

            return;
        }

        total = reader->lengthInSamples;
    }

    sendCmd (0, total);
    started = true;

    // Holds the encoder back while the send queue is long, so a large file does not pile up in
    // memory. It returns false once the thread is asked to stop, which makes onBlock refuse the
    // block and ends the encoding.
    const auto waitForRoom = [this]
    {
        while (io.queuedMessages != nullptr && io.queuedMessages() > pauseAboveQueued)
        {
            if (threadShouldExit())
                return false;

            wait (5);
        }

        return ! threadShouldExit();
    };

    const auto onBlock = [this, &waitForRoom] (const void* data, int numBytes)
    {
        if (! waitForRoom())
            return false;

        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::AUDIO_FILE_DATA);
        auto* m = msg->mutable_audio_file_data();
        m->set_transfer_id (uploadId);
        // The message copies the bytes, so the library may reuse its buffer after the callback
        // returns.
        m->set_data (data, (size_t) numBytes);
        io.send (msg);
        return true;
    };

    const bool ok = encodeFileToWavPack (localFile, onBlock, [this] { return ! threadShouldExit(); });

    // Tested before the result, because stopping also makes the encoding fail and would otherwise
    // be reported as a bad file. No closing command is sent from here in this case, even if the
    // encoding had just completed.
    if (threadShouldExit())
    {
        if (io.finished != nullptr)
            io.finished (cancelled);

        return;
    }

    if (ok)
        sendCmd (1, total);
    else
        sendCmd (3, 0);   // a file that cannot be read to its end must not be stored as complete

    if (io.finished != nullptr)
        io.finished (ok ? completed : failed);
}
