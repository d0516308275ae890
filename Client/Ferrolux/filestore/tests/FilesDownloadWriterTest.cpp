/*
 * Feeds encoded audio blocks to DownloadWriter and checks what then lies on disk, and checks how
 * paths named by a server become local files. A tone is encoded to WavPack blocks in memory, the
 * blocks go to addBlock() in order, and finish() decides whether the target is replaced. Until
 * then the samples sit in a part file beside the target, so a failed transfer can be dropped
 * without touching what was there. The tests work in temporary folders and share no state. The
 * name tests need no audio: they call the path functions directly and take an empty juce::File as
 * a refusal.
 */
#include "filestore/tests/FilesTestSupport.h"
#include "infra/SafeNames.h"

namespace
{
    // Encodes the whole tone and returns the blocks in the order the encoder gave them out. The
    // bytes are copied into strings, so a test can feed them later, leave some out or damage a
    // copy.
    std::vector<std::string> blocksOf (const StandinFileStore::Audio& audio)
    {
        std::vector<std::string> blocks;
        WavPackBlockEncoder encoder;
        encoder.start (audio.format, audio.numFrames(), [&] (const void* d, int n)
        {
            blocks.emplace_back (static_cast<const char*> (d), (size_t) n);
            return true;
        });
        encoder.pack (audio.samples.data(), (int) audio.numFrames());
        // Whatever the encoder still holds has to come out before the vector is returned, or the
        // tail of the tone would be missing from the blocks.
        encoder.finish();
        return blocks;
    }
}

TEST (DownloadWriter, CompleteDownloadReplacesTheFileWithItsPeaksAndTimeReference)
{
    TempFolder temp;
    auto target = temp.dir.getChildFile ("mix.wav");
    // The old text makes an untouched target easy to tell from a replaced one.
    target.replaceWithText ("an older file");

    auto audio = StandinFileStore::makeTone (2, 48000, 24, 50000);
    auto blocks = blocksOf (audio);
    // The announced total equals the tone's length, so the progress can reach exactly 1.0. The
    // last argument is the start position that is read back from the WAV below.
    DownloadWriter writer (target, 50000, 123456);

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        ASSERT_TRUE (writer.addBlock (blocks[i].data(), blocks[i].size()));

        // After the last block nothing is checked here, so the test leaves open what the target
        // holds between that block and finish().
        if (i + 1 < blocks.size())
        {
            EXPECT_EQ (target.loadFileAsString(), "an older file");   // untouched until the end
            EXPECT_TRUE (writer.getPartFile().existsAsFile());
        }
    }

    EXPECT_EQ (writer.getProgress(), 1.0);
    ASSERT_TRUE (writer.finish());
    EXPECT_FALSE (writer.getPartFile().exists());

    auto back = readAudioFile (target);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->format.bitsPerSample, 24);
    EXPECT_EQ (back->format.sampleRate, 48000);
    EXPECT_TRUE (back->samples == audio.samples);

    juce::WavAudioFormat wav;
    // The reader takes over the stream; the flag makes JUCE delete the stream as well if no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (target), true));
    ASSERT_NE (reader, nullptr);
    // JUCE hands metadata over as text, so the position is compared as a string.
    EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavTimeReference], "123456");

    auto peaks = readPeaksFile (peaksFileFor (target));
    ASSERT_TRUE (peaks.has_value());
    ASSERT_EQ (peaks->channels.size(), 2u);
    // Rounded up: (50000 + 511) / 512 is 98. The first 97 points cover 49664 frames and the last
    // one the remaining 336.
    EXPECT_EQ (peaks->channels[0].size(), (size_t) ((50000 + 511) / 512));
    EXPECT_EQ (peaks->samplesPerPoint, 512);
    // Point 1 covers frames 512 to 1023, where the tone swings past half scale both ways.
    EXPECT_GT (peaks->channels[0][1].max, 0.5f);
    EXPECT_LT (peaks->channels[0][1].min, -0.5f);
}

TEST (DownloadWriter, EveryDepthAndLayoutComesBackBitExactInItsOwnFormat)
{
    struct Case { int channels, bits; bool isFloat; };
    // 32 bit appears both as integer and as float, since the bit count alone cannot tell the two
    // apart, and three channels go beyond a plain stereo pair.
    const Case cases[] = { { 2, 16, false }, { 1, 24, false }, { 2, 32, false }, { 2, 32, true }, { 3, 32, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + juce::String (c.bits) + (c.isFloat ? " bit float" : " bit integer"));
        TempFolder temp;
        auto target = temp.dir.getChildFile ("take.wav");
        auto audio = StandinFileStore::makeTone (c.channels, 48000, c.bits, 20000, c.isFloat);
        DownloadWriter writer (target, audio.numFrames(), 0);

        // The returned vector lives until the loop ends, so the references into it stay valid.
        for (auto& block : blocksOf (audio))
            ASSERT_TRUE (writer.addBlock (block.data(), block.size()));

        ASSERT_TRUE (writer.finish());

        auto back = readAudioFile (target);
        ASSERT_TRUE (back.has_value());
        EXPECT_EQ (back->format.isFloat, c.isFloat);
        EXPECT_EQ (back->format.bitsPerSample, c.bits);
        EXPECT_EQ (back->format.numChannels, c.channels);
        EXPECT_TRUE (back->samples == audio.samples);

        // Read as floats, the loudest sample lies where the tone's peak is, not near zero.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (target), true));
        ASSERT_NE (reader, nullptr);
        // 20000 is the length given to makeTone() above, so the read fills the buffer exactly.
        juce::AudioBuffer<float> floats (c.channels, 20000);
        reader->read (&floats, 0, 20000, 0, true, true);
        EXPECT_GT (floats.getMagnitude (0, 0, 20000), 0.5f);
        EXPECT_LE (floats.getMagnitude (0, 0, 20000), 1.0f);
    }
}

// Each case feeds a fresh writer in its own way, then goes through the same checks: finish()
// fails, the part file is gone, and neither the target nor its peaks file has changed.
TEST (DownloadWriter, ShortOrBrokenDownloadsLeaveNoPartAndKeepTheEarlierFile)
{
    auto audio = StandinFileStore::makeTone (2, 48000, 16, 96000);
    auto blocks = blocksOf (audio);
    // The cases use blocks 0 to 2 and the first half of the list, so with four blocks "ends short"
    // still delivers two.
    ASSERT_GE (blocks.size(), 4u);

    // feed returns whether the writer answered as that case expects, not whether the download
    // worked.
    struct Case { const char* what; std::function<bool (DownloadWriter&)> feed; };
    const Case cases[] = {
        { "ends short", [&] (DownloadWriter& w)
            {
                // These blocks are intact, so what must make finish() fail is the count: fewer
                // samples arrived than the 96000 announced.
                for (size_t i = 0; i < blocks.size() / 2; ++i)
                    w.addBlock (blocks[i].data(), blocks[i].size());
                return true;
            } },
        { "nothing arrives", [] (DownloadWriter&) { return true; } },
        { "damaged block", [&] (DownloadWriter& w)
            {
                w.addBlock (blocks[0].data(), blocks[0].size());
                // A copy is damaged, because the cases share the same blocks.
                auto bad = blocks[1];
                bad[bad.size() / 2] ^= 0x11;
                // Block 2 is intact and must still be refused: after one bad block the writer
                // takes no more, or the file would have a gap.
                return ! w.addBlock (bad.data(), bad.size()) && ! w.addBlock (blocks[2].data(), blocks[2].size());
            } },
        { "first block damaged", [&] (DownloadWriter& w)
            {
                auto bad = blocks[0];
                // A WavPack block header is 32 bytes long, so byte 40 lies in the data after it
                // and the header itself stays readable.
                bad[40] ^= 0x11;
                return ! w.addBlock (bad.data(), bad.size());
            } },
    };

    for (auto& c : cases)
    {
        TempFolder temp;
        auto target = temp.dir.getChildFile ("mix.wav");
        target.replaceWithText ("the earlier file");

        DownloadWriter writer (target, 96000, 0);
        EXPECT_TRUE (c.feed (writer)) << c.what;
        EXPECT_FALSE (writer.finish()) << c.what;
        // The writer is still alive here, so the part file has to be removed by finish() or
        // earlier, not by the destructor.
        EXPECT_FALSE (writer.getPartFile().exists()) << c.what;
        EXPECT_EQ (target.loadFileAsString(), "the earlier file") << c.what;
        EXPECT_FALSE (peaksFileFor (target).exists()) << c.what;
    }
}

TEST (DownloadWriter, ProgressRoundsToHundredthsAndStaysZeroWithoutATotal)
{
    TempFolder temp;
    // 12000 frames against the 36000 announced below: even the whole tone would bring the progress
    // to no more than 0.33.
    auto audio = StandinFileStore::makeTone (1, 8000, 16, 12000);
    auto blocks = blocksOf (audio);

    DownloadWriter counted (temp.dir.getChildFile ("a.wav"), 36000, 0);
    counted.addBlock (blocks[0].data(), blocks[0].size());
    // For example, 4000 samples written would give 0.1111, which is 11.11 hundredths, rounded to
    // 11 and reported as 0.11.
    EXPECT_EQ (counted.getProgress(), std::round ((double) counted.getSamplesWritten() / 36000.0 * 100.0) / 100.0);
    // Without this the line above would also hold for a writer that had written nothing.
    EXPECT_GT (counted.getProgress(), 0.0);

    // A total of 0 means the length is unknown, so there is nothing to divide by.
    DownloadWriter unknown (temp.dir.getChildFile ("b.wav"), 0, 0);

    for (auto& b : blocks)
        unknown.addBlock (b.data(), b.size());

    EXPECT_EQ (unknown.getProgress(), 0.0);
    EXPECT_TRUE (unknown.finish());   // the length was not announced: what arrived is the file
}

TEST (SafeDownloadNames, ServerNamesBecomeLocalFilesOnlyInsideTheFolder)
{
    TempFolder temp;
    const auto folder = temp.dir.getChildFile ("downloads");
    folder.createDirectory();

    // Device names and names ending in "." or a blank are refused where the platform forbids them.
    constexpr bool ordinaryHere = ! platformReservesDeviceNames();
    struct Case { const char* serverPath; bool accepted; };
    // Rows with a plain true or false hold on each platform. COM10 is accepted everywhere because
    // the reserved device names end at COM9.
    const Case cases[] = {
        { "mix.wav", true },
        { "Bounces/Set A/Bounce 1.wav", true },
        { "../evil.wav", false },
        { "Bounces/../../evil.wav", false },
        { "a\\b.wav", false },
        { "CON.wav", ordinaryHere },
        { "con", ordinaryHere },
        { "LPT9.txt", ordinaryHere },
        { "COM1", ordinaryHere },
        { "COM10.wav", true },
        { "c:evil.wav", false },
        { "..", false },
        { ".", false },
        { "", false },
        { "Bounces/", false },
        { "name.", ordinaryHere },
        { "name ", ordinaryHere },
        { "bell\a.wav", false },
        { "line\nbreak.wav", false },
        { "Bounces//x.wav", false },
    };

    for (auto& c : cases)
    {
        const auto target = safeDownloadTarget (folder, juce::String::fromUTF8 (c.serverPath));
        // An empty juce::File is how the function refuses a name.
        EXPECT_EQ (target != juce::File(), c.accepted) << c.serverPath;

        if (c.accepted)
        {
            EXPECT_TRUE (target.isAChildOf (folder)) << c.serverPath;
        }
    }

    // With the extension this name has 256 characters and is refused; the next has 255 and is
    // accepted.
    EXPECT_EQ (safeDownloadTarget (folder, juce::String::repeatedString ("x", 252) + ".wav"), juce::File());
    EXPECT_NE (safeDownloadTarget (folder, juce::String::repeatedString ("x", 251) + ".wav"), juce::File());

    // A symbolic link already sitting at the target is never written through.
    auto outside = temp.dir.getChildFile ("outside.wav");
    outside.replaceWithText ("keep");
    // JUCE calls this on the file the link points to; the argument is the link to create.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("link.wav"), true));
    // The server's folder is not kept for a single file, so this path leads to link.wav directly
    // in the download folder, where the link is.
    EXPECT_EQ (safeDownloadTarget (folder, "Bounces/link.wav"), juce::File());

    // Unlike a single file, a subfolder keeps all its levels.
    EXPECT_EQ (safeDownloadSubfolder (folder, "Set A/Day 1").getFullPathName(),
               folder.getChildFile ("Set A").getChildFile ("Day 1").getFullPathName());
    EXPECT_EQ (safeDownloadSubfolder (folder, "Set A/../../x"), juce::File());
    EXPECT_EQ (safeDownloadSubfolder (folder, "AUX") != juce::File(), ordinaryHere);
    // With no download folder there is no place to write, even for a good name.
    EXPECT_EQ (safeDownloadTarget (juce::File(), "mix.wav"), juce::File());
}
