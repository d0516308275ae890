/*
 * Checks the peaks file that lies beside an audio file, and the builder that computes its points
 * from samples. PeaksData goes through writePeaksFile() to disk and back through readPeaksFile(),
 * once with the bytes inspected in between and then with the bytes damaged before reading. A
 * reader that finds counts and size in disagreement returns nothing, and a writer that fails
 * leaves an earlier file as it was. PeakBuilder is tested on its own with a handful of samples.
 */
#include "filestore/tests/FilesTestSupport.h"
#include "filestore/PeaksFile.h"

TEST (PeaksFile, WritesAndReadsBackEveryPairInPointThenChannelOrder)
{
    TempFolder temp;
    auto file = peaksFileFor (temp.dir.getChildFile ("mix.wav"));
    EXPECT_EQ (file.getFileName(), "mix.wav.peaks");

    PeaksData data;
    data.sampleRate = 48000.0;
    // The values differ between channels and between points, so an exchanged order would show.
    data.channels = { { { -0.5f, 0.25f }, { -1.0f, 1.0f }, { 0.0f, 0.0f } },
                      { { -0.125f, 0.75f }, { -0.3f, 0.3f }, { 0.1f, 0.2f } } };
    ASSERT_TRUE (writePeaksFile (file, data));

    // The byte layout: header, then per point channel 0 min, max, channel 1 min, max.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Three points of two channels, each with two 4-byte floats, make 48 bytes after the header.
    ASSERT_EQ (bytes.getSize(), PeaksFileFormat::headerBytes + 3 * 2 * 8);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 8), "FLXPEAK1");
    juce::MemoryInputStream in (bytes, false);
    in.skipNextBytes (PeaksFileFormat::headerBytes);
    EXPECT_EQ (in.readFloat(), -0.5f);
    EXPECT_EQ (in.readFloat(), 0.25f);
    // The third float belongs to channel 1 of the same point, not to the next point of channel 0.
    EXPECT_EQ (in.readFloat(), -0.125f);

    auto back = readPeaksFile (file);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->sampleRate, 48000.0);
    // The test never set this field, so 512 is what an untouched PeaksData is written with.
    EXPECT_EQ (back->samplesPerPoint, 512);
    ASSERT_EQ (back->channels.size(), 2u);

    for (size_t c = 0; c < 2; ++c)
        for (size_t p = 0; p < 3; ++p)
        {
            // Exact comparison is right even for 0.3f, because the floats are stored without
            // conversion.
            EXPECT_EQ (back->channels[c][p].min, data.channels[c][p].min);
            EXPECT_EQ (back->channels[c][p].max, data.channels[c][p].max);
        }

    // No temporary file is left beside it.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (PeaksFile, RefusesFilesWhoseCountsDoNotFitTheirSize)
{
    TempFolder temp;
    auto good = temp.dir.getChildFile ("good.peaks");
    PeaksData data;
    data.sampleRate = 44100.0;
    data.channels = { { { -1.0f, 1.0f }, { -0.5f, 0.5f } } };
    ASSERT_TRUE (writePeaksFile (good, data));
    juce::MemoryBlock original;
    good.loadFileAsData (original);

    // damage edits a copy of a valid file's bytes in place, so each case has just one thing wrong.
    struct Case { const char* what; std::function<void (juce::MemoryBlock&)> damage; };
    // The channel count is at byte 12 and the point count at byte 16. Changing either leaves the
    // file's size alone, so count and size no longer agree.
    const Case cases[] = {
        { "cut short", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 4); } },
        { "one byte more", [] (juce::MemoryBlock& b) { b.append ("x", 1); } },
        { "wrong magic", [] (juce::MemoryBlock& b) { static_cast<char*> (b.getData())[0] = 'X'; } },
        { "huge point count", [] (juce::MemoryBlock& b) { b.copyFrom ("\xff\xff\xff\x7f", 16, 4); } },
        { "no channels", [] (juce::MemoryBlock& b) { b.copyFrom ("\0\0\0\0", 12, 4); } },
        { "too many channels", [] (juce::MemoryBlock& b) { b.copyFrom ("\x41\0\0\0", 12, 4); } },
        { "header only", [] (juce::MemoryBlock& b) { b.setSize (10); } },
    };

    for (auto& c : cases)
    {
        auto bytes = original;
        c.damage (bytes);
        auto file = temp.dir.getChildFile ("bad.peaks");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        EXPECT_FALSE (readPeaksFile (file).has_value()) << c.what;
    }

    EXPECT_FALSE (readPeaksFile (temp.dir.getChildFile ("missing.peaks")).has_value());
}

TEST (PeaksFile, AWriteThatCannotHappenFailsAndLeavesTheOldFile)
{
    TempFolder temp;
    PeaksData data;
    data.sampleRate = 48000.0;
    data.channels = { { { -1.0f, 1.0f } } };

    // The parent folder does not exist, and the writer does not create it.
    EXPECT_FALSE (writePeaksFile (temp.dir.getChildFile ("missing/take.wav.peaks"), data));

    // Channels of different lengths are refused before anything is written.
    auto file = temp.dir.getChildFile ("take.wav.peaks");
    ASSERT_TRUE (writePeaksFile (file, data));
    auto uneven = data;
    // The second channel has no points while the first has one, so there is no common point count
    // to put in the header.
    uneven.channels.push_back ({});
    EXPECT_FALSE (writePeaksFile (file, uneven));
    ASSERT_TRUE (readPeaksFile (file).has_value());
    EXPECT_EQ (readPeaksFile (file)->channels.size(), 1u);
    // Folders are counted too, so this also shows that no "missing" folder was made and no
    // temporary file remains.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (PeakBuilder, PointsCoverFixedRunsAndTheLastMayBeShorter)
{
    // Two channels, four samples to a point: the six samples below make one full point and one of
    // two samples.
    PeakBuilder builder (2, 4);
    const float left[] = { 0.1f, -0.2f, 0.3f, 0.0f, 0.9f, -0.9f };
    const float right[] = { 0.0f, 0.0f, 0.0f, -0.5f, 0.2f, 0.1f };
    const float* channels[] = { left, right };

    builder.add (channels, 3);
    // An empty block must neither close the unfinished point nor disturb its values.
    builder.add (channels, 0);
    const float* rest[] = { left + 3, right + 3 };
    // The first of these samples completes point 0, which so spans two calls.
    builder.add (rest, 3);

    // The unfinished last run is included without a closing call.
    auto peaks = builder.getPeaks();
    ASSERT_EQ (peaks.size(), 2u);
    ASSERT_EQ (peaks[0].size(), 2u);
    EXPECT_EQ (peaks[0][0].min, -0.2f);
    EXPECT_EQ (peaks[0][0].max, 0.3f);
    EXPECT_EQ (peaks[0][1].min, -0.9f);
    EXPECT_EQ (peaks[0][1].max, 0.9f);
    // The lowest value is the fourth sample, which came with the later call: the run carried on
    // across the two.
    EXPECT_EQ (peaks[1][0].min, -0.5f);
    EXPECT_EQ (peaks[1][1].max, 0.2f);
}
