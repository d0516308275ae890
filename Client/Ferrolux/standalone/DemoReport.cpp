/*
 * A timer rebuilds a small text from the live component tree and hands it to write when it differs
 * from the last text written. The audio thread meets this code only in the meter, which gathers
 * squared samples in two atomics that every tenth tick reads and empties. The constructor hangs
 * the meter on the plugin holder and the destructor takes it off again, so a report has to be
 * destroyed before its window.
 */
#include "standalone/DemoReport.h"

#include "editor/MainEditor.h"

#include <cmath>

namespace juce
{

void DemoReport::OutputMeter::outputBlock (const float* const* outputs, int numOutputs, int numSamples) noexcept
{
    if (outputs == nullptr || numOutputs <= 0 || numSamples <= 0)
        return;

    double sum = 0.0;

    // A null channel adds nothing to the sum but still counts in samples below, so it weighs as
    // silence: a channel held at 1.0 beside a null one gives sqrt (0.5), about -3.0 dB.
    for (int c = 0; c < numOutputs; ++c)
        if (const auto* channel = outputs[c])
            for (int i = 0; i < numSamples; ++i)
                sum += (double) channel[i] * (double) channel[i];

    sumOfSquares.fetch_add (sum, std::memory_order_relaxed);
    // The cast comes before the product, which is therefore computed in 64 bits.
    samples.fetch_add ((int64) numOutputs * numSamples, std::memory_order_relaxed);
}

DemoReport::DemoReport (FerroluxWindow& w, const File& f)
    : window (w), file (f)
{
    if (auto* holder = window.getPluginHolder())
        holder->setOutputTap (&meter);

    startTimer (tickMs);
}

DemoReport::~DemoReport()
{
    // The timer goes first, so no tick runs during teardown. Clearing the tap waits for the audio
    // callback lock, after which no block can still be inside the meter.
    stopTimer();

    if (auto* holder = window.getPluginHolder())
        holder->setOutputTap (nullptr);
}

// The negated comparison also sends NaN to "-inf". An RMS of 0.5 gives 20 * log10 (0.5) = -6.02,
// written "-6.0".
String DemoReport::formatLevel (double rms)
{
    // Below the 24-bit noise floor counts as silence.
    if (! (rms > 1.0e-7))
        return "-inf";

    return String (20.0 * std::log10 (rms), 1);
}

// Looked up anew on each tick and not kept, because the editor can be closed or replaced between
// ticks.
MainEditor* DemoReport::findEditor() const
{
    auto* holder = window.getPluginHolder();

    if (holder == nullptr || holder->processor == nullptr)
        return nullptr;

    return dynamic_cast<MainEditor*> (holder->processor->getActiveEditor());
}

// Scales in float and rounds once at the end. With a global scale of 1 and a platform scale of
// 1.5, x 10 and width 100 become 15 and 150.
Rectangle<int> DemoReport::toWindowPixels (const Component& c, Rectangle<int> localArea) const
{
    auto scale = Desktop::getInstance().getGlobalScaleFactor();

    if (auto* peer = window.getPeer())
        scale *= (float) peer->getPlatformScaleFactor();

    return (window.getLocalArea (&c, localArea.toFloat()) * scale).toNearestInt();
}

void DemoReport::tick()
{
    String text;
    String under = "none", playing;

    if (auto* editor = findEditor(); editor != nullptr && window.isShowing())
    {
        // What a click at the pointer reaches, found from where the pointer is now. The mouse
        // source's own idea of the component under it changes only with the mouse events the
        // program gets, and lags behind when one is missed (seen after a double-click in the
        // file tree rebuilt the rows under the pointer: a move that followed left it on the row).
        const auto pointer = Desktop::getInstance().getMainMouseSource().getScreenPosition();
        const auto* mouseOver = Desktop::getInstance().findComponentAt (pointer.roundToInt());
        // findComponentAt returns the deepest component, often a child of the target, so parents
        // have to match as well.
        const auto isOver = [mouseOver] (const Component& c)
        {
            return mouseOver != nullptr && (mouseOver == &c || c.isParentOf (mouseOver));
        };

        const auto addTarget = [&] (const char* name, const Component& c, Rectangle<int> area)
        {
            const auto r = toWindowPixels (c, area);
            text << "target " << name << ' ' << r.getX() << ' ' << r.getY() << ' ' << r.getWidth() << ' ' << r.getHeight() << '\n';
        };

        if (auto* tab = editor->tabs.getTabbedButtonBar().getTabButton (MainEditor::sourceIndex); tab != nullptr && tab->isShowing())
        {
            addTarget ("sourceTab", *tab, tab->getLocalBounds());

            if (isOver (*tab))
                under = "sourceTab";
        }

        auto& tree = editor->sourceComp.fileTree.view;

        if (tree.isShowing())
        {
            // The walk ends at the first row that is a file, even if that row is scrolled out of
            // view; no "firstFile" line is written then.
            for (int row = 0; row < tree.getNumRowsInTree(); ++row)
            {
                auto* item = dynamic_cast<FileTreeItem*> (tree.getItemOnRow (row));

                if (item == nullptr || item->isFolder())
                    continue;

                // Only the part inside the tree's visible area can be clicked.
                const auto area = item->getItemPosition (true).getIntersection (tree.getLocalBounds());

                if (! area.isEmpty())
                {
                    addTarget ("firstFile", tree, area);

                    if (isOver (tree))
                    {
                        const auto local = tree.getLocalPoint (nullptr, pointer);

                        if (area.toFloat().contains (local) && tree.getItemAt (roundToInt (local.y)) == item)
                            under = "firstFile";
                    }
                }

                break;
            }
        }

        if (editor->playButton.isShowing())
        {
            addTarget ("play", editor->playButton, editor->playButton.getLocalBounds());

            if (isOver (editor->playButton))
                under = "play";

            playing = editor->playButton.getToggleState() ? "1" : "0";
        }
    }

    text << "pointer " << under << '\n';

    if (playing.isNotEmpty())
        text << "playing " << playing << '\n';

    // The first level appears on tick 10. Exchange reads and empties each atomic in one step, so
    // samples arriving meanwhile count towards the next second. The line is kept and repeated by
    // the ticks between; its running number changes the text each second even at a steady level.
    if (++ticks % ticksPerLevel == 0)
    {
        const auto sum = meter.sumOfSquares.exchange (0.0, std::memory_order_relaxed);
        const auto n = meter.samples.exchange (0, std::memory_order_relaxed);
        levelLine = "level " + formatLevel (n > 0 ? std::sqrt (sum / (double) n) : 0.0) + " " + String (++secondsMeasured) + "\n";
    }

    text << levelLine;

    if (text != lastText)
        write (text);
}

void DemoReport::write (const String& text)
{
    // Written beside and renamed, so that a reader never sees half a report.
    const auto partial = file.getSiblingFile (file.getFileName() + ".partial");

    // lastText moves on only after both steps succeed, so a failed write is tried again on the
    // next tick.
    if (partial.replaceWithText (text, false, false, "\n") && partial.moveFileTo (file))
        lastText = text;
}

} // namespace juce
