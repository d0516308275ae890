/*
 * Turns a snapshot of the captures into display instructions. Running captures take precedence
 * over finished ones, and those over an expired message. The result starts out as "leave
 * everything alone", so each branch sets just what has to change.
 */
#include "files/CaptureStatus.h"

namespace CaptureStatus
{
    int sendingPercent (int baseline, int queued)
    {
        if (baseline <= 0)
            return 0;

        // Multiplied in 64 bits so that large counts can't overflow. Baseline 1000 with 250 still
        // queued gives 750 * 100 / 1000 = 75.
        const auto p = (juce::int64) juce::jmax (0, baseline - queued) * 100 / baseline;
        return (int) juce::jmin ((juce::int64) 99, p);
    }

    Output evaluate (const Input& in)
    {
        Output out;

        if (in.running > 0)
        {
            out.clearDeadline = true;
            out.button = cancelButton;
            const juce::String suffix = in.running >= 2 ? " (" + juce::String (in.running) + " sources)" : juce::String();

            if (! in.firstFinished)
            {
                out.line = Output::Line::show;
                out.text = (in.firstStart < 0 ? "Start playback to begin..." : "Stop playback to finish...") + suffix;
            }

            return out;
        }

        if (in.anyFinished)
        {
            out.line = Output::Line::show;
            out.text = in.baseline <= 0 ? juce::String ("Sending audio to server...")
                                        : "Sending audio to server: " + juce::String (sendingPercent (in.baseline, in.queued)) + "%";
            out.button = idleButton;
            out.clearDeadline = true;
            return out;
        }

        // A visible label without a deadline is hidden at once, one with a deadline when the clock
        // reaches it.
        if (in.labelVisible && (in.hideAtMs < 1 || in.nowMs >= in.hideAtMs))
        {
            out.line = Output::Line::hide;
            out.button = idleButton;
            out.clearDeadline = true;
        }

        return out;
    }
}
