#pragma once

#include <juce_core/juce_core.h>

/** What the capture status line and the capture button show for the state of a capture run.
    A pure function of the running and finished captures; the SOURCE tab applies the result. */
namespace CaptureStatus
{
    inline constexpr auto noSourcesArmed = "No sources are armed";
    inline constexpr auto idleButton = "Upload...";
    inline constexpr auto cancelButton = "Cancel";
    inline constexpr int noSourcesShowMs = 3000;

    struct Input
    {
        int running = 0;                // running captures
        bool firstFinished = false;     // of the first running capture, in name order
        juce::int64 firstStart = -1;
        bool anyFinished = false;       // finished captures wait for the file tree
        int baseline = 0;               // queued file data when the first one finished
        int queued = 0;                 // queued file data now
        bool labelVisible = false;
        juce::int64 hideAtMs = 0;       // 0 = no deadline
        juce::int64 nowMs = 0;
    };

    struct Output
    {
        enum class Line { leave, show, hide };
        Line line = Line::leave;
        juce::String text;              // for Line::show
        juce::String button;            // empty: leave the button's text
        bool clearDeadline = false;
    };

    Output evaluate (const Input& in);

    /** max(0, baseline - queued) x 100 / baseline, capped at 99. */
    int sendingPercent (int baseline, int queued);
}
