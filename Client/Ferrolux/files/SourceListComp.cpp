/*
 * Keeps a list of draggable live sources in step with the session. refresh() is the single point
 * where rows change: it collects a fresh set, compares it with the current one and updates the
 * list box only on a difference. The painting, drag and double-click methods read those stored
 * rows, so they do not query the session themselves. Port state takes a separate path through
 * refresh() into the text painted over the list.
 */
#include "files/SourceListComp.h"

#include "files/ChannelSetup.h"
#include "session/Session.h"

// An empty Clock falls back to the system millisecond counter. The closing refresh() fills the
// list before it is first shown.
SourceListComp::SourceListComp (Session* s, Clock c)
    : session (s), clock (c != nullptr ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
    listBox.setModel (this);
    listBox.setRowHeight (28);
    listBox.getViewport()->setSingleStepSizes (20, 28);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    // The cast selects withAlpha's 0 to 255 overload, where 76 is about 30 percent; the float
    // overload expects 0 to 1.
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF808080).withAlpha ((juce::uint8) 76));
    listBox.setOutlineThickness (1);
    addAndMakeVisible (listBox);
    refresh();
}

SourceListComp::~SourceListComp()
{
    // Members are destroyed in reverse order, so rows goes before listBox. Detaching the model
    // keeps the list from calling back into a half-destroyed object.
    listBox.setModel (nullptr);
}

bool SourceListComp::isPortBusy (int requested, bool listening, juce::uint32 failedAttemptMs, juce::uint32 nowMs)
{
    // A failure time of 0 means none is recorded. The unsigned subtraction survives the counter's
    // wrap: a failure at 4294966000 and a now of 2000 give 3296 ms, which counts as busy.
    return requested > 0 && ! listening && failedAttemptMs != 0 && (juce::uint32) (nowMs - failedAttemptMs) >= 3000;
}

std::vector<SourceListComp::SourceRow> SourceListComp::collectRows (Session* s)
{
    std::vector<SourceRow> out;

    if (s == nullptr)
        return out;

    const int n = s->numDawInputs.load();

    if (n > 0)
        out.push_back ({ "DAW", ChannelSetup::dawUri, n });

    if (auto* mgr = s->getAudioSourceMgr())
        for (auto& source : mgr->getConnectedSources())
            out.push_back ({ source.name, ChannelSetup::trackUri (source.name), source.numChannels });

    return out;
}

// The uri is not compared because collectRows derives it from the name. Order matters: two sources
// changing places count as a change.
bool SourceListComp::sameRows (const std::vector<SourceRow>& a, const std::vector<SourceRow>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].channels != b[i].channels)
            return false;

    return true;
}

juce::String SourceListComp::channelText (int channels)
{
    if (channels == 2) return "L/R";
    if (channels == 1) return "M";
    return juce::String (channels) + "ch";
}

void SourceListComp::refresh()
{
    auto* mgr = session != nullptr ? session->getAudioSourceMgr() : nullptr;
    const bool busy = mgr != nullptr && isPortBusy (mgr->getRequestedPort(), mgr->isListening(), mgr->getFailedAttemptMs(), clock());
    const int port = mgr != nullptr ? mgr->getRequestedPort() : 0;

    // Handled before the row comparison, since the port can change while the rows stay the same
    // and the early return below would then skip the repaint.
    if (busy != portBusy || port != requestedPort)
    {
        portBusy = busy;
        requestedPort = port;
        repaint();
    }

    auto fresh = collectRows (session);

    if (sameRows (fresh, rows))
        return;

    int tracks = 0;

    for (auto& r : fresh)
        tracks += r.uri.startsWith (ChannelSetup::trackUriPrefix) ? 1 : 0;

    juce::Logger::writeToLog (" SourceList refresh: daw=" + juce::String (session != nullptr ? session->numDawInputs.load() : 0)
                              + " ch, ql=" + juce::String (tracks) + " sources");
    rows = std::move (fresh);
    // The list box caches its row count, so it must be told after rows is replaced. The repaint
    // covers the overlay, whose hint depends on the rows.
    listBox.updateContent();
    repaint();
}

void SourceListComp::resized()
{
    listBox.setBounds (getLocalBounds());
}

void SourceListComp::paintOverChildren (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Leaves the first row uncovered, so 28 has to match the row height set in the constructor.
    // With a DAW row and h = 200, the hint starts at y = 36 and is 156 high.
    const int m = rows.empty() ? 0 : juce::jmin (h, 28);

    // The warning takes precedence over the hint and is drawn even when track rows are present.
    if (portBusy)
    {
        g.setColour (juce::Colour (0xFFFFA500));
        g.setFont (juce::Font (14.0f));
        g.drawFittedText (busyText, 25, m + 10, juce::jmax (w - 50, 0), juce::jmax (h - m - 20, 0), juce::Justification::centred, 8);
        return;
    }

    // One track row is enough to suppress the hint; a DAW row alone is not.
    for (auto& r : rows)
        if (r.uri.startsWith (ChannelSetup::trackUriPrefix))
            return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 89));
    g.setFont (juce::Font (16.0f));
    g.drawFittedText (hintText, 8, m + 8, juce::jmax (w - 16, 0), juce::jmax (h - m - 16, 0), juce::Justification::centred, 2);
}

int SourceListComp::getNumRows()
{
    return (int) rows.size();
}

void SourceListComp::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    // A ListBox also paints the empty space below the last row, passing row numbers past the end.
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& r = rows[(size_t) row];
    g.setColour (selected ? juce::Colour (0xFFADD8E6).withAlpha ((juce::uint8) 76) : juce::Colours::black);
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (13.0f));
    g.drawText (r.name, 8, 0, w - 50, h, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xFFD3D3D3));
    g.setFont (juce::Font (10.0f));
    g.drawText (channelText (r.channels), w - 48, 0, 40, h, juce::Justification::centredRight, true);
}

juce::var SourceListComp::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    // An empty var tells the list box not to start a drag. Otherwise the first selected row's uri
    // is the payload, the same string a double-click passes on.
    if (selectedRows.isEmpty())
        return {};

    const int row = selectedRows[0];

    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return {};

    return rows[(size_t) row].uri;
}

void SourceListComp::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    // The row is checked again because the click may fall outside the current rows, and an unset
    // callback would throw if called.
    if (juce::isPositiveAndBelow (row, (int) rows.size()) && onRowDoubleClicked != nullptr)
        onRowDoubleClicked (rows[(size_t) row].uri, e.mods.isAltDown());
}
