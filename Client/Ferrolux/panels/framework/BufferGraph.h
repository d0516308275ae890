#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

/** A small strip chart of a buffer's fill: the last 130 values (0..1) filled from the
    bottom, newest at the right. It can mark an underflow until clicked, and shows "Not Used"
    while disabled. Values are added on the message thread by the owner's timer. */
class BufferGraph : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    BufferGraph (const juce::String& titleText, const juce::Font& titleFont);
    ~BufferGraph() override;

    /** Appends a value (stored as given; callers clamp it), drops the oldest beyond capacity,
        rebuilds the curve and repaints. */
    void addValue (float value);

    /** Empties values and curve, clears the underflow mark and repaints. */
    void reset();

    int getNumValues() const;
    juce::Rectangle<int> getPlotArea() const noexcept { return { plotX, plotY, plotW, plotH }; }
    juce::Path getCurve() const;

    /** Set by the owner (then repaint); cleared by a click and by reset(). */
    bool underflow = false;
    const int capacity = 130;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void rebuildPath();

    juce::Label title;
    juce::Path curve;
    std::deque<float> values;
    int plotX = 0, plotY = 0, plotW = 0, plotH = 0;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferGraph)
};
