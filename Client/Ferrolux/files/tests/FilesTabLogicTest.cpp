// The SOURCE tab's pure rules: texts, gains, strip geometry, timeline maths, capture states,
// tree order and names, and the channel messages on the wire.

#include "files/CaptureStatus.h"
#include "files/ChannelSetup.h"
#include "files/FileDetails.h"
#include "files/FileTreeRules.h"
#include "files/StripGeometry.h"
#include "files/Timeline.h"

#include "ClientAudioIntf.pb.h"

#include <gtest/gtest.h>

TEST (FilesTabTexts, SizesDurationsAndRatesFormatAsTheTabShowsThem)
{
    struct Case { juce::int64 bytes; const char* file; const char* store; };
    // Below 1,048,576 bytes the size is in KB with six significant digits: 300000 / 1024 =
    // 292.96875 gives 292.969, and 1048575 rounds up to 1024 KB instead of switching unit. From
    // there on it is MB with one decimal. The two functions part only at zero or less, where the
    // store text is empty.
    const Case sizes[] = { { 300000, "292.969 KB", "292.969 KB" }, { 512, "0.5 KB", "0.5 KB" },
                           { 1048575, "1024 KB", "1024 KB" }, { 1048576, "1.0 MB", "1.0 MB" },
                           { 34000000, "32.4 MB", "32.4 MB" }, { 0, "0 KB", "" }, { -5, "0 KB", "" },
                           { std::numeric_limits<juce::int64>::max(), "8796093022208.0 MB", "8796093022208.0 MB" } };

    for (auto& c : sizes)
    {
        // Names the byte count in a failure, as the loop's checks all share the same lines.
        SCOPED_TRACE (c.bytes);
        EXPECT_EQ (formatFileSize (c.bytes), c.file);
        EXPECT_EQ (formatStoreSize (c.bytes), c.store);
    }

    struct Duration { juce::int64 ms; const char* text; };
    // Part seconds are cut off, not rounded, so 3599999 ms stays at 59:59. Hours appear from
    // 3600000 ms on. A negative length reads as zero, and the largest value shows that the hours
    // must not be squeezed into 32 bits.
    const Duration durations[] = { { 187000, "Dur: 3:07" }, { 3599999, "Dur: 59:59" }, { 3600000, "Dur: 1:00:00" },
                                   { -100, "Dur: 0:00" }, { std::numeric_limits<juce::int64>::max(), "Dur: 2562047788015:12:55" } };

    for (auto& d : durations)
        EXPECT_EQ (formatDuration (d.ms), d.text);

    EXPECT_EQ (formatRateLine (48000, 24, 2), "48.0 kHz  |  24-bit  |  2 ch");
    EXPECT_EQ (formatRateLine (44100, 16, 1), "44.1 kHz  |  16-bit  |  1 ch");
    // A rate of zero or below reads "0 Hz" without a decimal, while the other two fields are still
    // printed.
    EXPECT_EQ (formatRateLine (0, 0, 0), "0 Hz  |  0-bit  |  0 ch");
    EXPECT_EQ (formatRateLine (-44100, 16, 1), "0 Hz  |  16-bit  |  1 ch");
}

TEST (FilesTabTexts, DatesNameTheDayWithItsOrdinal)
{
    // JUCE counts months from 0, so 2 is March. Building the time from local fields keeps the
    // expected text the same in every time zone.
    const juce::Time t (2024, 2, 3, 14, 5, 9);   // 3 March 2024, local time
    EXPECT_EQ (formatStoreDate (t.toMilliseconds()), "Mar 3rd, 2024 14:05:09");

    // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22 and 23 follow their last
    // digit again.
    const std::pair<int, const char*> days[] = { { 1, "st" }, { 2, "nd" }, { 3, "rd" }, { 4, "th" }, { 11, "th" }, { 12, "th" },
                                                 { 13, "th" }, { 21, "st" }, { 22, "nd" }, { 23, "rd" }, { 31, "st" } };

    for (auto& [day, suffix] : days)
        EXPECT_EQ (ordinalSuffix (day), suffix) << day;

    // Absurd stamps still give a date.
    EXPECT_TRUE (formatStoreDate (std::numeric_limits<juce::int64>::max()).contains ("9999"));
}

TEST (FilesTabTexts, DetailsSayCreatedInsideBouncesAndDropTheDateWithoutAStamp)
{
    // Three cases in one tree: a file two levels below Bounces, a dated file outside it, and a
    // file with only a name. The first shows that any ancestor counts, not just the direct parent.
    auto root = juce::ValueTree::fromXml ("<dir name=\"root\"><dir name=\"Bounces\"><dir name=\"Old\">"
                                          "<file name=\"mix.wav\" created_at=\"1709474709000\" duration_ms=\"187000\" size=\"34000000\""
                                          " sample_rate=\"48000\" bit_depth=\"24\" num_channels=\"2\"/></dir></dir>"
                                          "<file name=\"up.wav\" created_at=\"1709474709000\"/><file name=\"bare.wav\"/></dir>");
    const auto bounce = fileDetailsText (root.getChild (0).getChild (0).getChild (0));
    const auto lines = juce::StringArray::fromLines (bounce);
    // An assertion, because the lines are indexed right after it.
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], "mix.wav");
    // Only the start is compared, as the rest of the line depends on the machine's time zone.
    EXPECT_TRUE (lines[1].startsWith ("Created: "));
    EXPECT_EQ (lines[2], "Dur: 3:07  |  Size: 32.4 MB");
    EXPECT_EQ (lines[3], "48.0 kHz  |  24-bit  |  2 ch");

    EXPECT_TRUE (juce::StringArray::fromLines (fileDetailsText (root.getChild (1)))[1].startsWith ("Uploaded: "));
    // Without a stamp the date line is left out entirely, so later lines move up by one. Code that
    // picks a line by its number has to allow for that.
    EXPECT_EQ (juce::StringArray::fromLines (fileDetailsText (root.getChild (2))).size(), 3);
    // An empty folder stands for the root and adds no slash in front.
    EXPECT_EQ (joinServerPath ("", "kick.wav"), "kick.wav");
    EXPECT_EQ (joinServerPath ("Drums", "kick.wav"), "Drums/kick.wav");
}

TEST (FilesTabStrip, TypedGainsKeepDigitsRoundHalvesAwayAndLimit)
{
    // Everything but digits, sign and point is dropped first, so "-1e9" becomes -19. The value is
    // then rounded to a tenth with halves away from zero: -7.25 gives -7.3 and 0.05 gives 0.1.
    // Last, it is held within -20 to 20. Text without digits gives 0.
    const std::pair<const char*, float> cases[] = { { "+3.46 dB", 3.5f }, { "-7.25", -7.3f }, { "0.05", 0.1f }, { "-0.05", -0.1f },
                                                     { "abc", 0.0f }, { "", 0.0f }, { "99", 20.0f }, { "-1e9", -19.0f }, { "-100", -20.0f }, { "12", 12.0f } };

    for (auto& [text, expected] : cases)
        EXPECT_FLOAT_EQ (parseTypedGain (text), expected) << text;
}

TEST (FilesTabStrip, GeometryGivesControlsOnlyToWideStripsWithASource)
{
    // At 157 pixels the controls are left out and the wave runs from x 64 to the right edge: 157 -
    // 64 = 93. One pixel of the height stays free, hence 39 of 40.
    const StripGeometry narrow (157, 40, true, true);
    EXPECT_FALSE (narrow.hasControlsZone);
    EXPECT_EQ (narrow.waveArea, juce::Rectangle<int> (64, 0, 93, 39));
    EXPECT_TRUE (narrow.knob.isEmpty());

    const StripGeometry wide (600, 52, true, true);
    EXPECT_TRUE (wide.hasControlsZone);
    // The wave ends at 64 + 466 = 530, which leaves 70 pixels on the right for the controls.
    EXPECT_EQ (wide.waveArea, juce::Rectangle<int> (64, 0, 466, 51));
    // half 25, btn 15 (22 clamped), bx 540
    EXPECT_EQ (wide.mute, juce::Rectangle<int> (540, 5, 15, 15));
    // Each button sits in the middle of its half: (25 - 15) / 2 = 5 for mute, and 25 more gives 30
    // for solo.
    EXPECT_EQ (wide.solo, juce::Rectangle<int> (540, 30, 15, 15));
    // kx 561, kzone 36, ks 23
    EXPECT_EQ (wide.knob, juce::Rectangle<int> (567, 3, 23, 23));
    // The label starts at y 23 while the knob ends at 26, so the two overlap by three pixels. The
    // label ends at 23 + 29 = 52, the bottom of the strip.
    EXPECT_EQ (wide.gainLabel, juce::Rectangle<int> (559, 23, 39, 29));

    // With the last flag off the zone is still reserved, so the wave keeps its width, but the mute
    // button is empty.
    const StripGeometry follower (600, 52, true, false);
    EXPECT_TRUE (follower.hasControlsZone);
    EXPECT_TRUE (follower.mute.isEmpty());

    EXPECT_FALSE (StripGeometry (600, 52, false, true).hasControlsZone);
}

TEST (FilesTabTimeline, FilesOnTheDawTimelineAndFromZero)
{
    auto root = juce::ValueTree::fromXml ("<dir><file start_sample=\"96000\" sample_rate=\"48000\"/><file start_sample=\"5\"/></dir>");
    // 96000 samples at 48000 Hz make 2000 ms. The second file has no sample rate and starts at 0
    // instead of dividing by zero.
    EXPECT_DOUBLE_EQ (Timeline::fileStartMs (root.getChild (0)), 2000.0);
    EXPECT_DOUBLE_EQ (Timeline::fileStartMs (root.getChild (1)), 0.0);

    // Each pair is a start and a length, so the second file runs from 2000 to 12000 ms.
    const std::vector<Timeline::File> files { { 0.0, 10000.0 }, { 2000.0, 10000.0 } };
    const auto following = Timeline::compute (files, true);
    EXPECT_DOUBLE_EQ (following.startMs, 0.0);
    EXPECT_DOUBLE_EQ (following.lengthMs, 12000.0);
    auto span = Timeline::stripSpan (files[1], following, true);
    // The span is a start and a width as parts of the timeline: 2000 / 12000 = 0.1667 and 10000 /
    // 12000 = 0.8333. The second value is not the end, which would be 1.
    EXPECT_NEAR (span.first, 0.1667f, 1e-4f);
    EXPECT_NEAR (span.second, 0.8333f, 1e-4f);

    const auto notFollowing = Timeline::compute (files, false);
    // When not following, start times are ignored: both files begin at zero, and the timeline is
    // as long as the longest, 10000 ms.
    EXPECT_DOUBLE_EQ (notFollowing.lengthMs, 10000.0);
    span = Timeline::stripSpan (files[1], notFollowing, false);
    EXPECT_FLOAT_EQ (span.first, 0.0f);
    EXPECT_FLOAT_EQ (span.second, 1.0f);

    // No files must give a length of 0, not a value left over from a search for the smallest
    // start.
    EXPECT_DOUBLE_EQ (Timeline::compute ({}, true).lengthMs, 0.0);
}

TEST (FilesTabTimeline, PlayheadReadingsInTheThreeModes)
{
    // Following the DAW: 48000 Hz, 4800 samples buffered (100 ms), timeline from 1000 ms over 10000 ms.
    auto r = Timeline::followingDaw (48000, 48000.0, 4800, 1000.0, 10000.0);
    // 48000 samples are 1000 ms, less 100 ms of buffer is 900, which lies before the timeline's
    // start at 1000.
    EXPECT_FLOAT_EQ (r.fraction, 0.0f);
    EXPECT_EQ (r.text, Timeline::beforeFileStart);
    // 12000 - 100 = 11900 ms, beyond the end at 1000 + 10000 = 11000. The fraction stops at 1.
    r = Timeline::followingDaw (48000 * 12, 48000.0, 4800, 1000.0, 10000.0);
    EXPECT_FLOAT_EQ (r.fraction, 1.0f);
    EXPECT_EQ (r.text, Timeline::afterFileEnd);
    // The added 4800 samples cancel the buffer, leaving 6000 ms: (6000 - 1000) / 10000 = 0.5.
    // Inside the files there is no text.
    r = Timeline::followingDaw (48000 * 6 + 4800, 48000.0, 4800, 1000.0, 10000.0);
    EXPECT_FLOAT_EQ (r.fraction, 0.5f);
    EXPECT_TRUE (r.text.isEmpty());
    // With a rate of 0 no position can be worked out, so the text stays empty.
    EXPECT_EQ (Timeline::followingDaw (48000, 0.0, 4800, 0.0, 10000.0).text, "");

    // Standalone: a loop 0.25..0.5 of 20000 ms wraps at 10000 ms.
    r = Timeline::standalone (5000.0, 4999.0f, 20000.0, true, 0.5f);
    // 5000 + 4999 = 9999 ms is still one short of the loop's end.
    EXPECT_FALSE (r.wrapLoop);
    // Reaching the end exactly is enough to wrap: 5000 + 5000 = 10000, and 10000 / 20000 gives the
    // fraction 0.5.
    r = Timeline::standalone (5000.0, 5000.0f, 20000.0, true, 0.5f);
    EXPECT_TRUE (r.wrapLoop);
    EXPECT_FLOAT_EQ (r.fraction, 0.5f);
    // A negative elapsed time is held at the left edge.
    EXPECT_FLOAT_EQ (Timeline::standalone (0.0, -300.0f, 20000.0, false, 0.0f).fraction, 0.0f);

    // Not following: elapsed time, clamped, and the end text past the longest file.
    EXPECT_FLOAT_EQ (Timeline::elapsed (-50.0f, 1000.0).fraction, 0.0f);
    EXPECT_EQ (Timeline::elapsed (1001.0f, 1000.0).text, Timeline::afterFileEnd);
}

TEST (FilesTabCapture, StatusLineFollowsTheRun)
{
    using Line = CaptureStatus::Output::Line;
    CaptureStatus::Input waiting;
    // Sources are running but firstStart keeps its default, which counts as not yet started.
    waiting.running = 2;
    auto out = CaptureStatus::evaluate (waiting);
    EXPECT_EQ (out.text, "Start playback to begin... (2 sources)");
    EXPECT_EQ (out.button, "Cancel");

    CaptureStatus::Input recording;
    recording.running = 1;
    // 0 is a real start position, so the test for "has started" must not treat it as unset.
    recording.firstStart = 0;
    EXPECT_EQ (CaptureStatus::evaluate (recording).text, "Stop playback to finish...");

    CaptureStatus::Input finishing = recording;
    // Once one source has finished while another still runs, the line keeps its present text.
    finishing.firstFinished = true;
    EXPECT_EQ (CaptureStatus::evaluate (finishing).line, Line::leave);

    CaptureStatus::Input sending;
    // Without a baseline there is nothing to measure against, so no percentage is shown.
    sending.anyFinished = true;
    EXPECT_EQ (CaptureStatus::evaluate (sending).text, "Sending audio to server...");
    // The share already sent is (200 - 50) / 200 = 75%.
    sending.baseline = 200;
    sending.queued = 50;
    EXPECT_EQ (CaptureStatus::evaluate (sending).text, "Sending audio to server: 75%");
    // An empty queue would work out at 100%, but the text stops at 99% as long as this state
    // lasts.
    sending.queued = 0;
    EXPECT_EQ (CaptureStatus::evaluate (sending).text, "Sending audio to server: 99%");
    EXPECT_EQ (CaptureStatus::evaluate (sending).button, "Upload...");
    // More queued than at the baseline would give a negative share, so it is held at 0%.
    sending.queued = 500;
    EXPECT_EQ (CaptureStatus::evaluate (sending).text, "Sending audio to server: 0%");

    CaptureStatus::Input idle;
    idle.labelVisible = true;
    // The deadline itself counts as reached: at 4999 the line stays, at 5000 it goes.
    idle.hideAtMs = 5000;
    idle.nowMs = 4999;
    EXPECT_EQ (CaptureStatus::evaluate (idle).line, Line::leave);
    idle.nowMs = 5000;
    EXPECT_EQ (CaptureStatus::evaluate (idle).line, Line::hide);
}

TEST (FilesTabTree, SortKeepsSpecialsLastAndBouncesNewestFirst)
{
    auto root = juce::ValueTree::fromXml ("<dir name=\"root\">"
                                          "<dir name=\"Bounces\">"
                                          "<file name=\"b.wav\" created_at=\"100\"/><dir name=\"Z\"/><file name=\"a.wav\" created_at=\"100\"/>"
                                          "<file name=\"new.wav\" created_at=\"200\"/><file name=\"unstamped.wav\"/><dir name=\"A\"/></dir>"
                                          "<file name=\"zeta.wav\"/><dir name=\"file sets\"/><dir name=\"beta\"/><file name=\"Alpha.wav\"/>"
                                          "</dir>");
    const auto names = [] (const juce::ValueTree& folder)
    {
        juce::StringArray out;

        for (auto& c : FileTreeRules::sortedChildren (folder))
            out.add (c["name"].toString());

        return out.joinIntoString (",");
    };

    // Folders come before files, and letter case is ignored, so "Alpha.wav" precedes "zeta.wav".
    // The special folders go last, and "file sets" is recognised in lower case as well.
    EXPECT_EQ (names (root), "beta,Alpha.wav,zeta.wav,Bounces,file sets");
    // Inside Bounces files come before folders. An entry without a stamp leads, then the newest;
    // a.wav and b.wav share the stamp 100 and fall back to their names.
    EXPECT_EQ (names (root.getChild (0)), "unstamped.wav,new.wav,a.wav,b.wav,A,Z");
}

TEST (FilesTabTree, NewNamesAndRenames)
{
    auto folder = juce::ValueTree::fromXml ("<dir><dir name=\"New Folder\"/><dir name=\"New Folder 2\"/><dir name=\"File Set 1\"/>"
                                            "<dir name=\"File Set 3\"/></dir>");
    EXPECT_EQ (FileTreeRules::newFolderName (folder), "New Folder 3");
    // The first free number is taken, so the gap between 1 and 3 is filled. One above the highest
    // would have given 4.
    EXPECT_EQ (FileTreeRules::newFileSetName (folder), "File Set 2");
    // Names are compared with their case, so "new folder" does not block "New Folder".
    EXPECT_EQ (FileTreeRules::newFolderName (juce::ValueTree::fromXml ("<dir><dir name=\"new folder\"/></dir>")), "New Folder");

    struct Case { const char* old; const char* typed; bool file; const char* sent; };
    // An empty result means that nothing is to be sent: for an unchanged name after trimming, an
    // empty one, or one with a path separator or colon. An extension typed in another case is kept
    // and not doubled. "take" is compared before ".wav" is added, so it does give "take.wav".
    const Case cases[] = { { "take.wav", "mix", true, "mix.wav" }, { "take.wav", "mix.WAV", true, "mix.WAV" },
                           { "take.wav", "  take.wav  ", true, "" }, { "Old", "New", false, "New" }, { "take", "mix", true, "mix" },
                           { "take.wav", "take", true, "take.wav" }, { "take.wav", "", true, "" },
                           { "take.wav", "../evil", true, "" }, { "take.wav", "a:b", true, "" }, { "Old", "a/b", false, "" } };

    for (auto& c : cases)
        EXPECT_EQ (FileTreeRules::renamedName (c.old, c.typed, c.file), c.sent) << c.old << " -> " << c.typed;
}

TEST (FilesTabChannels, LabelsFollowTheRouteAndTheConnectedSources)
{
    using Route = AudioSourceMgr::Route;
    std::vector<AudioSourceMgr::ConnectedSource> sources { { 1, "Bass", 2, 48000.0, nullptr }, { 2, "Vox", 1, 48000.0, nullptr } };
    struct Case { Route route; int inputs; const char* label; bool missing; };
    // A side is named only where there is more than one: Bass has two channels and gets ".R", Vox
    // has one and gets none. For a source that is not connected the channel count is unknown, so
    // index 1 still shows ".R" and index 0 shows the name alone. An empty route has no label and
    // does not count as missing.
    const Case cases[] = { { { Route::dawInput, 0, {}, -1 }, 2, "DAW.L", false }, { { Route::dawInput, 1, {}, -1 }, 2, "DAW.R", false },
                           { { Route::dawInput, 0, {}, -1 }, 1, "DAW", false }, { { Route::qlSource, -1, "Bass", 1 }, 2, "Bass.R", false },
                           { { Route::qlSource, -1, "Vox", 0 }, 2, "Vox", false }, { { Route::qlSource, -1, "Gone", 1 }, 2, "Gone.R", true },
                           { { Route::qlSource, -1, "Gone", 0 }, 2, "Gone", true }, { {}, 2, "", false } };

    for (auto& c : cases)
    {
        const auto label = ChannelSetup::routeLabel (c.route, c.inputs, sources);
        EXPECT_EQ (label.text, c.label);
        EXPECT_EQ (label.missing, c.missing) << c.label;
    }

    // Hues step by the golden ratio; a colour is fully opaque.
    EXPECT_NEAR (ChannelSetup::fileColour (0).getHue(), 0.0f, 1e-3f);
    EXPECT_NEAR (ChannelSetup::fileColour (1).getHue(), 0.618034f, 2e-3f);
    // Two steps make 1.236068, and only the fraction is kept, since hue is a circle. The tolerance
    // is wider than for a plain float because a JUCE colour holds 8 bits per component, so the hue
    // read back is slightly rounded.
    EXPECT_NEAR (ChannelSetup::fileColour (2).getHue(), 0.236068f, 2e-3f);
    EXPECT_EQ (ChannelSetup::fileColour (5).getAlpha(), 255);
}

TEST (FilesTabChannels, MessagesOnTheWire)
{
    ChannelSetup::Channels channels;
    channels[0].filePath = "mix.wav";
    channels[0].hasSource = true;
    channels[0].gainDb = -20.0f;
    channels[3].route = { AudioSourceMgr::Route::dawInput, 0, {}, -1 };
    channels[3].hasSource = true;
    channels[4].route = { AudioSourceMgr::Route::dawInput, 1, {}, -1 };
    channels[4].hasSource = true;
    channels[4].muted = true;

    const auto config = ChannelSetup::makeChannelConfig (channels);
    // All 16 channels are sent, idle ones too, so an entry's position is its channel number.
    ASSERT_EQ (config->channel_config().channel_sources_size(), 16);
    // Source types as they go out: 1 for a file, 0 for a live input, 2 for a channel without a
    // source.
    EXPECT_EQ (config->channel_config().channel_sources (0).source_type(), 1);
    EXPECT_EQ (config->channel_config().channel_sources (0).file_name(), "mix.wav");
    EXPECT_EQ (config->channel_config().channel_sources (3).source_type(), 0);
    // chan is the channel's own index, not the DAW input it is routed from: channel 3 takes input
    // 0 and still sends 3.
    EXPECT_EQ (config->channel_config().channel_sources (3).chan(), 3);
    EXPECT_EQ (config->channel_config().channel_sources (4).chan(), 4);
    EXPECT_EQ (config->channel_config().channel_sources (5).source_type(), 2);

    auto gains = ChannelSetup::gains (channels);
    // Decibels become a factor: 10^(-20 / 20) = 0.1. The lowest gain is therefore quiet but not
    // silent; only mute or another channel's solo gives 0.
    EXPECT_NEAR (gains[0], 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ (gains[3], 1.0f);
    EXPECT_FLOAT_EQ (gains[4], 0.0f);
    EXPECT_FLOAT_EQ (gains[9], 1.0f);

    // One solo silences the other channels that have a source, whatever their own gain.
    channels[3].soloed = true;
    gains = ChannelSetup::gains (channels);
    EXPECT_FLOAT_EQ (gains[0], 0.0f);
    EXPECT_FLOAT_EQ (gains[3], 1.0f);
    EXPECT_FLOAT_EQ (gains[9], 1.0f);   // no source: solo does not touch it
    channels[0].gainDb = 20.0f;
    // Channel 3 is still soloed, so several solos can sound together, and a soloed channel keeps
    // its own gain: 10^(20 / 20) = 10.
    channels[0].soloed = true;
    EXPECT_FLOAT_EQ (ChannelSetup::gains (channels)[0], 10.0f);

    // SET_LOOP without a loop, byte for byte.
    const auto loop = ChannelSetup::makeSetLoop (-1.0, -1.0)->SerializeAsString();
    const unsigned char expected[] = { 0x08, 0x3F, 0x8A, 0x04, 0x12, 0x09, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF };
    // The lengths must match before memcmp runs, or a shorter message would be read past its end.
    ASSERT_EQ (loop.size(), sizeof (expected));
    EXPECT_EQ (0, std::memcmp (loop.data(), expected, sizeof (expected)));
}
