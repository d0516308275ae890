#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class Session;

/** The TRACKS page: the DAW input and every connected track source, to be dragged onto a
    strip or double-clicked; over the list a hint when no track source is connected, or a
    warning when another instance holds the track-source port. Message thread. */
class SourceListComp : public juce::Component,
                       public juce::ListBoxModel
{
public:
    struct SourceRow
    {
        juce::String name, uri;
        int channels = 0;
    };

    /** A clock in the millisecond counter's domain (injectable for tests). */
    using Clock = std::function<juce::uint32()>;

    explicit SourceListComp (Session* session, Clock clock = {});
    ~SourceListComp() override;

    std::function<void (const juce::String& uri, bool altHeld)> onRowDoubleClicked;
    Session* session;
    juce::ListBox listBox;
    std::vector<SourceRow> rows;
    bool portBusy = false;
    int requestedPort = 0;
    Clock clock;

    /** Re-reads the port state and the sources; touches the list only when they changed. */
    void refresh();

    /** The rows the session offers now: the DAW input (when it has inputs), then each
        connected track source in the manager's order. */
    static std::vector<SourceRow> collectRows (Session* session);
    /** Same count, and the same name and channel count at every place. */
    static bool sameRows (const std::vector<SourceRow>& a, const std::vector<SourceRow>& b);
    /** The port is held elsewhere: wanted, not listening, and the first failure 3000 ms old. */
    static bool isPortBusy (int requested, bool listening, juce::uint32 failedAttemptMs, juce::uint32 nowMs);
    /** "L/R", "M" or "4ch". */
    static juce::String channelText (int channels);

    static constexpr auto busyText = "Quellis plugins cannot connect here because the communication port is in use.\n\n"
                                     "Close all existing Ferrolux plugin instances in all applications before connecting sources here.";
    static constexpr auto hintText = "Insert source plugin\nto add tracks";

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceListComp)
};
