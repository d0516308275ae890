/*
 * Places files on a common time axis in milliseconds and turns playback positions into fractions
 * of it. compute builds the axis from File values, and stripSpan then scales a file against it.
 * The three Reading functions start from different clocks but share one result: a fraction from 0
 * to 1, with text when a playhead lies outside.
 */
#include "files/Timeline.h"

#include "files/FileDetails.h"
#include "infra/SafeNames.h"

namespace Timeline
{
    double fileStartMs (const juce::ValueTree& node)
    {
        const auto rate = finiteOr ((double) node["sample_rate"], 0.0);

        if (! (rate > 0.0))
            return 0.0;

        return (double) nodeInt64 (node, "start_sample") * 1000.0 / rate;
    }

    Span compute (const std::vector<File>& files, bool followsDaw)
    {
        if (files.empty())
            return {};

        // Seeding from the first file, not 0, keeps an axis that starts at 1000 ms from being
        // stretched back to 0.
        double earliest = files.front().startMs, latestEnd = files.front().startMs + files.front().durationMs;
        double longest = files.front().durationMs;

        for (auto& f : files)
        {
            earliest = juce::jmin (earliest, f.startMs);
            latestEnd = juce::jmax (latestEnd, f.startMs + f.durationMs);
            longest = juce::jmax (longest, f.durationMs);
        }

        if (followsDaw)
            return { earliest, latestEnd - earliest };

        return { 0.0, longest };
    }

    std::pair<float, float> stripSpan (const File& file, const Span& timeline, bool followsDaw)
    {
        if (! (timeline.lengthMs > 0.0))
            return { 0.0f, 1.0f };

        // On an axis from 1000 ms lasting 5000 ms, a file at 2000 ms lasting 4000 ms gives start
        // 0.2 and length 0.8.
        const auto length = (float) (file.durationMs / timeline.lengthMs);
        const auto start = followsDaw ? (float) ((file.startMs - timeline.startMs) / timeline.lengthMs) : 0.0f;
        return { start, length };
    }

    Reading standalone (double playOffsetMs, float elapsedMs, double lengthMs, bool hasLoop, float loopEnd)
    {
        Reading r;

        if (! (lengthMs > 0.0))
            return r;

        const auto position = playOffsetMs + (double) elapsedMs;
        // loopEnd is a fraction of the length: 0.75 of 2000 ms wraps from 1500 ms on.
        r.wrapLoop = hasLoop && position >= (double) loopEnd * lengthMs;
        r.fraction = (float) juce::jlimit (0.0, 1.0, position / lengthMs);
        return r;
    }

    Reading followingDaw (juce::int64 playheadSample, double sampleRate, int samplesToBuffer,
                          double timelineStartMs, double lengthMs)
    {
        Reading r;

        if (! (lengthMs > 0.0))
            return r;

        const bool rateOk = sampleRate > 0.0;
        const auto playheadMs = rateOk ? (double) playheadSample * 1000.0 / sampleRate : 0.0;
        const auto bufferMs = rateOk ? (double) (float) ((double) samplesToBuffer * 1000.0 / sampleRate) : 0.0;
        // Sample 96000 at 48 kHz is 2000 ms; less 4800 buffered samples (100 ms) and a 500 ms
        // start, p is 1400.
        const auto p = playheadMs - bufferMs - timelineStartMs;

        if (p < 0.0)
            return { 0.0f, beforeFileStart, false };

        if (p > lengthMs)
            return { 1.0f, afterFileEnd, false };

        r.fraction = (float) (p / lengthMs);
        return r;
    }

    Reading elapsed (float elapsedMs, double lengthMs)
    {
        Reading r;

        if (! (lengthMs > 0.0))
            return r;

        if ((double) elapsedMs > lengthMs)
            return { 1.0f, afterFileEnd, false };

        r.fraction = (float) juce::jlimit (0.0, 1.0, (double) elapsedMs / lengthMs);
        return r;
    }
}
