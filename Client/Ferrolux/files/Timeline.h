#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The shared timeline of the server files on the channel strips, and where the playhead stands
    in each playback mode. Pure functions. */
namespace Timeline
{
    /** "start_sample" x 1000 / "sample_rate"; 0 when the rate is not above 0. */
    double fileStartMs (const juce::ValueTree& node);

    struct File
    {
        double startMs = 0.0, durationMs = 0.0;
    };

    struct Span
    {
        double startMs = 0.0, lengthMs = 0.0;
    };

    /** Following the DAW: from the earliest start to the latest end; otherwise from 0 over
        the longest file. Length 0 when there is no file. */
    Span compute (const std::vector<File>& files, bool followsDaw);

    /** A file's span on the strips as fractions of the timeline (start, length). */
    std::pair<float, float> stripSpan (const File& file, const Span& timeline, bool followsDaw);

    inline constexpr auto beforeFileStart = "DAW playhead is before file start";
    inline constexpr auto afterFileEnd = "DAW playhead is after file end";

    struct Reading
    {
        float fraction = 0.0f;
        juce::String text;
        bool wrapLoop = false;      // standalone: the display returns to the loop's start
    };

    /** The standalone program: offset + elapsed, wrapping at the loop's end. */
    Reading standalone (double playOffsetMs, float elapsedMs, double lengthMs, bool hasLoop, float loopEnd);

    /** A plug-in following the DAW: the DAW playhead less the buffering, from the timeline's start. */
    Reading followingDaw (juce::int64 playheadSample, double sampleRate, int samplesToBuffer,
                          double timelineStartMs, double lengthMs);

    /** A plug-in not following: the time played since the DAW started. */
    Reading elapsed (float elapsedMs, double lengthMs);
}
