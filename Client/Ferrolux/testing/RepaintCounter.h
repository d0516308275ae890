#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Counts the repaints that reach a component: installed as the component's cached image, it
    hears every repaint of the component and of its visible children (JUCE passes a child's
    repaint up through its parents' cached images) and stops them there, so nothing is drawn.
    The component owns it; keep the returned pointer only while the component lives.
    Message thread. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& installOn (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);
        counter->reset();   // installing repaints the component once
        return *counter;
    }

    int count = 0;
    juce::RectangleList<int> areas;

    void reset() { count = 0; areas.clear(); }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; areas.add ({ 0, 0, 1 << 20, 1 << 20 }); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { ++count; areas.add (area); return false; }
    void releaseResources() override {}
};
