/*
 * Checks that audio put through the WavPack encoder and decoder comes back bit for bit, and that a
 * damaged stream is refused. The encode() helper collects every block the encoder emits as its own
 * string, so that a test can feed the decoder one block at a time, all at once, or with one block
 * spoiled. The last test starts from WAV and AIFF files written by the support header instead of
 * samples in memory.
 */
#include "filestore/tests/FilesTestSupport.h"

namespace
{
    // The total is the number of frames to come, or -1 when it isn't known at the start.
    std::vector<std::string> encode (const StandinFileStore::Audio& audio, int64_t total)
    {
        std::vector<std::string> blocks;
        WavPackBlockEncoder encoder;
        EXPECT_TRUE (encoder.start (audio.format, total, [&] (const void* d, int n)
        {
            blocks.emplace_back (static_cast<const char*> (d), (size_t) n);
            return true;
        }));

        // Feed in uneven pieces, as a reader would.
        const auto frames = (int) audio.numFrames();

        for (int pos = 0; pos < frames;)
        {
            // 60000 frames go in as 19 pieces of 3001 and a last one of 2981. The position counts
            // frames, so it is multiplied by the channel count to find the sample.
            const auto n = std::min (frames - pos, 3001);
            EXPECT_TRUE (encoder.pack (audio.samples.data() + (size_t) pos * (size_t) audio.format.numChannels, n));
            pos += n;
        }

        // Has to come before the return, so that whatever the encoder emits at the end is among
        // the blocks.
        EXPECT_TRUE (encoder.finish());
        return blocks;
    }
}

TEST (WavPack, BlockByBlockDecodingIsBitExactForEveryDepthAndLayout)
{
    struct Case { int channels, rate, bits; bool isFloat; int frames; };
    const Case cases[] = {
        { 1, 8000, 8, false, 80000 },
        { 2, 44100, 16, false, 50000 },
        { 2, 48000, 24, false, 60000 },
        { 1, 96000, 32, false, 70000 },
        { 2, 48000, 32, true, 50000 },
        { 6, 48000, 24, false, 30000 },   // several streams per frame
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " ch " + juce::String (c.bits) + (c.isFloat ? " float" : " int"));
        auto audio = StandinFileStore::makeTone (c.channels, c.rate, c.bits, c.frames, c.isFloat);
        auto blocks = encode (audio, c.frames);
        // With a single block the loop below would not show that decoding works across block
        // borders.
        ASSERT_GT (blocks.size(), 1u);

        WavPackBlockDecoder decoder;
        std::vector<int32_t> out;
        std::vector<int32_t> chunk ((size_t) c.channels * 1000);

        for (auto& block : blocks)
        {
            ASSERT_TRUE (decoder.addBlock (block.data(), block.size()));

            // Drains the decoder before the next block is added, which shows that a block can be
            // decoded without those that follow it.
            while (decoder.getAvailableSamples() > 0)
            {
                const auto n = decoder.decode (chunk.data(), 1000);
                // Stops the test if the decoder reports samples but delivers none; the loop would
                // otherwise never end.
                ASSERT_GT (n, 0);
                // The decoder counts frames, so 1000 frames of the 6-channel case are 6000 values.
                out.insert (out.end(), chunk.begin(), chunk.begin() + n * c.channels);
            }
        }

        EXPECT_FALSE (decoder.isBroken());
        EXPECT_EQ (decoder.getFormat().numChannels, c.channels);
        EXPECT_EQ (decoder.getFormat().bitsPerSample, c.bits);
        EXPECT_EQ (decoder.getFormat().sampleRate, c.rate);
        EXPECT_EQ (decoder.getFormat().isFloat, c.isFloat);
        // Compares length and every 32-bit value with no tolerance, for float too. A plain true or
        // false avoids printing tens of thousands of samples on failure.
        EXPECT_TRUE (out == audio.samples);
    }
}

TEST (WavPack, CaptureStreamsOfUnknownLengthDecodeToo)
{
    auto audio = StandinFileStore::makeTone (2, 48000, 32, 40000, true);
    auto blocks = encode (audio, -1);
    WavPackBlockDecoder decoder;

    for (auto& b : blocks)
        ASSERT_TRUE (decoder.addBlock (b.data(), b.size()));

    std::vector<int32_t> out (audio.samples.size());
    // All blocks were added beforehand, so one call must return the whole 40000 frames, which fill
    // 80000 values in stereo.
    EXPECT_EQ (decoder.decode (out.data(), 40000), 40000);
    EXPECT_TRUE (out == audio.samples);
}

TEST (WavPack, DamagedOrCutBlocksBreakTheStreamInsteadOfDecodingGarbage)
{
    auto audio = StandinFileStore::makeTone (2, 48000, 16, 60000);
    auto blocks = encode (audio, 60000);
    // Three blocks are needed: a good one to start the stream, one to damage, and a good one to
    // offer afterwards.
    ASSERT_GE (blocks.size(), 3u);

    // The damage function takes its block by value, so the original stays intact for the next
    // case.
    struct Case { const char* what; std::function<std::string (std::string)> damage; };
    const Case cases[] = {
        { "flipped sample byte", [] (std::string b) { b[b.size() / 2] ^= 0x5a; return b; } },
        { "cut short", [] (std::string b) { return b.substr (0, b.size() - 10); } },
        { "not a block", [] (std::string) { return std::string (64, 'x'); } },
        { "empty", [] (std::string) { return std::string(); } },
    };

    for (auto& c : cases)
    {
        // A fresh decoder for each case, because a broken one stays broken.
        WavPackBlockDecoder decoder;
        ASSERT_TRUE (decoder.addBlock (blocks[0].data(), blocks[0].size()));
        auto bad = c.damage (blocks[1]);
        EXPECT_FALSE (decoder.addBlock (bad.data(), bad.size())) << c.what;
        EXPECT_TRUE (decoder.isBroken()) << c.what;
        // This block is undamaged, but it must still be refused: after a gap the decoder may not
        // resume.
        EXPECT_FALSE (decoder.addBlock (blocks[2].data(), blocks[2].size())) << c.what;
    }
}

TEST (WavPack, LocalWavAndAiffFilesEncodeLosslessly)
{
    TempFolder temp;
    struct Case { bool aiff; int bits; };

    for (auto c : { Case { false, 16 }, Case { false, 24 }, Case { true, 16 }, Case { true, 24 } })
    {
        auto audio = StandinFileStore::makeTone (2, 44100, c.bits, 30000);
        // Both depths share a file name; writeAudioFile() deletes the earlier file before writing.
        auto file = temp.dir.getChildFile (c.aiff ? "in.aiff" : "in.wav");
        ASSERT_TRUE (writeAudioFile (file, audio, c.aiff));

        std::vector<std::string> blocks;
        int64_t total = 0;
        WavPackFormat format;
        ASSERT_TRUE (encodeFileToWavPack (file, [&] (const void* d, int n)
        {
            blocks.emplace_back (static_cast<const char*> (d), (size_t) n);
            return true;
        }, {}, &total, &format));

        // The count and the format are read from the file itself, so they are checked against what
        // was written.
        EXPECT_EQ (total, 30000);
        EXPECT_EQ (format.bitsPerSample, c.bits);

        WavPackBlockDecoder decoder;

        for (auto& b : blocks)
            ASSERT_TRUE (decoder.addBlock (b.data(), b.size()));

        std::vector<int32_t> out (audio.samples.size());
        EXPECT_EQ (decoder.decode (out.data(), 30000), 30000);
        EXPECT_TRUE (out == audio.samples) << (c.aiff ? "aiff " : "wav ") << c.bits;
    }

    // A missing file must be reported by the return value. The callback accepts everything, so it
    // can't be the cause of the failure.
    EXPECT_FALSE (encodeFileToWavPack (temp.dir.getChildFile ("none.wav"), [] (const void*, int) { return true; }));
}
