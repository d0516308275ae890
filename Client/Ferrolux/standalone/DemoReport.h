#pragma once

#include "standalone/FerroluxWindow.h"

#include <atomic>

class MainEditor;

namespace juce
{

/** What the demo script (scripts/run-ferrolux.sh) reads back from the program: with
    FERROLUX_DEMO_REPORT naming a file, the program keeps in it where the demo's click targets
    are, which of them the pointer is over, and the level of what it plays. Without the
    variable nothing of this is made.

    The file is rewritten whole (written beside it, then renamed) when its text changes. Lines:

        target <name> <x> <y> <width> <height>   one per target shown; physical pixels from the
                                                 top-left of the main window's client area
        pointer <name>                           the target a click at the pointer reaches, or "none"
        playing <0|1>                            whether the play button is down; only while
                                                 the button is shown
        level <dBFS> <n>                         the RMS of everything played in the n-th whole
                                                 second measured, all channels ("-inf": silence)

    The targets: "sourceTab" (the SOURCE tab's button), "firstFile" (the first file row of the
    server file tree) and "play" (the standalone transport's play button). Message thread; the
    output tap runs on the audio thread. */
class DemoReport : private Timer
{
public:
    static constexpr int tickMs = 100, ticksPerLevel = 10;

    /** Starts reporting into `file`; the window must outlive this. */
    DemoReport (FerroluxWindow& window, const File& file);
    ~DemoReport() override;

    /** One tick of the timer: targets and pointer each time, the level every ticksPerLevel-th. */
    void tick();

    /** The report's current text. */
    const String& getText() const noexcept { return lastText; }

private:
    struct OutputMeter : FerroluxPluginHolder::OutputTap
    {
        void outputBlock (const float* const* outputs, int numOutputs, int numSamples) noexcept override;

        std::atomic<double> sumOfSquares { 0.0 };
        std::atomic<int64> samples { 0 };
    };

    void timerCallback() override { tick(); }
    /** The RMS as the report writes it: one decimal, "-inf" for silence. */
    static String formatLevel (double rms);
    MainEditor* findEditor() const;
    /** A component's area (or part of it) in the window's physical pixels. */
    Rectangle<int> toWindowPixels (const Component& c, Rectangle<int> localArea) const;
    void write (const String& text);

    FerroluxWindow& window;
    File file;
    OutputMeter meter;
    int ticks = 0, secondsMeasured = 0;
    String levelLine, lastText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoReport)
};

} // namespace juce
